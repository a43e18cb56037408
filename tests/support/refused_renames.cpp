#include "support/refused_renames.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <mutex>
#include <string>

namespace glimra::testing {
namespace {

// The refusing folder, shared with the calls below on whatever thread makes them.
struct Refusal {
  std::mutex mutex;
  std::string folder;
  int renameError = 0;
};

Refusal& refusal() {
  static Refusal shared;
  return shared;
}

// The error the refusing folder answers for `path` (absolute, as the code under test gives
// them); 0 when it is elsewhere or none is set.
int refusedAt(const char* path) {
  Refusal& shared = refusal();
  const std::lock_guard lock(shared.mutex);
  if (shared.folder.empty() || path == nullptr) return 0;
  return std::string(path).starts_with(shared.folder) ? shared.renameError : 0;
}

template <class Call>
Call following(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

bool exists(const char* path) {
  struct stat info {};
  return ::lstat(path, &info) == 0;
}

}  // namespace

RefusedRenames::RefusedRenames(const QString& folder, int renameError) {
  Refusal& shared = refusal();
  const std::lock_guard lock(shared.mutex);
  shared.folder = QFile::encodeName(QDir(folder).absolutePath() + QLatin1Char('/')).toStdString();
  shared.renameError = renameError;
}

RefusedRenames::~RefusedRenames() {
  Refusal& shared = refusal();
  const std::lock_guard lock(shared.mutex);
  shared.folder.clear();
}

}  // namespace glimra::testing

using glimra::testing::following;
using glimra::testing::refusedAt;

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept {
  using Call = int (*)(int, const char*, int, const char*, unsigned int);
  static const Call real = following<Call>("renameat2");
  const int error = refusedAt(to);
  if (error == 0 || (flags & (RENAME_NOREPLACE | RENAME_EXCHANGE)) == 0) {
    return real(fromFolder, from, toFolder, to, flags);
  }
  // The system answers these before the file system is asked.
  if ((flags & RENAME_NOREPLACE) != 0 && glimra::testing::exists(to)) {
    errno = EEXIST;
  } else if ((flags & RENAME_EXCHANGE) != 0 && !glimra::testing::exists(to)) {
    errno = ENOENT;
  } else {
    errno = error;
  }
  return -1;
}

extern "C" int link(const char* from, const char* to) noexcept {
  using Call = int (*)(const char*, const char*);
  static const Call real = following<Call>("link");
  if (refusedAt(to) == 0) return real(from, to);
  errno = EPERM;
  return -1;
}

// Qt gives an unnamed temporary file its name through linkat(), which such a file system
// refuses as it does link().
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                      int flags) noexcept {
  using Call = int (*)(int, const char*, int, const char*, int);
  static const Call real = following<Call>("linkat");
  if (refusedAt(to) == 0) return real(fromFolder, from, toFolder, to, flags);
  errno = EPERM;
  return -1;
}
