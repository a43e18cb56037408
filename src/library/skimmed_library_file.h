#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra {

// A library file's JSON with its long image texts cut out, each replaced by a short
// stand-in, and where those texts lie in the file: parsing then handles a few megabytes
// whatever the size of the images, which are decoded from the file afterwards.
//
// The file is read in pieces, never mapped: a file rewritten or cut short in place by
// another program while it is read gives a read error, not a signal.
struct SkimmedLibraryFile {
  struct Span {
    qint64 offset = 0;
    qint64 length = 0;
    // The 64-bit XXH3 hash of the text as it was read: what tells a file only touched, or
    // rewritten with the same bytes, from one whose text changed. Nothing when it was not
    // read.
    std::optional<std::uint64_t> checksum;

    // Whether `text` is the text as it was read; false when that cannot be told.
    bool holds(std::string_view text) const;
  };

  std::string json;
  std::vector<Span> texts;
  // The digest of the whole file as it was read (FileFingerprint::Digest).
  std::uint64_t digest = 0;

  // The first `size` bytes of `file`, opened from `path`, from its start. Throws FileChanged
  // when they cannot be read (the file shrank meanwhile).
  static SkimmedLibraryFile read(QFile& file, const QString& path, qint64 size);

  // The base64 text a stand-in holds when it replaces the cut-out text number `number`.
  static std::string standIn(std::size_t number);
  // The number of the cut-out text that decoded bytes stand for; nothing for other bytes.
  static std::optional<std::size_t> standInNumber(const QByteArray& bytes);
};

}  // namespace glimra
