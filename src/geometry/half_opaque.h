#pragma once

namespace glimra {

// The least opacity of a pixel kept as the subject of a photo.
inline constexpr int kHalfOpaque = 128;

}  // namespace glimra
