/*
 * Implements a foldable section: a painted header over a framed body. The header turns mouse and
 * key input into clicked, dragMoved and dragEnded; the section folds on a click and passes drags
 * on with its section id. Whether it is open is stored in the user defaults under a key made from
 * the title, and applyExpansion() brings the header and body in line with that value. Anything
 * that changes the title or the stored flag therefore has to end in applyExpansion().
 */
#include "ui/inspector/inspector_section.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cstdlib>

#include "platform/user_defaults.h"
#include "ui/kit/appearance.h"
#include "ui/kit/brand_rule_view.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/key_step.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

constexpr int kDragThreshold = 4;
constexpr qreal kHeaderHeight = 20;

QFont eyebrowFont() {
  QFont font = monoFont(10, QFont::Medium);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  return font;
}

// The body of a section, framed in the glass chrome.
class SectionContentBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlass(painter, GlassShape::chrome(QRectF(rect()), 14), appearanceOf(*this));
  }
};

}  // namespace

InspectorSectionHeader::InspectorSectionHeader(QString title, bool reorderable, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), reorderable_(reorderable) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches it so that a folded section opens without the pointer; a click leaves the keys
  // where they were.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(title_);
}

void InspectorSectionHeader::setTitle(const QString& title) {
  title_ = title;
  setAccessibleName(title_);
  update();
}

void InspectorSectionHeader::setExpanded(bool expanded) {
  expanded_ = expanded;
  update();
}

void InspectorSectionHeader::setLifted(bool lifted) {
  lifted_ = lifted;
  update();
}

QSize InspectorSectionHeader::sizeHint() const {
  return {200, static_cast<int>(kHeaderHeight)};
}

void InspectorSectionHeader::paintEvent(QPaintEvent*) {
  // A lifted header paints nothing but keeps its place in the layout.
  if (lifted_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Appearance appearance = appearanceOf(*this);
  const qreal mid = height() / 2.0;

  const Color accent = expanded_ ? Color::cmyYellow() : Color::cmyMagenta().withOpacity(0.55);
  QPainterPath bar;
  bar.addRoundedRect(QRectF(0, mid - 7, 3, 14), 1.5, 1.5);
  painter.fillPath(bar, accent.resolved(appearance));

  const QFont font = eyebrowFont();
  const QString text = title_.toUpper();
  const qreal textLeft = 3 + 8;
  // The text is measured because the chevron and the rule follow it. An advance of 60 gives a
  // width of 61, puts the chevron at 80 and the rule at 97, which leaves 103 of a header 200 wide.
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text) + 1;
  painter.setPen(Color::primary(0.55).resolved(appearance));
  painter.setFont(font);
  painter.drawText(QRectF(textLeft, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text);

  const qreal chevronLeft = textLeft + textWidth + 8;
  const QImage chevron =
      symbols_.image(QStringLiteral("chevron.right"), 9, Color::primary(0.55).resolved(appearance),
                     devicePixelRatioF());
  painter.save();
  // The origin moves to the chevron's centre so that the quarter turn for an open section spins it
  // in place, from pointing right to pointing down.
  painter.translate(chevronLeft + 4.5, mid);
  if (expanded_) painter.rotate(90);
  painter.drawImage(QRectF(-4.5, -4.5, 9, 9), chevron);
  painter.restore();

  const qreal ruleLeft = chevronLeft + 9 + 8;
  const qreal ruleWidth = width() - ruleLeft;
  // A long title on a narrow pane can leave no room, and then there is no rule.
  if (ruleWidth > 0) {
    painter.setOpacity(BrandRuleView::opacity);
    for (const auto& segment : BrandRuleView::segments(ruleWidth, false)) {
      painter.fillRect(QRectF(ruleLeft + segment.x, mid - BrandRuleView::lineHeight / 2,
                              segment.width, BrandRuleView::lineHeight),
                       segment.color.resolved(appearance));
    }
  }
  paintFocusRing(painter, *this, 6);
}

void InspectorSectionHeader::keyPressEvent(QKeyEvent* event) {
  // Space and Return fold and unfold it as a click does.
  if (isPlainPress(*event)) {
    emit clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void InspectorSectionHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Kept in global coordinates, so the distance dragged stays right even if the header itself
  // moves under the pointer.
  pressAt_ = event->globalPosition().toPoint();
  dragging_ = false;
}

void InspectorSectionHeader::mouseMoveEvent(QMouseEvent* event) {
  // A header that cannot be reordered never starts a drag, so however far the pointer wanders, a
  // release inside it still counts as a click.
  if (!pressAt_ || !reorderable_) return;
  const QPoint now = event->globalPosition().toPoint();
  const QPoint moved = now - *pressAt_;
  // The larger of the two axes counts: a move by 3 and 3 is not yet a drag, one by 4 and 0 is.
  // Once begun, the drag goes on even if the pointer returns to where it started.
  if (!dragging_ && std::max(std::abs(moved.x()), std::abs(moved.y())) < kDragThreshold) return;
  dragging_ = true;
  emit dragMoved(now.y(), moved.y());
}

void InspectorSectionHeader::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressAt_) return QWidget::mouseReleaseEvent(event);
  pressAt_.reset();
  // A press ends either as a drag or as a click, never both, so reordering a section does not also
  // fold it.
  if (dragging_) {
    dragging_ = false;
    emit dragEnded();
    return;
  }
  // Letting go outside the header cancels the click.
  if (rect().contains(event->position().toPoint())) emit clicked();
}

// The header can be dragged only if both a section id and a reorder context are given. It is built
// from title_, because the title parameter has been moved from by then.
InspectorSection::InspectorSection(QString title, std::optional<InspectorSectionID> sectionID,
                                   std::optional<InspectorSectionContext> reorderContext,
                                   UserDefaults& defaults, QWidget* parent)
    : QWidget(parent),
      title_(std::move(title)),
      sectionID_(sectionID),
      reorderContext_(reorderContext),
      defaults_(defaults),
      header_(new InspectorSectionHeader(title_, sectionID && reorderContext, this)),
      content_(new SectionContentBox(this)),
      contentLayout_(new QVBoxLayout(content_)) {
  // Never squeezed below what it needs: the pane scrolls instead. What it needs is the height
  // for the pane's width, which text wrapped on a narrow pane makes taller than its size hint:
  // a fixed height would cut the lines off.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  contentLayout_->setContentsMargins(12, 12, 12, 12);
  contentLayout_->setSpacing(9);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(header_);
  layout->addWidget(content_);

  connect(header_, &InspectorSectionHeader::clicked, this, &InspectorSection::toggleExpanded);
  connect(header_, &InspectorSectionHeader::dragMoved, this, [this](int globalY, int translation) {
    if (sectionID_) emit dragMoved(*sectionID_, globalY, translation);
  });
  connect(header_, &InspectorSectionHeader::dragEnded, this, [this] {
    if (sectionID_) emit dragEnded(*sectionID_);
  });
  // Another section with the same title shares the flag and follows it at once.
  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    // The key is worked out at each change, so after setTitle() the section follows the flag of
    // its new title.
    if (key == expansionKey()) applyExpansion();
  });
  applyExpansion();
}

QString InspectorSection::expansionKey() const {
  return QStringLiteral("InspectorSection.expanded.") + title_;
}

void InspectorSection::applyExpansion() {
  // A title with no stored flag starts open.
  expanded_ = defaults_.boolean(expansionKey().toStdString()).value_or(true);
  header_->setExpanded(expanded_);
  content_->setVisible(expanded_);
}

void InspectorSection::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  header_->setTitle(title);
  // The new title means another key, whose stored flag may differ from the old one's.
  applyExpansion();
}

void InspectorSection::toggleExpanded() {
  // expanded_ is not flipped here: the opposite value is stored, and applyExpansion() reads it
  // back, so the default stays the one source.
  defaults_.setBool(expansionKey().toStdString(), !expanded_);
  applyExpansion();
}

}  // namespace glimra
