/*
 * Switches between the placement list with its arrange button and a line of text for an empty
 * sheet. Both are created up front and the refresh only changes visibility and text, so it has to
 * run after the placements, the cut support or the layout lock change. Arranging is left to the
 * app state, which gets the undo manager.
 */
#include "ui/inspector/placement_items_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "ui/inspector/placement_layer_list_view.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

PlacementItemsView::PlacementItemsView(const WindowContext& edit, QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      undoManager_(edit.undoManager),
      list_(new PlacementLayerScrollView(edit)),
      empty_(new QLabel),
      autoArrange_(new GlimButton(QStringLiteral("Auto-arrange"), GlimControlWidth::flexible(),
                                  GlimControlStyle::magenta(), false)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(9);
  empty_->setFont(systemFont(11, QFont::Normal));
  empty_->setForegroundRole(QPalette::PlaceholderText);
  autoArrange_->setIcon(symbolIcon(QStringLiteral("rectangle.3.group")));
  autoArrange_->setIconSize(QSize(12, 12));
  connect(autoArrange_, &QAbstractButton::clicked, this,
          [this] { state_.autoArrangeSheet(&undoManager_); });
  layout->addWidget(list_);
  layout->addWidget(empty_);
  layout->addWidget(autoArrange_);
  // Sets the first visibility; before this, the list and the empty line would both be shown.
  refresh();
}

void PlacementItemsView::refresh() {
  const bool empty = state_.placements().empty();
  empty_->setVisible(empty);
  empty_->setText(state_.sheetSupportsCut() ? QStringLiteral("No stickers on sheet")
                                            : QStringLiteral("No images on sheet"));
  list_->setVisible(!empty);
  list_->refresh();
  // A locked layout hides the button even when there are placements to arrange.
  autoArrange_->setVisible(!empty && !state_.layoutLocked());
}

}  // namespace glimra
