#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace glimra {

// The longest file name most file systems take, in bytes.
constexpr int kMaxFileNameBytes = 255;
// How many files one name and time may number before a builder gives up.
constexpr int kMaxDatedNameAttempts = 999;

// The date and time of a dated file name: "2026-12-15 16.21.40".
QString fileNameStamp(const QDateTime& time);

// "<stem> <stamp>.<suffix>", or "<stem> <stamp> <attempt>.<suffix>" for the `attempt`th file of
// that name and time (1 the first, up to kMaxDatedNameAttempts), in at most kMaxFileNameBytes
// of UTF-8: a long stem is cut short, never within a character, by as much for every attempt,
// and so is a suffix too long to leave the stem half the room. No dot when `suffix` is empty.
QString datedFileName(const QString& stem, const QString& stamp, int attempt,
                      const QString& suffix);

// Renames `from` to the first of those names in `folder` that nothing has, with a rename that
// never replaces: a name taken after a caller chose it (another program's file, a file set
// aside in the same second) is passed over for the next number. The path it now has; nothing
// when every number is taken. Throws FileError when the rename fails otherwise.
std::optional<QString> renameToDatedName(const QString& from, const QString& folder,
                                         const QString& stem, const QString& stamp,
                                         const QString& suffix);

// Takes the first of those names in `folder` that nothing has for an empty file, made there in
// one step that never replaces (and the folder with it): the name stays the caller's, who writes
// its file over that empty one, and nothing that takes a dated name later can have it. The
// path; nothing when every number is taken. Throws FileError when the folder or the file cannot
// be made.
std::optional<QString> reserveDatedName(const QString& folder, const QString& stem,
                                        const QString& stamp, const QString& suffix);

}  // namespace glimra
