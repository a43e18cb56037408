#pragma once

#include <deque>
#include <stdexcept>

#include "platform/dialogs.h"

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

  AlertAnswer runAlert(const Alert& alert) override {
    alerts.push_back(alert);
    return next(alertAnswers, "alert");
  }
  QStringList chooseFilesToOpen(const OpenPanel& panel) override {
    openPanels.push_back(panel);
    return next(openAnswers, "open panel");
  }
  std::optional<QString> chooseSaveLocation(const SavePanel& panel) override {
    savePanels.push_back(panel);
    return next(saveAnswers, "save panel");
  }
  void openUrl(const QUrl& url) override { openedUrls.push_back(url); }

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
