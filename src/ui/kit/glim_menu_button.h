#pragma once

#include "ui/kit/glim_button.h"

class QMenu;

namespace glimra {

// A pull-down menu whose label looks exactly like a GlimButton; a small chevron marks it.
class GlimMenuButton : public GlimButton {
  Q_OBJECT

 public:
  GlimMenuButton(const QString& text, GlimControlWidth width, const GlimControlStyle& style,
                 bool prominent, QWidget* parent = nullptr);

  // The items; the caller fills it.
  QMenu* menu() const { return menu_; }

 protected:
  qreal trailingSpace() const override { return 12; }
  void paintTrailing(QPainter& painter, const QRectF& area, const QColor& color) const override;

 private:
  QMenu* menu_;
};

}  // namespace glimra
