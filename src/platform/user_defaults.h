#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace glimra {

// The user's settings: typed values in one compact JSON file, written atomically on every
// change (an assignment of the value already held writes nothing), with defaults registered
// at launch that stand in for keys never set.
//
// The file is written on a thread of its own: a sync of it, seconds on a slow disk, never holds
// the caller, and the values set are what every reader gets at once. The changes of one turn of
// the event loop go in one write, and a write still waiting when the next change comes writes
// the newest values instead. What must follow the file onto the disk, or count on it, waits for
// its writes (waitForWrites, afterWrites).
//
// Readers look the value up on every call; a value of another kind than the reader asks
// for (a text where a number is read) reads as absent, so each caller's fallback applies.
// Every assignment announces its key, even of an equal value.
class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // A store kept in `filePath`; a missing or unreadable file starts empty.
  explicit UserDefaults(QString filePath, QObject* parent = nullptr);
  // The same, with the file written by `write` (which throws FileError when it cannot) rather
  // than atomically and synced to the disk; `unsynced` writes it from endWithoutSyncing() on
  // (`write` itself when not given).
  using WriteStep = std::function<void(const QString& path, const QByteArray& bytes)>;
  UserDefaults(QString filePath, WriteStep write, QObject* parent = nullptr,
               WriteStep unsynced = {});
  // Waits for the writes asked.
  ~UserDefaults() override;

  // The process-wide store in the user's configuration folder ("Glimra/defaults.json").
  static UserDefaults& standard();

  const QString& filePath() const { return filePath_; }

  // Values that stand in for keys never set. Registering is not a change of the file.
  void registerDefaults(const json::Value& defaults);

  // The stored value, else the registered default.
  std::optional<json::Value> object(std::string_view key) const;

  std::optional<bool> boolean(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<std::string> text(std::string_view key) const;
  std::optional<QByteArray> bytes(std::string_view key) const;
  std::optional<json::Value> list(std::string_view key) const;
  std::optional<json::Value> map(std::string_view key) const;

  void setBool(std::string_view key, bool value);
  void setNumber(std::string_view key, double value);
  void setText(std::string_view key, std::string_view value);
  void setBytes(std::string_view key, const QByteArray& value);
  // Lists and maps are JSON arrays and objects; a null value removes the key.
  void setValue(std::string_view key, json::Value value);
  void remove(std::string_view key);

  // Blocks until the file holds every value set so far, or its write failed: at the ending,
  // before the process goes, and before anything that looks at the file.
  void waitForWrites() const;
  // From now on the file is put in place without waiting for the disk: at the ending, whose
  // notes the next start needs, the desktop kills the process within seconds, and the system
  // keeps a file in place however the process ends, where a sync held up by a slow disk would
  // leave the note unwritten.
  void endWithoutSyncing() { syncing_ = false; }
  // Runs `job` on the thread that writes the file, after every write asked so far: file work
  // that must reach the disk after the settings do, and that an ending's waitForWrites waits for.
  void afterWrites(std::function<void()> job) const;

 signals:
  void changed(const QString& key);

 private:
  void store(std::string_view key, json::Value value);
  void save();
  // Has the writer write the newest values waiting, if any.
  void startWrite() const;
  // On the writer: writes the newest values waiting, if any.
  void writeWaiting() const;

  QString filePath_;
  WriteStep write_;
  WriteStep writeUnsynced_;
  std::atomic<bool> syncing_ = true;
  json::Value values_ = json::Value::object();
  json::Value registered_ = json::Value::object();
  // Whether the last write ended with the file holding the values; set by the writer.
  mutable std::atomic<bool> saved_ = true;
  mutable QMutex waitingLock_;
  mutable std::optional<QByteArray> waiting_;  // the values the next write is to write
  mutable QThreadPool writer_;                 // last: it goes first, waiting for its writes
};

}  // namespace glimra
