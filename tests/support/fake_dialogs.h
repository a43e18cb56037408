#pragma once

#include <deque>
#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QElapsedTimer>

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
  // Whether the user cancels each wait (Escape); a wait not scripted runs until it is done.
  std::deque<bool> waitCancels;
  // Run while an alert or a panel is up, as other events do in a real one's modal loop.
  std::function<void()> duringAlert;
  std::function<void()> duringOpenPanel;
  std::function<void()> duringSavePanel;
  std::function<void()> duringWait;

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
    // A copy runs, so that a hook may clear itself.
    if (const auto hook = duringAlert) hook();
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
    waits.emplace_back(wait.message(), wait.informativeText());
    if (const auto hook = duringWait) hook();
    const bool cancels = !waitCancels.empty() && waitCancels.front();
    if (!waitCancels.empty()) waitCancels.pop_front();
    if (cancels) return false;
    QElapsedTimer waited;
    waited.start();
    while (!wait.isDone() && waited.elapsed() < kEventWaitCapMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return wait.isDone();
  }

 private:
  template <class T>
  static T next(std::deque<T>& answers, const char* what) {
    if (answers.empty()) throw std::logic_error(std::string("unscripted ") + what);
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

}  // namespace glimra::testing
