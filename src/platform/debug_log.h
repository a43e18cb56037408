#pragma once

#include <QString>
#include <string_view>

namespace glimra {

// Writes one line to the debug log, never to the terminal: what only helps someone find out
// why something did not happen, such as a feed the application could not reach on a machine
// without network. Each line gets the UTC time in front. Lines from different threads never
// interleave. A log that cannot be written loses the line quietly.
void logDebugLine(std::string_view line);

// "debug.log" in the application's state folder. Once it has grown past `kDebugLogLimit` bytes
// the next line starts it afresh, and the lines before are kept as "debug.log.1".
QString debugLogPath();
inline constexpr qint64 kDebugLogLimit = 1024 * 1024;

}  // namespace glimra
