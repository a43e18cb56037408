#pragma once

#include <deque>
#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "platform/dialog_wait.h"
#include "platform/dialogs.h"
#include "platform/live_text.h"
#include "support/event_wait.h"

namespace glimra::testing {

// Dialogs that answer from a script and remember what they were asked. A question with no
// scripted answer fails the test loudly rather than guessing.
class FakeDialogs final : public Dialogs {
 public:
  std::deque<AlertAnswer> alertAnswers;
  std::deque<QStringList> openAnswers;
  std::deque<std::optional<QString>> saveAnswers;

  std::vector<Alert> alerts;
  std::vector<OpenPanel> openPanels;
  std::vector<SavePanel> savePanels;
  std::vector<QUrl> openedUrls;
  // The waits shown, by their message and what they said was under way when they came up.
  std::vector<std::pair<QString, QString>> waits;

  // Something a test does while an alert or a wait is up, at each one whose message holds
  // `message` and at no other. On a busy machine or a busy disk others come up that a quiet one
  // never shows (the library's work waited for, a save that failed), and a hook taken by
  // whichever came first would act at the wrong moment.
  struct Hook {
    QString message;
    std::function<void()> act;
  };
  Hook duringAlert;
  Hook duringWait;
  // The waits the user cancels (Escape), each named by its message as a hook is, each once and
  // in this order; any other wait runs until it is done.
  std::deque<QString> cancelledWaits;
  // Run while a panel is up, as other events do in a real one's modal loop.
  std::function<void()> duringOpenPanel;
  std::function<void()> duringSavePanel;

  // What each wait shown with the message `message` said was under way as it came up.
  QStringList waitsSaying(const QString& message) const {
    QStringList said;
    for (const auto& [shown, underWay] : waits) {
      if (shown == message) said.append(underWay);
    }
    return said;
  }

  // An alert's informativeText is what it says now: one that follows a text changes with it
  // while it is up.
  AlertAnswer runAlert(const Alert& alert) override {
    const std::size_t shown = alerts.size();
    alerts.push_back(alert);
    QMetaObject::Connection following;
    if (alert.followedText != nullptr) {
      following = QObject::connect(alert.followedText, &LiveText::changed, [this, shown, &alert] {
        alerts[shown].informativeText = alert.followedText->text();
      });
    }
    runAt(duringAlert, alert.message);
    QObject::disconnect(following);
    return next(alertAnswers, "alert");
  }
  QStringList chooseFilesToOpen(const OpenPanel& panel) override {
    openPanels.push_back(panel);
    if (const auto hook = duringOpenPanel) hook();
    return next(openAnswers, "open panel");
  }
  std::optional<QString> chooseSaveLocation(const SavePanel& panel) override {
    savePanels.push_back(panel);
    if (const auto hook = duringSavePanel) hook();
    return next(saveAnswers, "save panel");
  }
  void openUrl(const QUrl& url) override { openedUrls.push_back(url); }
  bool waitFor(DialogWait& wait) override {
    if (wait.isDone()) return true;
    const QString message = wait.message();
    waits.emplace_back(message, wait.informativeText());
    runAt(duringWait, message);
    if (!cancelledWaits.empty() && names(cancelledWaits.front(), message)) {
      cancelledWaits.pop_front();
      return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!wait.isDone() && waited.elapsed() < kEventWaitCapMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return wait.isDone();
  }

 private:
  static bool names(const QString& named, const QString& message) {
    // An empty name would take whichever came first.
    if (named.isEmpty()) throw std::logic_error("a hook or a cancel names no alert or wait");
    return message.contains(named);
  }
  static void runAt(const Hook& hook, const QString& message) {
    if (!hook.act || !names(hook.message, message)) return;
    // A copy runs, so that a hook may clear itself.
    const std::function<void()> act = hook.act;
    act();
  }

  template <class T>
  static T next(std::deque<T>& answers, const char* what) {
    if (answers.empty()) throw std::logic_error(std::string("unscripted ") + what);
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace glimra::testing
