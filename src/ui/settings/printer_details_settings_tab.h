#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "printer/discovered_device.h"
#include "printercontrol/auto_off_interval.h"
#include "printercontrol/diagnostics_snapshot.h"
#include "ui/kit/tinted_label.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace glimra {

class AppState;
class PrintController;
class RefreshOnce;
class TrustedPrintersSection;

// The Printer tab: choose a discovered printer, give it a local name, read its diagnostics,
// copy the raw fields, set its auto-off timer, and manage the trusted printers.
class PrinterDetailsSettingsTab : public QWidget {
  Q_OBJECT

 public:
  PrinterDetailsSettingsTab(AppState& state, PrintController& printers, QWidget* parent = nullptr);
  ~PrinterDetailsSettingsTab() override;

  QComboBox* printerMenu() const { return menu_; }
  QLineEdit* displayNameField() const { return nameField_; }
  QPushButton* saveNameButton() const { return saveName_; }
  QPushButton* clearNameButton() const { return clearName_; }
  QPushButton* refreshButton() const { return refreshButton_; }
  QPushButton* copyRawButton() const { return copyRaw_; }
  QComboBox* autoOffPicker() const { return autoOff_; }
  QPushButton* applyButton() const { return apply_; }
  QLabel* autoOffStatusLabel() const { return autoOffStatus_; }
  QLabel* noteLabel() const { return note_; }
  QLabel* noSnapshotLabel() const { return noSnapshot_; }
  QLabel* waitingForJobLabel() const { return waitingForJob_; }
  TrustedPrintersSection* trustedSection() const { return trusted_; }
  // The selected device of the menu: none when the controller's choice names no device.
  std::optional<DiscoveredDevice> selectedDevice() const;

  void commitDisplayName();
  void clearDisplayName();
  void copyRawDiagnostics();
  void applyAutoOffInterval();
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refreshMenu();
  void selectionChanged();
  void buildDiagnostics();
  void rebuildDiagnostics();
  void startRefresh();
  QCoro::Task<void> applyAutoOff(AutoOffInterval interval);
  void syncAutoOffSelection(std::optional<std::int64_t> seconds);

  AppState& state_;
  PrintController& printers_;
  RefreshOnce* refresh_;
  QComboBox* menu_;
  QLabel* transportSub_;
  QPushButton* refreshButton_;
  QWidget* refreshBusy_;
  QLabel* note_;
  QLabel* nameSub_;
  QLineEdit* nameField_;
  QPushButton* saveName_;
  QPushButton* clearName_;
  TrustedPrintersSection* trusted_;
  QLabel* error_;
  QLabel* noSnapshot_;
  QLabel* waitingForJob_;  // in place of the details while a print job holds the printer
  QWidget* diagnostics_;
  QVBoxLayout* diagnosticsStack_;
  QVBoxLayout* rowCards_ = nullptr;  // connection, identity and status
  QVBoxLayout* rawRows_ = nullptr;   // the raw header, then the raw rows
  QComboBox* autoOff_ = nullptr;
  QPushButton* apply_ = nullptr;
  QWidget* applyBusy_ = nullptr;
  TintedLabel* autoOffStatus_ = nullptr;
  QPushButton* copyRaw_ = nullptr;

  // What is shown, so that a refresh changes only what changed.
  std::optional<std::optional<std::string>> shownSelection_;
  // The selected printer changed while the tab was hidden: read it when the tab is shown.
  bool refreshWhenShown_ = false;
  std::vector<QString> shownMenu_;
  std::optional<DiagnosticsSnapshot> shownSnapshot_;
  bool diagnosticsShown_ = false;
  AutoOffInterval selectedAutoOff_ = AutoOffInterval::never;
  std::optional<QString> autoOffStatusText_;
  bool autoOffStatusIsError_ = false;
  bool copiedRaw_ = false;
  std::vector<Clock::TimerId> copyTimers_;
};

}  // namespace glimra
