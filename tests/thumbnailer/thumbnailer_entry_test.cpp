/*
 * Installs the thumbnailer component into a temporary prefix and checks the entry file that lands
 * there against the installed programs and the MIME types declared in the source tree. One helper
 * reads the entry's key and value lines, the other gathers type names from the XML, and the test
 * compares the two sets of types.
 */
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <set>

#include "platform/file_io.h"
#include "support/event_wait.h"

namespace glimra {
namespace {

const QString kSourceDir = GLIMRA_SOURCE_DIR;

// The key's values of a desktop-entry style file, as a file manager reads them.
std::map<QString, QString> entryValues(const QString& path) {
  std::map<QString, QString> values;
  const QList<QByteArray> lines = readFile(path).split('\n');
  EXPECT_EQ(lines.value(0), "[Thumbnailer Entry]");
  for (const QByteArray& line : lines.mid(1)) {
    const qsizetype equals = line.indexOf('=');
    // Splits at the first equals sign; lines without one, or with nothing before it, are passed
    // over.
    if (equals > 0)
      values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
  }
  return values;
}

std::set<QString> mimeTypesDeclared() {
  std::set<QString> types;
  QXmlStreamReader xml(readFile(kSourceDir + "/packaging/glimra-mime.xml"));
  if (!xml.readNextStartElement()) return types;  // <mime-info>
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("mime-type"))
      types.insert(xml.attributes().value("type").toString());
    // Moves past the element's children and end tag; otherwise the next read would step into the
    // element or end the loop early.
    xml.skipCurrentElement();
  }
  return types;
}

TEST(ThumbnailerEntryTest, IsInstalledWithBothProgramsAndNamesTheThumbnailerForEveryFileKind) {
  QTemporaryDir prefix;
  QProcess install;
  install.setProcessChannelMode(QProcess::ForwardedChannels);
  install.start(GLIMRA_CMAKE_COMMAND, {"--install", GLIMRA_BINARY_DIR, "--component", "thumbnailer",
                                       "--prefix", prefix.path()});
  ASSERT_TRUE(install.waitForFinished(testing::kEventWaitCapMs));
  ASSERT_EQ(install.exitCode(), 0);

  const QString entryPath = prefix.filePath("share/thumbnailers/glimra.thumbnailer");
  ASSERT_TRUE(QFileInfo::exists(entryPath));
  const std::map<QString, QString> entry = entryValues(entryPath);

  const QString program = entry.at("TryExec");
  EXPECT_TRUE(QFileInfo(prefix.filePath("bin/" + program)).isExecutable()) << program.toStdString();
  EXPECT_TRUE(QFileInfo(prefix.filePath("bin/glimra-preview")).isExecutable());
  EXPECT_EQ(entry.at("Exec"), program + " -s %s %i %o");

  const QStringList listed = entry.at("MimeType").split(';', Qt::SkipEmptyParts);
  const std::set<QString> types(listed.begin(), listed.end());
  // Two empty sets would be equal too, so the count is checked on its own.
  EXPECT_EQ(types.size(), 4u);
  EXPECT_EQ(types, mimeTypesDeclared());
}

}  // namespace
}  // namespace glimra
