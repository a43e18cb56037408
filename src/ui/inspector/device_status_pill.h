#pragma once

#include <QWidget>
#include <optional>
#include <set>

#include "platform/clock.h"
#include "state/print_queue_model.h"
#include "ui/inspector/device_status_summary.h"
#include "ui/inspector/symbol_cache.h"

namespace glimra {

class AppState;

// A one-line summary of the printers and the queue: a status dot (arrows while scanning), the
// title that counts running jobs and ready printers, an optional second line naming where the
// next job goes, and a badge with the running job's percentage or the running-job count.
// It keeps the scanning look for 10 s after each scan starts.
class DeviceStatusPill : public QWidget {
  Q_OBJECT

 public:
  DeviceStatusPill(AppState& state, QWidget* parent = nullptr);
  ~DeviceStatusPill() override;

  void setPrinterState(const PrinterState& printer);
  void setSubtitle(const std::optional<QString>& subtitle);
  const std::optional<QString>& subtitle() const { return subtitle_; }
  // What it shows now, read from the state.
  DeviceStatusSummary summary() const;
  bool visibleScanPulse() const { return visibleScanPulse_; }
  // The badge's text: the busy printer's percentage, else the running-job count, else none.
  std::optional<QString> badgeText() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void scanningChanged();

  AppState& state_;
  PrinterState printer_;
  std::optional<QString> subtitle_;
  bool visibleScanPulse_ = false;
  std::set<Clock::TimerId> pulseTimers_;
  SymbolCache symbols_;
};

}  // namespace glimra
