#pragma once

#include <QAbstractButton>

#include "ui/kit/glim_button_chrome.h"
#include "ui/kit/glim_control_width.h"

namespace glimra {

// A push button with the kit's chrome: a label (text, optionally after an icon) that runs
// the button's `clicked` signal. Disabled, it is drawn at 55 % opacity and does nothing.
class GlimButton : public QAbstractButton {
  Q_OBJECT

 public:
  GlimButton(const QString& text, GlimControlWidth width, const GlimControlStyle& style,
             bool prominent, QWidget* parent = nullptr);

  const GlimControlStyle& style() const { return style_; }
  bool prominent() const { return prominent_; }
  // Qt tracks the pointer; the widget repaints when it enters and leaves.
  bool isHovered() const { return underMouse(); }
  GlimButtonChrome chrome() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // Room kept at the trailing edge for what a subclass draws there.
  virtual qreal trailingSpace() const { return 0; }
  virtual void paintTrailing(QPainter&, const QRectF&, const QColor&) const {}

 private:
  GlimControlStyle style_;
  bool prominent_;
};

}  // namespace glimra
