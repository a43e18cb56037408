#pragma once

#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <optional>

#include "ui/kit/appearance.h"

namespace glimra {

// How much the wordmark is shrunk in `offeredWidth`: to fit, never enlarged.
double wordmarkScale(double offeredWidth, QSizeF idealSize);

// The product's wordmark: three ink plates (yellow, magenta, cyan) exactly on each other with
// a green outline over them; under the pointer the plates slip apart slightly, like a print
// out of register. Drawn from the bundled "glimra-wordmark" and "glimra-outline" images; a
// missing image leaves its layers empty.
class GlimWordmark : public QWidget {
  Q_OBJECT

 public:
  explicit GlimWordmark(QSizeF idealSize, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  bool isHovered() const { return underMouse(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The three ink plates and the outline rendered from the artwork, kept until the look or
  // the pixels per point change, so a repaint never reads the artwork again.
  struct Plates {
    Appearance look;
    qreal density;
    std::array<QImage, 3> inks;
    QImage outline;
  };

  QSizeF idealSize_;
  std::optional<Plates> plates_;
};

}  // namespace glimra
