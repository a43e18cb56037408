#pragma once

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QObject>

#include "printer/ble_scan_source.h"

namespace glimra {

// The Bluetooth LE scan over Qt Bluetooth (BlueZ). Main thread only.
class QtBLEScanSource final : public QObject, public BLEScanSource {
 public:
  explicit QtBLEScanSource(Listener& listener);
  ~QtBLEScanSource() override;

  BLEAdapterState adapterState() const override;
  void startScan(bool allowDuplicates) override;
  void stopScan() override;

 private:
  void report(const QBluetoothDeviceInfo& info);

  Listener& listener_;
  QBluetoothLocalDevice adapter_;
  QBluetoothDeviceDiscoveryAgent agent_;
  bool allowDuplicates_ = false;
};

}  // namespace glimra
