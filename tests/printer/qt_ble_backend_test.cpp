#include <gtest/gtest.h>

#include <QStringList>

#include "ble_link_harness.h"
#include "printer/qt_ble_radio.h"
#include "printer/revodu_ble_continuous_scanner.h"
#include "printer/revodu_ble_scanner.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;

// Qt's own Bluetooth messages, caught while a test runs.
class BluetoothMessages {
 public:
  BluetoothMessages() : previous_(qInstallMessageHandler(&BluetoothMessages::keep)) {
    kept().clear();
  }
  ~BluetoothMessages() { qInstallMessageHandler(previous_); }
  static QStringList& kept() {
    static QStringList messages;
    return messages;
  }

 private:
  static void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
    // Some come under a category of their own, the missing BlueZ under Qt's default one.
    if (QLatin1String(context.category).startsWith(QLatin1String("qt.bluetooth")) ||
        message.contains(QLatin1String("bluez"), Qt::CaseInsensitive)) {
      kept().append(message);
    }
  }
  QtMessageHandler previous_;
};

// The build machines have no Bluetooth adapter, so the Qt backend can only be seen
// refusing; what it does with a radio is for a machine that has one. Qt Bluetooth says
// nothing meanwhile (it tells of a missing BlueZ once per process: whichever test runs first
// would hear it).
class QtBLEBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (adapterStateOf(openAdapter().get()) != BLEAdapterState::unsupported) {
      GTEST_SKIP() << "this machine has a Bluetooth adapter";
    }
  }
  void TearDown() override {
    EXPECT_TRUE(messages.kept().isEmpty()) << messages.kept().join(u'\n').toStdString();
  }
  BluetoothMessages messages;
  BLELink link;
};

TEST_F(QtBLEBackendTest, WithoutAnAdapterOpeningAndScanningGiveUpAtOnce) {
  VirtualClock& clock = link.clock;
  const auto opened = link.run(
      RevOduBLETransport::open(std::string("AA:BB:CC:DD:EE:FF"), BLEBackend::system(), clock));
  EXPECT_EQ(opened.error, "Failed to open printer: Bluetooth unavailable (state 2)");

  RevOduBLEScanner scanner(BLEBackend::system(), clock, RevOduBLESerialCache::shared(), {});
  const auto found = start(scanner.scan(15s, 20s));
  clock.settle();
  ASSERT_TRUE(found->value);
  EXPECT_TRUE(found->value->empty());

  RevOduBLEContinuousScanner continuous;
  std::optional<std::vector<RevOduBLEDevice>> reported;
  continuous.onUpdate = [&reported](const auto& devices) { reported = devices; };
  continuous.start();
  clock.settle();
  ASSERT_TRUE(reported);
  EXPECT_TRUE(reported->empty());

  const auto serial =
      link.run(RevOduBLETransport::serialNumber("AA:BB:CC:DD:EE:FF", BLEBackend::system(), clock));
  ASSERT_TRUE(serial.value);
  EXPECT_EQ(*serial.value, std::nullopt);
}

TEST_F(QtBLEBackendTest, WithoutAnAdapterWeSayItAtMostOnce) {
  ::testing::internal::CaptureStdout();
  const auto opened = link.run(
      RevOduBLETransport::open(std::string("AA:BB:CC:DD:EE:FF"), BLEBackend::system(), link.clock));
  EXPECT_FALSE(opened.value);
  for (int round = 0; round < 3; ++round) {
    RevOduBLEContinuousScanner continuous;
    continuous.start();
    RevOduBLEScanner scanner(BLEBackend::system(), link.clock, RevOduBLESerialCache::shared(), {});
    start(scanner.scan(15s, 20s));
    link.clock.settle();
  }
  const std::string said = ::testing::internal::GetCapturedStdout();

  // Whether this process said it already depends on the tests run before; never twice.
  const std::string sentence = "No Bluetooth adapter found";
  const auto first = said.find(sentence);
  EXPECT_TRUE(first == std::string::npos || said.find(sentence, first + 1) == std::string::npos)
      << said;
}

TEST_F(QtBLEBackendTest, UuidTexts) {
  EXPECT_EQ(uuidText(QBluetoothUuid(quint16{0xFF02})), "FF02");
  EXPECT_EQ(uuidText(QBluetoothUuid(QStringLiteral("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"))),
            "6E400001-B5A3-F393-E0A9-E50E24DCCA9E");
}

}  // namespace
}  // namespace glimra::testing
