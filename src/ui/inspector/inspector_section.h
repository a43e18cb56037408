#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

#include "ui/inspector/inspector_section_id.h"
#include "ui/inspector/symbol_cache.h"

class QVBoxLayout;

namespace glimra {

class UserDefaults;

// The header row of a section: accent bar, title, chevron and brand rule. A click toggles the
// section; on a reorderable section a press that moves 4 pt or more drags it instead. A Tab
// stop with a focus ring, which Space and Return toggle.
class InspectorSectionHeader : public QWidget {
  Q_OBJECT

 public:
  InspectorSectionHeader(QString title, bool reorderable, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setExpanded(bool expanded);
  // While dragged, the stack draws a lifted copy and the header itself stays blank.
  void setLifted(bool lifted);
  QSize sizeHint() const override;

 signals:
  void clicked();
  // The pointer's height in global coordinates and the drag's vertical translation.
  void dragMoved(int globalY, int translation);
  void dragEnded();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString title_;
  bool reorderable_;
  bool expanded_ = true;
  bool lifted_ = false;
  std::optional<QPoint> pressAt_;
  bool dragging_ = false;
  SymbolCache symbols_;
};

// A titled, collapsible group of controls. Its expansion is kept in the user defaults under
// "InspectorSection.expanded." and the title, shared by every section with that title.
class InspectorSection : public QWidget {
  Q_OBJECT

 public:
  InspectorSection(QString title, std::optional<InspectorSectionID> sectionID,
                   std::optional<InspectorSectionContext> reorderContext, UserDefaults& defaults,
                   QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  // A new title reads the expansion stored under it.
  void setTitle(const QString& title);
  std::optional<InspectorSectionID> sectionID() const { return sectionID_; }
  bool isReorderable() const { return sectionID_ && reorderContext_; }
  bool isExpanded() const { return expanded_; }
  void toggleExpanded();

  InspectorSectionHeader* header() const { return header_; }
  QWidget* contentBox() const { return content_; }
  // Rows go here: a vertical stack with 9 pt between them.
  QVBoxLayout* contentLayout() const { return contentLayout_; }

 signals:
  void dragMoved(InspectorSectionID id, int globalY, int translation);
  void dragEnded(InspectorSectionID id);

 private:
  QString expansionKey() const;
  void applyExpansion();

  QString title_;
  std::optional<InspectorSectionID> sectionID_;
  std::optional<InspectorSectionContext> reorderContext_;
  UserDefaults& defaults_;
  bool expanded_ = true;
  InspectorSectionHeader* header_;
  QWidget* content_;
  QVBoxLayout* contentLayout_;
};

}  // namespace glimra
