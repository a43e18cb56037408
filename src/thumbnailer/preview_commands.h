#pragma once

#include <QStringList>
#include <ostream>

namespace glimra {

// The two programs a file manager starts for a saved file, given their arguments without
// the program's name. Each writes its PNG atomically, so a reader never sees half of one,
// and writes nothing when the file has no usable preview. A failure is told on `errors` in
// one line.

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNoPreview = 1;
inline constexpr int kExitUsage = 2;

// glimra-thumbnailer -s SIZE IN OUT: the thumbnail of IN, at most SIZE pixels a side.
int runThumbnailer(const QStringList& arguments, std::ostream& errors);

// glimra-preview IN OUT: the preview IN carries, byte for byte.
int runPreview(const QStringList& arguments, std::ostream& errors);

}  // namespace glimra
