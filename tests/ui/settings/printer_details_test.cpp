/*
 * Checks the printer details from the plain text helpers up to the widgets that use them. The
 * first tests pass values to the functions for labels, keys, order and time. The later ones change
 * the fake printers, the stored defaults or the controller, build a tab or section on the shared
 * fixture state, and read its widgets back. Where a test waits for a read or a timed label, it
 * acts first, then advances the fixture's clock, then settles so that the widgets refresh.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

#include "platform/user_defaults.h"
#include "settings_fixture.h"
#include "support/look_switch.h"
#include "ui/kit/glim_toggle.h"
#include "ui/settings/printer_details.h"
#include "ui/settings/printer_details_settings_tab.h"
#include "ui/settings/trusted_printers_section.h"

namespace glimra::testing {
namespace {

DiscoveredDevice device(std::string id, std::string name, std::optional<std::string> serial,
                        DiscoveredDevice::Transport transport, std::string endpoint) {
  // The braces fill the device by position, so the parameters keep the order of its fields.
  return {std::move(id), std::move(name), std::move(serial), transport, std::move(endpoint)};
}

TEST(PrinterDetails, MenuLabelsNameTransportAndSerialOrEndpoint) {
  using T = DiscoveredDevice::Transport;
  const DisplayNameOverrides overrides{{"SN1", "  Studio  "}, {"AA:BB", "Blank"}};
  // Names and serials are trimmed before use. A serial of blanks counts as absent, so the label
  // falls back to the endpoint, and a long endpoint is cut to its tail: 00:11:22:33:44:55 shows as
  // 33:44:55, while AB is shown whole.
  const std::vector<std::pair<DiscoveredDevice, QString>> cases{
      {device("SN1", "RevOdu S1-SN1", " SN1 ", T::usb, "SN1"),
       "Studio \u00B7 USB \u00B7 Serial SN1"},
      {device("SN2", "RevOdu S1-SN2", "SN2", T::ble, "11:22"),
       "RevOdu S1-SN2 \u00B7 BLE \u00B7 Serial SN2"},
      {device("00:11:22:33:44:55", "RevOdu S1", std::nullopt, T::ble, "00:11:22:33:44:55"),
       "RevOdu S1 \u00B7 BLE \u00B7 Endpoint 33:44:55"},
      {device("AB", "RevOdu S1", "  ", T::ble, "AB"), "RevOdu S1 \u00B7 BLE \u00B7 Endpoint AB"},
  };
  for (const auto& [d, label] : cases) EXPECT_EQ(deviceMenuLabel(d, overrides), label) << d.id;
}

TEST(PrinterDetails, OverrideKeysFallFromSerialToIdToEndpoint) {
  using T = DiscoveredDevice::Transport;
  // Each candidate is trimmed and a blank one passes the choice on. When serial, id and endpoint
  // are all blank there is no key, so callers must handle a null result.
  EXPECT_EQ(displayNameOverrideKey(device(" id ", "", " SN ", T::usb, "e")), "SN");
  EXPECT_EQ(displayNameOverrideKey(device(" id ", "", std::nullopt, T::ble, "e")), "id");
  EXPECT_EQ(displayNameOverrideKey(device(" ", "", " ", T::ble, " e ")), "e");
  EXPECT_EQ(displayNameOverrideKey(device("", "", std::nullopt, T::ble, " ")), std::nullopt);
}

TEST(PrinterDetails, TrustedListIsInTextOrderAndNamedByOverrideOrSerial) {
  // Serials are compared as text, not as numbers, so 10 comes before 2, and the capital B comes
  // before the small a.
  EXPECT_EQ(trustedPrinterOrder({"2", "10", "B", "a"}),
            (std::vector<std::string>{"10", "2", "B", "a"}));
  const DisplayNameOverrides overrides{{"SERIAL123", " Office "}, {"BLANK999", "  "}};
  EXPECT_EQ(trustedPrinterName("SERIAL123", overrides), "Office");
  // A blank override counts as none. The fallback name then ends in the last four characters of
  // the serial, so BLANK999 gives K999, and a shorter serial such as ABC is used whole.
  EXPECT_EQ(trustedPrinterName("BLANK999", overrides), "RevOdu S1-K999");
  EXPECT_EQ(trustedPrinterName("ABC", overrides), "RevOdu S1-ABC");
  EXPECT_EQ(trustedPrinterName(" SERIAL123", overrides), "RevOdu S1-L123");  // looked up as is
}

TEST(PrinterDetails, RawCopyJoinsRowsWithABlankLine) {
  // The row ids do not appear in the copied text, which is why random ones can be used here.
  EXPECT_EQ(rawDiagnosticsText(
                {{Uuid::random(), "spec-type", "{\"a\":1}"}, {Uuid::random(), "big-data", "x"}}),
            "spec-type\n{\"a\":1}\n\nbig-data\nx");
  EXPECT_EQ(rawDiagnosticsText({}), "");
}

TEST(PrinterDetails, UpdatedTimesUseTheLocalesMediumStyle) {
  // An afternoon hour tells the two clock styles apart: 15 stays 15 in a 24-hour locale and
  // becomes 3 with a day-period mark in a 12-hour one.
  const QTime time(15, 4, 5);
  const struct {
    QLocale locale;
    QString shown;
  } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "3:04:05 PM"},
               {QLocale(QLocale::German, QLocale::Germany), "15:04:05"},
               {QLocale(QLocale::English, QLocale::UnitedKingdom), "15:04:05"},
               {QLocale(QLocale::Spanish, QLocale::Spain), "15:04:05"},
               {QLocale(QLocale::Chinese, QLocale::HongKong), QString::fromUtf8("下午3:04:05")},
               {QLocale::c(), "15:04:05"}};
  for (const auto& c : cases) {
    // Newer locale data puts a narrow no-break space before "PM".
    EXPECT_EQ(mediumTimeText(time, c.locale).simplified(), c.shown)
        << c.locale.name().toStdString();
  }
}

using DisplayNameOverridesTest = SettingsFixture;

TEST_F(DisplayNameOverridesTest, CommitAndClearWriteTheStoredJson) {
  const DiscoveredDevice printer =
      device("SN1", "RevOdu S1-SN1", "SN1", DiscoveredDevice::Transport::usb, "SN1");
  // Unreadable stored text counts as none and is replaced by what is saved.
  for (const char* unreadable : {R"(["x"])", R"({"OTHER":3})", "not json"}) {
    // The three texts fail in different ways: a JSON array, an object whose value is not a string,
    // and no JSON at all. The text is set afresh in each round, and the OTHER entry must not
    // survive the save.
    defaults.setText(kPrinterDisplayNameOverridesKey, unreadable);
    EXPECT_EQ(commitDisplayName(defaults, printer, QStringLiteral("  Studio  ")), "Studio");
    EXPECT_EQ(defaults.text(kPrinterDisplayNameOverridesKey), R"({"SN1":"Studio"})") << unreadable;
  }
  // Committing a blank name removes the entry. The stored text becomes an empty object, not an
  // empty string.
  EXPECT_EQ(commitDisplayName(defaults, printer, QStringLiteral("   ")), "");
  EXPECT_EQ(defaults.text(kPrinterDisplayNameOverridesKey), "{}");

  // Clearing takes out this printer's entry alone, so the name kept for SN2 has to remain.
  defaults.setText(kPrinterDisplayNameOverridesKey, R"({"SN1":"A","SN2":"B"})");
  clearDisplayName(defaults, printer);
  EXPECT_EQ(defaults.text(kPrinterDisplayNameOverridesKey), R"({"SN2":"B"})");
}

// Starts with two listed printers that do not answer. A test that needs another set changes
// usb->printers and then refreshes the controller's devices.
struct PrinterDetailsTabTest : SettingsFixture {
  PrinterDetailsTabTest() {
    // Listed but not reachable: reading their details fails, which leaves them as listed.
    usb->printers = {{"SN-A", "RevOdu S1"}, {"SN-B", "RevOdu S1"}};
    controller->refreshDevices();
  }
  // One printer that answers, reporting an auto-off of 30 minutes.
  void attachAnsweringPrinterAlone() {
    // The unreachable pair goes first, so that SN-C is the one device left and tests can use it
    // without selecting it.
    usb->printers.clear();
    // The values are matched by position, so the empty strings hold the places of properties these
    // tests do not need. The 1800 is in seconds, which gives the 30 minutes.
    attachAnsweringPrinter("SN-C", json::Value::array({"RevOdu S1", "", "SN-C", "", "", "", "4x7",
                                                       1800, 3, 0, "none"}));
    controller->refreshDevices();
  }
  void readDiagnostics() {
    controller->refreshDiagnostics();
    // The clock moves after the request, so that waits begun by the read can run out before the
    // tab is settled.
    clock.advance(std::chrono::seconds(5));
    settle();
  }
};

TEST_F(PrinterDetailsTabTest, WithoutPrintersTheMenuAndNameFieldAreDisabled) {
  usb->printers.clear();
  controller->refreshDevices();
  PrinterDetailsSettingsTab tab(state, *controller);
  EXPECT_EQ(tab.printerMenu()->currentText(), "No printers found");
  EXPECT_FALSE(tab.printerMenu()->isEnabled());
  EXPECT_FALSE(tab.displayNameField()->isEnabled());
  EXPECT_EQ(tab.displayNameField()->placeholderText(), "RevOdu S1");
  EXPECT_FALSE(tab.saveNameButton()->isEnabled());
  EXPECT_FALSE(tab.clearNameButton()->isEnabled());
  EXPECT_EQ(tab.noteLabel()->text(), "Scan for Printers");
}

TEST_F(PrinterDetailsTabTest, TheNameFieldFollowsTheSelectedPrinterNotTheDeviceList) {
  // Only SN-B has a stored name, so the field's text shows which printer it follows: empty for
  // SN-A, Back room for SN-B.
  defaults.setText(kPrinterDisplayNameOverridesKey, R"({"SN-B":"Back room"})");
  controller->setSelectedDiagnosticsDeviceID("SN-A");
  PrinterDetailsSettingsTab tab(state, *controller);
  EXPECT_EQ(tab.displayNameField()->text(), "");

  tab.displayNameField()->setText(QStringLiteral("Half-typed"));
  // The list is rebuilt every two seconds while scanning; the typing must survive that.
  controller->refreshDevices();
  settle();
  EXPECT_EQ(tab.displayNameField()->text(), "Half-typed");

  // A change of selection, unlike a rebuilt list, does replace the typed text. Half-typed is
  // dropped without being saved, as the stored JSON below shows by holding no entry for SN-A.
  controller->setSelectedDiagnosticsDeviceID("SN-B");
  settle();
  EXPECT_EQ(tab.displayNameField()->text(), "Back room");
  EXPECT_TRUE(tab.clearNameButton()->isEnabled());

  tab.displayNameField()->setText(QStringLiteral(" Front desk "));
  tab.saveNameButton()->click();
  settle();
  EXPECT_EQ(tab.displayNameField()->text(), "Front desk");
  EXPECT_EQ(defaults.text(kPrinterDisplayNameOverridesKey), R"({"SN-B":"Front desk"})");
  // The tab's own menu labels follow at once.
  EXPECT_TRUE(tab.printerMenu()->findText("Front desk \u00B7 USB \u00B7 Serial SN-B") >= 0);
}

TEST_F(PrinterDetailsTabTest, AHiddenTabReadsANewlySelectedPrinterOnlyOnceShown) {
  controller->setSelectedDiagnosticsDeviceID("SN-A");
  PrinterDetailsSettingsTab tab(state, *controller);
  settle();
  // Links opened while the tab was being built are forgotten here, so that the checks below see
  // those caused by the new selection.
  usb->opened.clear();

  // The settings window lives hidden from start-up; a print may be using the printer.
  controller->setSelectedDiagnosticsDeviceID("SN-B");
  settle();
  EXPECT_TRUE(usb->opened.empty()) << "a hidden tab opened a link to the printer";
  EXPECT_FALSE(controller->diagnosticsLoading());

  tab.show();
  settle();
  EXPECT_FALSE(usb->opened.empty()) << "the shown tab reads the printer chosen meanwhile";
}

TEST_F(PrinterDetailsTabTest, WhileAJobHoldsThePrinterTheTabSaysSoAndReadsWhenItEnds) {
  attachAnsweringPrinterAlone();
  // Held in an optional so that the test can end the job midway with reset(). The device is
  // dereferenced, so a printer must be attached before this line.
  std::optional<PrintController::JobHold> job =
      controller->holdForJob(*controller->diagnosticsDevice());
  PrinterDetailsSettingsTab tab(state, *controller);
  usb->opened.clear();
  // The request is made while the job holds the printer. Even after five seconds on the clock it
  // must not have opened a link.
  tab.refreshButton()->click();
  clock.advance(std::chrono::seconds(5));
  settle();
  EXPECT_TRUE(usb->opened.empty());
  // isVisibleTo asks whether the label would show if the tab did, so the check does not need the
  // tab on screen.
  EXPECT_TRUE(tab.waitingForJobLabel()->isVisibleTo(&tab));
  EXPECT_EQ(tab.waitingForJobLabel()->text(),
            "The printer is busy with a print job. Its details are read when the job ends.");
  // The busy message takes the place of the one for a missing snapshot, so the two do not appear
  // together.
  EXPECT_FALSE(tab.noSnapshotLabel()->isVisibleTo(&tab));
  tab.resize(760, 860);
  for (const auto& [look, name] :
       {std::pair{Appearance::light, "light"}, {Appearance::dark, "dark"}}) {
    const ScopedApplicationLook shown(look);
    screenshot(tab, QStringLiteral("printer-details-busy-") + QLatin1String(name));
  }

  // No second click follows. The request made during the job is carried out once the hold is gone,
  // and it opens exactly one link.
  job.reset();
  clock.advance(std::chrono::seconds(5));
  settle();
  EXPECT_EQ(usb->opened, std::vector<std::string>{"SN-C"});
  EXPECT_FALSE(tab.waitingForJobLabel()->isVisibleTo(&tab));
  EXPECT_TRUE(controller->diagnosticsSnapshot());
  screenshot(tab, QStringLiteral("printer-details-read-after-job"));
}

TEST_F(PrinterDetailsTabTest, CopyRawIsDisabledWithoutRowsAndSaysCopiedForATime) {
  PrinterDetailsSettingsTab tab(state, *controller);
  EXPECT_FALSE(tab.copyRawButton()->isEnabled());
  // Called directly, because a click on a disabled button does nothing. With no rows the clipboard
  // ends up empty, yet the button still says Copied until 1.5 seconds have passed on the clock.
  tab.copyRawDiagnostics();
  settle();
  EXPECT_EQ(QApplication::clipboard()->text(), "");
  EXPECT_EQ(tab.copyRawButton()->text(), "Copied");
  clock.advance(std::chrono::milliseconds(1500));
  settle();
  EXPECT_EQ(tab.copyRawButton()->text(), "Copy raw");
}

TEST_F(PrinterDetailsTabTest, TheAutoOffPickerFollowsTheReportedIntervalAndShowsApplyErrors) {
  attachAnsweringPrinterAlone();
  PrinterDetailsSettingsTab tab(state, *controller);
  readDiagnostics();
  EXPECT_EQ(tab.autoOffPicker()->currentText(), "30 minutes");
  EXPECT_TRUE(tab.copyRawButton()->isEnabled());

  // Busy printers refuse settings; the refusal shows in the status line.
  tab.autoOffPicker()->setCurrentIndex(5);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the test sends the
  // signal itself. The 5 is a position in the list.
  emit tab.autoOffPicker()->activated(5);
  tab.applyButton()->click();
  clock.advance(std::chrono::seconds(5));
  settle();
  EXPECT_TRUE(tab.autoOffStatusLabel()->isVisibleTo(&tab));
  EXPECT_TRUE(tab.autoOffStatusLabel()->text().contains("idle"))
      << tab.autoOffStatusLabel()->text().toStdString();
  // The refused choice stays in the picker and does not jump back to the reported 30 minutes.
  EXPECT_EQ(tab.autoOffPicker()->currentText(), "5 minutes");

  tab.copyRawDiagnostics();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("get-prop\n{"));
}

// The diagnostics' lasting controls (auto-off, Apply, Copy raw) stay inside their cards: with
// no snapshot they are hidden with the cards, not laid loose over the tab.
TEST_F(PrinterDetailsTabTest, TheDiagnosticsControlsStayInTheirCardsWithOrWithoutASnapshot) {
  // The tab is built and shown with no printer at all, so the same tab later has to go from no
  // snapshot to a full one.
  usb->printers.clear();
  controller->refreshDevices();
  PrinterDetailsSettingsTab tab(state, *controller);
  tab.resize(720, 600);
  tab.show();
  settle();
  const std::vector<QWidget*> lasting{tab.copyRawButton(), tab.applyButton(), tab.autoOffPicker(),
                                      tab.autoOffStatusLabel()};
  // Counts the tab's direct children that would be visible, leaving out the scroll area. A control
  // that lost its card and was left on the tab itself would be counted here.
  const auto looseChildren = [&] {
    int loose = 0;
    for (QWidget* child : tab.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isVisibleTo(&tab) && !qobject_cast<QScrollArea*>(child)) ++loose;
    }
    return loose;
  };
  for (QWidget* control : lasting) EXPECT_FALSE(control->isVisibleTo(&tab));
  EXPECT_EQ(looseChildren(), 0);
  screenshot(tab, QStringLiteral("printer-none"));

  attachAnsweringPrinterAlone();
  readDiagnostics();
  ASSERT_TRUE(controller->diagnosticsSnapshot());
  // The list names its element type because the buttons and the picker have different pointer
  // types, and a bare braced list needs a single one.
  for (QWidget* control : std::initializer_list<QWidget*>{tab.copyRawButton(), tab.applyButton(),
                                                          tab.autoOffPicker()}) {
    EXPECT_TRUE(control->isVisibleTo(&tab));
    // The tab is 720 wide, so a control that filled the page would be far beyond this bound.
    EXPECT_LT(control->width(), 300) << "a control stretched over the page";
  }
  EXPECT_EQ(looseChildren(), 0);
  screenshot(tab, QStringLiteral("printer-diagnostics"));
}

TEST_F(PrinterDetailsTabTest, UpdatedShowsTheTimeInTheLocalesStyle) {
  // A default-built QLocale copies the current default. That default is shared by the whole
  // process, so it is put back for the tests that follow.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  attachAnsweringPrinterAlone();
  PrinterDetailsSettingsTab tab(state, *controller);
  readDiagnostics();
  const QString note = tab.noteLabel()->text().simplified();
  QLocale::setDefault(before);
  // Only the shape of the time is checked, not its value. The note was simplified first, so any
  // special space before AM or PM matches the plain one in the pattern.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Updated \\d{1,2}:\\d\\d:\\d\\d [AP]M$"))
                  .match(note)
                  .hasMatch())
      << note.toStdString();
}

using TrustedPrintersTest = SettingsFixture;

TEST_F(TrustedPrintersTest, ListsRemovesAndHidesWithTheSwitch) {
  knownPrinters.setTrustedOnlyMode(true);
  knownPrinters.setTrustedSerials({"2", "10", "ABC"});
  defaults.setText(kPrinterDisplayNameOverridesKey, R"({"ABC":"Desk"})");
  TrustedPrintersSection section(knownPrinters, defaults);
  EXPECT_EQ(section.rowTexts(),
            (QStringList{"RevOdu S1-10|Serial 10", "RevOdu S1-2|Serial 2", "Desk|Serial ABC"}));

  // Row 0 is serial 10, since the rows are in text order, so 2 and ABC remain.
  section.removeButton(0)->click();
  settle();
  // A new store over the same defaults shows that the removal was written there, not just kept in
  // the first store's memory.
  EXPECT_EQ(KnownPrinterStore(defaults).trustedSerials(), (std::set<std::string>{"2", "ABC"}));
  EXPECT_EQ(section.rowTexts().size(), 2);

  // Switching the mode off hides the list but keeps the two remaining serials, so switching it on
  // again brings them back.
  section.trustedOnlyToggle()->switchButton()->click();
  settle();
  EXPECT_FALSE(knownPrinters.trustedOnlyMode());
  EXPECT_TRUE(section.listCard()->isHidden());
  EXPECT_EQ(knownPrinters.trustedSerials().size(), 2u);

  section.trustedOnlyToggle()->switchButton()->click();
  settle();
  // The button can be null, so the test stops here before clicking it. It is fetched anew each
  // time, because it is gone once the last serial is removed.
  ASSERT_NE(section.removeAllButton(), nullptr);
  section.removeAllButton()->click();
  settle();
  EXPECT_TRUE(knownPrinters.trustedSerials().empty());
  EXPECT_TRUE(KnownPrinterStore(defaults).trustedSerials().empty());
  EXPECT_TRUE(section.rowTexts().isEmpty());
  EXPECT_EQ(section.removeAllButton(), nullptr);
}

}  // namespace
}  // namespace glimra::testing
