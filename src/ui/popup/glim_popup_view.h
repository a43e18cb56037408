#pragma once

#include <QWidget>

#include "platform/clock.h"
#include "ui/popup/popup_config.h"

namespace glimra {

class BrandedWebView;
class GlimButton;

// White in the light look, graphite in the dark one: the popup's panel and view.
const Color& popupBackgroundColor();

// The popup's content: an optional header (symbol and title), the web body, then link
// buttons and the primary button at the trailing edge. Return presses the primary button,
// Escape dismisses.
class GlimPopupView : public QWidget {
  Q_OBJECT

 public:
  GlimPopupView(const PopupConfig& config, QWidget* parent = nullptr,
                Clock& clock = Clock::system());

  qreal bodyHeight() const { return bodyHeight_; }
  BrandedWebView* body() const { return body_; }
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

  qreal bodyHeight_ = 140;
  QWidget* header_ = nullptr;
  BrandedWebView* body_;
  GlimButton* primary_;
  std::vector<GlimButton*> actionButtons_;
};

}  // namespace glimra
