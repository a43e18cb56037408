#pragma once

#include <QString>
#include <optional>

namespace glimra {

class UserDefaults;

// What an ending that asks nothing (the desktop logging out) leaves its next start: where the
// unsaved layout was kept, or that it could not be, that the library's changes could not be
// saved or may not have been, and the files another program changed that a save at the ending kept
// aside, and the edits it could not wait for. The notes are kept in the user's settings; when those
// cannot be written (a full home folder), they go to a small file held ready at its size for them,
// written over in place, and the next start takes them from there.
class EndingNotes {
 public:
  // The keys of the notes in the settings: where the layout was kept (LayoutRecovery), why
  // the library's changes were not saved, and the files a save at the ending kept aside
  // (noteKeptAsideAtEnd).
  static constexpr const char* kRecoveredLayoutKey = "recoveredLayout";
  static constexpr const char* kUnsavedLibraryKey = "unsavedLibrary";
  static constexpr const char* kKeptAsideAtEndKey = "keptAsideAtEnd";
  static constexpr const char* kEditsCutShortKey = "editsCutShort";

  // The file held ready for the notes.
  static QString reservedPath();

  // At start: notes the last run could leave only in the file join the settings, and the file
  // is made ready for this run's ending, by the settings' writer.
  static void takeUp(UserDefaults& defaults);
  // At the ending, once every note is set: notes the settings' file does not hold once its
  // writes have ended go to the file held ready; false when they could not be kept anywhere.
  static bool keep(const UserDefaults& defaults);

  // The library's changes could not be saved, for `failure`.
  static void noteUnsavedLibrary(UserDefaults& defaults, const QString& failure);
  // The library's changes are being saved and the process may be killed before they are: noted
  // ahead of the wait for them, and forgotten once they are saved.
  static void noteLibraryBeingSaved(UserDefaults& defaults);
  static void forgetUnsavedLibrary(UserDefaults& defaults);
  // What the last run noted of the library's changes it could not save; asked once.
  struct UnsavedLibrary {
    // Why they could not be saved; nothing when the run was ended while they were being saved,
    // and they may or may not have reached the file.
    std::optional<QString> failure;
  };
  static std::optional<UnsavedLibrary> takeUnsavedLibrary(UserDefaults& defaults);

  // Edits given to the layout had not landed when it was kept (a size still measured on its
  // cut): `what` says which ("a sticker being resized"). Asked once.
  static void noteEditsCutShort(UserDefaults& defaults, const QString& what);
  static std::optional<QString> takeEditsCutShort(UserDefaults& defaults);
};

}  // namespace glimra
