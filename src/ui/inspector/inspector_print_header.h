#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "printer/discovered_device.h"
#include "state/print_queue_model.h"

class QMenu;

namespace glimra {

class AppState;
class DeviceStatusPill;
class InspectorSection;
class PrintAndCutButton;
class PrintQueueCompactView;

// The top of the inspector: the "Printer" section with the print button, the printer menu
// behind the status pill, and the compact print queue.
class InspectorPrintHeader : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorPrintHeader(AppState& state, QWidget* parent = nullptr);

  void refresh();

  PrintAndCutButton* printButton() const { return printButton_; }
  DeviceStatusPill* pill() const { return pill_; }
  QWidget* printerMenuRow() const { return menuRow_; }
  PrintQueueCompactView* queueView() const { return queue_; }
  InspectorSection* section() const { return section_; }
  // The menu's entries as they are now: one per selectable printer, then "Scan for Printers".
  void fillPrinterMenu(QMenu& menu);
  // What the print button does when the state finds no printer to queue on.
  void printAction();

 private:
  // Everything of the state the print button and the status pill draw. The inspector
  // refreshes on any change of what it shows (a drag, every frame): they are drawn again only
  // when this changes.
  struct Shown {
    bool canPrint = false;
    bool supportsCut = false;
    std::int64_t copies = 0;
    PrinterState printer;
    std::vector<DiscoveredDevice> printers;
    std::vector<PrintQueueJob> queue;
    bool scanning = false;
    std::optional<QString> subtitle;

    friend bool operator==(const Shown&, const Shown&) = default;
  };

  std::string overridesJSON() const;

  AppState& state_;
  InspectorSection* section_;
  PrintAndCutButton* printButton_;
  QWidget* menuRow_;
  DeviceStatusPill* pill_;
  PrintQueueCompactView* queue_;
  std::optional<Shown> shown_;
};

}  // namespace glimra
