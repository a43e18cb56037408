#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace glimra {

// The user's settings: typed values in one compact JSON file, written atomically on every
// change (an assignment of the value already held writes nothing), with defaults registered
// at launch that stand in for keys never set.
//
// Readers look the value up on every call; a value of another kind than the reader asks
// for (a text where a number is read) reads as absent, so each caller's fallback applies.
// Every assignment announces its key, even of an equal value.
class UserDefaults : public QObject {
  Q_OBJECT

 public:
  // A store kept in `filePath`; a missing or unreadable file starts empty.
  explicit UserDefaults(QString filePath, QObject* parent = nullptr);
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

 signals:
  void changed(const QString& key);

 private:
  void store(std::string_view key, json::Value value);
  void save();

  QString filePath_;
  json::Value values_ = json::Value::object();
  json::Value registered_ = json::Value::object();
  bool saved_ = true;  // the file holds the values
};

}  // namespace glimra
