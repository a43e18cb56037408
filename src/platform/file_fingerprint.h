#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/file_stamp.h"

namespace glimra {

// What tells a file as Glimra last read or wrote it (the library, an open layout) from a file
// another program put in its place since (a sync tool finishing its copy, a backup restored):
// its stamp and, for when only the stamp moved (the file touched, or rewritten with the same
// bytes), a digest of its bytes.
struct FileFingerprint {
  FileStamp stamp;
  std::uint64_t digest = 0;

  // The fingerprint of the file at `path`; nothing when there is none. Reads the whole file.
  // Throws FileError when it cannot be read. `opened`, when given, runs once the file is open
  // and before its bytes are read: where a test renames another file to `path` meanwhile.
  static std::optional<FileFingerprint> of(const QString& path,
                                           const std::function<void()>& opened = {});

  // A running digest of bytes written in pieces, as `of` would work it out from the file.
  class Digest {
   public:
    Digest();
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void add(const char* bytes, std::size_t size);
    std::uint64_t value() const;

   private:
    struct State;
    std::unique_ptr<State> state_;
  };

  friend bool operator==(const FileFingerprint&, const FileFingerprint&) = default;
};

}  // namespace glimra
