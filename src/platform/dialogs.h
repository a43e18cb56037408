#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace glimra {

class DialogWait;
class LiveText;

// A modal alert: a message, a longer explanation, buttons in the order given (the first is
// the default) and an optional checkbox such as "Do not show this again".
struct Alert {
  enum class Style { informational, warning, critical };

  Style style = Style::warning;
  QString message;
  QString informativeText;
  QStringList buttons{QStringLiteral("OK")};
  std::optional<QString> checkboxTitle;
  // When set, the explanation follows it while the alert is up (informativeText is what it
  // said when asked); it outlives the alert.
  const LiveText* followedText = nullptr;
};

struct AlertAnswer {
  int button = 0;  // index into Alert::buttons
  bool checkboxChecked = false;
};

// What an open panel offers: a title, the file name suffixes it accepts (without the dot;
// empty accepts any file) and whether folders or several items may be chosen.
struct OpenPanel {
  QString title;
  QStringList allowedSuffixes;
  bool chooseFolders = false;
  bool allowsMultiple = false;
  QString directory;
  QString message;  // what to choose, shown in the panel when not empty
  QString prompt;   // the confirm button's label when not empty
};

struct SavePanel {
  QString title;
  QString suggestedName;
  QStringList allowedSuffixes;  // the first is added when the user types none
  QString directory;
};

// The modal dialogs of the application, behind one interface so that commands which ask the
// user can be tested with scripted answers. The application installs the real ones at
// start-up; every call runs on the main thread and returns when the user has answered.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual AlertAnswer runAlert(const Alert& alert) = 0;
  // The chosen absolute paths; empty when the user cancelled.
  virtual QStringList chooseFilesToOpen(const OpenPanel& panel) = 0;
  // The chosen absolute path; nothing when the user cancelled.
  virtual std::optional<QString> chooseSaveLocation(const SavePanel& panel) = 0;
  // Hands a web address to the user's browser.
  virtual void openUrl(const QUrl& url) = 0;
  // Shows `wait` until it is done (true) or the user cancels it (false). The events go on.
  virtual bool waitFor(DialogWait& wait) = 0;
};

}  // namespace glimra
