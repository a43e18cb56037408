/*
 * Runs the two preview commands: check the arguments, read the preview stored in the input file,
 * convert it and write the result. Both pass a failed read on unchanged, so finish() is the one
 * place that reports errors from reading, converting and writing and picks the exit code. Wrong
 * arguments end earlier, with a usage line and kExitUsage.
 */
#include "thumbnailer/preview_commands.h"

#include <QDir>
#include <QFileInfo>

#include "platform/file_io.h"
#include "thumbnailer/embedded_preview.h"
#include "thumbnailer/preview_image.h"

namespace glimra {
namespace {

// Thumbnail sizes run from 128 to 1024; anything far beyond is a mistake.
constexpr int kMaxThumbnailSize = 4096;

int finish(const EmbeddedPreview& preview, const QString& output, const char* program,
           const QString& input, std::ostream& errors) {
  if (!preview.ok()) {
    errors << program << ": " << input.toStdString() << ": " << preview.error << '\n';
    return kExitNoPreview;
  }
  // A file manager names an output in a folder it made; one that is gone is not made again.
  if (!QFileInfo(output).absoluteDir().exists()) {
    errors << program << ": " << output.toStdString() << ": the folder does not exist\n";
    return kExitNoPreview;
  }
  try {
    // Reached only with a good preview and an existing folder, so earlier failures leave the
    // output path untouched.
    writeFileAtomically(output, preview.png);
  } catch (const FileError& error) {
    errors << program << ": " << error.what() << '\n';
    return kExitNoPreview;
  }
  return kExitDone;
}

}  // namespace

int runThumbnailer(const QStringList& arguments, std::ostream& errors) {
  constexpr const char* program = "glimra-thumbnailer";
  bool sizeIsNumber = false;
  // The count is tested before arguments[1] is read, so a short list is never indexed past its
  // end; the 0 used instead is refused below.
  const int size = arguments.size() == 4 ? arguments[1].toInt(&sizeIsNumber) : 0;
  if (arguments.size() != 4 || arguments[0] != "-s" || !sizeIsNumber || size < 1 ||
      size > kMaxThumbnailSize) {
    errors << "usage: " << program << " -s SIZE IN OUT\n";
    return kExitUsage;
  }
  const EmbeddedPreview stored = readEmbeddedPreview(arguments[2]);
  // A failed read skips the conversion and keeps its own error text for finish().
  const EmbeddedPreview thumbnail = stored.ok() ? thumbnailPreview(stored.png, size) : stored;
  return finish(thumbnail, arguments[3], program, arguments[2], errors);
}

int runPreview(const QStringList& arguments, std::ostream& errors) {
  constexpr const char* program = "glimra-preview";
  if (arguments.size() != 2) {
    errors << "usage: " << program << " IN OUT\n";
    return kExitUsage;
  }
  const EmbeddedPreview stored = readEmbeddedPreview(arguments[0]);
  const EmbeddedPreview preview = stored.ok() ? fullPreview(stored.png) : stored;
  return finish(preview, arguments[1], program, arguments[0], errors);
}

}  // namespace glimra
