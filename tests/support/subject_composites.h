#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "geometry/subject_segmenter.h"

namespace glimra::testing {

// A photo whose subject is known to the pixel: artwork with transparency (an icon of the
// desktop's themes) laid with a soft shadow on a real photograph, at a size and place of its
// own, at times running off one edge.
struct SubjectComposite {
  QString name;  // the subject's and the background's names, for a failure message
  QImage photo;  // Format_RGB32
  QImage truth;  // Format_Grayscale8: the subject's opacity at each pixel of `photo`
};

// Composite `index` of an endless, fixed series: the same index always gives the same photo.
// Empty when the artwork or the photographs are not installed (tools/setup installs them).
SubjectComposite subjectComposite(int index);

// Composite `index` of a series laid as the first is, of stamps of a children's paint program
// (photographed and drawn plants, people, toys, buildings) that no tuning looked at. Empty when
// they are not installed.
SubjectComposite stampComposite(int index);

// Composite `index` of a second fixed series of what a new user's photos bring: a drawing with
// light flat fills inside a dark outline (a few of them rings, whose hole is background), a
// small subject (1 to 3 % of the photo), a still life of several objects together, and a
// close-up that fills the frame, in turn by `index`. The truth covers every object laid.
SubjectComposite hardComposite(int index);

// The installed subject segmenter, read once for every test and benchmark of a process.
const std::shared_ptr<const SubjectSegmenter>& sharedSubjectSegmenter();

// Whether the build runs on a stand-in for the network, which takes the middle of every photo
// for its subject (the sanitizer build): the tests that judge the real network's answers skip.
bool runsOnStandInSubjectNetwork();

// How well the opaque part (alpha at least half) of `cut` matches the truth's: the pixels
// both cover over the pixels either covers; 1 when neither covers any.
double intersectionOverUnion(const QImage& cut, const QImage& truth);

// The value below which `share` of `values` lie (0.5: the median), by nearest rank.
double percentile(std::vector<double> values, double share);

}  // namespace glimra::testing
