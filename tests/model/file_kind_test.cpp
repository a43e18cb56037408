#include "model/file_kind.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace glimra {
namespace {

// The packaged MIME declarations and the names the code uses must never drift apart. The name
// alone settles a file's type, whatever it holds: the desktop never reads a file on a share that
// stopped answering to learn it is Glimra's.
TEST(FileKind, PackagedMimeTypesMatchTheCode) {
  if (QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
    GTEST_SKIP() << "shared-mime-info is not installed";
  }
  const QTemporaryDir data;
  const QString packages = data.path() + "/mime/packages";
  ASSERT_TRUE(QDir().mkpath(packages));
  ASSERT_TRUE(
      QFile::copy(GLIMRA_SOURCE_DIR "/packaging/glimra-mime.xml", packages + "/glimra-mime.xml"));
  ASSERT_EQ(QProcess::execute("update-mime-database", {data.path() + "/mime"}), 0);
  qputenv("XDG_DATA_DIRS", (data.path() + ":/usr/share").toUtf8());

  const QMimeDatabase mime;
  for (const FileKind& kind : FileKind::all()) {
    const QString file =
        QStringLiteral("sheet.") + QString::fromUtf8(kind.extension.data(), kind.extension.size());
    const QMimeType type = mime.mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    EXPECT_EQ(type.name().toStdString(), kind.mimeType);
    EXPECT_TRUE(type.inherits("application/json")) << kind.mimeType;
    EXPECT_EQ(type.comment().toStdString(), kind.description);

    const QString holdingOther = data.filePath(file);
    QFile other(holdingOther);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("\x89PNG\r\n\x1a\n");
    other.close();
    EXPECT_EQ(mime.mimeTypeForFile(holdingOther).name().toStdString(), kind.mimeType);
  }
}

}  // namespace
}  // namespace glimra
