/*
 * Caps malloc's arenas through mallopt, and does nothing where M_ARENA_MAX is undefined.
 */
#include "platform/allocator_tuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace glimra {

void tuneAllocatorForImageWork() {
#if defined(M_ARENA_MAX)
  constexpr int kArenas = 2;
  mallopt(M_ARENA_MAX, kArenas);
#endif
}

}  // namespace glimra
