#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "state/app_state.h"

namespace glimra {

class GlimButton;

// The six alignment buttons in two rows of three: left, centre, right, then top, middle,
// bottom. The two panels that show them word the centre tooltips differently.
class AlignButtons : public QWidget {
  Q_OBJECT

 public:
  struct Entry {
    QString symbol;
    QString tooltip;
    AppState::AlignEdge edge;
  };
  using Entries = std::array<Entry, 6>;

  // "Align Center H"/"Align Center V" for a multiple selection.
  static Entries selectionEntries();
  // "Center H"/"Center V" for one placement against the sheet.
  static Entries sheetEntries();

  AlignButtons(const Entries& entries, qreal symbolSize,
               std::function<void(AppState::AlignEdge)> action, QWidget* parent = nullptr);

  GlimButton* button(AppState::AlignEdge edge) const;

 private:
  std::array<GlimButton*, 6> buttons_{};
  Entries entries_;
};

}  // namespace glimra
