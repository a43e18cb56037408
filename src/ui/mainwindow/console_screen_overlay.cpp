/*
 * Covers the parent widget with two cached pictures, a grid of scan lines and a trail of light,
 * and moves the trail by the shared frame clock. Each frame only decides whether the beam has
 * moved enough and asks for a repaint of the affected band; paintEvent computes the position anew
 * and records it in lastY_. Both pictures are built on first use and dropped on resize. An event
 * filter on the parent keeps the overlay at the parent's size and on top.
 */
#include "ui/mainwindow/console_screen_overlay.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "ui/kit/color.h"
#include "ui/mainwindow/progress_frame_clock.h"

namespace glimra {

ConsoleScreenOverlay::ConsoleScreenOverlay(ProgressFrameClock& frames, QWidget* parent)
    : QWidget(parent), frames_(frames) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The parent is used here without a check, so it must not be null.
  parent->installEventFilter(this);
  setGeometry(parent->rect());
  connect(&frames_, &ProgressFrameClock::frame, this, [this] {
    if (!isVisible() || height() <= 0) return;
    const double y = beamY(frames_.seconds(), height());
    // lastY_ changes only on painting, so small steps add up until they count. At 60 frames a
    // second a 200-point panel moves the beam 0.33 a frame, which repaints on every second frame.
    if (std::abs(y - lastY_) < 0.5) return;
    // Only the band the beam left and the band it now covers.
    update(beamRect(lastY_).united(beamRect(y)));
  });
}

double ConsoleScreenOverlay::beamY(double t, double height) {
  if (height <= 0) return 0;
  double y = std::fmod(height * t / sweepDuration, height);
  // fmod keeps the sign of its first argument. For a height of 600, 12.5 s gives 750, wrapped to
  // 150, while -1 s gives -60, lifted to 540.
  if (y < 0) y += height;
  return y;
}

std::vector<QRectF> ConsoleScreenOverlay::scanLines(double w, double h) {
  std::vector<QRectF> lines;
  if (h > 0) {
    for (double y = 0; y < h; y += 3) lines.emplace_back(0, y, w, 1);
  }
  if (w > 0) {
    for (double x = 0; x < w; x += 3) lines.emplace_back(x, 0, 0.5, h);
  }
  return lines;
}

bool ConsoleScreenOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    raise();
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Darkening to multiply with: white keeps the panel, grey darkens it.
void paintScanLines(QPainter& painter, const std::vector<QRectF>& lines, double width) {
  for (const QRectF& line : lines) {
    const bool horizontal = line.height() == 1 && line.width() == width;
    painter.fillRect(line, QColor(0, 0, 0, horizontal ? 56 : 18));
  }
}

}  // namespace

QImage ConsoleScreenOverlay::gridImage(QSize size, qreal ratio) {
  const QSize pixels = (QSizeF(size) * ratio).toSize();
  QImage grid(pixels, QImage::Format_RGB32);
  grid.fill(Qt::white);
  // At a ratio of 2 the period is 6 pixels and can be tiled; at 1.25 it is 3.75 and cannot.
  const double period = 3 * ratio;
  if (std::abs(period - std::round(period)) > 1e-6) {
    // The lines do not repeat in whole pixels: each is drawn.
    grid.setDevicePixelRatio(ratio);
    QPainter painter(&grid);
    paintScanLines(painter, scanLines(size.width(), size.height()), size.width());
    return grid;
  }
  // The lines repeat every 3 points, a whole number of pixels: one period of them, drawn as
  // the lines are, tiles the whole grid (a few hundred separate lines cost a panel's first
  // frame tens of milliseconds).
  const int side = static_cast<int>(std::round(period));
  QImage tile(side, side, QImage::Format_RGB32);
  tile.fill(Qt::white);
  tile.setDevicePixelRatio(ratio);
  {
    QPainter painter(&tile);
    paintScanLines(painter, scanLines(3, 3), 3);
  }
  // The tile was drawn in points but must repeat pixel for pixel, so its ratio goes back to 1, and
  // the grid gets its own ratio only after the fill.
  tile.setDevicePixelRatio(1);
  {
    QPainter painter(&grid);
    painter.fillRect(grid.rect(), QBrush(tile));
  }
  grid.setDevicePixelRatio(ratio);
  return grid;
}

QRect ConsoleScreenOverlay::beamRect(double y) const {
  // lastY_ starts at -1, meaning no beam has been painted yet; the empty rectangle adds nothing
  // when united with the new band.
  if (y < 0) return {};
  return QRectF(0, y - trailHeight - 1, width(), trailHeight + 2).toAlignedRect();
}

void ConsoleScreenOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  grid_ = QPixmap();
  beam_ = QPixmap();
}

void ConsoleScreenOverlay::paintEvent(QPaintEvent* event) {
  const qreal ratio = devicePixelRatioF();
  if (grid_.isNull()) grid_ = QPixmap::fromImage(gridImage(size(), ratio));
  if (beam_.isNull() && width() > 0) {
    beam_ = QPixmap(QSize(width(), static_cast<int>(trailHeight)) * ratio);
    beam_.setDevicePixelRatio(ratio);
    beam_.fill(Qt::transparent);
    QPainter beam(&beam_);
    QLinearGradient gradient(0, 0, 0, trailHeight);
    QColor cyan = Color::cmyCyan().resolved(Appearance::dark);
    const auto stop = [&](double at, double opacity) {
      QColor c = cyan;
      c.setAlphaF(opacity);
      gradient.setColorAt(at, c);
    };
    gradient.setColorAt(0, Qt::transparent);
    stop(0.35, 0.05);
    stop(0.78, 0.16);
    stop(0.97, 0.34);
    stop(1.0, 0.85);
    beam.fillRect(QRectF(0, 0, width(), trailHeight), gradient);
  }
  QPainter painter(this);
  painter.setClipRegion(event->region());
  const double y = beamY(frames_.seconds(), height());
  lastY_ = y;
  painter.setCompositionMode(QPainter::CompositionMode_HardLight);
  // The beam goes down before the grid is multiplied in, so the scan lines darken the light as
  // well as the panel.
  painter.drawPixmap(QPointF(0, y - trailHeight), beam_);
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  const QRect dirty = event->rect();
  // The source rectangle is in the pixmap's pixels and the target in points, hence the factor.
  painter.drawPixmap(
      dirty, grid_,
      QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio).toRect());
}

}  // namespace glimra
