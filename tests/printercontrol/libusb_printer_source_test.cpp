#include "printercontrol/libusb_printer_source.h"

#include <gtest/gtest.h>

#include "printer/print_transport_error.h"
#include "support/virtual_time_runner.h"

namespace glimra {
namespace {

// No printer is attached where the tests run: this only shows the libusb side starts, lists
// nothing and refuses links, whether or not the machine has USB at all.
TEST(LibusbPrinterSourceTest, WithoutPrintersListsNothingAndOpensNothing) {
  LibusbPrinterSource source;
  EXPECT_TRUE(source.enumerate().empty());
  source.startMonitoring([] {}, [] {});
  testing::VirtualClock clock;
  const auto notFound = PrintTransportError::deviceNotFound().description();
  // An empty serial must not open whichever printer comes first.
  EXPECT_EQ(testing::runInVirtualTime(clock, source.open("")).error, notFound);
  EXPECT_EQ(testing::runInVirtualTime(clock, source.open("SN0001234")).error, notFound);
}

}  // namespace
}  // namespace glimra
