#pragma once

namespace glimra {

// Limits the C library's allocator to two arenas, once at the start of a process and before
// any worker thread exists.
//
// Image work (decoding, masks, the subject network) runs on many worker threads, and by
// default each keeps an arena of its own. The free end of an arena may grow to twice the
// largest buffer handed out directly (up to 64 MB an arena) and is given back neither to the
// system nor to malloc_trim: after one Remove Background a dozen arenas held some 170 MB that
// nothing used. Shared arenas keep that end small and let malloc_trim reach the rest, at no
// cost the benchmarks can see (their buffers are few and large). Lowering the trim threshold
// instead made every import re-fault its buffers, three to seven times slower.
void tuneAllocatorForImageWork();

}  // namespace glimra
