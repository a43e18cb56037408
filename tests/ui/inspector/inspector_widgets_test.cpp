/*
 * Drives the inspector's widgets with mouse, keys and direct calls, and checks what reaches the
 * sheet settings, the print queue and the stored defaults, and what the widgets then show. A
 * change to the state marks the pane stale and the pane catches up in the event loop, so tests run
 * processEvents before they read refreshed widgets. Timed behaviour runs on the fixture's virtual
 * clock. Alerts and file panels take their answers from lists in the scripted dialogs, which must
 * be filled before the step that asks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <chrono>

#include "inspector_fixture.h"
#include "library/background_library.h"
#include "library/library_manager.h"
#include "platform/undo_manager.h"
#include "support/focus_ring_probe.h"
#include "ui/inspector/auto_pack_controls.h"
#include "ui/inspector/background_controls.h"
#include "ui/inspector/cut_pressure_controls.h"
#include "ui/inspector/device_status_pill.h"
#include "ui/inspector/inspector_context_header_view.h"
#include "ui/inspector/inspector_layout_store.h"
#include "ui/inspector/inspector_print_header.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/inspector_view.h"
#include "ui/inspector/pack_button.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/inspector/print_queue_compact_view.h"
#include "ui/inspector/print_queue_row.h"
#include "ui/inspector/reordering_section_stack.h"
#include "ui/inspector/reset_button.h"
#include "ui/inspector/sheet_settings_panel.h"
#include "ui/inspector/sheet_slider_row.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/inspector_slider.h"
#include "ui/kit/native_slider.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;
using ID = InspectorSectionID;

// The library and undo manager live in the fixture, so they outlive the views that tests hold as
// locals.
struct InspectorWidgetTest : InspectorFixture {
  LibraryManager library;
  UndoManager undo;

  // The pane as the main window holds it, laid out at the width the window gives it.
  std::unique_ptr<InspectorView> showInspector() {
    auto view = std::make_unique<InspectorView>(WindowContext{state, library, undo, immediateCuts});
    view->resize(320, 1400);
    view->show();
    // Lets the layout run, so that a test can read positions and heights straight away.
    QApplication::processEvents();
    return view;
  }

  // The jobs share one status but differ in ID and printer: usb-0, usb-1 and so on.
  std::vector<PrintQueueJob> jobs(int count, PrintQueueStatus status) {
    std::vector<PrintQueueJob> list;
    for (int i = 0; i < count; ++i) {
      PrintQueueJob job;
      job.id = Uuid::random();
      job.printer = printer("usb-" + std::to_string(i), "Printer " + std::to_string(i));
      job.status = status;
      list.push_back(job);
    }
    return list;
  }
};

TEST_F(InspectorWidgetTest, DraggingAHeaderBetweenTwoOthersStoresTheNewOrder) {
  auto view = showInspector();
  SheetSettingsPanel* panel = view->sheetPanel();
  ASSERT_NE(panel, nullptr);
  InspectorSectionHeader* media = panel->section(ID::media)->header();
  InspectorSectionHeader* stickers = panel->section(ID::sheetStickers)->header();
  InspectorSectionHeader* background = panel->section(ID::background)->header();
  ReorderingSectionStack* stack = panel->stack();
  // The headers are separate widgets with their own origins, so their midpoints are compared in
  // the stack's coordinates, as the marker is below.
  const auto midIn = [&](QWidget* header) {
    return header->mapTo(stack, QPoint(0, header->height() / 2)).y();
  };
  // Below the stickers header's midpoint and above the background's.
  const int targetY = (midIn(stickers) + midIn(background)) / 2;

  const QPoint start(40, media->height() / 2);
  QTest::mousePress(media, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(media, start + QPoint(0, 3));
  EXPECT_FALSE(stack->insertIndex()) << "3 pt is still a click";
  // targetY is in the stack's coordinates but the mouse events go to the media header, so the
  // distance from that header's midpoint is added to the starting y. With midpoints at 10, 60 and
  // 110 and a start of 8, targetY is 85 and the event's y is 8 + 85 - 10 = 83.
  const QPoint target(40, start.y() + targetY - midIn(media));
  QTest::mouseMove(media, target);
  ASSERT_TRUE(stack->insertIndex());
  // The index is counted with media still in the list. The midpoints of media and stickers lie
  // above the pointer, which gives 2; once media is taken out it lands at index 1.
  EXPECT_EQ(*stack->insertIndex(), 2);
  ASSERT_TRUE(stack->markerY());
  // The marker does not follow the pointer: it stands 3 points above the header before which the
  // section would land.
  EXPECT_EQ(*stack->markerY(), background->mapTo(stack, QPoint(0, 0)).y() - 3);
  QTest::mouseRelease(media, Qt::LeftButton, Qt::NoModifier, target);

  const std::vector<ID> expected{ID::sheetStickers, ID::media, ID::background, ID::cut,
                                 ID::autoPack};
  EXPECT_EQ(view->layoutStore().order(InspectorSectionContext::sheet), expected);
  EXPECT_EQ(*defaults.text("inspectorSectionOrderJSON"),
            R"({"sheet":["sheetStickers","media","background","cut","autoPack"]})");
  // The release has stored the order already; the events run before the order shown in the stack
  // is compared with it.
  QApplication::processEvents();
  std::vector<ID> shown;
  for (InspectorSection* section : stack->orderedSections()) shown.push_back(*section->sectionID());
  EXPECT_EQ(shown, expected);
  EXPECT_TRUE(panel->section(ID::media)->isExpanded()) << "a drag does not toggle";
}

TEST_F(InspectorWidgetTest, AShortPaneScrollsInsteadOfSqueezingItsSections) {
  auto view = std::make_unique<InspectorView>(WindowContext{state, library, undo, immediateCuts});
  // Meant to be too short for the content. A part squeezed to fit would end up lower than its own
  // size hint.
  view->resize(300, 330);
  view->show();
  QApplication::processEvents();
  for (QWidget* part :
       {static_cast<QWidget*>(view->printHeader()), static_cast<QWidget*>(view->sheetPanel())}) {
    EXPECT_GE(part->height(), part->sizeHint().height());
  }
}

TEST_F(InspectorWidgetTest, AClickTogglesEverySectionWithTheSameTitle) {
  auto view = showInspector();
  InspectorSection* media = view->sheetPanel()->section(ID::media);
  // The twin shares nothing with the panel's section but the title and the defaults. That both
  // fold together shows the fold state is keyed by the title, as in
  // InspectorSection.expanded.Media.
  InspectorSection twin(QStringLiteral("Media"), std::nullopt, std::nullopt, defaults);
  QTest::mouseClick(media->header(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
  EXPECT_FALSE(media->isExpanded());
  EXPECT_FALSE(twin.isExpanded());
  EXPECT_EQ(defaults.boolean("InspectorSection.expanded.Media"), false);
  // Clicking the twin works in the other direction too, so neither section leads the other.
  QTest::mouseClick(twin.header(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 8));
  EXPECT_TRUE(media->isExpanded());
}

// A folded section opens without the pointer: Tab reaches its header, which shows its ring,
// and Space or Return fold and unfold it as a click does.
TEST_F(InspectorWidgetTest, TheKeysReachAndToggleASectionsHeader) {
  auto view = showInspector();
  InspectorSection* media = view->sheetPanel()->section(ID::media);
  InspectorSectionHeader* header = media->header();
  EXPECT_TRUE(widgetsWithoutFocusRing(*header->parentWidget()).isEmpty());
  // Qt gives a widget the keyboard focus only in the active window; without this the setFocus
  // below would not take hold and hasFocus would be false.
  QApplication::setActiveWindow(view.get());
  header->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(header->hasFocus());
  QTest::keyClick(header, Qt::Key_Space);
  EXPECT_FALSE(media->isExpanded());
  QTest::keyClick(header, Qt::Key_Return);
  EXPECT_TRUE(media->isExpanded());
}

TEST_F(InspectorWidgetTest, ThePanelFollowsMediaLockAndSelectionInPlace) {
  auto view = showInspector();
  SheetSettingsPanel* panel = view->sheetPanel();
  // Kept so its address can be compared after the refresh: a rebuilt row would be another object.
  SheetSliderRow* kiss = panel->cutPressureControls()->kissRow();

  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printOnly; });
  state.setLayoutLocked(true);
  // The changes above mark the pane stale at once, but the widgets are brought up to date in
  // processEvents, so one pass can serve both.
  EXPECT_TRUE(view->isStale());
  QApplication::processEvents();
  EXPECT_EQ(view->sheetPanel(), panel) << "the same kind of context keeps its panel";
  EXPECT_EQ(panel->cutPressureControls()->kissRow(), kiss) << "sliders are not rebuilt";
  EXPECT_TRUE(panel->section(ID::cut)->isHidden());
  // Print-only media is not what hides this section: it shows again further down, with the media
  // unchanged, once the layout is unlocked and a sticker is placed.
  EXPECT_TRUE(panel->section(ID::autoPack)->isHidden());
  EXPECT_EQ(panel->section(ID::sheetStickers)->title(), "Images");
  EXPECT_EQ(panel->emptyItemsLabel()->text(), "No images on sheet");
  EXPECT_EQ(panel->mediaPicker()->currentData().toString(), "builtin:printOnly");

  state.setLayoutLocked(false);
  place(addSticker("Cat"));
  QApplication::processEvents();
  EXPECT_FALSE(panel->section(ID::autoPack)->isHidden());
  EXPECT_FALSE(panel->autoArrangeButton()->isHidden());

  // Selecting a placement changes the kind of context, and the view gives up its sheet panel. The
  // panel pointer and the widgets reached through it must not be used from here on.
  state.setSelection({state.placements().front().id});
  QApplication::processEvents();
  EXPECT_EQ(view->sheetPanel(), nullptr);
  EXPECT_EQ(view->contextHeader()->content().title, "Image Controls");
  EXPECT_FALSE(view->contextHeader()->isAnimating()) << "another kind replaces the card";
  // The kind stays singlePlacement while the title changes, which is the case that fades instead
  // of replacing the card.
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printAndCut; });
  QApplication::processEvents();
  EXPECT_EQ(view->contextHeader()->content().title, "Sticker Controls");
  EXPECT_TRUE(view->contextHeader()->isAnimating()) << "the same kind fades to its new title";
}

TEST_F(InspectorWidgetTest, TheMediaPickerSwitchesTheSheet) {
  auto view = showInspector();
  QComboBox* picker = view->sheetPanel()->mediaPicker();
  const int printOnly = picker->findData(QStringLiteral("builtin:printOnly"));
  ASSERT_GE(printOnly, 0);
  picker->setCurrentIndex(printOnly);
  // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the test
  // emits it itself to stand for the pick.
  emit picker->activated(printOnly);
  EXPECT_EQ(state.sheetSettings().mediaType, MediaType::printOnly);
}

// The pressure sliders are Tab stops: their keys move them as one edit, which passes the
// knife-pressure warning when it ends. The wheel goes on to the pane.
TEST_F(InspectorWidgetTest, PressureSlidersTakeTheKeysThroughTheWarningButNotTheWheel) {
  auto view = showInspector();
  QApplication::setActiveWindow(view.get());
  SheetSliderRow* kiss = view->sheetPanel()->cutPressureControls()->kissRow();
  NativeSlider* slider = kiss->slider()->slider();
  const double before = state.sheetSettings().knifePressure;
  // One notch upwards, 120 in Qt's angle delta, sent straight to the slider. Leaving a wheel event
  // unaccepted is how a Qt widget passes it to its parent.
  QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(slider, &wheel);
  EXPECT_FALSE(wheel.isAccepted()) << "the wheel goes on to the pane";
  EXPECT_EQ(state.sheetSettings().knifePressure, before);

  EXPECT_TRUE(slider->focusPolicy() & Qt::TabFocus);
  slider->setFocus(Qt::TabFocusReason);
  // Each press adds 1, and the sheet follows while the edit is still open; the two presses belong
  // to one edit.
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(state.sheetSettings().knifePressure, before + 2) << "the sheet follows the keys";
  EXPECT_TRUE(dialogs.alerts.empty()) << "no warning while the keys come";
  // Must be queued before the focus goes, because losing it ends the edit and raises the alert
  // within clearFocus. Declining restores the pressure from before the first key, not from before
  // the last one.
  dialogs.alertAnswers.push_back({2, false});  // "Nevermind"
  slider->clearFocus();
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0].message, "High knife pressure can damage your printer");
  EXPECT_EQ(state.sheetSettings().knifePressure, before) << "taken back";
}

// A typed pressure passes the warning as a dragged one does; resets and the other sheet
// sliders never ask.
TEST_F(InspectorWidgetTest, TypedPressuresPassTheWarningAndResetsWriteWithoutIt) {
  auto view = showInspector();
  CutPressureControls* cut = view->sheetPanel()->cutPressureControls();
  AutoPackControls* pack = view->sheetPanel()->autoPackControls();
  // Takes a typed edit from opening to commit. The commit is where a pressure row asks its
  // question, so an answer has to be queued before this is called.
  const auto type = [](SheetSliderRow* row, const QString& text) {
    row->slider()->beginEdit();
    row->slider()->field()->setText(text);
    row->slider()->commitEdit();
  };

  const double before = state.sheetSettings().perfCut.knifePressure;
  dialogs.alertAnswers.push_back({2, false});  // "Nevermind"
  type(cut->perfRow(), QStringLiteral("90"));
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(state.sheetSettings().perfCut.knifePressure, before);
  clock.advance(std::chrono::seconds(1));
  dialogs.alertAnswers.push_back({0, false});  // "OK"
  // 250 is beyond the range: after the warning is accepted the sheet holds 100.
  type(cut->kissRow(), QStringLiteral("250"));
  ASSERT_EQ(dialogs.alerts.size(), 2u);
  EXPECT_EQ(state.sheetSettings().knifePressure, 100);

  // The row takes inches while the setting is in millimetres, and the entry is held to a limit. 4
  // in would be 101.6 mm, but 88.9 mm is stored, which is 3.5 in. The conversion is why the check
  // allows a small tolerance.
  type(pack->maxSizeRow(), QStringLiteral("4"));
  EXPECT_NEAR(state.sheetSettings().packMaxStickerSizeMM, 88.9, 1e-9);
  EXPECT_EQ(dialogs.alerts.size(), 2u);

  const CustomMediaType preset = CustomMediaType::builtInPresets().front();
  // The sheet names its custom media by ID, so the list that holds the preset is stored before the
  // sheet refers to it.
  defaults.setText("customMediaTypes", CustomMediaType::encodeList({preset}));
  editSheet([&](SheetSettings& s) {
    s.mediaType = MediaType::custom;
    s.customMediaTypeID = preset.id;
    s.customSupportsCut = true;
  });
  // Lets the rows take up the custom media before their reset buttons are used; the pressure then
  // resets to the preset's own default.
  QApplication::processEvents();
  cut->kissRow()->resetButton()->click();
  EXPECT_EQ(state.sheetSettings().knifePressure, preset.defaultKissPressure);
  pack->maxSizeRow()->resetButton()->click();
  // The reset value is 45 mm, which the row shows in inches: 45 / 25.4 = 1.77.
  EXPECT_EQ(state.sheetSettings().packMaxStickerSizeMM, 45);
  QApplication::processEvents();
  EXPECT_EQ(pack->maxSizeRow()->slider()->formatted(), "1.77");
  EXPECT_EQ(dialogs.alerts.size(), 2u);
}

TEST_F(InspectorWidgetTest, PackButtonsNeedALibraryGroupAndNameTheNextBatch) {
  auto view = showInspector();
  AutoPackControls* pack = view->sheetPanel()->autoPackControls();
  EXPECT_FALSE(pack->packButton()->isEnabled());
  EXPECT_FALSE(pack->shuffleButton()->isEnabled());
  // A group without stickers is enough to enable the buttons; that there is nothing to pack comes
  // out when the button is clicked.
  state.updateLibrary([](std::vector<StickerGroup>& groups) {
    groups.push_back(StickerGroup{Uuid::random(), "Empty"});
  });
  // Print-only media is also what makes the tooltip speak of images.
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printOnly; });
  QApplication::processEvents();
  EXPECT_TRUE(pack->packButton()->isEnabled());
  EXPECT_EQ(pack->packButton()->text(), "Auto-Pack Sheet");
  EXPECT_EQ(pack->packButton()->toolTip(),
            "Clear the sheet and pack the next images from the library");
  pack->packButton()->click();
  EXPECT_TRUE(state.placements().empty()) << "no sticker to pack";
}

TEST_F(InspectorWidgetTest, PickingABackgroundImageGoesThroughTheOpenPanel) {
  auto view = showInspector();
  BackgroundControls* background = view->sheetPanel()->backgroundControls();
  EXPECT_EQ(background->statusText(), "No background selected");

  // Just a path: the test writes no file there, and the pick is checked by the path and name it
  // records.
  const QString file = folder.filePath("Paper.png");
  // One answer for each panel opened, in this order: an empty list, which cancels, then the same
  // file twice.
  dialogs.openAnswers = {{}, {file}, {file}};
  background->actionButton(QStringLiteral("Pick Image..."))->click();
  EXPECT_FALSE(state.sheetSettings().backgroundOverridePath) << "cancelled";
  ASSERT_EQ(dialogs.openPanels.size(), 1u);
  EXPECT_EQ(dialogs.openPanels[0].title, "Choose Sheet Background");
  EXPECT_TRUE(dialogs.openPanels[0].allowedSuffixes.contains(QStringLiteral("heic")));
  EXPECT_FALSE(dialogs.openPanels[0].allowsMultiple);

  background->actionButton(QStringLiteral("Pick Image..."))->click();
  EXPECT_EQ(state.sheetSettings().backgroundOverridePath, file.toStdString());
  EXPECT_FALSE(state.sheetSettings().backgroundUsesGlobalDefault);
  QApplication::processEvents();
  EXPECT_EQ(background->statusText(), "Sheet background");
  // With a background set, the pick goes by the label Change. It takes the third queued answer,
  // the file already chosen.
  background->actionButton(QStringLiteral("Change"))->click();
  // Hides the fixture's library member; here it is the stored list of background images.
  const auto library = storedBackgroundLibrary(defaults);
  ASSERT_EQ(library.size(), 1u) << "the same file is listed once";
  EXPECT_EQ(library[0].name, "Paper");

  // With a global default the sheet can go back to it, and "Clear Global" leaves it alone.
  defaults.setText(kDefaultBackgroundPathKey, folder.filePath("Global.png").toStdString());
  // Lets the controls see the new default path before a button is looked up by its label.
  QApplication::processEvents();
  background->actionButton(QStringLiteral("Use Global"))->click();
  QApplication::processEvents();
  EXPECT_EQ(background->statusText(), "Global background");
  EXPECT_EQ(background->actionButtons().size(), 3u) << "Change..., Use Library, Clear Global";
  background->actionButton(QStringLiteral("Clear Global"))->click();
  QApplication::processEvents();
  EXPECT_EQ(background->statusText(), "No background selected");
  EXPECT_TRUE(defaults.text(kDefaultBackgroundPathKey));
}

TEST_F(InspectorWidgetTest, ColourBackgroundRules) {
  setBackgroundColor(state, QStringLiteral("#FFFFFF"));
  EXPECT_FALSE(state.documentModified()) << "white on a sheet without colour is no choice";
  editSheet([](SheetSettings& s) { s.backgroundOverridePath = "/tmp/x.png"; });
  // A colour takes the place of an image: the override path is dropped, and the hex digits are
  // stored in upper case.
  setBackgroundColor(state, QStringLiteral("#12ab34"));
  EXPECT_EQ(state.sheetSettings().backgroundColorHex, "#12AB34");
  EXPECT_FALSE(state.sheetSettings().backgroundOverridePath);
  // The sheet's own colour wins over the global default path passed beside it.
  EXPECT_EQ(BackgroundStatus::of(state.sheetSettings(), "/g.png").kind,
            BackgroundStatus::Kind::color);
}

TEST_F(InspectorWidgetTest, TheCompactQueueListsFourJobsAndCancelsThroughTheHookFirst) {
  auto view = showInspector();
  PrintQueueCompactView* queueView = view->printHeader()->queueView();
  EXPECT_TRUE(queueView->isHidden()) << "an empty queue shows no box";

  // Four rows at most are shown, so seven jobs leave "+ 3 more". None of them is finished, so
  // there is nothing for the clear button to clear.
  state.printQueue().setPrintQueue(jobs(7, PrintQueueStatus::queued));
  QApplication::processEvents();
  EXPECT_FALSE(queueView->isHidden());
  EXPECT_EQ(queueView->visibleRowCount(), 4);
  EXPECT_EQ(queueView->moreLabel()->text(), "+ 3 more");
  EXPECT_TRUE(queueView->clearButton()->isHidden());

  std::vector<std::string> calls;
  const Uuid first = state.printQueue().printQueue().front().id;
  // Runs during the click below, so its expectations see the queue as it is at that moment.
  state.printQueue().onCancelPrintJob = [&](Uuid id) {
    EXPECT_EQ(id, first);
    EXPECT_EQ(state.printQueue().printQueue().front().status, PrintQueueStatus::queued)
        << "the hook runs before the state marks the job";
    calls.push_back("hook");
  };
  // What this button does depends on the job's status: a queued job is marked as cancelled and
  // stays in the list, while a finished one, further down, is removed.
  queueView->row(0)->closeButton()->click();
  EXPECT_EQ(calls, std::vector<std::string>{"hook"});
  EXPECT_EQ(state.printQueue().printQueue().front().status, PrintQueueStatus::canceled);

  // Four jobs just fill the rows, so the label for further jobs goes. One finished job among them
  // is enough to bring up the clear button.
  state.printQueue().setPrintQueue(jobs(4, PrintQueueStatus::running));
  state.printQueue().updatePrintJob(state.printQueue().printQueue()[1].id, [](PrintQueueJob& job) {
    job.status = PrintQueueStatus::done;
  });
  QApplication::processEvents();
  EXPECT_TRUE(queueView->moreLabel()->isHidden());
  EXPECT_FALSE(queueView->clearButton()->isHidden());
  queueView->row(1)->closeButton()->click();
  EXPECT_EQ(state.printQueue().printQueue().size(), 3u) << "a finished job's button removes it";

  queueView->row(0)->open();
  EXPECT_TRUE(state.printQueue().showProgress());
  EXPECT_EQ(state.printQueue().visiblePrintJobID(), state.printQueue().printQueue()[0].id);
}

// The keys reach a job's row and its button, each with its ring: Return on the row opens the
// job's progress, Return on the button cancels the job.
TEST_F(InspectorWidgetTest, TheKeysOpenAndCancelAQueuedJob) {
  auto view = showInspector();
  PrintQueueCompactView* queueView = view->printHeader()->queueView();
  state.printQueue().setPrintQueue(jobs(2, PrintQueueStatus::queued));
  QApplication::processEvents();
  PrintQueueRow* row = queueView->row(1);
  EXPECT_TRUE(widgetsWithoutFocusRing(*row).isEmpty());
  QApplication::setActiveWindow(view.get());
  row->setFocus(Qt::TabFocusReason);
  // Sent to whichever widget has the focus, as a real key would be, so the check below tests the
  // tab order and not just the button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), row->closeButton()) << "the row, then its button";
  QTest::keyClick(row->closeButton(), Qt::Key_Return);
  EXPECT_EQ(state.printQueue().printQueue()[1].status, PrintQueueStatus::canceled);

  row = queueView->row(0);
  row->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(row->hasFocus());
  QTest::keyClick(row, Qt::Key_Return);
  EXPECT_TRUE(state.printQueue().showProgress());
  EXPECT_EQ(state.printQueue().visiblePrintJobID(), state.printQueue().printQueue()[0].id);
}

TEST_F(InspectorWidgetTest, ThePrinterMenuMarksWhereTheNextJobGoes) {
  auto view = showInspector();
  const DiscoveredDevice busy = printer("usb-a", "Alpha");
  const DiscoveredDevice idle = printer("usb-b", "Beta");
  state.setDiscoveredPrinters({busy, idle});
  state.setPreferredPrinterID(busy.id);
  // The preferred printer is given a running job, so the next job goes to the idle one. The pill
  // therefore points at Beta, under its override name Studio.
  std::vector<PrintQueueJob> running = jobs(1, PrintQueueStatus::running);
  running[0].printer = busy;
  state.printQueue().setPrintQueue(running);
  defaults.setText("printerDisplayNameOverridesJSON", R"({"usb-b":"Studio"})");
  QApplication::processEvents();

  EXPECT_EQ(view->printHeader()->pill()->subtitle(), QString::fromUtf8("\u2192 Studio"));
  QMenu menu;
  view->printHeader()->fillPrinterMenu(menu);
  QStringList texts;
  QAction* studio = nullptr;
  for (QAction* action : menu.actions()) {
    // Qt holds a menu section's heading as a separator with text, so headings stay in the list and
    // bare dividers drop out.
    if (action->isSeparator() && action->text().isEmpty()) continue;
    texts << action->text();
    if (action->text() == "Studio") studio = action;
  }
  EXPECT_EQ(texts, (QStringList{"Printer", "Alpha", "Studio", "Scan for Printers"}));
  ASSERT_NE(studio, nullptr);
  EXPECT_FALSE(studio->icon().isNull()) << "checked";
  // Choosing the entry stores the printer's ID, usb-b, and not the name it is shown by.
  studio->trigger();
  EXPECT_EQ(defaults.text("preferredPrinterID"), "usb-b");
}

TEST_F(InspectorWidgetTest, ThePrintButtonQueuesOpensThePickerOrSaysWhy) {
  auto view = showInspector();
  PrintAndCutButton* button = view->printHeader()->printButton();
  EXPECT_EQ(button->title(), "Connect Printer");
  button->handleTap();
  EXPECT_FALSE(state.showDevicePicker()) << "nothing visible to print";

  place(addSticker("Cat"));
  QApplication::processEvents();
  // Now there is something to print but no printer is connected, so the tap opens the picker and
  // queues nothing.
  button->handleTap();
  EXPECT_TRUE(state.showDevicePicker());
  EXPECT_TRUE(state.printQueue().printQueue().empty());

  // Connected, but trusted-only mode offers no printer: the picker opens instead of nothing.
  state.setShowDevicePicker(false);
  knownPrinters.setTrustedOnlyMode(true);
  // Carries the same serial, S1, as the connection set on the next line.
  state.setDiscoveredPrinters({printer("usb-a", "Alpha", "S1")});
  state.setPrinter(PrinterState{PrinterState::Connected{"Alpha", UsbConnection{"S1"}}});
  QApplication::processEvents();
  EXPECT_EQ(button->title(), "Print & Cut");
  button->handleTap();
  EXPECT_TRUE(state.showDevicePicker());
  EXPECT_TRUE(state.printQueue().printQueue().empty());

  knownPrinters.setTrustedOnlyMode(false);
  // The title turns to Print with the media, and with trusted-only mode off the tap now queues a
  // job for usb-a.
  editSheet([](SheetSettings& s) { s.mediaType = MediaType::printOnly; });
  EXPECT_EQ(button->title(), "Print");
  button->handleTap();
  ASSERT_EQ(state.printQueue().printQueue().size(), 1u);
  EXPECT_EQ(state.printQueue().printQueue()[0].printer.id, "usb-a");
}

TEST_F(InspectorWidgetTest, CopiesStepRepeatWhileHeldAndTypedCopiesCommit) {
  auto view = showInspector();
  PrintAndCutButton* button = view->printHeader()->printButton();
  editSheet([](SheetSettings& s) { s.sheetCopies = 10; });
  // The press itself makes the first step, from 10 to 11, before any time has passed.
  button->pressStepper(1);
  EXPECT_EQ(state.sheetSettings().sheetCopies, 11);
  // Repeating starts 350 ms after the press: at 349 ms the count is still 11, and one millisecond
  // later it is 12.
  clock.advance(349ms);
  EXPECT_EQ(state.sheetSettings().sheetCopies, 11);
  clock.advance(1ms);
  EXPECT_EQ(state.sheetSettings().sheetCopies, 12);
  // From 12 at 350 ms, eight or nine more steps in the remaining 650 ms give 20 or 21; the two
  // bounds leave room for where the last step falls.
  clock.advance(650ms);  // one second held
  EXPECT_GE(state.sheetSettings().sheetCopies, 20);
  EXPECT_LE(state.sheetSettings().sheetCopies, 21);
  button->releaseStepper();
  // Taken after the release, so the second that follows would show a repeat that was still
  // running.
  const auto held = state.sheetSettings().sheetCopies;
  clock.advance(1s);
  EXPECT_EQ(state.sheetSettings().sheetCopies, held);

  editSheet([](SheetSettings& s) { s.sheetCopies = 1; });
  button->pressStepper(-1);
  button->releaseStepper();
  EXPECT_EQ(state.sheetSettings().sheetCopies, 1) << "minus is at its limit";

  button->beginEditingCopies();
  // Spaces around the number and a leading plus are accepted, so this commits as 7. The commit
  // also ends the editing.
  button->copiesField()->setText(QStringLiteral(" +7 "));
  button->commitCopiesText();
  EXPECT_EQ(state.sheetSettings().sheetCopies, 7);
  EXPECT_FALSE(button->isEditingCopies());
}

TEST_F(InspectorWidgetTest, TheStatusPillKeepsItsScanLookForTenSeconds) {
  auto view = showInspector();
  DeviceStatusPill* pill = view->printHeader()->pill();
  // The scan starts and stops with no time passing, so what follows tests the hold alone: still
  // scanning at 9 s, over at 10 s.
  state.setIsScanningPrinters(true);
  state.setIsScanningPrinters(false);
  EXPECT_TRUE(pill->summary().isScanning);
  clock.advance(9s);
  EXPECT_TRUE(pill->summary().isScanning);
  clock.advance(1s);
  EXPECT_FALSE(pill->summary().isScanning);
  // A progress of 0.425 is 42.5 percent, and the badge reads 42%, so the half is not rounded up.
  state.setPrinter(PrinterState{PrinterState::Busy{"A", UsbConnection{}, JobPhase::print, 0.425}});
  QApplication::processEvents();
  EXPECT_EQ(pill->badgeText(), "42%");
}

}  // namespace
}  // namespace glimra::testing
