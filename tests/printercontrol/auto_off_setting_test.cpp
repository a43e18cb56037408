/*
 * Checks how the auto-off interval is written to a printer: first the parsing of the set-prop
 * reply alone, then the whole path through the controller. The controller opens a link, reads the
 * printer's state, writes the setting if the printer is idle and closes the link; after a success
 * it opens a second link to refresh the diagnostics. The fake port refuses an open while an
 * earlier link is still open, so the order of closing and refreshing matters. SettablePrinter
 * keeps the property values that the links share.
 */
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "printer/print_transport_error.h"
#include "printercontrol/print_controller.h"
#include "printercontrol/printer_properties.h"

namespace glimra {
namespace {

using testing::ControllerFixture;
using testing::FakePort;
using testing::FakePrinter;
using testing::Fault;
using testing::runInVirtualTime;

TEST(CheckSetPropResponseTest, Replies) {
  struct Case {
    json::Value reply;
    std::optional<std::string> error;  // absent: success
  };
  // A malformed reply is quoted in full in the error, so the expected text is built from the reply
  // itself.
  const auto malformed = [](const json::Value& reply) {
    return "Unexpected printer response: Malformed set-prop response: " +
           json::writePretty(json::Ordered(reply));
  };
  const json::Value emptyObject{{"result", json::Value::object()}};
  const json::Value emptyArray{{"result", json::Value::array()}};
  // A code given as text must be a whole number, so "1.5" is malformed, whereas the number -0.5
  // further down is cut to 0 and counts as success.
  const json::Value fraction{{"result", {{"error-code", "1.5"}}}};
  // The code may stand in an object or in the first element of an array, as a number or as text.
  // Any whole value other than 0 is a failure, negative ones included.
  const std::vector<Case> cases{
      {{{"result", {{"error-code", 0}}}}, std::nullopt},
      {{{"result", json::Value::array({{{"error-code", "0"}}})}}, std::nullopt},
      {{{"result", {{"error-code", -0.5}}}}, std::nullopt},  // cut toward zero
      {{{"result", json::Value::array({{{"error-code", 3}}})}},
       "Unexpected printer response: set-prop failed with error-code 3"},
      {{{"result", {{"error-code", "-2"}}}},
       "Unexpected printer response: set-prop failed with error-code -2"},
      {emptyObject, malformed(emptyObject)},
      {emptyArray, malformed(emptyArray)},
      {fraction, malformed(fraction)},
      {json::Value{{"id", 1}}, malformed(json::Value{{"id", 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    std::optional<std::string> error;
    try {
      checkSetPropResponse(c.reply);
    } catch (const PrintTransportError& failure) {
      error = failure.description();
    }
    EXPECT_EQ(error, c.error);
  }
}

// A printer whose settings can be read and written; set-prop answers `setPropReply`.
struct SettablePrinter {
  // These defaults count as idle, with state 20 and sub-state 2000. The alert 5001 does not block
  // a write.
  json::Value properties{{"printer-state", "20"},
                         {"printer-sub-state", "2000"},
                         {"printer-state-alerts", "5001"},
                         {"auto-off-interval", "1800"}};
  json::Value setPropReply{{"result", {{"error-code", 0}}}};

  void install(FakePrinter& printer) {
    // The handler captures this object, so links opened one after another see the same properties.
    // That is how the refresh on the second link reads what the first one wrote.
    printer.answer = [this](const FakePrinter::Command& command) -> std::optional<json::Value> {
      if (command.method == "set-prop") {
        // Values are stored whatever setPropReply says, even when it reports an error.
        for (const auto& [name, value] : command.params.items()) properties[name] = value;
        return setPropReply;
      }
      if (command.method != "get-prop" || command.extra) return std::nullopt;
      json::Value result = json::Value::object();
      for (const auto& name : command.params) {
        // Unknown names are left out of the reply and not sent as null, which lets a test simulate
        // a printer that reports no sub-state.
        if (properties.contains(name.get<std::string>())) result[name] = properties[name];
      }
      return json::Value{{"result", result}};
    };
  }
};

class AutoOffSettingTest : public ::testing::Test, protected ControllerFixture {
 protected:
  SettablePrinter printer;
  // The base class is built first, so usb is already set when this runs. The reference stays valid
  // because a std::map does not move its elements when others are added.
  FakePort& port = attachUsb("SN0001234");

  void SetUp() override {
    port.setup = [this](FakePrinter& link) { printer.install(link); };
    // The controller was created before the printer was attached, so it has to list the devices
    // again to find it.
    controller->refreshDevices();
  }

  // Runs the change to its end in virtual time and returns the error text, or nothing on success.
  std::optional<std::string> set(AutoOffInterval interval) {
    return runInVirtualTime(clock, controller->setAutoOffInterval(interval)).error;
  }
};

TEST_F(AutoOffSettingTest, WritesWhileIdleAndShowsWhatThePrinterNowReports) {
  EXPECT_EQ(set(AutoOffInterval::minutes10), std::nullopt);
  EXPECT_FALSE(controller->deviceConfigurationLoading());
  ASSERT_EQ(port.opened.size(), 2U);  // the setting's link, then the refresh's own
  const auto& link = *port.opened[0];
  ASSERT_EQ(link.methods(), (std::vector<std::string>{"get-prop", "set-prop"}));
  EXPECT_EQ(link.commands()[0].params,
            json::Value::array({"printer-state", "printer-sub-state", "printer-state-alerts"}));
  // The option is sent as a number of seconds: 10 × 60 = 600.
  EXPECT_EQ(link.commands()[1].params, (json::Value{{"auto-off-interval", 600}}));
  EXPECT_EQ(link.commands()[1].extra, std::nullopt);
  EXPECT_TRUE(link.closed());

  const auto& snapshot = *controller->diagnosticsSnapshot();
  EXPECT_EQ(snapshot.autoOffInterval, 600);
  EXPECT_EQ(snapshot.status.back().value, "10 minutes (600)");
}

// The option named never is written as 0; the test does not say that zero is never written.
TEST_F(AutoOffSettingTest, NeverWritesZero) {
  EXPECT_EQ(set(AutoOffInterval::never), std::nullopt);
  EXPECT_EQ(port.opened[0]->commands()[1].params, (json::Value{{"auto-off-interval", 0}}));
}

TEST_F(AutoOffSettingTest, RefusesUnlessIdle) {
  struct Case {
    json::Value state;
    std::optional<json::Value> sub;
    std::string expected;
  };
  // Both values must match: state 20 with sub-state 2001 is refused, and so is state 20 with no
  // sub-state, shown as nil.
  const std::vector<Case> cases{
      {"40", "3030", "(state=40, sub=3030, alerts=)"},
      {"20", "2001", "(state=20, sub=2001, alerts=)"},
      {"20", std::nullopt, "(state=20, sub=nil, alerts=)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // The assignment replaces the whole set, so the sub-state is gone unless the next line puts it
    // back.
    printer.properties = {{"printer-state", c.state}, {"printer-state-alerts", ""}};
    if (c.sub) printer.properties["printer-sub-state"] = *c.sub;
    // Drops the links of the previous case, so that index 0 is the link opened in this one.
    port.opened.clear();
    EXPECT_EQ(
        set(AutoOffInterval::minutes5),
        "Unexpected printer response: Printer must be idle before changing settings " + c.expected);
    // A lone get-prop shows that the refusal came before anything was written.
    EXPECT_EQ(port.opened.at(0)->methods(), std::vector<std::string>{"get-prop"});
    EXPECT_TRUE(port.opened[0]->closed());
    EXPECT_FALSE(controller->deviceConfigurationLoading());
    EXPECT_EQ(controller->diagnosticsSnapshot(), std::nullopt);  // no refresh after a failure
  }
}

TEST_F(AutoOffSettingTest, FailuresCloseTheLinkAndSkipTheRefresh) {
  printer.setPropReply = {{"result", json::Value::array({{{"error-code", 3}}})}};
  EXPECT_EQ(set(AutoOffInterval::minutes30),
            "Unexpected printer response: set-prop failed with error-code 3");
  // A second link would mean that the refresh ran despite the failure.
  EXPECT_EQ(port.opened.size(), 1U);
  EXPECT_TRUE(port.opened[0]->closed());

  // A link is created only when the port is opened, so the fault has to be armed in the setup
  // function. It strikes the state read, before the set-prop whose reply still holds error 3.
  port.setup = [this](FakePrinter& link) {
    printer.install(link);
    link.failNext("get-prop", Fault::timeout);
  };
  EXPECT_EQ(set(AutoOffInterval::minutes30), PrintTransportError::timeout().description());
  EXPECT_TRUE(port.opened.at(1)->closed());
  EXPECT_FALSE(controller->deviceConfigurationLoading());
  EXPECT_EQ(controller->diagnosticsSnapshot(), std::nullopt);
}

TEST_F(AutoOffSettingTest, NoDeviceOrNoLink) {
  // A device that was never attached, passed in directly, so the controller's own choice of device
  // plays no part.
  DiscoveredDevice gone{"SN0009999", "RevOdu S1-9999", "SN0009999",
                        DiscoveredDevice::Transport::usb, "SN0009999"};
  const auto notFound = PrintTransportError::deviceNotFound().description();
  EXPECT_EQ(runInVirtualTime(clock, controller->setAutoOffInterval(AutoOffInterval::minutes5, gone))
                .error,
            notFound);
  EXPECT_FALSE(controller->deviceConfigurationLoading());

  // The port itself stays in the map and could still be opened, so the error here comes from the
  // empty device list.
  usb->printers.clear();
  controller->refreshDevices();
  EXPECT_EQ(set(AutoOffInterval::minutes5), notFound);
}

}  // namespace
}  // namespace glimra
