/*
 * Paints the glass over its whole rectangle and takes the given widget as a child, which it
 * resizes to that same rectangle on every resize.
 */
#include "ui/mainwindow/glass_pane.h"

#include <QPainter>

#include "ui/kit/appearance.h"
#include "ui/kit/glass_shape.h"

namespace glimra {

GlassPane::GlassPane(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  content_->setParent(this);
}

void GlassPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGlass(painter, GlassShape::chrome(rect(), 0), appearanceOf(*this));
}

void GlassPane::resizeEvent(QResizeEvent*) {
  content_->setGeometry(rect());
}

}  // namespace glimra
