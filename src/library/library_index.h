#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/library_file_reader.h"
#include "library/library_file_writer.h"
#include "model/sticker_group.h"
#include "platform/file_io.h"
#include "platform/uuid.h"

namespace glimra {

// A library file read for the launch in two steps, so that the sidebar fills with the
// library's names, groups and cut lines long before its images are all in place.
//
// `read` gives the groups with every sticker pointing at the scratch copy its image will
// have in a folder of the sticker-packages folder that only the launch writes to, so no
// other file can take a planned name; `writeImages` then decodes the images from the file,
// still open as it was read, and writes those copies, a range at a time, on any thread.
// Each copy is written once, whoever asks first: the workers in the library's order, or
// `writeImagesOf` for the few files something needs at once. A copy that could not be written
// (on a full disk) is tried again whenever it is asked for next.
class LibraryIndex {
 public:
  // The copies asked for that are still not written, and why the last of them failed.
  struct Shortfall {
    std::size_t count = 0;
    std::string reason;
    // The folder the copies go to: the room missing is there, not where a save was asked.
    std::string folder;
    // Of those copies, the ones whose text the file no longer holds as it was read.
    std::size_t changed = 0;

    explicit operator bool() const { return count > 0; }
    // How many images could not be written and why, for the user.
    std::string describe() const;
    // The error of a save refused because some stickers' images are not in place: saved,
    // those stickers would lose their images for good. `what` names what was not saved.
    FileError refusal(const std::string& what) const;
    // What the launch tells when its copies fell short, the copies being tried again later.
    std::string launchAlert() const;
  };

  // Throws what LibraryFileReader::read throws, and reads the file again as it does while
  // it changes. `name` is the group name of a file whose stickers are in no group.
  static LibraryIndex read(const QString& path, const std::optional<std::string>& name);

  std::vector<StickerGroup> groups;
  // The stickers of the file that could not be read and are not in `groups`.
  std::size_t skippedStickers = 0;
  // What followed the library in the file and was left out.
  LibraryFileReader::StrayBytes strayBytes;

  // The file's image texts by the scratch copy each is written to: a save copies the text
  // of an image still as it was read rather than encode the copy again.
  KnownImageTexts imageTexts() const;
  // The file as it was read.
  FileFingerprint fileFingerprint() const { return deferred_->fingerprint(); }

  // The scratch copies still to write, in the library's order.
  std::size_t imageCount() const { return copies_.size(); }
  // Writes copies [from, to) not written yet on all cores. A copy whose text does not decode
  // is logged and left out: its sticker shows no image. One that cannot be written, or whose
  // text the file no longer holds as it was read (rewritten by a sync tool meanwhile), is
  // what the answer counts, and is tried again when next asked for. Once `stop` is set (the
  // process ending), the copies not begun are left, uncounted, for whoever asks for them next.
  Shortfall writeImages(std::size_t from, std::size_t to,
                        const std::atomic<bool>* stop = nullptr) const;
  // Where writeImagesOf writes.
  enum class On {
    // On all cores, beside the batches.
    bulkThreads,
    // On the calling thread alone, behind nothing queued: for the few files a save or the
    // ending's keep reads next, which must not wait for the batches of a whole library.
    callingThread,
  };
  // What writeImagesOf does when the file no longer holds some of the texts as it was read.
  enum class WhenChanged {
    // They count as missing, for a later try: the file may be put back as it was.
    wait,
    // The file is read again from its start, as it is now (a sync tool left a newer
    // version), and those stickers' images are taken from it; an image that file holds no
    // more is given up, as nothing holds it any longer: its sticker shows none. Reading the
    // file takes a while: for workers and the save at quit.
    readAgain,
  };
  // Writes the copies of these stickers' images and thumbnails not written yet, where `on`
  // says, waiting for any a worker is writing; files that are no copies of this index are left
  // alone.
  Shortfall writeImagesOf(std::span<const Sticker> stickers,
                          WhenChanged whenChanged = WhenChanged::wait,
                          On on = On::bulkThreads) const;

 private:
  // Where a copy goes, and whose image it is.
  struct Copy {
    QString folder;
    QString stem;
    QString extension;
    Uuid sticker;
    bool thumbnail = false;
  };
  // Where a copy's bytes come from: a text of a file, or, in a file read again, the bytes
  // themselves when they lie in its JSON.
  struct Source {
    std::shared_ptr<const LibraryFileReader::DeferredImages> file;
    std::size_t text = 0;
    std::optional<QByteArray> bytes;
  };
  // Whether a copy is in place (or can never be), and its source; held while it is written.
  struct CopyState {
    std::mutex writing;
    bool settled = false;
    Source source;
  };
  // What the copies of the index share (as the files are): their states, and the file.
  struct Shared {
    QString path;
    std::vector<CopyState> copies;
    // Held while the file is read again.
    std::mutex reading;
  };
  static LibraryIndex readOnce(const QString& path, const std::optional<std::string>& name);
  // Writes one copy unless it is settled; gives the reason when it could not be written, and
  // whether that was because the file no longer holds its text.
  struct Failure {
    std::string reason;
    bool changed = false;
  };
  std::optional<Failure> writeCopy(std::size_t copy) const;
  Shortfall writeCopies(const std::vector<std::size_t>& copies, On on,
                        const std::atomic<bool>* stop = nullptr) const;
  // The file read again from its start for the copies still to write (WhenChanged::readAgain).
  // Throws what LibraryFileReader throws.
  void readAgain() const;

  std::vector<Copy> copies_;
  // Index of each copy by the path its sticker points at.
  std::unordered_map<std::string, std::size_t> copyAt_;
  std::shared_ptr<Shared> shared_;
  // The file as it was first read.
  std::shared_ptr<const LibraryFileReader::DeferredImages> deferred_;
};

}  // namespace glimra
