#pragma once

#include <string>
#include <string_view>

namespace glimra {

// The text without blanks, tabs and line breaks at either end. Serials and names come from
// USB descriptors, Bluetooth advertisements and the user, all of which pad them.
std::string trimmedText(std::string_view text);

}  // namespace glimra
