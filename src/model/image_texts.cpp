#include "model/image_texts.h"

#include <utility>

#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/sha256.h"

namespace glimra {

const ImageTexts::Text* ImageTexts::of(const QString& path, bool withHash) {
  const auto found = kept_.find(path);
  // Asked for again by the same layout: as it was the first time, since its file is written
  // from the text kept then.
  if (found != kept_.end() && found->second.used) {
    Text& text = found->second.text;
    if (withHash && !text.hash)
      text.hash = sha256Hex(base64Decode(text.base64).value_or(QByteArray()));
    return &text;
  }
  // Taken before the bytes are read: a file changed in between looks changed next time.
  const std::optional<FileStamp> stamp = FileStamp::at(path);
  if (!stamp) return nullptr;
  const bool unchanged = found != kept_.end() && found->second.stamp == *stamp;
  if (unchanged && (found->second.text.hash || !withHash)) {
    found->second.used = true;
    return &found->second.text;
  }
  QByteArray bytes;
  try {
    bytes = readFile(path);
  } catch (const FileError&) {
    return nullptr;
  }
  if (unchanged) {
    // Kept without its hash: only the hash is new.
    found->second.text.hash = sha256Hex(bytes);
    found->second.used = true;
    return &found->second.text;
  }
  Text text{base64Encode(bytes), withHash ? std::optional(sha256Hex(bytes)) : std::nullopt};
  return &kept_.insert_or_assign(path, Kept{*stamp, std::move(text)}).first->second.text;
}

void ImageTexts::forgetUnused() {
  std::erase_if(kept_, [](const auto& entry) { return !entry.second.used; });
  for (auto& [path, kept] : kept_) kept.used = false;
}

void ImageTexts::replaceWith(std::vector<Written> files) {
  kept_.clear();
  for (Written& file : files) {
    // Not yet asked for: the first save still looks whether the file has changed since.
    kept_.insert_or_assign(std::move(file.path),
                           Kept{file.stamp, Text{std::move(file.base64), std::nullopt}, false});
  }
}

}  // namespace glimra
