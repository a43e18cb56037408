/*
 * Checks that logged lines arrive whole and in the right place. One case sends stdout to a file
 * while eight threads write long lines, then reads the file back line by line; the other follows
 * the debug log on disk past its size limit into the .1 file beside it. Both act on state outside
 * the test, the stdout descriptor and the debug log's path.
 */
#include "platform/line_logger.h"

#include "platform/debug_log.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <cstdio>
#include <thread>

namespace glimra {
namespace {

std::string lineOf(int thread) {
  return "[Glimra USB] thread " + std::to_string(thread) + " " + std::string(3000, 'a' + thread);
}

TEST(LineLogger, LinesFromManyThreadsNeverInterleave) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/out.txt";
  // Text already buffered must leave before the descriptor is swapped, or it would land in the
  // file and be read as a log line.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "w");
  ASSERT_NE(file, nullptr);
  dup2(fileno(file), STDOUT_FILENO);

  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) logLine(lineOf(t));
    });
  }
  for (auto& thread : threads) thread.join();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(file);

  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  int lines = 0;
  while (!out.atEnd()) {
    const QByteArray line = out.readLine().chopped(1);
    // The prefix is 20 characters long, so index 20 is the thread digit; one digit suffices for 0
    // to 7.
    const int thread = line.mid(20, 1).toInt();
    EXPECT_EQ(line.toStdString(), lineOf(thread)) << "a line was broken by another";
    ++lines;
  }
  EXPECT_EQ(lines, 8 * 200);
}

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DebugLog, KeepsItsLinesOffTheTerminalAndStartsAfreshPastItsLimit) {
  const QString path = debugLogPath();
  QFile::remove(path);
  QFile::remove(path + ".1");
  ::testing::internal::CaptureStdout();
  logDebugLine("[Test] first");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  const QByteArray first = contentsOf(path);
  EXPECT_TRUE(first.endsWith("Z [Test] first\n")) << first.toStdString();
  EXPECT_TRUE(
      QDateTime::fromString(QString::fromLatin1(first.left(first.indexOf(' '))), Qt::ISODateWithMs)
          .isValid());

  // This line alone is as long as the limit, so together with the first it overfills the log; both
  // end up in the .1 file, and the next line stands in a new one.
  logDebugLine(std::string(kDebugLogLimit, 'x'));
  logDebugLine("[Test] after");
  EXPECT_TRUE(contentsOf(path).endsWith("Z [Test] after\n"));
  EXPECT_LT(contentsOf(path).size(), 100) << "the full log was set aside";
  const QByteArray previous = contentsOf(path + ".1");
  EXPECT_TRUE(previous.startsWith(first));
  EXPECT_GT(previous.size(), kDebugLogLimit);
}

}  // namespace
}  // namespace glimra
