#pragma once

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QObject>
#include <memory>

#include "printer/ble_scan_source.h"

namespace glimra {

// The Bluetooth LE scan over Qt Bluetooth (BlueZ). Main thread only. Without an adapter it
// makes no discovery agent at all: BlueZ would complain on every scan of what
// adapterState() already says.
class QtBLEScanSource final : public QObject, public BLEScanSource {
 public:
  explicit QtBLEScanSource(Listener& listener);
  ~QtBLEScanSource() override;

  BLEAdapterState adapterState() const override;
  void startScan(bool allowDuplicates) override;
  void stopScan() override;

 private:
  void report(const QBluetoothDeviceInfo& info);
  QBluetoothDeviceDiscoveryAgent& agent();

  Listener& listener_;
  std::unique_ptr<QBluetoothLocalDevice> adapter_;  // none without BlueZ
  std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
  bool allowDuplicates_ = false;
};

}  // namespace glimra
