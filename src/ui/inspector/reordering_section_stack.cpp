/*
 * Lays out sections in the stored order and lets the user change that order by dragging a header.
 * Each dragMoved signal updates the target slot and its marker, then moves a picture of the
 * header; dragEnded clears all of this and asks the store to move the section. The drag itself
 * moves no section: the layout is rebuilt when the store's ordersChanged signal runs relayout.
 * draggingID_ and insertIndex_ carry the drag from one signal to the next.
 */
#include "ui/inspector/reordering_section_stack.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/inspector/inspector_layout_store.h"
#include "ui/inspector/inspector_section.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/painted_overlay.h"

namespace glimra {

namespace {

// The magenta line that shows where a dragged section would land.
void paintInsertionMarker(QPainter& painter, const QRectF& rect, Appearance appearance) {
  QColor magenta = Color::cmyMagenta().resolved(appearance);
  QLinearGradient gradient(0, 0, rect.width(), 0);
  QColor clear = magenta;
  clear.setAlphaF(0);
  magenta.setAlphaF(0.75);
  gradient.setColorAt(0, clear);
  gradient.setColorAt(0.3, magenta);
  gradient.setColorAt(0.7, magenta);
  gradient.setColorAt(1, clear);
  QPainterPath capsule;
  capsule.addRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
  painter.fillPath(capsule, gradient);
}

}  // namespace

ReorderingSectionStack::ReorderingSectionStack(InspectorSectionContext context,
                                               InspectorLayoutStore& store, QWidget* parent)
    : QWidget(parent),
      context_(context),
      store_(store),
      layout_(new QVBoxLayout(this)),
      marker_(new PaintedOverlay(paintInsertionMarker, this)),
      ghost_(new QLabel(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(16);
  ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* shadow = new QGraphicsDropShadowEffect(ghost_);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(246, 0, 195, 71));
  ghost_->setGraphicsEffect(shadow);
  ghost_->hide();
  connect(&store_, &InspectorLayoutStore::ordersChanged, this, &ReorderingSectionStack::relayout);
}

void ReorderingSectionStack::addSection(InspectorSection* section) {
  section->setParent(this);
  sections_.push_back(section);
  connect(section, &InspectorSection::dragMoved, this,
          [this, section](InspectorSectionID id, int globalY, int translation) {
            // The slot follows the pointer's height, converted from screen to stack coordinates,
            // while the picture follows the distance dragged.
            reorderChanged(id, mapFromGlobal(QPoint(0, globalY)).y());
            showDragFeedback(section, translation);
          });
  connect(section, &InspectorSection::dragEnded, this,
          [this](InspectorSectionID) { reorderEnded(); });
  relayout();
}

std::vector<InspectorSection*> ReorderingSectionStack::orderedSections() const {
  const std::vector<InspectorSectionID> order = store_.order(context_);
  const auto rank = [&](const InspectorSection* section) {
    // A section without an ID and one whose ID is not in the stored order both rank at
    // order.size(), behind every stored one; the stable sort keeps such sections in the order they
    // were added.
    if (!section->sectionID()) return order.size();
    const auto at = std::find(order.begin(), order.end(), *section->sectionID());
    return static_cast<std::size_t>(at - order.begin());
  };
  std::vector<InspectorSection*> sorted = sections_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const auto* a, const auto* b) { return rank(a) < rank(b); });
  return sorted;
}

void ReorderingSectionStack::relayout() {
  // All sections leave the layout before the first goes back, since addWidget appends at the end;
  // removeWidget leaves them children of the stack.
  for (InspectorSection* section : sections_) layout_->removeWidget(section);
  for (InspectorSection* section : orderedSections()) layout_->addWidget(section);
  // Children added later lie on top, so without raising them the marker and the picture would be
  // covered by sections.
  marker_->raise();
  ghost_->raise();
}

SectionFrames ReorderingSectionStack::headerFrames() const {
  SectionFrames frames;
  for (const InspectorSection* section : sections_) {
    if (!section->sectionID() || section->isHidden()) continue;
    // The header's geometry is relative to its section, so the section's position is added to get
    // stack coordinates: a header at 4 in a section at 100 gives 104.
    const QRect header = section->header()->geometry().translated(section->pos());
    frames[*section->sectionID()] = QRectF(header);
  }
  return frames;
}

SectionFrames ReorderingSectionStack::sectionFrames() const {
  SectionFrames frames;
  for (const InspectorSection* section : sections_) {
    if (section->sectionID() && !section->isHidden()) {
      frames[*section->sectionID()] = QRectF(section->geometry());
    }
  }
  return frames;
}

void ReorderingSectionStack::reorderChanged(InspectorSectionID id, qreal y) {
  draggingID_ = id;
  insertIndex_ = reorderInsertIndex(store_.order(context_), id, y, headerFrames());
  if (const auto at = markerY()) {
    // The marker is 2 high and starts 1 above the wanted height, so for 100 it covers 99 to 101.
    marker_->setGeometry(0, static_cast<int>(*at - 1), width(), 2);
    marker_->show();
    marker_->raise();
  } else {
    marker_->hide();
  }
}

std::optional<qreal> ReorderingSectionStack::markerY() const {
  if (!draggingID_ || !insertIndex_) return std::nullopt;
  return reorderMarkerY(store_.order(context_), *draggingID_, *insertIndex_, headerFrames(),
                        sectionFrames());
}

void ReorderingSectionStack::reorderEnded() {
  // The drag is copied and cleared before the store is told, so whatever reacts to the move meets
  // no leftover drag state. An end with no move before it stores nothing.
  const auto dragging = draggingID_;
  const auto slot = insertIndex_;
  draggingID_.reset();
  insertIndex_.reset();
  clearDragFeedback();
  if (dragging && slot) store_.move(*dragging, *slot, context_);
}

void ReorderingSectionStack::showDragFeedback(InspectorSection* section, int translation) {
  InspectorSectionHeader* header = section->header();
  // A hidden picture marks the first move of a drag. The header is grabbed before setLifted, so
  // the picture shows it as it looks at rest.
  if (ghost_->isHidden()) {
    ghost_->setPixmap(header->grab());
    ghost_->resize(header->size());
    header->setLifted(true);
  }
  // The place is worked out from the header's resting position each time, so translation has to be
  // the whole distance since the drag began, not the step since the last move.
  const QPoint at = header->geometry().topLeft() + section->pos();
  ghost_->move(at.x(), at.y() + translation);
  ghost_->show();
  ghost_->raise();
}

void ReorderingSectionStack::clearDragFeedback() {
  ghost_->hide();
  marker_->hide();
  for (InspectorSection* section : sections_) section->header()->setLifted(false);
}

}  // namespace glimra
