#pragma once

#include <chrono>

namespace glimra::testing {

// The longest a test waits for the event that ends its wait: a worker's result, a signal, a
// repaint. The wait ends on the event itself; the cap only stops a test that would hang, so it
// is far longer than any event takes on a loaded machine or in the sanitizer build.
constexpr std::chrono::milliseconds kEventWaitCap = std::chrono::minutes(2);
// The same in the milliseconds QTRY_VERIFY_WITH_TIMEOUT and QSignalSpy::wait take.
constexpr int kEventWaitCapMs = static_cast<int>(kEventWaitCap.count());

}  // namespace glimra::testing
