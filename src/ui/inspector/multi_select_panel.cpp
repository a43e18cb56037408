/*
 * Shows how many placements are selected and offers actions on all of them. The buttons hold no
 * selection of their own: each click goes to the app state, which works on its current selection
 * and receives the window's undo manager. The texts are computed from the state in the refresh,
 * which runs once at construction and has to be called again whenever the selection or the sheet's
 * cut support changes.
 */
#include "ui/inspector/multi_select_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "state/app_state.h"
#include "state/display_texts.h"
#include "ui/inspector/align_buttons.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/reordering_section_stack.h"
#include "ui/kit/brand_rule_view.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"

namespace glimra {

MultiSelectPanel::MultiSelectPanel(const WindowContext& edit, InspectorLayoutStore& store,
                                   QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      undoManager_(edit.undoManager),
      count_(new EyebrowLabel(QString())),
      stack_(new ReorderingSectionStack(InspectorSectionContext::multiSelect, store)),
      alignSection_(new InspectorSection(QStringLiteral("Align"), InspectorSectionID::multiAlign,
                                         InspectorSectionContext::multiSelect,
                                         edit.state.defaults())),
      align_(new AlignButtons(
          AlignButtons::selectionEntries(), 14,
          [this](AppState::AlignEdge edge) { state_.alignSelection(edge, &undoManager_); })),
      delete_(
          new GlimButton(QString(), GlimControlWidth::flexible(), GlimControlStyle::red(), false)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(count_);
  // The stretch of 1 gives the rule all the width the count label leaves free.
  header->addWidget(new BrandRuleView(false), 1);
  layout->addLayout(header);
  alignSection_->contentLayout()->addWidget(align_);
  stack_->addSection(alignSection_);
  layout->addWidget(stack_);
  layout->addWidget(new BrandRuleView(false));
  delete_->setIcon(symbolIcon(QStringLiteral("trash")));
  delete_->setIconSize(QSize(12, 12));
  // Passing this as the context object ends the connection with the panel, so the captured pointer
  // cannot outlive it.
  connect(delete_, &QAbstractButton::clicked, this,
          [this] { state_.deleteSelectedPlacements(&undoManager_); });
  layout->addWidget(delete_);
  refresh();
}

void MultiSelectPanel::refresh() {
  // One count feeds both texts, so they agree: three placements give "3 selected" and a delete
  // label for 3, worded according to whether the sheet supports cutting.
  const auto count = std::int64_t(state_.selection().size());
  count_->setText(QString::number(count) + QStringLiteral(" selected"));
  delete_->setText(deleteItemsLabel(count, state_.sheetSupportsCut()));
}

}  // namespace glimra
