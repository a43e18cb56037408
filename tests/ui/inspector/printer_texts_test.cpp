/*
 * Checks the words, symbols and colours the inspector shows for printers and print jobs, along
 * with the small rules behind them: which name wins, which devices count as one, when a key hint
 * fits and how typed copies are read. The tests call the functions directly on hand-built values,
 * so none of them sets up a fixture or shows a widget. Most run a table of cases through one loop,
 * where an expected value sits beside the input that produces it. The device() helper builds the
 * printers for the name and status tests.
 */
#include <gtest/gtest.h>

#include "inspector_fixture.h"
#include "ui/inspector/copies_text.h"
#include "ui/inspector/device_status_summary.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/inspector/print_queue_row_style.h"
#include "ui/inspector/printer_display_name.h"

namespace glimra::testing {
namespace {

using Transport = DiscoveredDevice::Transport;

// Builds a printer through the fixture's static helper, so these plain tests need no fixture
// object. Transport and endpoint have defaults because few cases depend on them.
DiscoveredDevice device(std::string id, std::string name, std::optional<std::string> serial,
                        Transport transport = Transport::usb, std::string endpoint = {}) {
  DiscoveredDevice d =
      InspectorFixture::printer(std::move(id), std::move(name), std::move(serial), transport);
  // The helper call above is given no endpoint, so it is filled in afterwards.
  d.endpointID = std::move(endpoint);
  return d;
}

TEST(PrinterDisplayName, OverridesThenOwnNameThenSerial) {
  struct Case {
    const char* why;
    DiscoveredDevice device;
    std::string overrides;
    QString expected;
  };
  // Overrides are JSON text mapping a key to a name. The serial is trimmed before the lookup, so "
  // S123 " finds "S123" and beats the id. One value that is not a string discards the whole map,
  // valid entries included. Without a usable name, the last four characters of the serial are
  // appended, so "ABC1234" gives "1234", and a shorter serial is used whole.
  const std::vector<Case> cases{
      {"override by id", device("usb-1", "Desk", std::nullopt), R"({"usb-1":"Office"})", "Office"},
      {"override by serial first", device("usb-1", "Desk", " S123 "),
       R"({"usb-1":"By id","S123":"By serial"})", "By serial"},
      {"blank override", device("usb-1", " Desk ", std::nullopt), R"({"usb-1":"   "})", "Desk"},
      {"not json", device("usb-1", "Desk", std::nullopt), "nope", "Desk"},
      {"not all strings", device("usb-1", "Desk", std::nullopt), R"({"usb-1":"X","n":1})", "Desk"},
      {"default text", device("usb-1", "Desk", std::nullopt), "{}", "Desk"},
      {"seven-character serial", device("usb-1", "  ", "ABC1234"), "{}", "RevOdu S1-1234"},
      {"two-character serial", device("usb-1", "", "AB"), "{}", "RevOdu S1-AB"},
      {"neither", device("usb-1", "", " "), "{}", "RevOdu S1"},
      {"endpoint key", device(" ", "", std::nullopt, Transport::ble, "AA:BB"),
       R"({"AA:BB":"Phone printer"})", "Phone printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(printerDisplayName(c.device, c.overrides), c.expected);
  }
  // With id and serial both blank and no endpoint given, there is no key to store an override
  // under; the name "x" does not serve as one.
  EXPECT_FALSE(displayNameOverrideKey(device(" ", "x", " ")));
  EXPECT_EQ(queuedPrinterName(device("usb-1", "", "ABC1234")), "RevOdu S1-1234");
}

TEST(PrintQueueRowStyle, StatusWordsSymbolsAndPercentages) {
  struct Case {
    PrintQueueStatus status;
    JobPhase phase;
    double progress;
    QString text;
    QString symbol;
    std::optional<QString> percentage;
    bool cancels;
  };
  using S = PrintQueueStatus;
  using P = JobPhase;
  // A running job takes its words from the phase; otherwise the status decides, so a job canceled
  // while printing reads "Canceled". Percentages round down, so 0.999 stays at 99% and never
  // claims to be finished early. Yet 0.29 must give 29%, although 0.29 * 100 falls just below 29
  // in floating point, so plain truncation would fail here.
  const std::vector<Case> cases{
      {S::queued, P::prepare, 0, "Queued", "clock", "0%", true},
      {S::running, P::prepare, 0.1, "Preparing", "printer.fill", "10%", true},
      {S::running, P::upload, 0.29, "Uploading", "printer.fill", "29%", true},
      {S::running, P::print, 0.999, "Printing", "printer.fill", "99%", true},
      {S::running, P::action, 0.5, "Action Required", "printer.fill", "50%", true},
      {S::running, P::cut, 0.5, "Cutting", "printer.fill", "50%", true},
      {S::done, P::done, 1, "Done", "checkmark.circle.fill", std::nullopt, false},
      {S::error, P::error, 0.3, "Error", "exclamationmark.triangle.fill", std::nullopt, false},
      {S::canceled, P::print, 0.3, "Canceled", "xmark.circle.fill", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    PrintQueueJob job;
    job.status = c.status;
    job.phase = c.phase;
    job.progress = c.progress;
    const auto style = PrintQueueRowStyle::of(job);
    EXPECT_EQ(style.statusText, c.text);
    EXPECT_EQ(style.statusSymbol, c.symbol);
    EXPECT_EQ(style.percentage, c.percentage);
    EXPECT_EQ(style.cancels, c.cancels);
  }
  PrintQueueJob queued;
  EXPECT_EQ(PrintQueueRowStyle::of(queued).percentageTint, Color::themeTextMuted());
  EXPECT_FALSE(printQueueMoreText(4));
  // Four jobs need no extra line; seven leave 7 - 4 = 3 to mention.
  EXPECT_EQ(printQueueMoreText(7), "+ 3 more");
}

TEST(DeviceStatusPill, TitlesHelpTextsAndColours) {
  const auto a = device("a", "Alpha", "A1");
  const auto b = device("b", "Beta", "B1");
  PrintQueueJob runningOnA;
  runningOnA.printer = a;
  runningOnA.status = PrintQueueStatus::running;
  // Copied from the job above, so only the printer and status set afterwards differ.
  PrintQueueJob queuedOnB = runningOnA;
  queuedOnB.printer = b;
  queuedOnB.status = PrintQueueStatus::queued;
  PrintQueueJob failed = queuedOnB;
  failed.status = PrintQueueStatus::error;

  struct Case {
    const char* why;
    std::vector<DiscoveredDevice> printers;
    std::vector<PrintQueueJob> queue;
    bool scanning;
    QString title;
    QString help;
    Color light;
    Color dark;
  };
  // The title drops counts of zero while the help text keeps them, as in "1 READY" beside "0
  // active · 1 ready". A printer with a running job counts as active and not as ready, but one
  // whose job is only queued is still ready: of a, b and c, one is active and two are ready. For
  // the colour, a failed job outranks scanning, and scanning outranks a running job.
  const std::vector<Case> cases{
      {"nothing",
       {},
       {},
       false,
       "NOT CONNECTED",
       "NOT CONNECTED",
       Color::themeTextMuted(),
       Color::themeTextMuted()},
      {"scanning alone",
       {},
       {},
       true,
       QString::fromUtf8("SCANNING\u2026"),
       QString::fromUtf8("Scanning\u2026"),
       Color::cmyCyan(),
       Color::cmyCyan()},
      {"one ready",
       {a},
       {},
       false,
       "1 READY",
       QString::fromUtf8("0 active \u00B7 1 ready"),
       Color::cmyMagenta(),
       Color::cmyCyan()},
      {"running and ready while scanning",
       {a, b, device("c", "Gamma", "C1")},
       {runningOnA, queuedOnB},
       true,
       QString::fromUtf8("SCANNING \u00B7 1 ACTIVE \u00B7 2 READY"),
       QString::fromUtf8("Scanning \u00B7 1 active \u00B7 2 ready"),
       Color::cmyCyan(),
       Color::cmyCyan()},
      {"running only",
       {a},
       {runningOnA},
       false,
       "1 ACTIVE",
       QString::fromUtf8("1 active \u00B7 0 ready"),
       Color::cmyMagenta(),
       Color::cmyMagenta()},
      {"a failed job wins",
       {a},
       {failed},
       true,
       QString::fromUtf8("SCANNING \u00B7 1 READY"),
       QString::fromUtf8("Scanning \u00B7 0 active \u00B7 1 ready"),
       Color::signalRed(),
       Color::signalRed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto summary = DeviceStatusSummary::of(c.printers, c.queue, c.scanning);
    EXPECT_EQ(summary.titleText(), c.title);
    EXPECT_EQ(summary.helpText(), c.help);
    EXPECT_EQ(summary.statusColor(Appearance::light), c.light);
    EXPECT_EQ(summary.statusColor(Appearance::dark), c.dark);
  }
}

// Serials are matched after trimming and ignoring case, so " abc1 " and "ABC1" are one printer.
// The USB entry is kept even though the Bluetooth one comes first in the input.
TEST(DeviceStatusPill, OnePrinterSeenTwiceCountsOnceAndKeepsItsUsbEntry) {
  const auto ble = device("ble-1", "Zed", " abc1 ", Transport::ble);
  const auto usb = device("usb-1", "Zed", "ABC1", Transport::usb);
  const auto blank = device("x", "Aardvark", "  ");
  const auto other = device("usb-2", "Able", "Q9");
  const auto unique = uniquePrinters({ble, blank, usb, other});
  // Stops the test on a wrong size, as the lines below index up to 2.
  ASSERT_EQ(unique.size(), 3u);
  // "Able" sorts before "Zed", while "Aardvark" comes last despite its name.
  EXPECT_EQ(unique[0].id, "usb-2");
  EXPECT_EQ(unique[1].id, "usb-1");
  EXPECT_EQ(unique[2].id, "x") << "a blank serial is never merged and goes last";
}

// In a narrow inspector the key hint gives way before the print button's title is cut short.
TEST(PrintButtonTitle, TheKeyHintGivesWayBeforeTheTitleIsCut) {
  struct Case {
    double titleWidth, room;
    bool hint;
  };
  // A 56-point hint and a title that may shrink to 80 %.
  for (const Case c : {Case{100, 200, true}, Case{105, 140, true}, Case{106, 140, false},
                       Case{110, 100, false}, Case{0, 56, true}}) {
    // The hint fits when the title at its smallest plus the hint is no wider than the room. In 140
    // points, 140 - 56 leaves 84: a title of 105 shrinks to exactly 84 and fits, while 106 needs
    // 84.8 and loses the hint.
    EXPECT_EQ(printKeyHintFits(c.titleWidth, c.room, 56, 0.8), c.hint)
        << c.titleWidth << " in " << c.room;
  }
}

TEST(CopiesText, TypedCopiesAreParsedStrictlyAndKeptInRange) {
  struct Case {
    const char* typed;
    std::int64_t current;
    std::int64_t expected;
  };
  // Whitespace around the number is ignored, but not inside it. A number out of range is clamped
  // to 1 to 99, whereas text that is no whole decimal number keeps the current count. Twenty nines
  // overflow 64 bits and so count as unreadable, giving 4 and not 99. The kept count is clamped
  // too, which is why "x" with 150 gives 99.
  const std::vector<Case> cases{
      {" 7 ", 2, 7},     {"+3", 2, 3},   {"0", 2, 1},    {"-5", 2, 1},
      {"250", 2, 99},    {"abc", 4, 4},  {"", 4, 4},     {"3.5", 4, 4},
      {"1 2", 4, 4},     {"+", 4, 4},    {"0x10", 4, 4}, {"99999999999999999999", 4, 4},
      {"\n12\t", 4, 12}, {"x", 150, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(parseCopiesText(QString::fromUtf8(c.typed), c.current), c.expected);
  }
}

}  // namespace
}  // namespace glimra::testing
