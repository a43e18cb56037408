#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <iostream>
#include <optional>

namespace glimra {

// Runs a small program beside the benchmarks in a real window under a virtual X server and
// returns what it printed; none, with the benchmark skipped and told why, when it could not.
inline std::optional<QByteArray> runProbeUnderXvfb(benchmark::State& state, const QString& name,
                                                   const QStringList& arguments,
                                                   int limitMs = 120000) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb.isEmpty()) {
    state.SkipWithError("xvfb-run is not installed");
    return std::nullopt;
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  process.setProcessEnvironment(environment);
  process.start(xvfb, QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                  QStringLiteral("-screen 0 1600x1000x24"),
                                  QCoreApplication::applicationDirPath() + "/" + name} +
                          arguments);
  if (!process.waitForFinished(limitMs) || process.exitCode() != 0) {
    state.SkipWithError(
        ("the probe failed: " + process.readAllStandardError().toStdString()).c_str());
    return std::nullopt;
  }
  // What the probe tells besides its figures (what held the window, say) is shown.
  std::cerr << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

}  // namespace glimra
