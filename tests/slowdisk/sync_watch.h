#pragma once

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

}  // namespace glimra::testing
