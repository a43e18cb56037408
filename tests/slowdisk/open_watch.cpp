#include "open_watch.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>

#include <QDir>
#include <QFile>
#include <cstdarg>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::testing {
namespace {

// The test program's main thread is the one that loads it.
const pthread_t kMainThread = pthread_self();

// The watched folder and what was opened there, shared with the calls below on whatever thread
// makes them.
struct Watched {
  std::mutex mutex;
  std::string folder;
  std::vector<std::string> onMainThread;
};

Watched& watched() {
  static Watched shared;
  return shared;
}

void noteOpen(const char* path) {
  if (path == nullptr || pthread_equal(pthread_self(), kMainThread) == 0) return;
  Watched& shared = watched();
  const std::lock_guard lock(shared.mutex);
  if (!shared.folder.empty() && std::string_view(path).starts_with(shared.folder))
    shared.onMainThread.emplace_back(path);
}

template <class Call>
Call following(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// The mode of an open that may make a file, the argument after its flags; 0 for any other.
mode_t modeOf(int flags, std::va_list& arguments) {
  const bool makes = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return makes ? static_cast<mode_t>(va_arg(arguments, unsigned int)) : 0;
}

}  // namespace

OpenWatch::OpenWatch(const QString& folder) {
  Watched& shared = watched();
  const std::lock_guard lock(shared.mutex);
  shared.folder = QFile::encodeName(QDir(folder).absolutePath() + QLatin1Char('/')).toStdString();
  shared.onMainThread.clear();
}

OpenWatch::~OpenWatch() {
  Watched& shared = watched();
  const std::lock_guard lock(shared.mutex);
  shared.folder.clear();
}

QStringList OpenWatch::onMainThread() const {
  Watched& shared = watched();
  const std::lock_guard lock(shared.mutex);
  QStringList paths;
  for (const std::string& path : shared.onMainThread) paths.append(QFile::decodeName(path.c_str()));
  return paths;
}

}  // namespace glimra::testing

using glimra::testing::following;
using glimra::testing::modeOf;
using glimra::testing::noteOpen;

// Qt's files open through open64, the name the C library gives a large-file open.
using OpenCall = int (*)(const char*, int, ...);

extern "C" int open64(const char* path, int flags, ...) {
  static const auto real = following<OpenCall>("open64");
  std::va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  noteOpen(path);
  return real(path, flags, mode);
}
