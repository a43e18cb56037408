#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "library/skimmed_library_file.h"
#include "model/glim_package.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"

namespace glimra {

// Reads a library package file so that one damaged sticker costs only that sticker: a
// sticker entry that does not decode is left out (and counted), a group whose name or list
// does not decode is left out whole. Throws FileError when the file cannot be read and
// json::DecodeError, saying why in the user's words, when it holds no library it can read: not
// a library at all, damaged, or saved by a newer version. A whole library followed by stray
// bytes is read, and the bytes noted.
// Library files are read whatever the size of their images (a thousand photos make a
// gigabyte); only the text around the images is parsed as JSON.
struct LibraryFileReader {
  static constexpr qint64 kMaxLibraryFileBytes = qint64{8} << 30;

  // What `read` gives, read again from the start when the file changed as it was read, as a
  // sync tool rewriting it in place makes it for a moment; throws FileChanged when it
  // keeps changing. Once seen changing, a file that then fails to read (cut short, it no
  // longer decodes) is one still being written, read again as well.
  // Waits a little longer before each try, for a writer to finish: only on a worker.
  template <class Read>
  static auto whileSteady(const Read& read) {
    constexpr int kTries = 4;
    constexpr std::chrono::milliseconds kFirstWait{100};
    bool changing = false;
    for (int attempt = 0;; ++attempt) {
      try {
        return read();
      } catch (const FileChanged&) {
        if (attempt + 1 == kTries) throw;
        changing = true;
      } catch (const std::exception& error) {
        if (!changing) throw;
        if (attempt + 1 == kTries) throw FileChanged(error.what());
      }
      std::this_thread::sleep_for(kFirstWait * (1 << attempt));
    }
  }

  // The image texts of a file read without its images, kept open so that each can be
  // decoded later, on any thread, from the file as it was read.
  class DeferredImages;

  // Bytes after the end of the library that are no part of it, as another program leaves
  // when it appends to the file: the library is read without them.
  struct StrayBytes {
    qint64 count = 0;
    // The first few of them.
    std::string first;
  };

  GlimLibraryPackage package;
  std::size_t skippedStickers = 0;
  StrayBytes strayBytes;
  // Set by readWithoutImages: where the large images' texts are.
  std::shared_ptr<const DeferredImages> deferred;

  // Reads the file again while it changes under the reader (whileSteady).
  static LibraryFileReader read(const QString& path);
  // The same without decoding the large images: their fields hold a stand-in for the text
  // that `deferred` decodes. What is left is the library's index, read in a fraction of the
  // time.
  static LibraryFileReader readWithoutImages(const QString& path);
};

class LibraryFileReader::DeferredImages {
 public:
  // The image text a field stands for, or nothing when it holds bytes of its own.
  std::optional<std::size_t> textOf(const std::optional<QByteArray>& field) const;
  // Decodes the image texts that fields of `stickers` stand for into those fields, on the
  // bulk threads. Returns the stickers of which a text is not base64 (or names no text).
  // Throws FileChanged when the file no longer holds a text as it was read.
  std::vector<const SessionStickerAsset*> restore(
      const std::vector<SessionStickerAsset*>& stickers) const;
  // The bytes of that text; nothing when it is not base64. Throws FileChanged when the file
  // no longer holds the text as it was read.
  std::optional<QByteArray> decode(std::size_t text) const;
  // How many bytes the text decodes to, from its length and padding; nothing when the file
  // no longer holds it as it was.
  std::optional<qint64> decodedSize(std::size_t text) const;
  // Hands the text on as it lies in the file, a piece at a time, without decoding it. False,
  // before handing anything on, when the file no longer holds it as it was; throws FileError
  // when reading fails part way.
  bool copy(std::size_t text, const std::function<void(std::string_view)>& sink) const;
  // The file as it was read, for telling it later from one put in its place.
  FileFingerprint fingerprint() const;

  // The texts at `spans` of the file at `path` as it is now, for a file just written whose
  // texts the writer knows. Throws FileError when it cannot be opened or is not the file
  // `written` stamps (something else was put in its place).
  static std::shared_ptr<const DeferredImages> open(const QString& path, const FileStamp& written,
                                                    std::vector<SkimmedLibraryFile::Span> spans);

 private:
  friend struct LibraryFileReader;
  struct Source;
  std::shared_ptr<const Source> source_;
};

}  // namespace glimra
