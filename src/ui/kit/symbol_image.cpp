#include "ui/kit/symbol_image.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace glimra {
namespace {

QString symbolPath(const QString& name) {
  return QStringLiteral(":/symbols/") + name + QStringLiteral(".svg");
}

// A symbol drawn in the text colour of the palette it is shown with, faded when disabled, so
// that Qt's own tabs, buttons and menus show it in the light and the dark look alike. Drawn
// afresh on each request: a palette change repaints the widget, which asks again.
class SymbolIconEngine final : public QIconEngine {
 public:
  explicit SymbolIconEngine(QString name) : name_(std::move(name)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const auto* widget = dynamic_cast<const QWidget*>(painter->device());
    const QPalette palette = widget != nullptr ? widget->palette() : QApplication::palette();
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1;
    const int side = std::min(rect.width(), rect.height());
    const QImage image = symbolImage(name_, side, ink(palette, mode), ratio);
    painter->drawImage(
        QPointF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0),
        image);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.drawImage(QPointF((size.width() - side) / 2.0, (size.height() - side) / 2.0),
                      symbolImage(name_, side, ink(QApplication::palette(), mode)));
    return pixmap;
  }
  QIconEngine* clone() const override { return new SymbolIconEngine(name_); }
  QString key() const override { return QStringLiteral("glimra-symbol"); }
  QString iconName() override { return name_; }

 private:
  static QColor ink(const QPalette& palette, QIcon::Mode mode) {
    switch (mode) {
      case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
      case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
      case QIcon::Normal:
      case QIcon::Active:
        break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
  }

  QString name_;
};

}  // namespace

bool hasSymbol(const QString& name) {
  // Names come from code, but keep them to one path segment all the same.
  if (name.isEmpty() || name.contains(u'/')) return false;
  return QFile::exists(symbolPath(name));
}

QImage symbolImage(const QString& name, qreal size, const QColor& color, qreal devicePixelRatio) {
  if (!hasSymbol(name) || !(size > 0) || size > 1024) return {};
  QSvgRenderer renderer(symbolPath(name));
  if (!renderer.isValid()) return {};
  const int side = static_cast<int>(std::ceil(size * devicePixelRatio));
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
  }
  // Symbols are drawn in black with white details; the details become holes, so a filled
  // symbol keeps its inner marks in any colour.
  const QRgb tint = color.rgba();
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      const QRgb pixel = line[x];
      const int alpha = qAlpha(pixel);
      if (alpha == 0) continue;
      // Premultiplied: a black pixel has red 0, a white one red equal to its alpha.
      const int ink = alpha - qRed(pixel);
      const int coverage = ink * qAlpha(tint) / 255;
      line[x] = qPremultiply(qRgba(qRed(tint), qGreen(tint), qBlue(tint), coverage));
    }
  }
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

QIcon symbolIcon(const QString& name) {
  if (!hasSymbol(name)) return {};
  return QIcon(new SymbolIconEngine(name));
}

SymbolView::SymbolView(const QString& name, qreal size, Color color, QWidget* parent)
    : QWidget(parent), name_(name), size_(size), color_(std::move(color)) {
  setFixedSize(sizeHint());
}

void SymbolView::setSymbol(const QString& name, const Color& color) {
  if (name == name_ && color == color_) return;
  name_ = name;
  color_ = color;
  update();
}

QSize SymbolView::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage image =
      symbolImage(name_, size_, color_.resolved(appearanceOf(*this)), devicePixelRatioF());
  if (!image.isNull()) painter.drawImage(QPointF(0, 0), image);
}

}  // namespace glimra
