/*
 * Walks one notice through a run of adapter states and checks at which steps it gives its line.
 */
#include "printer/missing_adapter_notice.h"

#include <gtest/gtest.h>

namespace glimra {
namespace {

TEST(MissingAdapterNotice, TellsOncePerAbsenceOfTheAdapter) {
  using State = BLEAdapterState;
  struct Step {
    State state;
    bool tells;
  };
  // Order matters because the steps share one notice. Resetting between two unsupported states
  // keeps it quiet; poweredOff, poweredOn or unauthorized in between makes the next unsupported
  // tell again.
  const Step steps[] = {
      {State::unknown, false},      {State::unsupported, true},  {State::unsupported, false},
      {State::resetting, false},    {State::unsupported, false}, {State::poweredOff, false},
      {State::unsupported, true},   {State::poweredOn, false},   {State::unsupported, true},
      {State::unauthorized, false}, {State::unsupported, true},
  };
  MissingAdapterNotice notice;
  int index = 0;
  for (const Step& step : steps) {
    const auto line = notice.lineFor(step.state);
    EXPECT_EQ(line.has_value(), step.tells) << "step " << index;
    if (line) EXPECT_NE(line->find("No Bluetooth adapter found"), std::string::npos);
    ++index;
  }
}

}  // namespace
}  // namespace glimra
