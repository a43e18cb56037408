#include "state/ending_notes.h"

#include <array>

#include "platform/app_paths.h"
#include "platform/json.h"
#include "platform/reserved_file.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

// Every note an ending leaves.
constexpr std::array<const char*, 4> kNoteKeys = {
    EndingNotes::kRecoveredLayoutKey, EndingNotes::kUnsavedLibraryKey,
    EndingNotes::kKeptAsideAtEndKey, EndingNotes::kEditsCutShortKey};

}  // namespace

QString EndingNotes::reservedPath() {
  return applicationStateDirectory() + QStringLiteral("/Ending Notes.json");
}

void EndingNotes::takeUp(UserDefaults& defaults) {
  const QByteArray text = ReservedFile(reservedPath()).read();
  if (!text.isEmpty()) {
    json::Value notes;
    try {
      notes = json::parse(text.toStdString());
    } catch (const json::DecodeError&) {
      notes = json::Value::object();
    }
    // Left when the settings could not be written: later than what they hold.
    for (const char* key : kNoteKeys) {
      const auto note = notes.is_object() ? notes.find(key) : notes.end();
      if (notes.is_object() && note != notes.end() && (note->is_object() || note->is_array()))
        defaults.setValue(key, *note);
    }
  }
  // Blanked once the settings' file has taken its notes, and made ready for this run's ending,
  // by the settings' writer: the syncs never hold the window (a first start made the file
  // before the window was drawn), and an ending's keep waits for them.
  defaults.afterWrites([blank = !text.isEmpty()] {
    const ReservedFile reserved(reservedPath());
    if (blank) reserved.write({});
    reserved.reserve();
  });
}

bool EndingNotes::keep(const UserDefaults& defaults) {
  // What the settings' file holds is known once the writes asked so far have ended; the file
  // held ready is ready by then too.
  defaults.waitForWrites();
  const UserDefaults written(defaults.filePath());
  json::Value notes = json::Value::object();
  bool unwritten = false;
  for (const char* key : kNoteKeys) {
    const std::optional<json::Value> note = defaults.object(key);
    if (note) notes[key] = *note;
    if (note != written.object(key)) unwritten = true;
  }
  const ReservedFile reserved(reservedPath());
  // Notes kept there by an earlier keep of this ending (one made before a wait) would be taken
  // up at the next start over the settings, which hold the newer ones now.
  if (!unwritten) return reserved.read().isEmpty() || reserved.write({});
  return reserved.write(QByteArray::fromStdString(notes.dump()));
}

void EndingNotes::noteUnsavedLibrary(UserDefaults& defaults, const QString& failure) {
  json::Value note = json::Value::object();
  note["failure"] = failure.toStdString();
  defaults.setValue(kUnsavedLibraryKey, std::move(note));
}

void EndingNotes::noteLibraryBeingSaved(UserDefaults& defaults) {
  json::Value note = json::Value::object();
  note["whileSaving"] = true;
  defaults.setValue(kUnsavedLibraryKey, std::move(note));
}

void EndingNotes::forgetUnsavedLibrary(UserDefaults& defaults) {
  defaults.remove(kUnsavedLibraryKey);
}

std::optional<EndingNotes::UnsavedLibrary> EndingNotes::takeUnsavedLibrary(UserDefaults& defaults) {
  const std::optional<json::Value> note = defaults.object(kUnsavedLibraryKey);
  if (!note) return std::nullopt;
  defaults.remove(kUnsavedLibraryKey);
  const auto whileSaving = note->find("whileSaving");
  if (whileSaving != note->end() && whileSaving->is_boolean() && whileSaving->get<bool>()) {
    return UnsavedLibrary{};
  }
  const auto failure = note->find("failure");
  return UnsavedLibrary{failure != note->end() && failure->is_string()
                            ? QString::fromStdString(failure->get<std::string>())
                            : QString()};
}

void EndingNotes::noteEditsCutShort(UserDefaults& defaults, const QString& what) {
  json::Value note = json::Value::object();
  note["what"] = what.toStdString();
  defaults.setValue(kEditsCutShortKey, std::move(note));
}

std::optional<QString> EndingNotes::takeEditsCutShort(UserDefaults& defaults) {
  const std::optional<json::Value> note = defaults.object(kEditsCutShortKey);
  if (!note) return std::nullopt;
  defaults.remove(kEditsCutShortKey);
  const auto what = note->find("what");
  return what != note->end() && what->is_string() ? QString::fromStdString(what->get<std::string>())
                                                  : QString();
}

}  // namespace glimra
