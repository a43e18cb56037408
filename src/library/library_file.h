#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "library/library_file_writer.h"
#include "model/sticker_group.h"
#include "platform/file_fingerprint.h"
#include "platform/file_io.h"
#include "platform/owned_file.h"

namespace glimra {

// The library file in use, the automatic one or the user's own: where it is, the version of
// it this run last read or wrote, and the writer kept from one save to the next, whose image
// texts let a save copy what it wrote before rather than encode it again. Every write and
// removal runs on a thread of its own, one after another in the order asked, so the window
// goes on answering while a library of photos is written; the automatic saves, the saves of
// the user's own file and Save Library… all go through it.
class LibraryFile : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    // A file another program put at `path` since Glimra last read or wrote it was moved to
    // `keptAs` rather than written over or removed, and the library was then `saved` in its
    // place or not (main thread, from the event loop).
    std::function<void(const QString& path, const QString& keptAs, bool saved)> keptAside;
    // The writing, with how the file is to be placed (as writeFileAtomically's `place`); the
    // kept writer's when empty.
    std::function<void(const std::vector<StickerGroup>&, const QString&, const PlaceFile& place)>
        write;
  };

  explicit LibraryFile(Hooks hooks = {}, QObject* parent = nullptr);
  // Waits for the writes under way.
  ~LibraryFile() override;
  LibraryFile(const LibraryFile&) = delete;
  LibraryFile& operator=(const LibraryFile&) = delete;

  // From now on the library is kept in `path`, whose file is `asKnown` as just read or
  // written there (nothing when there is none), for the writes asked after this.
  void use(QString path, std::optional<FileFingerprint> asKnown);
  // The file in use, as last asked (main thread); empty before the first.
  const QString& path() const { return path_; }

  // What a library with no groups leaves: the automatic library no file, the user's own an
  // empty library.
  enum class IfEmpty { removeFile, writeFile };
  // How a write ended: the reason it failed, or the file it left.
  struct Written {
    std::optional<QString> failure;
    std::optional<FileFingerprint> file;
  };
  // Run on the writing thread just before a write: why the library may not be written yet (the
  // copies of its images it reads could not all be made), which fails the write; nothing when
  // it may.
  using Ready = std::function<std::optional<QString>()>;
  // Writes `groups` to `path` after every write asked before, once `ready` lets it. A write of
  // the file in use keeps a file another program put there, also while the library was being
  // written. A caller with no event loop to run (the ending) takes the result, which blocks
  // until the write has ended.
  //
  // Once the process is ending, a write asked while the only work under way is a write begun
  // before (whose sync a slow disk may hold past the desktop's patience) is written beside it
  // on a thread of its own and put in place as soon as it is whole; the earlier write, should
  // it end later, then leaves the file as the newer one put it and ends without a failure.
  QFuture<Written> write(std::vector<StickerGroup> groups, QString path, IfEmpty ifEmpty,
                         Ready ready = {});
  // From now on the writes put the file in place without waiting for the disk: the process is
  // ending, the desktop kills it within seconds, a sync of a slow disk may take longer, and the
  // system keeps a file in place however the process ends.
  void endWithoutSyncing() { syncing_ = false; }
  bool isEnding() const { return !syncing_; }

  // Removes `path` once every write under way or queued has ended, so that none puts it back:
  // for when the library has moved to another file.
  void removeAfterWrites(const QString& path);

  // Texts of the library file at `path` that hold images of the library, for the writes to
  // copy rather than encode those images again (the file read at launch).
  void useImageTexts(KnownImageTexts texts, QString path);

  // Runs `job` on the writing thread after everything asked before; for tests that hold it
  // too. A wait for the future blocks until the job has run there: it never takes the job
  // over to run it on the waiting thread, ahead of the jobs asked before, as a wait for
  // QtConcurrent's own future does with a job not yet started.
  template <class Job>
  QFuture<std::invoke_result_t<Job>> run(Job job) {
    ++jobsLeft_;
    return runOn(pool_, [this, job = std::move(job)]() mutable {
      const JobEnd ended(jobsLeft_);
      return job();
    });
  }
  // Blocks until every write asked so far has ended.
  void waitForWrites() {
    pool_.waitForDone();
    beside_.waitForDone();
  }
  // Tells now what the writes that ended kept aside, for when the event loop runs no more.
  void tellWhatWasKept();

  // The file in use as the writes know it.
  OwnedFile& ownedFile() { return file_; }

  // Writes the groups as a library package to `path`, or removes the file when there are
  // none, on this thread with a writer of its own: a library laid down for tests and
  // benchmarks. Throws FileError.
  static void writeOnce(const std::vector<StickerGroup>& groups, const QString& path);

 private:
  // Counts a job of the writing thread as ended, however it ends.
  class JobEnd {
   public:
    explicit JobEnd(std::atomic<int>& left) : left_(left) {}
    ~JobEnd() { --left_; }
    JobEnd(const JobEnd&) = delete;
    JobEnd& operator=(const JobEnd&) = delete;

   private:
    std::atomic<int>& left_;
  };
  // Which write a writing is: one in turn on the writing thread, or the ending's, beside one
  // begun before it.
  enum class Turn { inTurn, beside };

  template <class Job>
  static QFuture<std::invoke_result_t<Job>> runOn(QThreadPool& pool, Job job) {
    using Result = std::invoke_result_t<Job>;
    const auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    pool.start([promise, job = std::move(job)]() mutable {
      try {
        if constexpr (std::is_void_v<Result>) {
          job();
        } else {
          promise->addResult(job());
        }
      } catch (...) {
        // Thrown again to whoever takes the result.
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
    return promise->future();
  }

  // `write` on the thread it runs on.
  Written writeAsAsked(const std::vector<StickerGroup>& groups, const QString& path,
                       IfEmpty ifEmpty, const Ready& ready, Turn turn);
  // The writing of `write` with `writer`; gives the memory it used back to the system whatever
  // the outcome. Throws FileError; a write the ending's overtook throws something else, with
  // nothing left of it.
  void writeGroups(const std::vector<StickerGroup>& groups, const QString& path, IfEmpty ifEmpty,
                   LibraryFileWriter& writer, Turn turn);
  // Hands where a file changed elsewhere was kept to the main thread, to be told.
  void tellKeptAside(const QString& path, const QString& keptAs, bool saved);

  Hooks hooks_;
  QString path_;
  // The file in use, and the file the writer's texts are in, as the writing thread knows them.
  QString writtenPath_;
  QString textsIn_;
  // Used only on the writing thread.
  LibraryFileWriter writer_;
  // The file in use as last read or written here.
  OwnedFile file_;
  std::atomic<bool> syncing_ = true;
  // Jobs of the writing thread asked and not ended, and whether one of them is a write.
  std::atomic<int> jobsLeft_ = 0;
  std::atomic<bool> writing_ = false;
  // Held from the moment a write puts its file in place until what is known of the file is
  // set: the ending's write and one begun before it land one after the other, never the older
  // over the newer.
  std::mutex placing_;
  // The file the ending's write put in place, which a write begun before it leaves alone.
  std::optional<QString> placedBeside_;
  // The writing thread, and the ending's write beside it. Last: they go first, waiting for
  // their jobs.
  QThreadPool pool_;
  QThreadPool beside_;
};

}  // namespace glimra
