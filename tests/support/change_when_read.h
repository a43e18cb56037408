#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace glimra::testing {

// Changes a file once, from a thread of its own, as soon as a reader has mapped it or read from
// it: what a sync tool does to a document, package or library while the application reads it.
class ChangeWhenRead {
 public:
  ChangeWhenRead(const QString& path, std::function<void(const QByteArray& nativePath)> change)
      : path_(QFile::encodeName(path)),
        change_(std::move(change)),
        watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(watch_, path_.constData(), IN_ACCESS);
    thread_ = std::thread([this] { run(); });
  }
  ~ChangeWhenRead() {
    stop_ = true;
    thread_.join();
    ::close(watch_);
  }
  ChangeWhenRead(const ChangeWhenRead&) = delete;
  ChangeWhenRead& operator=(const ChangeWhenRead&) = delete;

  // Whether the change was made.
  bool changed() const { return changed_; }

 private:
  bool mapped() const {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(path_);
  }
  bool read() const {
    char events[4096];
    return ::read(watch_, events, sizeof events) > 0;
  }
  void run() {
    while (!stop_) {
      if (read() || mapped()) {
        change_(path_);
        changed_ = true;
        return;
      }
    }
  }

  QByteArray path_;
  std::function<void(const QByteArray&)> change_;
  int watch_;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> changed_ = false;
  std::thread thread_;
};

}  // namespace glimra::testing
