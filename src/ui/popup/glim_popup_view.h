#pragma once

#include <QWidget>

#include "platform/clock.h"
#include "ui/popup/branded_web_view.h"
#include "ui/popup/popup_config.h"

class QTextBrowser;
class QVBoxLayout;

namespace glimra {

class GlimButton;

// White in the light look, graphite in the dark one: the popup's panel and view.
const Color& popupBackgroundColor();

// The popup's content: an optional header (symbol and title), the body, then link buttons
// and the primary button at the trailing edge. Return presses the primary button, Escape
// dismisses. The body is the bundled web page; where the web engine cannot run (or its page
// fails), the same text shows in a plain view, its secure links still going to the browser.
class GlimPopupView : public QWidget {
  Q_OBJECT

 public:
  GlimPopupView(const PopupConfig& config, QWidget* parent = nullptr,
                Clock& clock = Clock::system(),
                bool webBody = webEngineCanStart(WebEngineEnvironment::current()));

  qreal bodyHeight() const { return bodyHeight_; }
  // The web body; none once the text shows plainly.
  BrandedWebView* body() const { return body_; }
  QTextBrowser* plainBody() const { return plainBody_; }
  GlimButton* primaryButton() const { return primary_; }
  const std::vector<GlimButton*>& actionButtons() const { return actionButtons_; }
  QWidget* header() const { return header_; }

 signals:
  void dismissRequested();
  // The body was measured for the first time.
  void contentSized();
  void openUrlRequested(const QUrl& url);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setBodyHeight(qreal height);
  void showPlainBody();

  PopupBody text_;
  qreal maxBodyHeight_;
  qreal bodyHeight_ = 140;
  QWidget* header_ = nullptr;
  QVBoxLayout* bodyBox_;
  BrandedWebView* body_ = nullptr;
  QTextBrowser* plainBody_ = nullptr;
  GlimButton* primary_;
  std::vector<GlimButton*> actionButtons_;
};

}  // namespace glimra
