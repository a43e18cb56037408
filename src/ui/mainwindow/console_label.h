#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "ui/kit/color.h"

namespace glimra {

// One line of text of the print progress panels, drawn once into a picture and reused
// until the text or the size changes: captions with a soft glow, and the large titles with
// the cyan-magenta-yellow hero shadow, shrunk (down to `minimumScale`) to fit the width.
class ConsoleLabel : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QFont font;
    QColor color = Qt::white;
    std::optional<QColor> glow;  // a soft glow of this colour behind the text
    qreal glowRadius = 4;
    std::optional<Color> heroAccent;  // draws the hero shadow in place of `color`
    qreal minimumScale = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
  };

  ConsoleLabel(Look look, QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return text_; }
  void setHeroAccent(const Color& accent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  qreal margin() const;

  Look look_;
  QString text_;
  QPixmap cache_;
};

}  // namespace glimra
