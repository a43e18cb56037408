/*
 * Builds the printer tab once and then keeps it in step with the print controller and the user
 * defaults. Signals from both mark a refresh, and refresh() reads the current state again and
 * writes it to the widgets, refilling the menu and the row cards only when their content differs
 * from what is shown. User actions go the other way: they call the controller or write the
 * defaults, and a later refresh shows the outcome. The auto-off request is a coroutine that can
 * outlive the tab, so it checks for that before storing its result.
 */
#include "ui/settings/printer_details_settings_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "printer/print_transport_error.h"
#include "printercontrol/print_controller.h"
#include "state/app_state.h"
#include "ui/kit/brand_rule_view.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/refresh_once.h"
#include "ui/kit/symbol_image.h"
#include "ui/settings/printer_details.h"
#include "ui/settings/settings_controls.h"
#include "ui/settings/trusted_printers_section.h"

namespace glimra {

namespace {

// How long a copy's timer runs before the copy button stops reading "Copied".
constexpr Clock::Duration kCopiedLabelTime{1500};

// A divider laid over a row's bottom edge, adding no height.
class DividedRow : public QWidget {
 public:
  explicit DividedRow(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Read from the palette at each paint, so the line follows a change of colours.
    QColor line = palette().color(QPalette::Mid);
    line.setAlphaF(0.45f);
    // Fills the lowest half unit of the row: at a height of 30 the line covers 29.5 to 30.
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), line);
  }
};

// The button has no parent yet; it gets one when it joins the layout of a widget, which then owns
// it.
QPushButton* makeButton(const QString& text, const QString& symbol) {
  auto* button = new QPushButton(text);
  button->setIcon(symbolIcon(symbol));
  return button;
}

QWidget* makeBusy(int width) {
  auto* busy = new QProgressBar;
  // A range from 0 to 0 makes Qt show a moving busy bar without a percentage. The bar starts
  // hidden, and refresh() shows it while work is running.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedSize(width, 10);
  busy->hide();
  return busy;
}

// A printer-card row: the label column 128 pt wide, then the controls.
QWidget* makePrinterRow(const QString& label, QLabel*& sub, const std::vector<QWidget*>& controls) {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 8, 0, 8);
  line->setSpacing(14);
  // Hands the new sublabel back through `sub`. The constructor passes transportSub_ and nameSub_
  // here, which hold no valid pointer before this call, so both rows must be made before refresh()
  // runs.
  sub = makeLabel(QString(), monoFont(10, QFont::Normal), Color::primary(0.3));
  line->addWidget(makeLabelColumn(
      128, makeLabel(label, systemFont(12, QFont::Medium), Color::primary(0.55)), sub, 2));
  auto* controlsRow = new QHBoxLayout;
  controlsRow->setSpacing(8);
  for (QWidget* control : controls) controlsRow->addWidget(control);
  // Takes up the spare width, so the controls stay together at the left.
  controlsRow->addStretch(1);
  line->addLayout(controlsRow, 1);
  return row;
}

// Diagnostic rows in a card: label 140 pt wide, value selectable.
QWidget* makeDiagnosticRows(const std::vector<DiagnosticRow>& rows, bool monospaced) {
  auto* card = new SettingsCard;
  auto* stack = new QVBoxLayout(card);
  stack->setContentsMargins(12, 4, 12, 4);
  stack->setSpacing(0);
  for (const DiagnosticRow& diagnostic : rows) {
    auto* row = new DividedRow(card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(14);
    QLabel* label = makeLabel(QString::fromStdString(diagnostic.label),
                              systemFont(12, QFont::Medium), Color::primary(0.55), false, row);
    label->setFixedWidth(140);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(label, 0, Qt::AlignTop);
    QLabel* value =
        makeLabel(QString::fromStdString(diagnostic.value),
                  monospaced ? monoFont(11, QFont::Normal) : systemFont(12, QFont::Normal),
                  Color::primary(0.85), true, row);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(value, 1);
    stack->addWidget(row);
  }
  return card;
}

QWidget* makeSection(const QString& title, const QString& symbol, QWidget* content) {
  auto* section = new QWidget;
  auto* stack = new QVBoxLayout(section);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  stack->addWidget(new SettingsSection(title, symbol, section));
  stack->addWidget(content);
  return section;
}

}  // namespace

// Creates the widgets, lays out the page, connects the signals and ends with a direct refresh(),
// so the tab shows the current state without waiting for a signal. Members are initialised in the
// order of their declaration: diagnostics_ comes before diagnosticsStack_, which is built on it.
PrinterDetailsSettingsTab::PrinterDetailsSettingsTab(AppState& state, PrintController& printers,
                                                     QWidget* parent)
    : QWidget(parent),
      state_(state),
      printers_(printers),
      refresh_(new RefreshOnce([this] { refresh(); }, this)),
      menu_(new QComboBox),
      refreshButton_(makeButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"))),
      refreshBusy_(makeBusy(72)),
      note_(makeLabel(QString(), systemFont(11, QFont::Normal), Color::primary(0.55))),
      nameField_(new QLineEdit),
      saveName_(makeButton(QStringLiteral("Save Name"), QStringLiteral("checkmark"))),
      clearName_(makeButton(QStringLiteral("Clear"), QStringLiteral("xmark"))),
      trusted_(new TrustedPrintersSection(state.knownPrinters(), state.defaults())),
      error_(
          makeLabel(QString(), systemFont(12, QFont::Normal), Color::fixedRgb(255, 59, 48), true)),
      noSnapshot_(makeLabel(QStringLiteral("Connect a printer to read details."),
                            systemFont(12, QFont::Normal), Color::primary(0.55))),
      waitingForJob_(makeLabel(QStringLiteral("The printer is busy with a print job. Its details "
                                              "are read when the job ends."),
                               systemFont(12, QFont::Normal), Color::primary(0.55), true)),
      diagnostics_(new QWidget),
      diagnosticsStack_(new QVBoxLayout(diagnostics_)) {
  menu_->setFixedWidth(300);
  nameField_->setFixedWidth(300);
  note_->setContentsMargins(2, 0, 0, 0);

  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setSpacing(0);
  stack->addWidget(
      makeTabHeader(QStringLiteral("PRINTER"), QStringLiteral("Printer details"),
                    QStringLiteral("Connected device diagnostics and raw RevOdu fields."), 4));
  auto* printerCard = new SettingsCard;
  auto* cardStack = new QVBoxLayout(printerCard);
  cardStack->setContentsMargins(12, 4, 12, 4);
  cardStack->setSpacing(0);
  cardStack->addWidget(makePrinterRow(QStringLiteral("Printer"), transportSub_,
                                      {menu_, refreshButton_, refreshBusy_, note_}));
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.3);"));
  cardStack->addWidget(divider);
  cardStack->addWidget(makePrinterRow(QStringLiteral("Display name"), nameSub_,
                                      {nameField_, saveName_, clearName_}));
  stack->addSpacing(14);
  stack->addWidget(printerCard);
  stack->addSpacing(4);
  stack->addWidget(trusted_);
  error_->setContentsMargins(0, 12, 0, 0);
  stack->addWidget(error_);
  noSnapshot_->setContentsMargins(0, 24, 0, 0);
  stack->addWidget(noSnapshot_);
  waitingForJob_->setContentsMargins(0, 24, 0, 0);
  stack->addWidget(waitingForJob_);
  diagnosticsStack_->setContentsMargins(0, 0, 0, 0);
  diagnosticsStack_->setSpacing(0);
  // Has to run before the refresh() at the end of the constructor, which uses autoOff_, apply_,
  // copyRaw_ and the row layouts; they are null until this call.
  buildDiagnostics();
  stack->addWidget(diagnostics_);
  stack->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(makeScrollPage(content, 48, 20));

  // `activated` reports the user's choice and not setCurrentIndex(), so refreshMenu() can move the
  // current item without selecting a printer again.
  connect(menu_, &QComboBox::activated, this, [this](int index) {
    const std::size_t position = static_cast<std::size_t>(index);
    const auto& devices = printers_.discoveredDevices();
    // With no devices the menu still holds "No printers found" at index 0, which stands for no
    // device. The check also covers a list that has become shorter since the menu was filled.
    if (index < 0 || position >= devices.size()) return;
    printers_.setSelectedDiagnosticsDeviceID(devices[position].id);
  });
  connect(refreshButton_, &QPushButton::clicked, this, &PrinterDetailsSettingsTab::startRefresh);
  connect(nameField_, &QLineEdit::returnPressed, this,
          &PrinterDetailsSettingsTab::commitDisplayName);
  connect(saveName_, &QPushButton::clicked, this, &PrinterDetailsSettingsTab::commitDisplayName);
  connect(clearName_, &QPushButton::clicked, this, &PrinterDetailsSettingsTab::clearDisplayName);

  // The signals share one type, so one loop can connect them. Which of them fired does not matter,
  // as refresh() reads all the state it shows anew.
  for (const auto signal :
       {&PrintController::discoveredDevicesChanged, &PrintController::diagnosticsSnapshotChanged,
        &PrintController::diagnosticsErrorChanged, &PrintController::diagnosticsLoadingChanged,
        &PrintController::diagnosticsWaitForJobChanged,
        &PrintController::deviceConfigurationLoadingChanged,
        &PrintController::selectedDiagnosticsDeviceIDChanged}) {
    connect(&printers_, signal, refresh_, &RefreshOnce::mark);
  }
  // Other settings live in the same defaults, so changes to other keys are passed over. A name
  // changed outside this tab reaches the menu and the Clear button this way.
  connect(&state_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(kPrinterDisplayNameOverridesKey)) refresh_->mark();
  });
  refresh();
}

PrinterDetailsSettingsTab::~PrinterDetailsSettingsTab() {
  // The timers' callbacks capture this tab, so those still pending must be stopped before it goes.
  for (const Clock::TimerId timer : copyTimers_) state_.clock().stop(timer);
}

// Looks the controller's chosen id up in the current device list, so a printer that has dropped
// out of the list gives none although its id is still chosen. The result is a copy and stays valid
// when the list is rebuilt.
std::optional<DiscoveredDevice> PrinterDetailsSettingsTab::selectedDevice() const {
  const auto& id = printers_.selectedDiagnosticsDeviceID();
  if (!id) return std::nullopt;
  for (const DiscoveredDevice& device : printers_.discoveredDevices()) {
    if (device.id == *id) return device;
  }
  return std::nullopt;
}

void PrinterDetailsSettingsTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const auto device = selectedDevice();
  const auto name =
      device ? deviceDisplayNameOverride(storedDisplayNameOverrides(state_.defaults()), *device)
             : std::nullopt;
  // Showing the tab puts the stored name back, so text typed earlier but not saved is dropped.
  nameField_->setText(name.value_or(QString()));
  // Reads the printer when there is nothing to show yet, or when refresh() noted a change of
  // printer while the tab was hidden. Otherwise the existing snapshot stays. The flag is cleared
  // afterwards, so one change leads to one read.
  if (!printers_.diagnosticsSnapshot() || refreshWhenShown_) startRefresh();
  refreshWhenShown_ = false;
}

void PrinterDetailsSettingsTab::startRefresh() {
  // Uses the controller's diagnosticsDevice(), as applyAutoOff() does, and not the
  // selectedDevice() that the name field works with.
  printers_.refreshDiagnostics(printers_.diagnosticsDevice());
}

// Writes the controller's state and the tab's own flags to the widgets. Steps that would disturb
// the user, such as resetting the name field or replacing the cards, depend on a comparison with
// the shown... members; the other setters simply run again.
void PrinterDetailsSettingsTab::refresh() {
  refreshMenu();
  // The field follows the selected printer, not the device list: the list is rebuilt every
  // two seconds while scanning, and rebuilding the field then would lose the user's typing.
  const std::optional<std::string> selection = printers_.selectedDiagnosticsDeviceID();
  // The outer optional is empty until the first refresh; the inner one is empty when no printer is
  // selected. A first refresh without a selection therefore still enters here and stores "none", a
  // second one does not, and choosing a printer later enters again.
  if (!shownSelection_ || *shownSelection_ != selection) {
    // Taken before shownSelection_ is set, which would make it false at once. The first pass comes
    // from the constructor and starts no read; showEvent() does that when the tab appears.
    const bool first = !shownSelection_.has_value();
    shownSelection_ = selection;
    selectionChanged();
    // The window lives hidden from start-up on: a hidden tab must not open a link to a
    // printer that may be printing, so it reads the new printer once it is shown.
    if (!first && isVisible()) startRefresh();
    if (!first && !isVisible()) refreshWhenShown_ = true;
  }

  const auto device = selectedDevice();
  const DisplayNameOverrides overrides = storedDisplayNameOverrides(state_.defaults());
  transportSub_->setText(device ? transportLabel(*device) : QString());
  transportSub_->setVisible(device.has_value());
  nameSub_->setText(device ? displayNameSubtitle(*device) : QString());
  nameSub_->setVisible(device.has_value());
  nameField_->setPlaceholderText(device ? QString::fromStdString(device->name)
                                        : QStringLiteral("RevOdu S1"));
  // A device whose serial, id and endpoint are all blank has no key to store a name under, so its
  // field and Save button stay disabled.
  const bool named = device && displayNameOverrideKey(*device);
  nameField_->setEnabled(named);
  saveName_->setEnabled(named);
  // Needs a stored name that is not blank, not merely text in the field: typing without saving
  // does not enable Clear.
  clearName_->setEnabled(device && deviceDisplayNameOverride(overrides, *device));

  const bool loading = printers_.diagnosticsLoading();
  refreshButton_->setVisible(!loading);
  refreshButton_->setEnabled(!loading);
  refreshBusy_->setVisible(loading);
  const auto& snapshot = printers_.diagnosticsSnapshot();
  if (snapshot) {
    // Qt reads the milliseconds since the epoch as local time, so the note shows the user's wall
    // clock.
    const QDateTime time =
        QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           snapshot->refreshedAt.time_since_epoch())
                                           .count());
    note_->setText(QStringLiteral("Updated ") + mediumTimeText(time.time(), QLocale()));
    note_->setVisible(true);
  } else if (printers_.discoveredDevices().empty()) {
    note_->setText(QStringLiteral("Scan for Printers"));
    note_->setVisible(true);
  } else {
    // Printers are known but none has been read, so neither text fits.
    note_->setVisible(false);
  }

  const auto& error = printers_.diagnosticsError();
  error_->setText(error ? QString::fromStdString(*error) : QString());
  error_->setVisible(error.has_value());
  const bool waitingForJob = printers_.diagnosticsWaitForJob();
  waitingForJob_->setVisible(waitingForJob);
  // The hint to connect a printer gives way to the waiting text, so the two do not appear
  // together.
  noSnapshot_->setVisible(!snapshot && !waitingForJob);
  diagnostics_->setVisible(snapshot.has_value());
  // Compares the contents, so a refresh for another reason keeps the row widgets, and with them
  // any text the user has selected there. The flag forces the first pass through even when there
  // is no snapshot, which would otherwise compare equal to the empty shownSnapshot_.
  if (snapshot != shownSnapshot_ || !diagnosticsShown_) {
    // Must be worked out before shownSnapshot_ is replaced. The picker follows the printer only
    // when the reported interval changes: if the user has picked another value and a new snapshot
    // differs just in its status rows, the pick stays.
    const bool intervalChanged =
        !diagnosticsShown_ || (shownSnapshot_ ? shownSnapshot_->autoOffInterval : std::nullopt) !=
                                  (snapshot ? snapshot->autoOffInterval : std::nullopt);
    shownSnapshot_ = snapshot;
    rebuildDiagnostics();
    if (intervalChanged && snapshot) syncAutoOffSelection(snapshot->autoOffInterval);
  }
  const bool configuring = printers_.deviceConfigurationLoading();
  // Asks for a chosen id, not for a device found in the list, and blocks a second request while
  // one is running.
  const bool canConfigure = printers_.selectedDiagnosticsDeviceID().has_value() && !configuring;
  autoOff_->setEnabled(canConfigure);
  apply_->setEnabled(canConfigure);
  apply_->setVisible(!configuring);
  applyBusy_->setVisible(configuring);
  autoOffStatus_->setText(autoOffStatusText_.value_or(QString()));
  autoOffStatus_->setVisible(autoOffStatusText_.has_value());
  autoOffStatus_->setColor(autoOffStatusIsError_ ? Color::fixedRgb(255, 59, 48)
                                                 : Color::themeTextMuted());
  // The button needs raw rows to copy; a snapshot without them leaves it disabled.
  copyRaw_->setEnabled(snapshot && !snapshot->raw.empty());
  copyRaw_->setText(copiedRaw_ ? QStringLiteral("Copied") : QStringLiteral("Copy raw"));
  copyRaw_->setIcon(
      symbolIcon(copiedRaw_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}

void PrinterDetailsSettingsTab::refreshMenu() {
  const auto& devices = printers_.discoveredDevices();
  const DisplayNameOverrides overrides = storedDisplayNameOverrides(state_.defaults());
  std::vector<QString> labels;
  for (const DiscoveredDevice& device : devices)
    labels.push_back(deviceMenuLabel(device, overrides));
  if (labels.empty()) labels.push_back(QStringLiteral("No printers found"));
  // clear(), addItem() and setCurrentIndex() can each change the current index; the blocker
  // silences the menu's signals until the function returns.
  const QSignalBlocker blocker(menu_);
  // Refills the menu only when a label differs, so repeated scans with the same result leave its
  // items alone.
  if (labels != shownMenu_) {
    shownMenu_ = labels;
    menu_->clear();
    for (const QString& label : labels) menu_->addItem(label);
  }
  // Without devices, index 0 shows "No printers found". With devices, -1 leaves the menu without a
  // current item unless the chosen id is found: if it belongs to the third device, `current`
  // becomes 2.
  int current = devices.empty() ? 0 : -1;
  const auto& id = printers_.selectedDiagnosticsDeviceID();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (id && devices[i].id == *id) current = static_cast<int>(i);
  }
  menu_->setCurrentIndex(current);
  menu_->setEnabled(!devices.empty() && !printers_.diagnosticsLoading());
}

// Drops what belonged to the former printer: the result of its auto-off request and any unsaved
// name in the field. refresh() calls this before it writes the status label, so the old result
// disappears in the same pass.
void PrinterDetailsSettingsTab::selectionChanged() {
  autoOffStatusText_.reset();
  autoOffStatusIsError_ = false;
  const auto device = selectedDevice();
  const auto name =
      device ? deviceDisplayNameOverride(storedDisplayNameOverrides(state_.defaults()), *device)
             : std::nullopt;
  nameField_->setText(name.value_or(QString()));
}

void PrinterDetailsSettingsTab::buildDiagnostics() {
  // The device settings and the raw header are built once in their places; only the row
  // cards follow the snapshot, so the controls never leave the page.
  auto* leading = new QWidget(diagnostics_);
  rowCards_ = new QVBoxLayout(leading);
  rowCards_->setContentsMargins(0, 0, 0, 0);
  rowCards_->setSpacing(0);
  diagnosticsStack_->addWidget(leading);

  autoOff_ = new QComboBox;
  // The items follow the order of kAllAutoOffIntervals. Both the handler below and
  // syncAutoOffSelection() turn an index into an interval or back by position, so the order must
  // stay the same.
  for (const AutoOffInterval interval : kAllAutoOffIntervals) {
    autoOff_->addItem(QString::fromUtf8(label(interval)), seconds(interval));
  }
  autoOff_->setFixedWidth(180);
  connect(autoOff_, &QComboBox::activated, this, [this](int index) {
    selectedAutoOff_ = kAllAutoOffIntervals[static_cast<std::size_t>(index)];
  });
  apply_ = makeButton(QStringLiteral("Apply"), QStringLiteral("checkmark"));
  apply_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(apply_, &QPushButton::clicked, this, &PrinterDetailsSettingsTab::applyAutoOffInterval);
  applyBusy_ = makeBusy(60);
  autoOffStatus_ = makeLabel(QString(), systemFont(11, QFont::Normal), Color::primary(0.55), true);
  auto* autoOffCard = new SettingsCard;
  auto* autoOffRow = new QHBoxLayout(autoOffCard);
  autoOffRow->setContentsMargins(12, 12, 12, 12);
  autoOffRow->setSpacing(14);
  QLabel* explanation =
      makeLabel(QStringLiteral("Controls how long the printer stays on while idle."),
                systemFont(10, QFont::Normal), Color::primary(0.3), true);
  QWidget* column = makeLabelColumn(140,
                                    makeLabel(QStringLiteral("Auto-Off Timer"),
                                              systemFont(12, QFont::Medium), Color::primary(0.55)),
                                    explanation, 3);
  autoOffRow->addWidget(column, 0, Qt::AlignTop);
  autoOffRow->addWidget(autoOff_, 0, Qt::AlignTop);
  autoOffRow->addWidget(apply_, 0, Qt::AlignTop);
  autoOffRow->addWidget(applyBusy_, 0, Qt::AlignTop);
  // The stretch of 1 gives the status text the width left over by the fixed controls.
  autoOffRow->addWidget(autoOffStatus_, 1, Qt::AlignTop);
  autoOffRow->addStretch(0);
  diagnosticsStack_->addWidget(makeSection(QStringLiteral("Device settings"),
                                           QStringLiteral("slider.horizontal.3"), autoOffCard));

  copyRaw_ = makeButton(QStringLiteral("Copy raw"), QStringLiteral("doc.on.doc"));
  copyRaw_->setFont(systemFont(11, QFont::Medium));
  connect(copyRaw_, &QPushButton::clicked, this, &PrinterDetailsSettingsTab::copyRawDiagnostics);
  auto* rawHeader = new QWidget;
  auto* headerRow = new QHBoxLayout(rawHeader);
  headerRow->setContentsMargins(0, 18, 0, 4);
  headerRow->setSpacing(8);
  headerRow->addWidget(
      new SymbolView(QStringLiteral("curlybraces"), 12, Color::cmyMagenta(), rawHeader));
  QFont caption = monoFont(11, QFont::Bold);
  caption.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  headerRow->addWidget(makeLabel(QStringLiteral("RAW DIAGNOSTICS"), caption, Color::primary(0.55),
                                 false, rawHeader));
  auto* rule = new BrandRuleView(false, rawHeader);
  rule->setFixedHeight(2);
  headerRow->addWidget(rule, 1);
  headerRow->addWidget(copyRaw_);
  auto* raw = new QWidget(diagnostics_);
  rawRows_ = new QVBoxLayout(raw);
  rawRows_->setContentsMargins(0, 0, 0, 0);
  rawRows_->setSpacing(8);
  // Must be the first item: rebuildDiagnostics() keeps index 0 and removes everything after it.
  rawRows_->addWidget(rawHeader);
  diagnosticsStack_->addWidget(raw);
}

void PrinterDetailsSettingsTab::rebuildDiagnostics() {
  // Set even when there is no snapshot, so that later refreshes rebuild only on a change.
  diagnosticsShown_ = true;
  // takeAt() returns null once the layout is empty, which ends the loop. It hands the item over to
  // the caller, so the item is deleted here; that does not delete its widget, which deleteLater()
  // removes once control is back in the event loop.
  while (QLayoutItem* item = rowCards_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // The raw header stays first; the rows card after it is replaced.
  while (rawRows_->count() > 1) {
    QLayoutItem* item = rawRows_->takeAt(1);
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const auto& snapshot = shownSnapshot_;
  // Without a snapshot the old rows are gone and nothing replaces them; refresh() hides the whole
  // area in that case.
  if (!snapshot) return;
  rowCards_->addWidget(makeSection(QStringLiteral("Connection"), QStringLiteral("cable.connector"),
                                   makeDiagnosticRows(snapshot->connection, false)));
  rowCards_->addWidget(makeSection(QStringLiteral("Identity"), QStringLiteral("number"),
                                   makeDiagnosticRows(snapshot->identity, false)));
  rowCards_->addWidget(makeSection(QStringLiteral("Status"), QStringLiteral("waveform.path.ecg"),
                                   makeDiagnosticRows(snapshot->status, false)));
  rawRows_->addWidget(makeDiagnosticRows(snapshot->raw, true));
}

// Moves the picker to the interval the printer reports. A missing value, or a number of seconds
// that matches no known interval, leaves the user's choice as it was.
void PrinterDetailsSettingsTab::syncAutoOffSelection(std::optional<std::int64_t> reported) {
  if (!reported) return;
  const auto interval = autoOffIntervalFromSeconds(*reported);
  if (!interval) return;
  // Set by hand, because setCurrentIndex() does not emit the `activated` signal that stores a
  // choice made by the user.
  selectedAutoOff_ = *interval;
  const auto it = std::find(kAllAutoOffIntervals.begin(), kAllAutoOffIntervals.end(), *interval);
  // The distance from the start is the item's index: the third interval gives 2.
  autoOff_->setCurrentIndex(static_cast<int>(it - kAllAutoOffIntervals.begin()));
}

void PrinterDetailsSettingsTab::commitDisplayName() {
  const auto device = selectedDevice();
  if (!device) return;
  // The qualifier is needed because the member of the same name hides the free function. Writing
  // the result back shows the name as stored, so " Desk " becomes "Desk".
  nameField_->setText(glimra::commitDisplayName(state_.defaults(), *device, nameField_->text()));
}

void PrinterDetailsSettingsTab::clearDisplayName() {
  const auto device = selectedDevice();
  // Without a key nothing can be stored for the device, so the field keeps its text too.
  if (!device || !displayNameOverrideKey(*device)) return;
  glimra::clearDisplayName(state_.defaults(), *device);
  nameField_->clear();
}

void PrinterDetailsSettingsTab::copyRawDiagnostics() {
  // Reads the controller's snapshot and not shownSnapshot_, so the copy is current even if a
  // marked refresh has not run yet.
  const auto& snapshot = printers_.diagnosticsSnapshot();
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(rawDiagnosticsText(snapshot ? snapshot->raw : std::vector<DiagnosticRow>{}));
  copiedRaw_ = true;
  // Each copy starts its own timer; the first to end clears the label.
  copyTimers_.push_back(state_.clock().schedule(kCopiedLabelTime, [this] {
    copiedRaw_ = false;
    // The timers all run equally long, so they end in the order they were started and the front id
    // is the one that has just ended. Removing it leaves the destructor with the pending ones.
    copyTimers_.erase(copyTimers_.begin());
    refresh_->mark();
  }));
  refresh_->mark();
}

void PrinterDetailsSettingsTab::applyAutoOffInterval() {
  // Clears the last result first, so an old message does not stand beside the new request while it
  // runs.
  autoOffStatusText_.reset();
  autoOffStatusIsError_ = false;
  refresh_->mark();
  // The interval is passed by value, so a later pick does not alter the request. The returned task
  // is dropped: a QCoro task starts at once and carries on without its handle.
  applyAutoOff(selectedAutoOff_);
}

QCoro::Task<void> PrinterDetailsSettingsTab::applyAutoOff(AutoOffInterval interval) {
  // Becomes null when the tab is destroyed during the wait below; `this` alone could not tell.
  const QPointer<PrinterDetailsSettingsTab> self(this);
  std::optional<QString> failure;
  try {
    co_await printers_.setAutoOffInterval(interval, printers_.diagnosticsDevice());
  } catch (const PrintTransportError& error) {
    // Handled ahead of std::exception so that the user sees description() and not what().
    failure = QString::fromStdString(error.description());
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // The members below must not be touched once the tab is gone, so the result is dropped then.
  if (!self) co_return;
  // `failure` is empty when the request went through, which gives the success text and, below, the
  // muted colour in place of red.
  autoOffStatusText_ = failure.value_or(QStringLiteral("Auto-off timer updated."));
  autoOffStatusIsError_ = failure.has_value();
  refresh_->mark();
}

}  // namespace glimra
