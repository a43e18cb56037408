#pragma once

#include <span>

namespace glimra {

// Whether `bytes`, a JPEG stream, ends before its end-of-image marker: a file cut off while it
// was copied or downloaded. Decoders fill such a picture out with grey instead of refusing it.
// The markers are followed from the start of the image, so data appended after its end (a
// phone's motion clip) and small pictures inside its metadata do not mislead it. False for
// what is not a JPEG, and for a stream too damaged to follow: the decoder judges those.
bool isCutOffJPEG(std::span<const unsigned char> bytes);

}  // namespace glimra
