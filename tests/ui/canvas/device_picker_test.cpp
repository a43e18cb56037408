#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "canvas_state_fixture.h"
#include "state/print_queue_model.h"
#include "support/virtual_clock.h"
#include "ui/canvas/device_picker_flow.h"
#include "ui/canvas/device_picker_presence.h"
#include "ui/canvas/device_picker_view.h"
#include "ui/kit/appearance.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

// The id is put together before name and serial are moved from; after the moves both would be left
// unspecified.
DiscoveredDevice printer(std::string name, std::optional<std::string> serial,
                         DiscoveredDevice::Transport transport = DiscoveredDevice::Transport::usb) {
  DiscoveredDevice device;
  device.id = name + serial.value_or("-");
  device.name = std::move(name);
  device.serial = std::move(serial);
  device.transport = transport;
  return device;
}

// A name that is empty or blank gives way to a default title ending in the last four characters of
// the serial: "ABCDEFGH6789" gives 6789, while "  42 \n" is trimmed and, being shorter, used
// whole. A serial of spaces alone counts as none.
TEST(DevicePickerRows, ListsPrintersWithASerialUnderTheirTitles) {
  const std::vector<DiscoveredDevice> found{
      printer("", "ABCDEFGH6789"), printer("Lost", std::nullopt), printer("  ", "  42 \n"),
      printer("Blank serial", "  "), printer(" Desk ", "1234", DiscoveredDevice::Transport::ble)};
  const auto listed = devicePickerDevices(found);
  std::vector<QString> titles;
  for (const DiscoveredDevice& device : listed) titles.push_back(devicePickerRowTitle(device));
  EXPECT_EQ(titles, (std::vector<QString>{"RevOdu S1-6789", "RevOdu S1-42", "Desk"}))
      << "in the order found, without the printers lacking a serial number";
}

// Holds the state, the clock and the flow for a picker. The scan callback finds nothing by itself,
// so a test decides through setDiscoveredPrinters what was found and when.
struct DevicePickerFixture : testing::CanvasStateFixture {
  testing::VirtualClock clock;
  int dismissals = 0;
  int scans = 0;
  std::unique_ptr<DevicePickerFlow> flow;

  void SetUp() override {
    // Only counts and finishes without waiting, so the length of the initial scan comes from the
    // flow's own timing on the clock.
    state.onScanPrinters = [this]() -> QCoro::Task<void> {
      ++scans;
      co_return;
    };
  }
  void TearDown() override {
    // The flow goes first, then the clock settles, so that a scan cut short can wind up while the
    // state it writes to still exists.
    flow.reset();
    clock.settle();
  }

  // The mode is set before the flow starts, and settling afterwards lets the scan run up to its
  // first wait on the clock.
  void open(bool trustedOnly) {
    knownPrinters.setTrustedOnlyMode(trustedOnly);
    flow = std::make_unique<DevicePickerFlow>(state, clock, [this] { ++dismissals; });
    flow->start();
    clock.settle();
  }
};

// The two steps of 5900 ms and 100 ms straddle the end of the scan at exactly 6 s: nothing closes
// before it, one dismissal comes with it.
TEST_F(DevicePickerFixture, ClosesOnceTheInitialScanEndsWithAPrinterListed) {
  open(false);
  EXPECT_EQ(scans, 1);
  EXPECT_TRUE(state.isScanningPrinters());
  EXPECT_EQ(flow->continueTitle(), "Continue Anyway");
  state.setDiscoveredPrinters({printer("Desk", "S1")});
  clock.advance(5900ms);
  EXPECT_EQ(dismissals, 0) << "a printer found during the initial scan waits for its end";
  EXPECT_EQ(flow->continueTitle(), "Continue");
  EXPECT_EQ(devicePickerBadge(flow->devices().front(), knownPrinters), DevicePickerBadge::ready);
  clock.advance(100ms);
  EXPECT_EQ(dismissals, 1);
  EXPECT_TRUE(flow->initialScanComplete());
  EXPECT_FALSE(state.isScanningPrinters());
  // No time passes here: once the scan is complete, a change of the list that leaves a printer in
  // it calls for closing at once.
  state.setDiscoveredPrinters({printer("Desk", "S1"), printer("Shelf", "S2")});
  EXPECT_EQ(dismissals, 2) << "a later change of the list closes it again";
}

// The end of the scan alone closes nothing, as there must be a printer to go on with. The one
// without a serial changes the found list but not the shown one, so it does not count either.
TEST_F(DevicePickerFixture, AnEmptyScanLeavesItOpenUntilAPrinterAppears) {
  open(false);
  const QString before = flow->emptyText();
  clock.advance(6s);
  EXPECT_EQ(dismissals, 0);
  EXPECT_NE(flow->emptyText(), before) << "the empty state tells the scan has ended";
  state.setDiscoveredPrinters({printer("Lost", std::nullopt)});
  EXPECT_EQ(dismissals, 0) << "a printer without a serial number is not listed";
  state.setDiscoveredPrinters({printer("Desk", "S1")});
  EXPECT_EQ(dismissals, 1);
}

// Here a listed printer, even a trusted one, does not close the picker by itself, as the user may
// still want to add others. Only dismiss() does.
TEST_F(DevicePickerFixture, InTrustedOnlyModeAddTrustsAndTheCardStays) {
  knownPrinters.trustSerial("MINE");
  state.setDiscoveredPrinters({printer("Mine", "MINE"), printer("Other", "OTHER")});
  open(true);
  clock.advance(6s);
  EXPECT_EQ(dismissals, 0);
  // The badge is worked out from the trusted serials on each call, so this copy of the list, taken
  // before trust(), still shows the new badge afterwards.
  const auto devices = flow->devices();
  EXPECT_EQ(devicePickerBadge(devices[0], knownPrinters), DevicePickerBadge::myPrinter);
  EXPECT_EQ(devicePickerBadge(devices[1], knownPrinters), DevicePickerBadge::available);
  flow->trust(devices[1]);
  EXPECT_EQ(devicePickerBadge(devices[1], knownPrinters), DevicePickerBadge::myPrinter);
  EXPECT_EQ(dismissals, 0);
  flow->dismiss();
  EXPECT_EQ(dismissals, 1) << "Continue and the close button always close it";
}

TEST_F(DevicePickerFixture, AScanOutlivingItsPickerClosesNothing) {
  open(false);
  state.setDiscoveredPrinters({printer("Desk", "S1")});
  // A printer is already listed, so a scan that went on to its normal end would ask for closing;
  // the count has to stay at zero.
  flow.reset();  // the picker went away during its initial scan
  clock.settle();
  EXPECT_FALSE(state.isScanningPrinters());
  EXPECT_EQ(dismissals, 0) << "the scan closed a picker that may have been shown again since";
  clock.advance(10s);
  EXPECT_EQ(dismissals, 0);
}

// The first scan would have ended at 6 s. The second starts at 2 s and ends at 8 s, so advancing
// by 5900 ms passes the first end and stops just short of the second: a leftover timer would show
// as an early dismissal.
TEST_F(DevicePickerFixture, APickerHiddenAndShownAgainIsClosedOnlyByItsNewScan) {
  open(false);
  state.setDiscoveredPrinters({printer("Desk", "S1")});
  clock.advance(2s);
  flow->stop();  // hidden during its scan
  clock.settle();
  EXPECT_FALSE(state.isScanningPrinters());
  EXPECT_EQ(dismissals, 0);
  flow->start();  // shown again: a new scan from the start
  clock.settle();
  EXPECT_FALSE(flow->initialScanComplete());
  EXPECT_EQ(scans, 2);
  clock.advance(5900ms);
  EXPECT_EQ(dismissals, 0) << "the first scan's end closed the picker shown again";
  EXPECT_TRUE(state.isScanningPrinters());
  clock.advance(100ms);
  EXPECT_EQ(dismissals, 1);
  EXPECT_FALSE(state.isScanningPrinters());
}

// The rule is: requested, or disconnected and not dismissed. A request overrides a dismissal, as
// the first row shows.
TEST(DevicePickerPresence, ShownOnRequestOrWhileDisconnectedUntilDismissed) {
  const struct {
    bool requested, dismissed, disconnected, shown;
  } cases[] = {
      {true, true, false, true},  {true, false, false, true},   {false, true, true, false},
      {false, false, true, true}, {false, false, false, false}, {false, true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shouldShowDevicePicker(c.requested, c.dismissed, c.disconnected), c.shown)
        << c.requested << c.dismissed << c.disconnected;
  }
}

// A dismissal lasts until a printer connects. Connecting clears it without showing the picker, so
// the next disconnection brings the picker back.
TEST_F(DevicePickerFixture, DismissedItComesBackOnlyAfterAPrinterHasConnectedAndGone) {
  DevicePickerPresence presence(state);
  EXPECT_TRUE(presence.shouldShowDevicePicker()) << "no printer at start";
  presence.dismiss();
  EXPECT_FALSE(presence.shouldShowDevicePicker());
  state.setShowDevicePicker(true);
  EXPECT_TRUE(presence.shouldShowDevicePicker()) << "asked for, it shows although dismissed";
  // Dismissing has to clear the request in the state as well, or the request would keep the picker
  // up in spite of the dismissal.
  presence.dismiss();
  EXPECT_FALSE(state.showDevicePicker());
  state.setPrinter(PrinterState{});
  EXPECT_FALSE(presence.shouldShowDevicePicker()) << "still disconnected: stays dismissed";
  state.setPrinter(PrinterState{PrinterState::Connected{"Desk", UsbConnection{"S1"}}});
  EXPECT_FALSE(presence.shouldShowDevicePicker());
  EXPECT_FALSE(presence.pickerDismissed());
  // A busy printer counts as connected too, so starting a job does not bring the picker up.
  state.setPrinter(PrinterState{PrinterState::Busy{"Desk", UsbConnection{"S1"}}});
  EXPECT_FALSE(presence.shouldShowDevicePicker());
  state.setPrinter(PrinterState{});
  EXPECT_TRUE(presence.shouldShowDevicePicker()) << "the printer went: the picker is back";
}

TEST(DevicePickerMotion, TheSpinnerTurnsAndTheIconPulsesBackAndForth) {
  const struct {
    double seconds, degrees, scale, opacity;
  } cases[] = {
      {0, 0, 0.96, 0.68},    {0.25, 90, 0.97466, 0.71908}, {0.55, 198, 1.02, 0.84},
      {1.1, 36, 1.08, 1.0},  {1.65, 234, 1.02, 0.84},      {2.2, 72, 0.96, 0.68},
      {3.3, 108, 1.08, 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(devicePickerSpinnerDegrees(c.seconds), c.degrees, 1e-6) << c.seconds;
    const DevicePickerPulse pulse = devicePickerPulse(c.seconds);
    // The expected values are rounded to five decimals, hence the wider tolerance than for the
    // degrees.
    EXPECT_NEAR(pulse.scale, c.scale, 1e-4) << c.seconds;
    EXPECT_NEAR(pulse.opacity, c.opacity, 1e-4) << c.seconds;
  }
}

TEST(DevicePickerLayoutTest, TheCardNarrowsToStayWholeInsideANarrowCanvas) {
  // 390 points: the canvas between both sidebars in the smallest window.
  for (const double viewWidth : {1200.0, 532.0, 390.0}) {
    const QRectF view(0, 0, viewWidth, 460);
    for (const int rows : {0, 2}) {
      const DevicePickerLayout layout = DevicePickerLayout::of(view.size(), rows, true);
      // The card keeps 16 points free on either side: 532 is the narrowest view that still gets
      // the full 500, and 390 leaves 358.
      EXPECT_EQ(layout.card.width(), std::min(500.0, viewWidth - 32)) << viewWidth;
      EXPECT_TRUE(view.contains(layout.card)) << viewWidth;
      for (const QRectF& part : {layout.header, layout.body, layout.footer, layout.continueButton,
                                 *layout.scanningPill}) {
        EXPECT_TRUE(layout.card.contains(part)) << viewWidth << " " << rows;
      }
      for (const QRectF& button : layout.addButtons) EXPECT_TRUE(layout.card.contains(button));
    }
  }
}

TEST_F(DevicePickerFixture, TheShownViewAnimatesEveryFrameAndEscapeDismissesIt) {
  // The window owns the view as its parent and deletes it at the end of the test, before the clock
  // and the state of the fixture go.
  QWidget window;
  window.resize(900, 700);
  auto* view = new DevicePickerView(
      state, clock, [this] { ++dismissals; }, &window);
  view->resize(900, 700);
  window.show();
  clock.settle();
  ASSERT_TRUE(view->isAnimating());
  clock.advance(250ms);
  EXPECT_NEAR(view->animationSeconds(), 0.25, 1e-9);
  EXPECT_TRUE(view->isAnimating()) << "frames keep coming while it shows";
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent straight to the view, the key needs no active window or focus.
  QApplication::sendEvent(view, &escape);
  EXPECT_EQ(dismissals, 1);
  view->hide();
  EXPECT_FALSE(view->isAnimating()) << "a hidden picker draws nothing";
  // Hiding only asks the scan to stop; settling lets it come to its end and clear the scanning
  // flag.
  clock.settle();
  EXPECT_FALSE(state.isScanningPrinters()) << "hiding it cut its scan short";
}

// It gives the keys back as it closes, to what held them or else to the canvas it covers.
TEST_F(DevicePickerFixture, ItTakesTheKeysFromTheCanvasButNotFromAFieldBeingTypedIn) {
  // Declared before its children so that they are destroyed first and take themselves off it;
  // otherwise the window would try to delete widgets that live on the stack.
  QWidget window;
  QWidget canvas(&window);
  QLineEdit field(&window);
  canvas.setFocusPolicy(Qt::StrongFocus);
  canvas.setGeometry(0, 0, 600, 500);
  field.setGeometry(620, 0, 200, 24);
  auto* view = new DevicePickerView(
      state, clock, [this] { ++dismissals; }, &canvas);
  view->resize(600, 500);
  // A child not hidden explicitly would be shown along with its window, before the test has placed
  // the focus.
  view->hide();
  window.show();
  window.activateWindow();
  // A widget reports hasFocus() only in the active window, so the checks below would mean nothing
  // without it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  field.setFocus();
  view->show();
  EXPECT_TRUE(field.hasFocus()) << "the picker appeared by itself while the user typed";
  view->hide();

  canvas.setFocus();
  view->show();
  EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()))
      << "the keys stay on what covers the canvas";
  view->hide();

  field.setFocus();
  // The request in the state is what tells this case from the first one, where the same field kept
  // the keys.
  state.setShowDevicePicker(true);
  view->show();
  EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()))
      << "asked for from a field (Ctrl+P), it takes the keys";
  view->hide();
  EXPECT_TRUE(field.hasFocus()) << "closed, it gives them back";

  view->show();
  // A disabled widget cannot take the keyboard focus, so the place remembered for giving it back
  // is no longer of use.
  field.setEnabled(false);
  view->hide();
  EXPECT_TRUE(canvas.hasFocus()) << "what had them can take them no more: the canvas";
}

// Tab goes down the card, from the close button through each Add on offer to Continue, and on
// out of the picker; Space and Return press the button with the keys. Escape closes the picker
// from a control elsewhere in the window too.
TEST_F(DevicePickerFixture, TabReachesEachButtonTheKeysPressItAndEscapeClosesFromAnywhere) {
  state.setDiscoveredPrinters({printer("Mine", "MINE"), printer("Other", "OTHER")});
  knownPrinters.setTrustedOnlyMode(true);
  knownPrinters.trustSerial("MINE");
  QWidget window;
  QWidget canvas(&window);
  QPushButton elsewhere(QStringLiteral("Elsewhere"), &window);
  canvas.setFocusPolicy(Qt::StrongFocus);
  canvas.setGeometry(0, 0, 800, 640);
  elsewhere.setGeometry(820, 0, 100, 24);
  auto* view = new DevicePickerView(
      state, clock, [this] { ++dismissals; }, &canvas);
  view->resize(800, 640);
  // Kept hidden until the canvas has the focus, so that show() takes the keys from a known place.
  view->hide();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  canvas.setFocus();
  view->show();

  // Each stop, by the button it is.
  std::vector<QPointer<QWidget>> stops{QApplication::focusWidget()};
  // The first stop is where the focus landed on show(); three tabs add the others. The loop ends
  // early if the focus is lost, and the size check below reports that.
  for (int i = 0; i < 3 && stops.back(); ++i) {
    QTest::keyClick(stops.back(), Qt::Key_Tab);
    stops.emplace_back(QApplication::focusWidget());
  }
  ASSERT_EQ(stops.size(), 4u);
  QStringList names;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* button = qobject_cast<QAbstractButton*>(stops[i].data());
    names.append(button != nullptr && view->isAncestorOf(button) ? button->text() : "(none)");
  }
  EXPECT_EQ(names, (QStringList{"Close", "Add", "Continue"}))
      << "only the printer not yet trusted offers Add";
  EXPECT_FALSE(view->isAncestorOf(stops[3])) << "then out of the picker";
  const auto stop = [&](const char* name) {
    // indexOf gives −1 for a missing name, so each call below is guarded by contains(): the
    // comparison of the names lets the test run on after it fails.
    return stops[static_cast<std::size_t>(names.indexOf(name))].data();
  };
  if (names.contains("Add")) {
    stop("Add")->setFocus(Qt::TabFocusReason);
    // The stops are kept as QPointer, which turns null if trusting the printer makes the view
    // delete its Add button.
    QTest::keyClick(stop("Add"), Qt::Key_Space);
    EXPECT_TRUE(knownPrinters.isTrusted(std::string("OTHER")));
    EXPECT_EQ(dismissals, 0);
  }
  if (names.contains("Continue")) {
    stop("Continue")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stop("Continue"), Qt::Key_Return);
    EXPECT_EQ(dismissals, 1);
  }

  elsewhere.setFocus(Qt::TabFocusReason);
  // Counted from here, as the Continue step above may have been skipped.
  const int before = dismissals;
  QTest::keyClick(&elsewhere, Qt::Key_Escape);
  EXPECT_EQ(dismissals, before + 1) << "Escape from a button outside the picker";
  view->hide();
  QTest::keyClick(&elsewhere, Qt::Key_Escape);
  EXPECT_EQ(dismissals, before + 1) << "a hidden picker takes no key";
}

// The view has no window and is never shown: the layout is asked for directly and the mouse events
// are sent to it, so positions come from the layout and not from fixed numbers.
TEST_F(DevicePickerFixture, TheViewOffersAddOnlyWhereAPrinterMayBeTrusted) {
  state.setDiscoveredPrinters({printer("Mine", "MINE"), printer("Other", "OTHER")});
  knownPrinters.setTrustedOnlyMode(true);
  knownPrinters.trustSerial("MINE");
  DevicePickerView view(state, clock, [this] { ++dismissals; });
  view.resize(900, 700);
  const DevicePickerLayout layout = view.currentLayout();
  ASSERT_EQ(layout.rows.size(), 2u);
  ASSERT_TRUE(layout.closeButton);
  EXPECT_TRUE(layout.card.contains(layout.continueButton));
  const auto click = [&](QPointF at) {
    // A click needs both halves. The button still counts as held in the press and no longer in the
    // release, which is what the NoButton there says.
    QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &release);
  };
  // The rectangle of an Add button exists for a trusted printer's row as well, so a click there
  // has to be turned down by the view and not by the layout.
  click(layout.addButtons[0].center());  // "Mine" is trusted: no Add there
  click(layout.rows[1].topLeft() + QPointF(20, 20));
  EXPECT_FALSE(knownPrinters.isTrusted(std::string("OTHER"))) << "a row does nothing";
  click(layout.addButtons[1].center());
  EXPECT_TRUE(knownPrinters.isTrusted(std::string("OTHER")));
  EXPECT_EQ(dismissals, 0);
  click(layout.continueButton.center());
  EXPECT_EQ(dismissals, 1);

  // An empty callback means that nothing could close the picker, so the layout leaves the close
  // button out.
  DevicePickerView stranded(state, clock, {});
  stranded.resize(900, 700);
  EXPECT_FALSE(stranded.currentLayout().closeButton) << "no way out, no close button";
}

// Stands for the canvas under the picker: one colour, and what it is asked to paint again.
class PaintedRegions : public QWidget {
 public:
  // Gathers the union of the regions painted since a test last cleared it; empty means that Qt has
  // not asked the canvas to paint.
  QRegion painted;
  QColor fill = Qt::white;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted += event->region();
    // The temporary painter ends with the statement, as it must before paintEvent returns.
    QPainter(this).fillRect(event->rect(), fill);
  }
};

// The picker's pixels outside what moves.
QImage stillPart(DevicePickerView& view) {
  // Renders the view by itself, without the canvas behind it. Blacking out both moving areas, with
  // 2 points to spare, makes pictures comparable that were taken at different moments of the
  // animation.
  QImage image = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const DevicePickerLayout layout = view.currentLayout();
  QPainter painter(&image);
  for (const auto& moving : {layout.spinner, layout.pulseIcon}) {
    if (moving) painter.fillRect(moving->adjusted(-2, -2, 2, 2), Qt::black);
  }
  return image;
}

// What a widget's window shows on screen in `area`.
QImage onScreen(QWidget& widget, const QRect& area) {
  // Reads the pixels already shown. QWidget::grab would render the widget anew, which would hide a
  // missed repaint and add to the painted regions. The area is in the coordinates of the widget's
  // window.
  const QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
  return shown.copy(area).convertToFormat(QImage::Format_RGB32);
}

// A picker shown over a stand-in canvas the size of a window's, once painted; null when the
// window never showed.
DevicePickerView* showPickerOver(PaintedRegions& canvas, AppState& state, Clock& clock) {
  canvas.resize(900, 700);
  // The canvas owns the view. The callback does nothing but is not empty, so the close button is
  // there.
  auto* view = new DevicePickerView(state, clock, {[] {}}, &canvas);
  view->resize(900, 700);
  canvas.show();
  if (!QTest::qWaitForWindowExposed(&canvas)) return nullptr;
  // Lets the first paint go through, so that callers start from a finished picture.
  QCoreApplication::processEvents();
  return view;
}

// The picker stays up for as long as no printer is there: a frame repaints only the spinner
// and the pulsing icon, and nothing under the picker, while the rest, drawn once, shows every
// change as a picker made afresh shows it.
TEST_F(DevicePickerFixture, AFrameRepaintsOnlyWhatMovesAndTheRestFollowsEachChange) {
  PaintedRegions canvas;
  DevicePickerView* view = showPickerOver(canvas, state, clock);
  ASSERT_TRUE(view);
  const DevicePickerLayout layout = view->currentLayout();
  // Both moving parts are optional in the layout, and the rectangles below are read from them
  // unchecked.
  ASSERT_TRUE(layout.spinner && layout.pulseIcon);
  const QRect spinner = layout.spinner->adjusted(-2, -2, 2, 2).toAlignedRect();
  const QImage turnedFrom = onScreen(canvas, spinner);
  // Forgets what showing the window painted, so only the three frames count.
  canvas.painted = {};
  for (int frame = 0; frame < 3; ++frame) {
    clock.advance(DevicePickerView::kFrameInterval);
    // Advancing the clock only schedules the repaint; the event loop has to run for it to be
    // carried out.
    QCoreApplication::processEvents();
  }
  EXPECT_NE(onScreen(canvas, spinner), turnedFrom) << "the spinner turns";
  // Qt normally repaints the parent beneath a child that is not opaque, so an empty region means
  // that the picker fills in its background itself.
  EXPECT_TRUE(canvas.painted.isEmpty()) << "a frame paints nothing under the picker";

  QWidget host;  // for a picker made afresh, in the canvas's looks
  const auto expectAsMadeAfresh = [&](const char* when) {
    // Built from the same state and clock, so any difference comes from a still picture that the
    // long-lived view did not renew after the change.
    DevicePickerView fresh(state, clock, {[] {}}, &host);
    fresh.resize(view->size());
    EXPECT_EQ(stillPart(*view), stillPart(fresh)) << when;
  };
  expectAsMadeAfresh("shown");
  state.setDiscoveredPrinters({printer("Desk", "1234", DiscoveredDevice::Transport::ble)});
  expectAsMadeAfresh("a printer found");
  knownPrinters.setTrustedOnlyMode(true);
  expectAsMadeAfresh("trusted printers only");
  canvas.setPalette(paletteFor(Appearance::dark));
  // A child takes over its parent's palette, so the host has to change along with the canvas for
  // the two pickers to look alike.
  host.setPalette(paletteFor(Appearance::dark));
  expectAsMadeAfresh("dark");
  view->resize(600, 500);
  expectAsMadeAfresh("resized");
}

// The edges of the areas where the picker's looks move, which those looks leave alone.
std::vector<QImage> edgesOfMovingAreas(QWidget& canvas, const DevicePickerView& view) {
  // Both parts are dereferenced unchecked, so this fits only while the picker shows the spinner
  // and the icon, as it does with no printer found.
  const DevicePickerLayout layout = view.currentLayout();
  std::vector<QImage> edges;
  for (const QRect& area : {layout.spinner->adjusted(-2, -2, 2, 2).toAlignedRect(),
                            layout.pulseIcon->toAlignedRect()}) {
    QImage edge = onScreen(canvas, area);
    // Leaves a frame one pixel wide, where only the background shows. The inside depends on the
    // moment of the animation and would differ between two pickers.
    QPainter(&edge).fillRect(edge.rect().adjusted(1, 1, -1, -1), Qt::black);
    edges.push_back(edge);
  }
  return edges;
}

// The moving parts show what lies under them from a picture, which follows the canvas under
// the picker as it paints again (the dot grid moves, placements come) and the picker's own
// picture as it changes, from the next frame on.
TEST_F(DevicePickerFixture, TheMovingPartsShowWhatLiesUnderThemAsItIsNow) {
  PaintedRegions canvas;
  DevicePickerView* view = showPickerOver(canvas, state, clock);
  ASSERT_TRUE(view);
  const auto expectAsMadeAfresh = [&](const char* when) {
    // One frame has to pass, since the background behind the moving parts is renewed with the next
    // frame and not at once.
    clock.advance(DevicePickerView::kFrameInterval);
    QCoreApplication::processEvents();
    // A second window with the same fill, palette and size, whose picker has never drawn anything
    // else and so cannot hold an outdated background.
    PaintedRegions fresh;
    fresh.fill = canvas.fill;
    fresh.setPalette(canvas.palette());
    fresh.resize(canvas.size());
    auto* freshView = new DevicePickerView(state, clock, {[] {}}, &fresh);
    freshView->resize(view->size());
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    QCoreApplication::processEvents();
    EXPECT_EQ(edgesOfMovingAreas(canvas, *view), edgesOfMovingAreas(fresh, *freshView)) << when;
  };
  expectAsMadeAfresh("shown");
  // Kept to show that the edges do change with the canvas; if nothing showed through, the
  // comparisons with a fresh picker would pass without testing anything.
  const std::vector<QImage> overWhite = edgesOfMovingAreas(canvas, *view);
  canvas.fill = Qt::black;
  // Changing the fill paints nothing by itself; this asks for the paint event that the picker has
  // to notice.
  canvas.update();
  expectAsMadeAfresh("the canvas painted again");
  EXPECT_NE(edgesOfMovingAreas(canvas, *view), overWhite) << "the canvas shows through the card";
  canvas.setPalette(paletteFor(Appearance::dark));
  expectAsMadeAfresh("dark");
  // Only the picker shrinks, while the canvas keeps its 900 × 700, so the moving parts come to lie
  // over another part of the canvas.
  view->resize(600, 500);
  expectAsMadeAfresh("resized");
}

}  // namespace
}  // namespace glimra
