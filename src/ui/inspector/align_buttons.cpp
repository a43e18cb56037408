/*
 * Builds a grid of six alignment buttons from a table of entries and passes the edge of a clicked
 * button to the callback given at construction. The widget changes no placement itself. Entries
 * and buttons share their indices, which is how a button is found again by its edge.
 */
#include "ui/inspector/align_buttons.h"

#include <QGridLayout>

#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

// The order here is the order on screen: the first three entries fill the top row, the rest the
// bottom one.
AlignButtons::Entries entries(const QString& centerH, const QString& centerV) {
  using Edge = AppState::AlignEdge;
  return {
      {{QStringLiteral("align.horizontal.left"), QStringLiteral("Align Left"), Edge::left},
       {QStringLiteral("align.horizontal.center"), centerH, Edge::centerH},
       {QStringLiteral("align.horizontal.right"), QStringLiteral("Align Right"), Edge::right},
       {QStringLiteral("align.vertical.top"), QStringLiteral("Align Top"), Edge::top},
       {QStringLiteral("align.vertical.center"), centerV, Edge::centerV},
       {QStringLiteral("align.vertical.bottom"), QStringLiteral("Align Bottom"), Edge::bottom}}};
}

}  // namespace

AlignButtons::Entries AlignButtons::selectionEntries() {
  return entries(QStringLiteral("Align Center H"), QStringLiteral("Align Center V"));
}

AlignButtons::Entries AlignButtons::sheetEntries() {
  return entries(QStringLiteral("Center H"), QStringLiteral("Center V"));
}

AlignButtons::AlignButtons(const Entries& entries, qreal symbolSize,
                           std::function<void(AppState::AlignEdge)> action, QWidget* parent)
    : QWidget(parent), entries_(entries) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  for (std::size_t index = 0; index < entries.size(); ++index) {
    const Entry& entry = entries[index];
    // Created without a parent; adding it to the grid, which is installed on this widget, makes
    // the widget its owner.
    auto* button =
        new GlimButton(QString(), GlimControlWidth::flexible(), GlimControlStyle::magenta(), false);
    button->setIcon(symbolIcon(entry.symbol));
    button->setIconSize(QSize(int(symbolSize), int(symbolSize)));
    button->setToolTip(entry.tooltip);
    // A small minimum lets the columns shrink in a narrow panel.
    button->setMinimumWidth(10);
    // Each connection keeps its own copy of the callback and edge, so neither the loop's variables
    // nor the caller's table need to outlive the constructor.
    connect(button, &QAbstractButton::clicked, this, [action, edge = entry.edge] { action(edge); });
    // Three to a row: index 4 lands in row 1, column 1.
    grid->addWidget(button, int(index / 3), int(index % 3));
    buttons_[index] = button;
  }
}

// Null when no entry has this edge. The widget keeps ownership of the button it returns.
GlimButton* AlignButtons::button(AppState::AlignEdge edge) const {
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    if (entries_[index].edge == edge) return buttons_[index];
  }
  return nullptr;
}

}  // namespace glimra
