/*
 * Lays out the document status and five buttons in a row, and forwards each click to the undo
 * manager or the application state. It keeps references to both, so they must outlive the widget.
 * Label visibility comes from the shared display mode: read once during construction, then
 * followed through its change signal. The glass behind the row is painted by the widget itself,
 * beneath its children.
 */
#include "ui/mainwindow/toolbar_action_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

#include "platform/undo_manager.h"
#include "state/app_state.h"
#include "ui/kit/appearance.h"
#include "ui/kit/glass_shape.h"
#include "ui/mainwindow/document_status_label.h"
#include "ui/mainwindow/toolbar_button.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {

namespace {

// The holder adds 3 on each side of the line to the row's spacing of 8, which leaves 11 between
// the line and the neighbouring items.
QWidget* divider(QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(3, 0, 3, 0);
  auto* line = new QFrame(holder);
  line->setFrameShape(QFrame::VLine);
  line->setFixedHeight(18);
  line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 90);"));
  layout->addWidget(line);
  return holder;
}

}  // namespace

ToolbarActionControls::ToolbarActionControls(const WindowContext& context,
                                             ToolbarDisplayMode& toolbarMode, QWidget* parent)
    : QWidget(parent), state_(context.state), undoManager_(context.undoManager) {
  // Without this the corners outside the capsule could be filled with a background.
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(7, 4, 7, 4);
  layout->setSpacing(8);

  auto* labelHolder = new QWidget(this);
  auto* labelLayout = new QHBoxLayout(labelHolder);
  labelLayout->setContentsMargins(6, 0, 6, 0);
  statusLabel_ = new DocumentStatusLabel(state_, labelHolder);
  labelLayout->addWidget(statusLabel_);
  layout->addWidget(labelHolder);
  layout->addWidget(divider(this));

  // Positions matter: the layout and click handlers below pick buttons by index, so reordering
  // this list would attach actions to the wrong titles.
  buttons_ = {
      new ToolbarButton(tr("Undo"), QStringLiteral("arrow.uturn.backward"), tr("Undo Ctrl-Z"),
                        this),
      new ToolbarButton(tr("Redo"), QStringLiteral("arrow.uturn.forward"), tr("Redo Shift-Ctrl-Z"),
                        this),
      new ToolbarButton(tr("Save"), QStringLiteral("square.and.arrow.up"), tr("Save Ctrl-S"), this),
      new ToolbarButton(tr("Open"), QStringLiteral("folder"), tr("Open... Ctrl-O"), this),
      new ToolbarButton(tr("New"), QStringLiteral("doc.badge.plus"), tr("New Ctrl-N"), this),
  };
  layout->addWidget(buttons_[0]);
  layout->addWidget(buttons_[1]);
  layout->addWidget(divider(this));
  layout->addWidget(buttons_[2]);
  layout->addWidget(buttons_[3]);
  layout->addWidget(buttons_[4]);

  connect(buttons_[0], &QAbstractButton::clicked, this, [this] { undoManager_.undo(); });
  connect(buttons_[1], &QAbstractButton::clicked, this, [this] { undoManager_.redo(); });
  connect(buttons_[2], &QAbstractButton::clicked, this, [this] { state_.save(); });
  connect(buttons_[3], &QAbstractButton::clicked, this,
          [this] { state_.openDocument(&undoManager_); });
  connect(buttons_[4], &QAbstractButton::clicked, this,
          [this] { state_.newDocument(&undoManager_); });

  // The signal reports only later changes, so the current mode is applied by hand first. The
  // buttons must exist by now, as both routes loop over them.
  applyLabelMode(toolbarMode.showsLabels());
  connect(&toolbarMode, &ToolbarDisplayMode::showsLabelsChanged, this,
          &ToolbarActionControls::applyLabelMode);
}

void ToolbarActionControls::applyLabelMode(bool showsLabels) {
  // A button whose mode really changes asks for a new layout itself, so the row needs no relayout
  // call here.
  for (ToolbarButton* button : buttons_) button->setShowsLabel(showsLabels);
}

void ToolbarActionControls::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-point inset leaves room for the smoothed edge within the widget: at a height of 37
  // the capsule runs from 0.5 to 36.5.
  paintGlass(painter, GlassShape::capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)),
             appearanceOf(*this));
}

}  // namespace glimra
