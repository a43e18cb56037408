#pragma once

#include <string>
#include <string_view>

namespace glimra {

// The text without its last `count` characters as a reader sees them (so an accented
// letter written with a combining mark counts once); empty when it has no more than that.
std::string dropSuffix(int count, std::string_view text);

}  // namespace glimra
