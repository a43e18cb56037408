/*
 * Keeps settings in one JSON object in memory, read from the file at construction, and answers
 * lookups from it, falling back to registered defaults. The setters end in store or remove, which
 * change the object, ask for a save where one is needed and emit changed. A save serialises the
 * whole object at once and leaves the text in waiting_, the mutex-guarded hand-over to a
 * one-thread pool that does the disk work. Text not yet taken is replaced by newer text, so a
 * burst of changes can cost a single write.
 */
#include "platform/user_defaults.h"

#include <QFileInfo>

#include "platform/app_paths.h"
#include "platform/base64.h"
#include "platform/file_io.h"
#include "platform/json_file.h"
#include "platform/line_logger.h"

namespace glimra {
namespace {

// JSON has no byte strings: bytes are kept as a one-key object holding base64 text.
constexpr std::string_view kBytesKey = "$base64";

// An absent file, an unreadable one and one whose root is not an object all give empty settings;
// the next save then replaces the file whole.
json::Value loadValues(const QString& path) {
  if (!QFileInfo::exists(path)) return json::Value::object();
  try {
    json::Value values = readJsonFile(path);
    if (values.is_object()) return values;
  } catch (const std::runtime_error& error) {  // FileError or json::DecodeError
    logLine("[Glimra] Ignoring unreadable settings file: " + std::string(error.what()));
  }
  return json::Value::object();
}

}  // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : UserDefaults(
          std::move(filePath),
          [](const QString& path, const QByteArray& bytes) { writeFileAtomically(path, bytes); },
          parent, writeCopyAtomically) {}

UserDefaults::UserDefaults(QString filePath, WriteStep write, QObject* parent, WriteStep unsynced)
    : QObject(parent),
      filePath_(std::move(filePath)),
      write_(std::move(write)),
      writeUnsynced_(unsynced ? std::move(unsynced) : write_),
      values_(loadValues(filePath_)) {
  writer_.setObjectName(QStringLiteral("Settings writer"));
  writer_.setMaxThreadCount(1);
}

UserDefaults::~UserDefaults() {
  // Jobs on the writer hold this, so they must end before the members go. It also writes text
  // whose queued start would be dropped with the object.
  waitForWrites();
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults instance(applicationConfigDirectory() + QStringLiteral("/defaults.json"));
  return instance;
}

void UserDefaults::registerDefaults(const json::Value& defaults) {
  if (!defaults.is_object()) return;
  for (const auto& [key, value] : defaults.items()) registered_[key] = value;
}

// A set value hides the registered one even when its type does not fit: text stored under a key
// makes number() give nothing, not the default.
std::optional<json::Value> UserDefaults::object(std::string_view key) const {
  if (const auto it = values_.find(key); it != values_.end()) return *it;
  if (const auto it = registered_.find(key); it != registered_.end()) return *it;
  return std::nullopt;
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
  const auto value = object(key);
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  return std::nullopt;
}

std::optional<double> UserDefaults::number(std::string_view key) const {
  const auto value = object(key);
  if (!value) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  return std::nullopt;
}

std::optional<std::string> UserDefaults::text(std::string_view key) const {
  const auto value = object(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<QByteArray> UserDefaults::bytes(std::string_view key) const {
  const auto value = object(key);
  if (!value || !value->is_object() || value->size() != 1) return std::nullopt;
  const auto it = value->find(kBytesKey);
  if (it == value->end() || !it->is_string()) return std::nullopt;
  return base64Decode(it->get_ref<const std::string&>());
}

std::optional<json::Value> UserDefaults::list(std::string_view key) const {
  auto value = object(key);
  if (!value || !value->is_array()) return std::nullopt;
  return value;
}

std::optional<json::Value> UserDefaults::map(std::string_view key) const {
  auto value = object(key);
  // An object that bytes() accepts is a byte string, not a map, though both are stored as JSON
  // objects.
  if (!value || !value->is_object() || bytes(key)) return std::nullopt;
  return value;
}

void UserDefaults::setBool(std::string_view key, bool value) {
  store(key, value);
}

void UserDefaults::setNumber(std::string_view key, double value) {
  store(key, value);
}

void UserDefaults::setText(std::string_view key, std::string_view value) {
  store(key, std::string(value));
}

void UserDefaults::setBytes(std::string_view key, const QByteArray& value) {
  store(key, json::Value{{std::string(kBytesKey), base64Encode(value)}});
}

void UserDefaults::setValue(std::string_view key, json::Value value) {
  if (value.is_null()) {
    remove(key);
    return;
  }
  store(key, std::move(value));
}

void UserDefaults::remove(std::string_view key) {
  // The file is written only when it changes (or was not written before): each write waits
  // for the disk.
  if (const auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    save();
  } else if (!saved_) {
    save();
  }
  emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

void UserDefaults::store(std::string_view key, json::Value value) {
  // A new key starts as null here, which differs from the values passed in, since setValue turns
  // null into a removal; so a first assignment is saved.
  json::Value& stored = values_[std::string(key)];
  if (stored != value || !saved_) {
    stored = std::move(value);
    save();
  }
  emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

void UserDefaults::waitForWrites() const {
  // Started directly rather than through the event loop, so a change made just before is waited
  // for too.
  startWrite();
  writer_.waitForDone();
}

void UserDefaults::afterWrites(std::function<void()> job) const {
  startWrite();
  // With one thread the jobs run in the order queued, so this one starts after the write.
  writer_.start(std::move(job));
}

void UserDefaults::startWrite() const {
  writer_.start([this] { writeWaiting(); });
}

void UserDefaults::save() {
  // Serialised on the calling thread, so the writer never reads values_. Invalid UTF-8 is
  // replaced, as the strict handler would throw.
  QByteArray bytes = QByteArray::fromStdString(
      values_.dump(-1, ' ', false, json::Value::error_handler_t::replace));
  {
    const QMutexLocker lock(&waitingLock_);
    const bool queued = waiting_.has_value();
    waiting_ = std::move(bytes);
    // The start already queued will take the newer text: three changes in one event give one
    // write, holding the third state.
    if (queued) return;
  }
  // Once the event loop turns: the changes made meanwhile go in the same write.
  QMetaObject::invokeMethod(
      this, [this] { startWrite(); }, Qt::QueuedConnection);
}

void UserDefaults::writeWaiting() const {
  QByteArray bytes;
  {
    const QMutexLocker lock(&waitingLock_);
    if (!waiting_) return;
    // Taken out under the lock but written after it is released: a change made during the write
    // queues another, and save() does not wait for the disk.
    bytes = std::move(*waiting_);
    waiting_.reset();
  }
  // A setting that cannot be saved must not take the application down; it stays in
  // memory for this run, the failure is logged, and the next assignment tries again.
  try {
    (syncing_ ? write_ : writeUnsynced_)(filePath_, bytes);
    saved_ = true;
  } catch (const FileError& error) {
    saved_ = false;
    logLine(std::string("[Glimra] ") + error.what());
  }
}

}  // namespace glimra
