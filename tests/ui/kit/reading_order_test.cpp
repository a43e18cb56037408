#include "ui/kit/reading_order.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace glimra {
namespace {

// Tab follows what the layouts show, not the order the controls were made in: a button put at
// the front of its row after the others, a grid filled column by column, hand-placed controls
// by their place; hidden and disabled controls are passed over, and Shift+Tab walks back.
TEST(ReadingOrder, TabFollowsTheLayoutsAndThePlacesNotTheOrderOfMaking) {
  QWidget root;
  auto* column = new QVBoxLayout(&root);
  const auto button = [](const QString& name) {
    auto* made = new QPushButton(name);
    made->setObjectName(name);
    return made;
  };

  auto* row = new QHBoxLayout;
  column->addLayout(row);
  row->addWidget(button("second"));
  row->insertWidget(0, button("first"));
  auto* hidden = button("hidden");
  row->addWidget(hidden);
  hidden->hide();
  auto* disabled = button("disabled");
  row->addWidget(disabled);
  disabled->setEnabled(false);

  auto* grid = new QGridLayout;
  column->addLayout(grid);
  grid->addWidget(button("grid 1"), 0, 0);
  grid->addWidget(button("grid 3"), 1, 0);
  grid->addWidget(button("grid 2"), 0, 1);
  grid->addWidget(button("grid 4"), 1, 1);

  // A pane whose controls are placed by hand, the lower one made first.
  auto* pane = new QWidget;
  column->addWidget(pane);
  for (const auto& [name, place] :
       {std::pair("below", QRect(0, 40, 80, 24)), std::pair("right", QRect(100, 0, 80, 24)),
        std::pair("left", QRect(0, 0, 80, 24))}) {
    QPushButton* placed = button(name);
    placed->setParent(pane);
    placed->setGeometry(place);
  }

  const QStringList expected{"first",  "second", "grid 1", "grid 2", "grid 3",
                             "grid 4", "left",   "right",  "below"};
  for (const bool forward : {true, false}) {
    QStringList walked{"first"};
    const QWidget* at = root.findChild<QWidget*>("first");
    for (int step = 0; step < 20; ++step) {
      at = nextTabStop(root, *at, forward);
      ASSERT_NE(at, nullptr);
      if (at->objectName() == "first") break;
      walked.append(at->objectName());
    }
    QStringList wanted = expected;
    if (!forward) std::reverse(wanted.begin() + 1, wanted.end());
    EXPECT_EQ(walked, wanted) << (forward ? "Tab" : "Shift+Tab");
  }
  EXPECT_EQ(nextTabStop(root, root, true), nullptr) << "not under the root";
}

}  // namespace
}  // namespace glimra
