/*
 * Looks the path up among the kept hashes and compares stamps; on a mismatch the new hash replaces
 * the old entry.
 */
#include "model/image_hashes.h"

#include "platform/sha256.h"

namespace glimra {

std::string ImageHashes::of(const QString& path, const FileStamp& stamp, const QByteArray& bytes) {
  const auto found = kept_.find(path);
  if (found != kept_.end() && found->second.stamp == stamp) return found->second.hash;
  std::string hash = sha256Hex(bytes);
  kept_.insert_or_assign(path, Kept{stamp, hash});
  return hash;
}

}  // namespace glimra
