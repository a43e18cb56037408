#pragma once

namespace glimra {

// The colour around an image's edge: the mean of the edge samples (bytes 0...255) and how
// far they stray from it (the mean squared colour distance).
struct BorderColorEstimate {
  int red = 0;
  int green = 0;
  int blue = 0;
  int spread = 0;

  friend bool operator==(const BorderColorEstimate&, const BorderColorEstimate&) = default;
};

}  // namespace glimra
