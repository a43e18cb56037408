#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "ui/inspector/inspector_section_id.h"
#include "ui/inspector/section_reorder.h"

class QLabel;
class QVBoxLayout;

namespace glimra {

class InspectorLayoutStore;
class InspectorSection;

// A panel's sections, laid out in the order stored for its context with 16 pt between them.
// Dragging a header shows where the section would land; releasing stores the new order.
class ReorderingSectionStack : public QWidget {
  Q_OBJECT

 public:
  ReorderingSectionStack(InspectorSectionContext context, InspectorLayoutStore& store,
                         QWidget* parent = nullptr);

  InspectorSectionContext context() const { return context_; }
  // Takes the section as a child; sections without an ID go after all others.
  void addSection(InspectorSection* section);
  // The sections in the order they are shown (hidden ones included).
  std::vector<InspectorSection*> orderedSections() const;

  // The drag as the headers report it: the pointer's height in the stack's coordinates.
  void reorderChanged(InspectorSectionID id, qreal y);
  void reorderEnded();
  std::optional<int> insertIndex() const { return insertIndex_; }
  std::optional<qreal> markerY() const;

 private:
  void relayout();
  SectionFrames headerFrames() const;
  SectionFrames sectionFrames() const;
  void showDragFeedback(InspectorSection* section, int translation);
  void clearDragFeedback();

  InspectorSectionContext context_;
  InspectorLayoutStore& store_;
  QVBoxLayout* layout_;
  std::vector<InspectorSection*> sections_;
  std::optional<InspectorSectionID> draggingID_;
  std::optional<int> insertIndex_;
  QWidget* marker_;
  QLabel* ghost_;
};

}  // namespace glimra
