#pragma once

#include <QString>
#include <optional>

namespace glimra {

// Moves the file at `path` out of the way, to a name of its own beside it: its name with the
// date and time, and a number when that is taken too, so that what it holds is kept for the
// user. The path it now has; nothing when it could not be moved.
std::optional<QString> setFileAside(const QString& path);

}  // namespace glimra
