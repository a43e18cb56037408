#pragma once

#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"

namespace glimra {

class GlimLabeledControl;

// How segments needing `needs` share `available`: equally while that gives each its need; else
// the wider ones keep what they need and the rest share what is left equally; and when all
// their needs do not fit, each gets a share in proportion to its need.
std::vector<qreal> segmentWidths(const std::vector<qreal>& needs, qreal available);

// The segment row inside GlimPicker: one segment per option, a click selects. From
// the keyboard the arrow keys move the focus ring from segment to segment and Space or Return
// selects the one it is on, so that stepping through the options edits nothing on the way.
class GlimSegmentRow : public QWidget {
  Q_OBJECT

 public:
  using Content = std::function<QString(const QVariant& option, bool selected)>;
  using SelectedTint = std::function<Color(const QVariant& option)>;

  GlimSegmentRow(QVariant selection, std::vector<QVariant> options, const GlimControlStyle& style,
                 SelectedTint selectedTint, Content content, QWidget* parent = nullptr);

  const QVariant& selection() const { return selection_; }
  void setSelection(const QVariant& selection);
  std::optional<int> hoveredIndex() const { return hovered_; }

  // A segment is selected when its option equals the selection: none when the selection
  // is not among the options, several when an option repeats.
  bool isSelected(int index) const;
  Color accent(int index) const;
  QRectF segmentRect(int index) const;
  // The label of a segment as it fits there.
  FittedText segmentLabel(int index) const;
  int segmentAt(QPointF point) const;
  // The segment the keys act on while the row has the focus.
  int keySegment() const { return keySegment_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void selectionEdited(const QVariant& selection);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void setHovered(std::optional<int> index);
  void select(int index);
  int firstSelected() const;

  QVariant selection_;
  std::vector<QVariant> options_;
  GlimControlStyle style_;
  SelectedTint selectedTint_;
  Content content_;
  std::optional<int> hovered_;
  int keySegment_ = 0;
};

// A segmented choice among options in a labelled row. `selectionEdited` reports the user's
// clicks; `setSelection` takes the value from the model without reporting it back.
class GlimPicker : public QWidget {
  Q_OBJECT

 public:
  GlimPicker(QVariant selection, std::vector<QVariant> options, const std::optional<QString>& label,
             const std::optional<QString>& trailingText, GlimControlWidth width,
             const GlimControlStyle& style, GlimSegmentRow::SelectedTint selectedTint,
             GlimSegmentRow::Content content, QWidget* parent = nullptr);

  const QVariant& selection() const { return segments_->selection(); }
  void setSelection(const QVariant& selection) { segments_->setSelection(selection); }
  GlimSegmentRow* segments() const { return segments_; }

 signals:
  void selectionEdited(const QVariant& selection);

 private:
  GlimSegmentRow* segments_;
};

}  // namespace glimra
