#pragma once

#include <opencv2/core.hpp>

namespace glimra::PhotoSubject {

// Why the learned segmenter's answer for a photo makes no sticker.
enum class Doubt {
  none,           // a subject to cut out
  nothing,        // no subject found at all
  fragments,      // what it kept is scattered over the photo: a texture or a lattice, no subject
  faint,          // what it kept lies in one place, but too faintly told from the scene
  fillsTheFrame,  // unsure over most of the photo: a close-up with no background to clear
};

struct Answer {
  cv::Mat opacity;  // CV_8UC1, 0 to 255, at the size of the share map
  Doubt doubt = Doubt::none;
};

// The subjects of `photo` (CV_8UC3, BGR) from `share`, how surely each of its pixels is subject
// (CV_32FC1, 0 to 1). A sticker is printed and cut: what the network is nearly sure of is kept
// whole or cleared whole and only the doubtful rim between stays partly opaque; a piece nowhere
// more than half opaque is a ghost of the scene and cleared; a region the subject wholly
// encloses is kept unless the network is sure it is background or it shows the scene through
// it (a light flat fill inside an outline is subject, the hole of a ring is not); a flat part
// the network dropped that lies against the subject, coloured as nothing in the scene is (the
// back of a folder), is added. The lines of a lattice it took for subject (mortar, a fence) are
// cleared, not the thin parts of a subject it holds whole (a plant's stalks and seeds).
Answer fromShare(const cv::Mat& share, const cv::Mat& photo);

}  // namespace glimra::PhotoSubject
