#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <functional>

#include "ui/kit/appearance.h"

class QPainter;

namespace glimra {

// The header card of one library group: chevron, folder, the caption "Group" over the
// group's name, and its sticker count, on glass with an accent bar that shows whether the
// group is open. The group list draws it and handles its clicks, drags, drops and menu.
struct LibraryGroupView {
  static constexpr double kCornerRadius = 12;

  QString name;
  std::size_t count = 0;
  bool expanded = true;
  bool isReorderTarget = false;
  bool isDropTargeted = false;
  bool isDragging = false;

  // The two symbols, drawn once per look by the caller: the chevron and the folder.
  using SymbolSource = std::function<QImage(const QString& name, qreal size, const QColor& color)>;

  void paint(QPainter& painter, const QRectF& rect, Appearance appearance,
             const SymbolSource& symbols) const;
};

}  // namespace glimra
