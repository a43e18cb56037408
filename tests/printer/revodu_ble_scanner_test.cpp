/*
 * Tests finding printers over Bluetooth LE and learning their serial numbers, with a fake backend
 * and a virtual clock in place of a radio. Advertisements pass a name filter into the continuous
 * scanner, which reports its list as it changes, or into the one-shot scan, which reports once.
 * Lookups stands in for the serial query so that a test chooses when an answer comes; the last
 * test runs the real query over a fake link and checks its cache.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>

#include "ble_link_harness.h"
#include "printer/ble_serial_reply.h"
#include "printer/revodu_ble_continuous_scanner.h"
#include "printer/revodu_ble_scanner.h"

namespace glimra::testing {
namespace {

using namespace std::chrono_literals;
using Devices = std::vector<RevOduBLEDevice>;

TEST(BLEDiscovery, NameFilter) {
  using Name = std::optional<std::string>;
  // Case does not matter and the match may lie inside the name. An empty own name still counts as
  // given, so the local name is not tried.
  const std::tuple<Name, Name, Name> cases[] = {
      {"REVODU 2", std::nullopt, "REVODU 2"},
      {"Vavud-88", "other", "Vavud-88"},
      {"Kitchen speaker", "RevOdu", std::nullopt},  // the peripheral's own name wins
      {"", "RevOdu", std::nullopt},
      {std::nullopt, "my vudure", "my vudure"},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& [own, local, listed] : cases) {
    EXPECT_EQ(printerName(own, local), listed) << own.value_or("-") << "/" << local.value_or("-");
  }
}

// Serial lookups that the test answers when it likes; those still unanswered at the end are
// answered with nothing, so no lookup is left suspended for ever.
struct Lookups {
  std::vector<std::string> asked;
  std::map<std::string, std::shared_ptr<WaitSlot<std::optional<std::string>>>> pending;

  Lookups() = default;
  // function() hands out a callable that points at this object, so it must not be copied or moved.
  Lookups(const Lookups&) = delete;
  Lookups& operator=(const Lookups&) = delete;
  ~Lookups() {
    for (const auto& entry : pending) entry.second->resume(std::nullopt);
    // Lets work queued by the resumed lookups run while the members still exist.
    QCoreApplication::processEvents();
  }

  // Taking the slot by value keeps it alive in the coroutine for as long as it waits, even after
  // pending drops it.
  static QCoro::Task<std::optional<std::string>> wait(
      std::shared_ptr<WaitSlot<std::optional<std::string>>> slot) {
    auto waiting = slot->arm();
    co_return co_await waiting;
  }
  BLESerialLookup function() {
    return [this](std::string id) {
      asked.push_back(id);
      auto slot = std::make_shared<WaitSlot<std::optional<std::string>>>();
      pending[id] = slot;
      return wait(slot);
    };
  }
};

// Members are destroyed in reverse order, so lookups, being last, answers its waiting calls while
// cache, ble and clock still exist.
struct ScanFixture {
  VirtualClock clock;
  FakeBLEBackend ble;
  RevOduBLESerialCache cache;
  Lookups lookups;
};

TEST(BLEDiscovery, ContinuousScannerListsPrunesAndLearnsSerials) {
  ScanFixture f;
  // Stored before scanning starts, so c is listed with its serial without a lookup.
  f.cache.store("00:00:00:00:00:0C", "CACHED");
  RevOduBLEContinuousScanner scanner(f.ble, f.clock, f.cache, f.lookups.function());
  std::vector<Devices> updates;
  scanner.onUpdate = [&updates](const Devices& devices) { updates.push_back(devices); };
  scanner.start();
  EXPECT_EQ(f.ble.scansStarted, std::vector<bool>{true});

  const BLEAdvertisement a{"00:00:00:00:00:0A", "revodu a", std::nullopt};
  const BLEAdvertisement b{"00:00:00:00:00:0B", std::nullopt, "VAVUD b"};
  const BLEAdvertisement c{"00:00:00:00:00:0C", "RevOdu c", std::nullopt};
  f.ble.advertise(a);
  f.ble.advertise({"00:00:00:00:00:0D", "Headphones", "revodu"});
  f.clock.advance(1s);
  f.ble.advertise(b);
  f.ble.advertise(a);  // unchanged: no report, no second lookup
  f.ble.advertise(c);
  f.clock.settle();
  // One report each for a, b and c; the headphones are filtered out by their own name.
  ASSERT_EQ(updates.size(), 3u);
  // Plain byte order: capitals first.
  EXPECT_EQ(updates.back(), (Devices{{c.id, "RevOdu c", "CACHED"},
                                     {b.id, "VAVUD b", std::nullopt},
                                     {a.id, "revodu a", std::nullopt}}));
  EXPECT_EQ(f.lookups.asked, (std::vector<std::string>{a.id, b.id}));

  f.lookups.pending[a.id]->resume(std::string("SN-A"));
  f.lookups.pending[b.id]->resume(std::nullopt);
  f.clock.settle();
  ASSERT_EQ(updates.size(), 4u);
  EXPECT_EQ(updates.back()[2], (RevOduBLEDevice{a.id, "revodu a", "SN-A"}));
  f.ble.advertise(b);  // no serial came back: asked again
  EXPECT_EQ(f.lookups.asked.size(), 3u);

  // c and a were last heard at 1 s; b now, at 1 s too. Nothing is heard again.
  updates.clear();
  f.clock.advance(30s);
  // Silence of 30 s is still allowed. Soon after, the three go in a single report, and the empty
  // list is not reported again.
  EXPECT_TRUE(updates.empty());
  f.clock.advance(2s);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_TRUE(updates.back().empty());
  f.clock.advance(10s);
  EXPECT_EQ(updates.size(), 1u);

  // Lists a again, so that switching the adapter off has something to clear.
  f.ble.advertise(a);
  f.ble.changeState(BLEAdapterState::poweredOff);
  f.clock.settle();
  EXPECT_TRUE(updates.back().empty());
  scanner.stop();
  EXPECT_FALSE(scanner.isScanning());
}

TEST(BLEDiscovery, OneShotScanReportsOnceAfterItsTime) {
  struct Case {
    BLEAdapterState state;
    std::optional<BLEAdapterState> at2s;
    std::chrono::milliseconds reportedAt;
    std::size_t found;
  };
  // The scan lasts 15 s when the radio is on from the start. If it comes on at 2 s, 5 s more give
  // 7 s; if it goes off, the scan ends at once with nothing. The lamp is filtered out, which
  // leaves 2.
  const Case cases[] = {
      {BLEAdapterState::poweredOn, std::nullopt, 15s, 2},
      {BLEAdapterState::resetting, BLEAdapterState::poweredOn, 7s, 2},  // 5 s once the radio is on
      {BLEAdapterState::resetting, BLEAdapterState::poweredOff, 2s, 0},
      {BLEAdapterState::resetting, std::nullopt, 20s, 0},  // the caller's limit
      {BLEAdapterState::poweredOff, std::nullopt, 0s, 0},
  };
  for (const Case& c : cases) {
    ScanFixture f;
    f.ble.state = c.state;
    f.ble.advertisements = {{"00:00:00:00:00:0B", "RevOdu B", std::nullopt},
                            {"00:00:00:00:00:0A", "RevOdu A", std::nullopt},
                            {"00:00:00:00:00:0E", "Lamp", std::nullopt}};
    RevOduBLEScanner scanner(f.ble, f.clock, f.cache, f.lookups.function());
    if (c.at2s) f.clock.schedule(2s, [&f, &c] { f.ble.changeState(*c.at2s); });
    const auto found = start(scanner.scan(15s, 20s));
    while (!found->finished && f.clock.now().time_since_epoch() < 30s) f.clock.advance(100ms);
    ASSERT_TRUE(found->value);
    EXPECT_EQ(f.clock.now().time_since_epoch(), c.reportedAt);
    ASSERT_EQ(found->value->size(), c.found);
    if (c.found > 0) EXPECT_EQ(found->value->front().name, "RevOdu A");
    if (c.found > 0) EXPECT_EQ(f.ble.scansStarted, std::vector<bool>{false});
  }
}

TEST(BLEDiscovery, SerialFromReplies) {
  // Text is trimmed and a number becomes text. In an array an entry that merely names the field is
  // passed over, but under a serial key even "sn" is taken as the value. Name and value may also
  // sit in sibling fields, at some depth.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"({"result":["  SN123 "]})", "SN123"},
      {R"({"result":[12345]})", "12345"},
      {R"({"result":["serial-number"]})", std::nullopt},
      {R"({"result":["Serial Number","SN9"]})", "SN9"},
      {R"({"result":{"serialNumber":"X1"}})", "X1"},
      {R"({"result":{"name":"SERIAL_NUMBER","value":"V7"}})", "V7"},
      {R"({"result":{"deviceSN":" D4 "}})", "D4"},
      {R"({"result":{"props":[{"key":"sn","val":42}]}})", "42"},
      {R"({"result":{"serial":"sn"}})", "sn"},
      {R"({"result":{"model":"P1"}})", std::nullopt},
  };
  for (const auto& [reply, serial] : cases) {
    EXPECT_EQ(serialFromReply(json::Value::parse(reply)), serial) << reply;
  }
  // Deep nesting from a printer is searched only so far.
  std::string deep = std::string(5000, '[') + "\"S\"" + std::string(5000, ']');
  EXPECT_EQ(serialFromReply(json::Value{{"result", json::Value::parse(deep)}}), std::nullopt);
}

TEST(BLEDiscovery, SerialLookupAsksOnceAndRemembers) {
  BLELink link;
  RevOduBLESerialCache cache;
  link.ble.printer = echoingPrinter(link.ble, R"(["serial-number", " RV-1 "])");
  const auto lookup = [&] {
    return link.run(
        RevOduBLETransport::serialNumber(BLELink::kAddress, link.ble, link.clock, cache));
  };
  EXPECT_EQ(*lookup().value, "RV-1");
  EXPECT_EQ(json::Value::parse(commandJSON(link.ble.writes.back()))["params"],
            json::Value::array({"serial-number"}));
  EXPECT_EQ(link.ble.cancelledConnections, 1);
  EXPECT_EQ(*lookup().value, "RV-1");
  // Still one port, so the second answer came from the cache.
  EXPECT_EQ(link.ble.portsMade, 1);

  // A fresh cache forces the lookup out to the radio; the filled one would answer by itself.
  RevOduBLESerialCache empty;
  link.ble.state = BLEAdapterState::poweredOff;
  ::testing::internal::CaptureStdout();
  const auto failed =
      link.run(RevOduBLETransport::serialNumber(BLELink::kAddress, link.ble, link.clock, empty));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[Glimra BLE] serial lookup failed id=AA:BB:CC:DD:EE:01 error=Failed to open printer: "
            "Bluetooth unavailable (state 4)\n");
  // A failed lookup ends as a value holding no serial, not as an error.
  EXPECT_EQ(*failed.value, std::nullopt);
}

}  // namespace
}  // namespace glimra::testing
