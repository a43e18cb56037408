#pragma once

#include <QString>

namespace glimra::testing {

// The syncs this test program has made (fsync, fdatasync, syncfs), counted by the thread that
// made them, whoever called them: Glimra's writes and Qt's own settings alike. sync_watch.cpp
// defines those calls for the whole program, ahead of the C library's, and counts each before
// it syncs. What a slow disk holds for seconds is a sync: one on the window's thread is a
// window that stops answering.
class SyncWatch {
 public:
  // Counts from now on.
  SyncWatch();

  int onMainThread() const;
  int elsewhere() const;

 private:
  int mainAtStart_;
  int elsewhereAtStart_;
};

// The slow disk at the moment that matters: the first sync, made off the main thread, of a file
// written under a temporary name for `target` (see stagedFileName) is held from the moment it is
// asked until release() or the end of the hold, as a disk that takes its time would hold it.
// Other syncs go on. One hold at a time.
class HeldSync {
 public:
  explicit HeldSync(const QString& target);
  ~HeldSync();
  HeldSync(const HeldSync&) = delete;
  HeldSync& operator=(const HeldSync&) = delete;

  // Blocks until that sync is held; false when none came within the tests' cap on waits.
  bool waitUntilHeld() const;
  void release();
};

}  // namespace glimra::testing
