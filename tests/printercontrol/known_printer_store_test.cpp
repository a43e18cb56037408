/*
 * Checks the store of trusted printer serials against a real UserDefaults file in a temporary
 * directory. Calls on the store change its set in memory and, except for setTrustedSerials(),
 * write the result through to the defaults. The tests look at both sides: the store's getters for
 * memory, storedSerials() for what was written. Signal spies count how often each side announces a
 * change.
 */
#include "printercontrol/known_printer_store.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/json.h"
#include "platform/user_defaults.h"

namespace glimra {
namespace {

class KnownPrinterStoreTest : public ::testing::Test {
 protected:
  // Must stay above defaults, which takes its path from it: members are built in order of
  // declaration and destroyed in reverse.
  QTemporaryDir dir;
  UserDefaults defaults{dir.path() + "/defaults.json"};

  json::Value storedSerials() const {
    const auto data = defaults.bytes("knownPrinterSerials");
    if (!data) return nullptr;
    return json::parse(data->toStdString());
  }
};

TEST_F(KnownPrinterStoreTest, FirstStartTurnsTrustedOnlyOnAndTrustsNobody) {
  const KnownPrinterStore store(defaults);
  EXPECT_TRUE(store.trustedOnlyMode());
  EXPECT_EQ(defaults.boolean("trustedOnlyMode"), true);
  EXPECT_TRUE(store.trustedSerials().empty());
}

TEST_F(KnownPrinterStoreTest, StoredModeAndSerialsSurviveARestart) {
  {
    KnownPrinterStore store(defaults);
    store.setTrustedOnlyMode(false);
    store.trustSerial("AB12");
    store.trustSerial("CD34");
  }
  // The second UserDefaults reads the file itself, so pending writes must have reached it first.
  defaults.waitForWrites();
  UserDefaults reread(dir.path() + "/defaults.json");
  const KnownPrinterStore again(reread);
  EXPECT_FALSE(again.trustedOnlyMode());
  EXPECT_EQ(again.trustedSerials(), (std::set<std::string>{"AB12", "CD34"}));
}

TEST_F(KnownPrinterStoreTest, TrustingTrimsAndIsTrustedMatchesExactly) {
  KnownPrinterStore store(defaults);
  store.trustSerial("  ab12cd\n");
  EXPECT_EQ(storedSerials(), json::Value::array({"ab12cd"}));
  EXPECT_TRUE(store.isTrusted("ab12cd"));
  // Only trustSerial() trims. The lookup compares its argument as given, blanks and letter case
  // included.
  EXPECT_FALSE(store.isTrusted(" ab12cd "));
  EXPECT_FALSE(store.isTrusted("AB12CD"));
  EXPECT_FALSE(store.isTrusted(""));
  EXPECT_FALSE(store.isTrusted(std::nullopt));
}

TEST_F(KnownPrinterStoreTest, BlankSerialChangesAndWritesNothing) {
  KnownPrinterStore store(defaults);
  // Attached after the store is built, because a first start writes the trusted-only mode itself.
  QSignalSpy defaultsChanged(&defaults, &UserDefaults::changed);
  QSignalSpy serialsChanged(&store, &KnownPrinterStore::trustedSerialsChanged);
  store.trustSerial(" \t\n ");
  EXPECT_TRUE(store.trustedSerials().empty());
  EXPECT_EQ(defaultsChanged.count(), 0);
  EXPECT_EQ(serialsChanged.count(), 0);
}

TEST_F(KnownPrinterStoreTest, TrustingAgainKeepsTheSetAndWritesAgain) {
  KnownPrinterStore store(defaults);
  store.trustSerial("AB12");
  QSignalSpy defaultsChanged(&defaults, &UserDefaults::changed);
  QSignalSpy serialsChanged(&store, &KnownPrinterStore::trustedSerialsChanged);
  store.trustSerial("AB12");
  EXPECT_EQ(store.trustedSerials().size(), 1U);
  EXPECT_EQ(defaultsChanged.count(), 1);
  EXPECT_EQ(serialsChanged.count(), 1);
}

TEST_F(KnownPrinterStoreTest, UnreadableStoredSerialsCountAsNoneAndStayUntilSaved) {
  // The third value is a JSON list, but of numbers. The last would parse to a good list and is
  // still refused for being stored as text.
  const std::vector<json::Value> bad{
      json::Value{{"$base64", "bm90IGpzb24="}},  // bytes "not json"
      json::Value{{"$base64", "eyJhIjoxfQ=="}},  // bytes {"a":1}
      json::Value{{"$base64", "WzEsMl0="}},      // bytes [1,2]
      json::Value("[\"AB12\"]"),                 // a text, not bytes
  };
  for (const json::Value& value : bad) {
    SCOPED_TRACE(value.dump());
    defaults.setValue("knownPrinterSerials", value);
    KnownPrinterStore store(defaults);
    EXPECT_TRUE(store.trustedSerials().empty());
    EXPECT_EQ(defaults.object("knownPrinterSerials"), value);
  }
}

TEST_F(KnownPrinterStoreTest, CallersEditTheSetAndSaveIt) {
  KnownPrinterStore store(defaults);
  store.trustSerial("AB12");
  store.trustSerial("CD34");
  // A copy, so erase() leaves the store alone until the set is handed back.
  auto serials = store.trustedSerials();
  serials.erase("AB12");
  store.setTrustedSerials(serials);
  EXPECT_EQ(storedSerials().size(), 2U);  // editing alone does not write
  store.saveSerials();
  EXPECT_EQ(storedSerials(), json::Value::array({"CD34"}));
}

}  // namespace
}  // namespace glimra
