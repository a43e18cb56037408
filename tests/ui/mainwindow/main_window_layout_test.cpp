#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <iterator>
#include <set>

#include "library/image_cache.h"
#include "library/library_manager.h"
#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "support/event_wait.h"
#include "support/focus_ring_probe.h"
#include "ui/canvas/canvas_widget.h"
#include "ui/canvas/canvas_zoom_bar.h"
#include "ui/canvas/device_picker_key_button.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/inspector/compact_numeric_field.h"
#include "ui/inspector/cut_path_section.h"
#include "ui/inspector/cut_pressure_controls.h"
#include "ui/inspector/inspector_layout_store.h"
#include "ui/inspector/inspector_print_header.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/placement_items_view.h"
#include "ui/inspector/placement_layer_list_view.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/inspector/sheet_settings_panel.h"
#include "ui/inspector/sheet_slider_row.h"
#include "ui/inspector/single_placement_panel.h"
#include "ui/inspector/transform_controls.h"
#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_picker.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/screen_fit.h"
#include "ui/mainwindow/glass_pane.h"
#include "ui/mainwindow/library_group_list.h"
#include "ui/mainwindow/library_sidebar_view.h"
#include "ui/mainwindow/main_window_view.h"
#include "ui/mainwindow/pane_layout.h"
#include "ui/mainwindow/resize_grip.h"
#include "ui/mainwindow/toolbar_action_controls.h"
#include "ui/mainwindow/toolbar_button.h"
#include "ui/mainwindow/toolbar_display_mode.h"

namespace glimra {
namespace {

TEST(PaneLayout, WidthsStayInTheirRanges) {
  struct Case {
    double asked;
    double library;
    double inspector;
  };
  const std::vector<Case> cases{
      {100, 180, 300}, {180, 180, 300}, {320, 320, 320},  {480, 480, 480},
      {500, 500, 480}, {820, 800, 480}, {1000, 800, 480},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(limitedLibraryWidth(c.asked), c.library) << c.asked;
    EXPECT_EQ(limitedInspectorWidth(c.asked), c.inspector) << c.asked;
  }
  EXPECT_EQ(gripDragWidth(GripEdge::trailing, 320, 500), 820);
  EXPECT_EQ(gripDragWidth(GripEdge::leading, 350, -40), 390) << "left widens the inspector";
}

TEST(PaneLayout, CanvasTakesTheRestButNeverLessThanItsMinimum) {
  const PaneGeometry wide = layoutPanes({1400, 900}, 320, 350);
  EXPECT_EQ(wide.library, QRect(0, 0, 320, 900));
  EXPECT_EQ(wide.canvas, QRect(320, 0, 730, 900));
  EXPECT_EQ(wide.inspector, QRect(1050, 0, 350, 900));
  EXPECT_EQ(wide.libraryGrip, QRect(319, 0, 13, 900)) << "beside the sidebar's scroll bar";
  EXPECT_EQ(wide.inspectorGrip, QRect(1038, 0, 24, 900));

  // At the window's smallest, the inspector gives way first, then the sidebar.
  const PaneGeometry narrow = layoutPanes({980, 528}, 800, 480);
  EXPECT_EQ(narrow.canvas.width(), 390);
  EXPECT_EQ(narrow.inspector.width(), 300);
  EXPECT_EQ(narrow.library.width(), 290);
}

class MainWindowFixture : public ::testing::Test {
 protected:
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath("defaults.json")};
  AppState state{AppState::Services{nullptr, &defaults}};
  LibraryManager library;
  ToolbarDisplayMode toolbarMode{defaults};
  std::unique_ptr<MainWindowView> window;

  void open(int width = 1400) {
    window = std::make_unique<MainWindowView>(state, library, toolbarMode, defaults);
    window->resize(width, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // A sticker of the library, and a placement of it on the sheet.
  Placement placeASticker() {
    Sticker sticker;
    sticker.id = Uuid::random();
    sticker.name = "Owl";
    state.updateLibrary([&](std::vector<StickerGroup>& groups) {
      StickerGroup group{Uuid::random(), "Local"};
      group.stickers.push_back(sticker);
      groups.push_back(group);
    });
    Placement placement;
    placement.id = Uuid::random();
    placement.stickerID = sticker.id;
    state.updatePlacements([&](std::vector<Placement>& list) { list.push_back(placement); });
    return placement;
  }

  // A press on the grip, a move by `dx` in steps, and the release.
  static void drag(ResizeGrip* grip, int dx) {
    // The grip moves with the pane it resizes: the pointer is followed on the screen.
    const QPoint start = grip->rect().center();
    const QPoint globalStart = grip->mapToGlobal(start);
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    const int steps = std::max(1, std::abs(dx) / 20);
    for (int i = 1; i <= steps; ++i) {
      const QPoint global = globalStart + QPoint(dx * i / steps, 0);
      QMouseEvent move(QEvent::MouseMove, grip->mapFromGlobal(global), global, Qt::NoButton,
                       Qt::LeftButton, {});
      QApplication::sendEvent(grip, &move);
    }
    QTest::mouseRelease(grip, Qt::LeftButton, {}, start + QPoint(dx, 0));
  }
};

TEST_F(MainWindowFixture, FirstLaunchShowsTheStartingWidths) {
  open();
  EXPECT_EQ(window->libraryPane()->width(), 320);
  EXPECT_EQ(window->inspectorPane()->width(), 350);
  EXPECT_EQ(window->canvas()->width(), window->centralWidget()->width() - 670);
  EXPECT_EQ(window->minimumSize(), QSize(980, 528));
  EXPECT_FALSE(defaults.number(librarySidebarWidthKey)) << "nothing stored before a drag";
}

// On a screen as small as the window's minimum the window with its frame lies inside the
// available area, and so does every pane: the zoom bar at the canvas's foot is not cut off.
TEST_F(MainWindowFixture, OnA980By528ScreenTheWindowAndItsPanesFitTheAvailableArea) {
  // Fitted before it is shown, as at launch: its frame is a guess until the window is framed.
  const QRect available(0, 0, 980, 528);
  window = std::make_unique<MainWindowView>(state, library, toolbarMode, defaults);
  window->resize(1400, 900);
  keepInside(*window, MainWindowView::smallestSize(), available);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window->frameGeometry()); },
                              testing::kEventWaitCapMs))
      << window->frameGeometry().width() << " x " << window->frameGeometry().height();
  EXPECT_LT(window->minimumSize().height(), 528) << "the minimum gave way to the room";
  const auto inWindow = [this](const QWidget* widget) {
    return window->rect().contains(QRect(widget->mapTo(window.get(), QPoint()), widget->size()));
  };
  EXPECT_TRUE(inWindow(window->libraryPane()));
  EXPECT_TRUE(inWindow(window->canvas()));
  EXPECT_TRUE(inWindow(window->canvas()->zoomBar()));
  EXPECT_TRUE(inWindow(window->inspectorPane()));
}

// A click on the canvas (or the picker's close button over it), then Tab and Tab again until the
// walk is back where it began: each stop shows its focus ring, in sight, while it holds the keys,
// in both looks, at the smallest window and a large one, with the inspector scrolled to its foot,
// with the printer picker over the canvas and without it. The walk reaches the knife pressures, the
// library's cards, the toolbar's buttons, the zoom bar's and the print button with its copies.
// In the smallest window each path type's label fits its segment whole in the face in use:
// "Img Trace" takes more of the row than "SVG" rather than being cut to "Img Tr…" beside room
// to spare.
TEST_F(MainWindowFixture, ThePathTypeLabelsFitTheSmallestWindow) {
  open();
  window->resize(MainWindowView::smallestSize());
  const Placement placement = placeASticker();
  state.setSelection({placement.id});
  QApplication::processEvents();
  QApplication::processEvents();
  auto* section = window->findChild<CutPathSection*>();
  ASSERT_NE(section, nullptr);
  GlimSegmentRow* pathType = section->pathTypePicker()->segments();
  ASSERT_TRUE(pathType->isVisible());
  const QStringList labels{"Img Trace", "SVG", "Rect", "Ellipse"};
  for (int i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i].toStdString());
    EXPECT_EQ(pathType->segmentLabel(i).text.toStdString(), labels[i].toStdString());
    EXPECT_EQ(pathType->segmentLabel(i).scale, 1);
  }
}

TEST_F(MainWindowFixture, EveryTabStopFromTheCanvasShowsItsFocusRingInSight) {
  state.updateLibrary([](std::vector<StickerGroup>& groups) {
    StickerGroup group{Uuid::random(), "Local"};
    for (const char* name : {"Owl", "Fox", "Bee"}) {
      Sticker sticker;
      sticker.id = Uuid::random();
      sticker.name = name;
      group.stickers.push_back(sticker);
    }
    groups.push_back(group);
  });
  for (const QSize size : {QSize(980, 528), QSize(1400, 900)}) {
    open(size.width());
    window->resize(size);
    QApplication::processEvents();
    for (const bool picker : {true, false}) {
      if (!picker) {
        // A new user's picker, dismissed as Escape does.
        const QPointer<DevicePickerView> shown = window->canvas()->findChild<DevicePickerView*>();
        ASSERT_NE(shown, nullptr);
        QTest::keyClick(shown, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); },
                                    testing::kEventWaitCapMs));
      }
      for (const Appearance look : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3%4")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(picker ? "picker, " : "")
                         .arg(look == Appearance::light ? "light" : "dark")
                         .toStdString());
        window->setPalette(paletteFor(look));
        QApplication::setActiveWindow(window.get());
        auto* pane =
            window->inspector()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(pane, nullptr);
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
        // The canvas under the picker takes no keys: the walk starts from the picker's close
        // button there.
        QWidget* start = window->canvas();
        if (picker) {
          start = window->canvas()->findChild<DevicePickerKeyButton*>();
          ASSERT_NE(start, nullptr);
          start->setFocus(Qt::TabFocusReason);
        } else {
          QTest::mouseClick(window->canvas(), Qt::LeftButton, {}, QPoint(8, 8));
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(start->hasFocus());
        const testing::TabWalk walk = testing::walkTabStops(*start);
        EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
        const auto reached = [&walk](const QWidget* inside) {
          return std::any_of(walk.stops.begin(), walk.stops.end(), [inside](const auto& stop) {
            return stop && (stop == inside || inside->isAncestorOf(stop));
          });
        };
        const SheetSettingsPanel* sheet = window->inspector()->sheetPanel();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(reached(sheet->cutPressureControls()->kissRow()->slider()));
        EXPECT_TRUE(reached(sheet->cutPressureControls()->perfRow()->slider()));
        EXPECT_TRUE(reached(window->librarySidebar()->groupList()));
        for (const ToolbarButton* button : window->toolbarControls()->buttons()) {
          EXPECT_TRUE(reached(button)) << button->text().toStdString();
        }
        for (const ZoomBarButton* button : window->canvas()->zoomBar()->buttons()) {
          if (button->isVisible() && button->isEnabled()) {
            EXPECT_TRUE(reached(button)) << button->item().help.toStdString();
          }
        }
        const PrintAndCutButton* print = window->inspector()->printHeader()->printButton();
        EXPECT_TRUE(reached(print));
        EXPECT_TRUE(reached(print->copiesKeyStop()));
      }
    }
  }
}

// Where `widget` lies in the window with every pane scrolled to its top: a stop keeps its place
// however far the walk has scrolled the pane around it.
QRect placeUnscrolled(const QWidget& widget) {
  QPoint at = widget.mapTo(widget.window(), QPoint());
  for (const QWidget* inner = &widget; inner->parentWidget() != nullptr;
       inner = inner->parentWidget()) {
    const auto* area = qobject_cast<const QScrollArea*>(inner->parentWidget()->parentWidget());
    if (area != nullptr && area->widget() == inner) at -= inner->pos();
  }
  return {at, widget.size()};
}

// The part of the window a stop lies in, numbered as they are read: the toolbar above all, then
// from the left the library, the canvas with its zoom bar and the inspector.
int partOf(const MainWindowView& window, const QWidget* stop) {
  const std::array<const QWidget*, 4> parts{window.toolbar(), window.libraryPane(), window.canvas(),
                                            window.inspectorPane()};
  for (std::size_t part = 0; part < parts.size(); ++part) {
    if (parts[part] == stop || parts[part]->isAncestorOf(stop)) return int(part);
  }
  return int(parts.size());
}

// Each stop of a walk that comes before the stop Tab reached it from, as the window is read:
// in a part further on the left, above that stop's row, or on that row to its left.
QStringList stopsOutOfReadingOrder(const MainWindowView& window,
                                   const std::vector<QWidget*>& stops) {
  QStringList faults;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const QWidget* from = stops[i - 1];
    const QWidget* to = stops[i];
    const QRect row = placeUnscrolled(*from);
    const QPoint middle = placeUnscrolled(*to).center();
    const int fromPart = partOf(window, from);
    const int toPart = partOf(window, to);
    const bool earlier =
        toPart < fromPart ||
        (toPart == fromPart &&
         (middle.y() < row.top() || (middle.y() <= row.bottom() && middle.x() < row.left())));
    if (earlier) {
      faults.append(testing::focusStopName(*to) + " after " + testing::focusStopName(*from));
    }
  }
  return faults;
}

// Every control of the window a user can Tab to: shown, enabled, taking the focus from Tab and
// handing it to no other widget.
std::set<QWidget*> tabTakers(QWidget& window) {
  std::set<QWidget*> takers;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr &&
        widget->isVisible() && widget->isEnabled() && widget->window() == &window) {
      takers.insert(widget);
    }
  }
  return takers;
}

// Tab walks the window as it is read: the toolbar from the left, then the library, the canvas
// with its zoom bar and the inspector from its top, each section's controls as they are laid
// out, every control once; Shift+Tab walks the same round backwards. The order holds as the
// inspector changes under it: another panel for a selected sticker, the aspect lock made anew
// as it flips, a section moved or folded, the narrow window's denser rows.
TEST_F(MainWindowFixture, TabWalksTheWindowInTheOrderItIsRead) {
  const Placement placement = placeASticker();
  ASSERT_NO_FATAL_FAILURE(open());
  const QPointer<DevicePickerView> picker = window->canvas()->findChild<DevicePickerView*>();
  ASSERT_NE(picker, nullptr);
  QTest::keyClick(picker, Qt::Key_Escape);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !picker || !picker->isVisible(); }, testing::kEventWaitCapMs));

  std::vector<QWidget*> round;
  const auto walkRound = [&] {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window->inspector()->isStale(); }, testing::kEventWaitCapMs));
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(window.get());
    QWidget* first = window->toolbarControls()->buttons().front();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus());
    const testing::TabWalk forward = testing::walkTabStops(*first, 200);
    EXPECT_TRUE(forward.closed);
    EXPECT_TRUE(forward.unseen.isEmpty()) << forward.unseen.join(", ").toStdString();
    round = {first};
    for (const QPointer<QWidget>& stop : forward.stops) round.push_back(stop);
    EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()).size(), round.size())
        << "a control is reached twice";
    QStringList missed;
    for (QWidget* taker : tabTakers(*window)) {
      if (std::find(round.begin(), round.end(), taker) == round.end()) {
        missed.append(testing::focusStopName(*taker));
      }
    }
    EXPECT_TRUE(missed.isEmpty()) << missed.join(", ").toStdString();
    EXPECT_TRUE(stopsOutOfReadingOrder(*window, round).isEmpty())
        << stopsOutOfReadingOrder(*window, round).join(", ").toStdString();

    // The forward walk took the keys from the start to see its ring.
    first->setFocus(Qt::TabFocusReason);
    const testing::TabWalk backward =
        testing::walkTabStops(*first, 200, testing::TabDirection::backward);
    EXPECT_TRUE(backward.unseen.isEmpty()) << backward.unseen.join(", ").toStdString();
    std::vector<QWidget*> back{first};
    std::copy(backward.stops.rbegin(), backward.stops.rend(), std::back_inserter(back));
    const auto names = [](const std::vector<QWidget*>& stops) {
      QStringList named;
      for (const QWidget* stop : stops) named.append(stop ? testing::focusStopName(*stop) : "gone");
      return named.join(", ").toStdString();
    };
    EXPECT_TRUE(back == round) << "Shift+Tab walks " << names(back) << "\nTab walks "
                               << names(round);
  };
  const auto lockIsWithinTransform = [&] {
    const SinglePlacementPanel* panel = window->inspector()->placementPanel();
    ASSERT_NE(panel, nullptr);
    // Where the walk reached the control, or the field inside it.
    const auto at = [&](const QWidget* control) {
      return std::find_if(round.begin(), round.end(),
                          [control](const QWidget* stop) {
                            return stop == control || control->isAncestorOf(stop);
                          }) -
             round.begin();
    };
    const auto lock = at(panel->transformControls()->lockButton());
    EXPECT_GT(lock, at(panel->transformControls()->field(TransformField::rotation)));
    EXPECT_LT(lock, at(panel->section(InspectorSectionID::image)->header()));
  };

  {
    SCOPED_TRACE("nothing selected");
    ASSERT_NO_FATAL_FAILURE(walkRound());
  }
  state.setSelection({placement.id});
  {
    SCOPED_TRACE("a sticker selected");
    ASSERT_NO_FATAL_FAILURE(walkRound());
    lockIsWithinTransform();
  }
  state.setLockAspectRatio(!state.lockAspectRatio());
  {
    SCOPED_TRACE("the lock flipped");
    ASSERT_NO_FATAL_FAILURE(walkRound());
    lockIsWithinTransform();
  }
  SinglePlacementPanel* panel = window->inspector()->placementPanel();
  window->inspector()->layoutStore().move(InspectorSectionID::transform, 0,
                                          InspectorSectionContext::singlePlacement);
  panel->section(InspectorSectionID::cutPath)->toggleExpanded();
  {
    SCOPED_TRACE("Transform moved to the top, Cut Path folded");
    ASSERT_NO_FATAL_FAILURE(walkRound());
    lockIsWithinTransform();
  }
  window->resize(980, 528);
  {
    SCOPED_TRACE("the smallest window");
    ASSERT_NO_FATAL_FAILURE(walkRound());
    lockIsWithinTransform();
  }
}

// While the printer picker covers the canvas, Tab passes by all it covers: from Continue the keys
// go on to the inspector, Shift+Tab from the close button goes back to the library, and neither
// the canvas nor its zoom bar (wholly behind the card in the smallest window) takes them, nor
// does the canvas take them as a sticker is selected from elsewhere. Closed, the picker gives
// them their stops back.
TEST_F(MainWindowFixture, TabPassesByAllThePrinterPickerCovers) {
  const Placement placement = placeASticker();
  ASSERT_NO_FATAL_FAILURE(open());
  window->resize(980, 528);
  window->setPalette(paletteFor(Appearance::dark));
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !window->inspector()->isStale(); }, testing::kEventWaitCapMs));
  QCoreApplication::processEvents();
  CanvasWidget* canvas = window->canvas();
  const QPointer<DevicePickerView> picker = canvas->findChild<DevicePickerView*>();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->isVisible());
  QWidget* close = canvas->findChild<DevicePickerKeyButton*>();
  ASSERT_NE(close, nullptr);
  close->setFocus(Qt::TabFocusReason);

  const testing::TabWalk walk = testing::walkTabStops(*close, 200);
  EXPECT_TRUE(walk.closed);
  EXPECT_TRUE(walk.unseen.isEmpty()) << walk.unseen.join(", ").toStdString();
  QStringList covered;
  for (const QPointer<QWidget>& stop : walk.stops) {
    if (stop && (stop == canvas || canvas->isAncestorOf(stop)) && !picker->isAncestorOf(stop)) {
      covered.append(testing::focusStopName(*stop));
    }
  }
  EXPECT_TRUE(covered.isEmpty()) << covered.join(", ").toStdString();
  ASSERT_GE(walk.stops.size(), 2);
  EXPECT_TRUE(picker->isAncestorOf(walk.stops[0])) << "Continue";
  EXPECT_EQ(partOf(*window, walk.stops[1]), 3)
      << testing::focusStopName(*walk.stops[1]).toStdString();

  close->setFocus(Qt::TabFocusReason);
  QTest::keyClick(close, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(partOf(*window, QApplication::focusWidget()), 1)
      << testing::focusStopName(*QApplication::focusWidget()).toStdString();

  QWidget* held = QApplication::focusWidget();
  state.setSelection({placement.id});
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), held) << "the selection leaves the keys where they are";

  close->setFocus(Qt::TabFocusReason);
  QTest::keyClick(close, Qt::Key_Escape);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !picker || !picker->isVisible(); }, testing::kEventWaitCapMs));
  ASSERT_EQ(QApplication::focusWidget(), canvas);
  QTest::keyClick(canvas, Qt::Key_Tab);
  EXPECT_TRUE(canvas->zoomBar()->isAncestorOf(QApplication::focusWidget()))
      << "the zoom bar's stops are back";
}

// Closed with Escape, the printer picker hands the keys back to the control that opened it from
// the keyboard, as a sheet does; one that came up by itself at the start hands them to the canvas
// it covered.
TEST_F(MainWindowFixture, ThePrinterPickerGivesTheKeysBackToWhatOpenedIt) {
  placeASticker();
  ASSERT_NO_FATAL_FAILURE(open());
  QApplication::setActiveWindow(window.get());
  QCoreApplication::processEvents();
  CanvasWidget* canvas = window->canvas();
  const auto escapeThePicker = [&] {
    // The picker shown: one closed before may not be gone yet.
    QPointer<DevicePickerView> shown;
    for (DevicePickerView* picker : canvas->findChildren<DevicePickerView*>()) {
      if (picker->isVisible()) shown = picker;
    }
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isAncestorOf(QApplication::focusWidget())) << "the picker has the keys";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, testing::kEventWaitCapMs));
  };

  ASSERT_NO_FATAL_FAILURE(escapeThePicker());
  EXPECT_EQ(QApplication::focusWidget(), canvas) << "from the start";

  PrintAndCutButton* print = window->inspector()->printHeader()->printButton();
  ASSERT_TRUE(print->canPrint());
  print->setFocus(Qt::TabFocusReason);
  QTest::keyClick(print, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_TRUE(state.showDevicePicker());
  ASSERT_NO_FATAL_FAILURE(escapeThePicker());
  EXPECT_EQ(QApplication::focusWidget(), print) << "from the print button";
}

TEST_F(MainWindowFixture, SidebarGripStoresLimitedWidths) {
  open(1800);
  drag(window->libraryGrip(), 500);
  EXPECT_EQ(defaults.number(librarySidebarWidthKey), 800) << "320 + 500 stops at 800";
  EXPECT_EQ(window->libraryPane()->width(), 800);
  drag(window->libraryGrip(), -900);
  EXPECT_EQ(defaults.number(librarySidebarWidthKey), 180);
  drag(window->libraryGrip(), 8);
  EXPECT_EQ(defaults.number(librarySidebarWidthKey), 180) << "under 10 points is no drag";
  EXPECT_FALSE(window->libraryGrip()->isDragging());
}

TEST_F(MainWindowFixture, StoredWidthOutOfRangeIsShownLimitedAndDragsFromTheStoredValue) {
  defaults.setNumber(librarySidebarWidthKey, 1000);
  open(1800);
  EXPECT_EQ(window->libraryPane()->width(), 800);
  drag(window->libraryGrip(), -150);
  EXPECT_EQ(defaults.number(librarySidebarWidthKey), 800) << "1000 - 150 is still above 800";
}

TEST_F(MainWindowFixture, InspectorGripWidensToTheLeftWithinItsRange) {
  open();
  drag(window->inspectorGrip(), -60);
  EXPECT_EQ(window->inspectorWidth(), 410);
  drag(window->inspectorGrip(), -400);
  EXPECT_EQ(window->inspectorPane()->width(), 480);
  drag(window->inspectorGrip(), 400);
  EXPECT_EQ(window->inspectorPane()->width(), 300);
  EXPECT_FALSE(defaults.number("inspectorWidth")) << "never stored";
}

TEST_F(MainWindowFixture, DocumentControlsLeaveTheToolbarWhileProgressShows) {
  open();
  const auto controlsVisible = [this] {
    QCoreApplication::processEvents();
    return window->toolbarControls()->isVisible();
  };
  EXPECT_TRUE(controlsVisible());
  state.printQueue().setShowProgress(true);
  EXPECT_FALSE(controlsVisible());
  state.printQueue().setShowProgress(false);
  EXPECT_TRUE(controlsVisible());
}

TEST_F(MainWindowFixture, PanesShareTheWindowsUndoManager) {
  open();
  int undone = 0;
  window->undoManager().registerUndo([&undone] { ++undone; });
  window->toolbarControls()->buttons()[0]->click();
  EXPECT_EQ(undone, 1) << "the toolbar's Undo undoes the window's steps";
}

// A toolbar button Tab has reached answers Space and Return as a click does; a click on one
// leaves the keys where they were, so the canvas's keys still work after it.
TEST_F(MainWindowFixture, ToolbarButtonsAnswerSpaceAndReturnAndAClickLeavesTheKeys) {
  open();
  int undone = 0;
  for (int i = 0; i < 3; ++i) {
    window->undoManager().beginGrouping();
    window->undoManager().registerUndo([&undone] { ++undone; });
    window->undoManager().endGrouping();
  }
  ToolbarButton* undo = window->toolbarControls()->buttons()[0];
  QApplication::setActiveWindow(window.get());
  undo->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(undo->hasFocus());
  QTest::keyClick(undo, Qt::Key_Return);
  EXPECT_EQ(undone, 1);
  QTest::keyClick(undo, Qt::Key_Space);
  EXPECT_EQ(undone, 2);

  window->canvas()->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(undo, Qt::LeftButton);
  EXPECT_EQ(undone, 3);
  EXPECT_TRUE(window->canvas()->hasFocus());
}

// The sticker list chooses with its arrow keys and keeps them, though the canvas takes the
// keys when a click on a row selects (so that Delete and Escape reach it).
TEST_F(MainWindowFixture, TheStickerListKeepsTheKeysItSelectsWith) {
  std::vector<Placement> placements(3);
  for (Placement& placement : placements) {
    placement.id = Uuid::random();
    placement.stickerID = Uuid::random();
    placement.size = Size{40, 40};
  }
  state.setPlacements(placements);
  state.setSelection({placements[1].id});
  open();
  // The printer picker dismissed, as a user does: the canvas under it takes no keys.
  if (auto* picker = window->canvas()->findChild<DevicePickerView*>()) picker->flow().dismiss();
  QApplication::setActiveWindow(window.get());
  QApplication::processEvents();
  ASSERT_NE(window->inspector()->placementPanel(), nullptr);
  PlacementLayerListView* list = window->inspector()->placementPanel()->itemsView()->list()->list();
  list->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(list->hasFocus());
  const std::size_t selected = *list->keyRow();
  QTest::keyClick(list, selected == 0 ? Qt::Key_Down : Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_NE(state.selection(), (std::set<Uuid>{placements[1].id}));
  EXPECT_EQ(QApplication::focusWidget(), list);

  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(selected).center());
  QApplication::processEvents();
  EXPECT_EQ(state.selection(), (std::set<Uuid>{placements[1].id}));
  EXPECT_EQ(QApplication::focusWidget(), window->canvas());
}

// With more cards than fit, the sidebar's scroll bar and its list move together, whatever
// moves them: the arrows, a page click, the thumb dragged, the wheel and the keys. The presses go
// to the window where the pointer is, as the pointer's do, so that nothing laid over the bar
// (the sidebar's resize grip) takes them.
TEST_F(MainWindowFixture, TheSidebarsScrollBarAndItsCardsMoveTogether) {
  state.updateLibrary([](std::vector<StickerGroup>& groups) {
    StickerGroup group{Uuid::random(), "Library"};
    for (int i = 0; i < 19; ++i) {
      group.stickers.push_back(Sticker{.id = Uuid::random(), .name = "Card " + std::to_string(i)});
    }
    groups.push_back(group);
  });
  open();
  window->resize(MainWindowView::smallestSize());
  QApplication::processEvents();
  QApplication::setActiveWindow(window.get());
  LibrarySidebarView* sidebar = window->librarySidebar();
  LibraryGroupList* list = sidebar->groupList();
  QScrollBar* bar = sidebar->scrollArea()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  ASSERT_GT(bar->maximum(), 0);
  QWindow* handle = window->windowHandle();
  const auto inWindow = [&](QWidget* widget, QPoint at) { return widget->mapTo(window.get(), at); };
  const auto part = [bar](QStyle::SubControl control) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
  };
  // The list lies where the bar says, and the bar has moved since `before`.
  const auto movedTogether = [&](int before) {
    QApplication::processEvents();
    EXPECT_GT(bar->value(), before);
    EXPECT_EQ(list->y(), -bar->value()) << "the cards follow the bar";
    return bar->value();
  };

  int value = 0;
  {
    SCOPED_TRACE("the down arrow, six times");
    for (int click = 0; click < 6; ++click) {
      QTest::mouseClick(handle, Qt::LeftButton, {},
                        inWindow(bar, part(QStyle::SC_ScrollBarAddLine).center()));
    }
    value = movedTogether(value);
  }
  {
    SCOPED_TRACE("a page click");
    QTest::mouseClick(handle, Qt::LeftButton, {},
                      inWindow(bar, part(QStyle::SC_ScrollBarAddPage).center()));
    value = movedTogether(value);
  }
  {
    SCOPED_TRACE("the thumb dragged");
    bar->setValue(0);
    const QPoint thumb = inWindow(bar, part(QStyle::SC_ScrollBarSlider).center());
    QTest::mousePress(handle, Qt::LeftButton, {}, thumb);
    QTest::mouseMove(handle, thumb + QPoint(0, 20));
    QTest::mouseMove(handle, thumb + QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, thumb + QPoint(0, 40));
    value = movedTogether(0);
  }
  {
    SCOPED_TRACE("the wheel over the cards");
    // The cards leave the wheel to the pane around them, to which the application passes it on.
    QWidget* viewport = sidebar->scrollArea()->viewport();
    const auto wheelAt = [&](QWidget* widget) {
      const QPoint at = widget->mapFrom(viewport, QPoint(60, 60));
      QWheelEvent wheel(at, widget->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(widget, &wheel);
      return wheel.isAccepted();
    };
    EXPECT_FALSE(wheelAt(list));
    wheelAt(viewport);
    value = movedTogether(value);
  }
  {
    SCOPED_TRACE("the keys");
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_End);
    movedTogether(value);
  }
}

// At launch the library's images are written while the window comes up, so a card or a
// sticker placed on the sheet may paint before its file exists. Each batch written makes them
// look again: none stays blank until the pointer passes over it or the library changes.
TEST_F(MainWindowFixture, CardsAndPlacementsPaintedBeforeTheirImageWasWrittenLookAgain) {
  const QString path = folder.filePath("written-later.png");
  Sticker sticker;
  sticker.id = Uuid::random();
  sticker.name = "Later";
  sticker.fileURL = path.toStdString();
  state.updateLibrary([&](std::vector<StickerGroup>& groups) {
    groups.push_back(StickerGroup{Uuid::random(), "Library", StickerGroup::Kind::local, {sticker}});
  });
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = sticker.id;
  placement.position = Point{200, 200};
  placement.size = Size{200, 200};
  state.setPlacements({placement});
  open();
  if (auto* picker = window->canvas()->findChild<DevicePickerView*>()) picker->flow().dismiss();
  LibraryGroupList* list = window->librarySidebar()->groupList();
  CanvasWidget* canvas = window->canvas();
  // Paints what was asked for, then waits for the loads that painting started.
  const auto settle = [list, canvas] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QApplication::processEvents();
    return QTest::qWaitFor(
        [list, canvas] { return list->areThumbnailsSettled() && canvas->areImagesSettled(); },
        testing::kEventWaitCapMs);
  };
  // The sticker's red, as the sheet shows it.
  const auto sheetShowsTheImage = [canvas] {
    const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const QColor pixel = shown.pixelColor(x, y);
        if (pixel.red() > 200 && pixel.green() < 40 && pixel.blue() < 40) return true;
      }
    }
    return false;
  };
  // The card and the sheet paint and find the image missing; the repaints that asks for too.
  list->repaint();
  canvas->repaint();
  ASSERT_TRUE(settle());
  ASSERT_TRUE(settle());
  ASSERT_FALSE(sheetShowsTheImage());

  QImage image(60, 60, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(path, "png"));
  emit library.launchImagesWritten();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(ImageCache::shared().cached(path)) << "the card read the file written since";
  EXPECT_TRUE(sheetShowsTheImage()) << "the sheet read the file written since";
}

// Edits made while a document opens would be lost when it is swapped in: the window takes
// none until the open has ended, then gives the keyboard back where it was.
TEST_F(MainWindowFixture, TakesNoInputWhileADocumentOpensInItsPlace) {
  const QString layout = folder.filePath("empty.glimra");
  state.sheetPreviewRenderer = [](const AppState&, int) {
    return [] { return std::optional<QByteArray>(QByteArray("preview")); };
  };
  ASSERT_TRUE(state.writeDocument(layout));
  Placement placement;
  placement.id = Uuid::random();
  placement.stickerID = Uuid::random();
  placement.size = Size{40, 40};
  state.setPlacements({placement});
  state.setSelection({placement.id});
  open();
  window->activateWindow();
  window->canvas()->setFocus();

  QCoro::Task<bool> opening = state.openDocumentInBackground(layout, &window->undoManager());
  EXPECT_TRUE(state.isOpeningDocument());
  EXPECT_FALSE(window->centralWidget()->isEnabled());
  QTest::keyClick(window->canvas(), Qt::Key_Delete);
  EXPECT_EQ(state.placements().size(), 1u) << "Delete is not taken";

  EXPECT_TRUE(QCoro::waitFor(std::move(opening)));
  EXPECT_FALSE(state.isOpeningDocument());
  EXPECT_TRUE(window->centralWidget()->isEnabled());
  EXPECT_TRUE(state.placements().empty()) << "the opened document";
  EXPECT_EQ(window->focusWidget(), window->canvas());
}

// Full screen there is no title bar above the toolbar, so it gets an opaque background in the
// canvas colour of the look; back in a window it has none of its own again.
TEST_F(MainWindowFixture, FullScreenGivesTheToolbarAnOpaqueCanvasBackground) {
  const QPalette kept = QApplication::palette();
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    SCOPED_TRACE(look == Appearance::light ? "light" : "dark");
    QApplication::setPalette(paletteFor(look));
    open();
    QToolBar* toolbar = window->toolbar();
    EXPECT_FALSE(window->isFullScreenShown());
    EXPECT_FALSE(toolbar->autoFillBackground());

    window->setWindowState(window->windowState() | Qt::WindowFullScreen);
    EXPECT_TRUE(window->isFullScreenShown());
    EXPECT_TRUE(toolbar->autoFillBackground());
    EXPECT_EQ(toolbar->palette().color(QPalette::Window), Color::themeCanvas().resolved(look));

    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
    EXPECT_FALSE(window->isFullScreenShown());
    EXPECT_FALSE(toolbar->autoFillBackground());
    window.reset();
  }
  QApplication::setPalette(kept);
}

}  // namespace
}  // namespace glimra
