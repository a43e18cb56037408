#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include "ui/kit/color.h"

namespace glimra {

// The text button of the print progress panels: a monospaced label, optionally after a
// symbol, in a rounded rectangle or a capsule. Active buttons are drawn tinted; hovering an
// enabled one tints, fills, grows and glows it. Disabled, it is faded and inert. A Tab stop
// with a focus ring, which Space and Return press.
class ProgressConsoleButton : public QAbstractButton {
  Q_OBJECT

 public:
  struct Look {
    QString title;
    QString systemImage;  // empty: no symbol
    Color tint = Color::graphite400();
    QFont::Weight weight = QFont::DemiBold;
    qreal tracking = 0.8;
    qreal horizontalPadding = 10;
    qreal verticalPadding = 5;
    bool active = false;
    bool capsule = false;
    qreal cornerRadius = 4;
    bool fillOnHover = true;
    qreal minHeight = 0;
  };

  // The bold capsule buttons that leave or finish the sheet.
  static Look capsuleLook(const QString& title, const Color& tint, bool active,
                          qreal horizontalPadding, qreal verticalPadding);

  explicit ProgressConsoleButton(Look look, QWidget* parent = nullptr);

  const Look& look() const { return look_; }
  void setLook(Look look);
  bool isHovered() const { return isEnabled() && underMouse(); }

  // The colours of the shape for a state.
  static QColor fillColor(const Look& look, bool enabled, bool hovered);
  static QColor strokeColor(const Look& look, bool enabled, bool hovered);
  static QColor textColor(const Look& look, bool enabled, bool hovered);

  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QFont labelFont() const;

  Look look_;
};

}  // namespace glimra
