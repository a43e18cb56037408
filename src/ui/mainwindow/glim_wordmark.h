#pragma once

#include <QSizeF>
#include <QWidget>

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
  QSizeF idealSize_;
};

}  // namespace glimra
