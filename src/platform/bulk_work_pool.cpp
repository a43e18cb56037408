#include "platform/bulk_work_pool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace glimra {
namespace {

// A nice value, not the idle class: idle threads would get nothing at all on a machine kept
// busy by other programs, and the load would never end.
constexpr int kBackgroundNice = 10;

}  // namespace

void lowerThreadToBackgroundWeight() {
  thread_local const bool lowered = [] {
    // Per thread on Linux: the thread's own id names it alone. A refusal leaves the thread
    // at its weight, which only costs the window some smoothness.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice) == 0;
  }();
  static_cast<void>(lowered);
}

}  // namespace glimra
