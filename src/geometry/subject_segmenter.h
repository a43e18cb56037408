#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <stdexcept>

namespace glimra {

// A learned estimate of which pixels of a photo belong to its foreground subjects: people,
// animals, objects, artwork, each kept whole, the scene around them left out. The network is
// read from its file on first use and kept for the next photo, since reading it takes several
// times longer than running it. Shared between threads, it takes one photo at a time.
class SubjectSegmenter {
 public:
  class Unavailable : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // The network this installation ships, else the one tools/fetch-subject-model wrote beside a
  // build that is not installed; empty when there is neither.
  static QString installedNetwork();

  explicit SubjectSegmenter(QString networkFile = installedNetwork());
  ~SubjectSegmenter();
  SubjectSegmenter(const SubjectSegmenter&) = delete;
  SubjectSegmenter& operator=(const SubjectSegmenter&) = delete;

  // How surely each pixel of `bgr` (8 bits a channel) is subject, from 0 to 1 (CV_32FC1), at
  // the size of `bgr`. Throws Unavailable when the network is missing, cannot be read, is not
  // of the shape this takes or cannot be run; its message is fit for the user.
  cv::Mat subjectShare(const cv::Mat& bgr) const;

  // Reads the network now unless it is read, so that the next photo need not wait for it.
  // Throws Unavailable as subjectShare does.
  void prepare() const;

  // Frees the network (it holds some 400 MB) unless a photo is being taken; the next photo
  // reads it again.
  void release();

 private:
  struct Network;
  static std::unique_ptr<Network> readNetwork(const QString& file);

  const QString file_;
  mutable std::mutex mutex_;
  mutable std::unique_ptr<Network> network_;
};

}  // namespace glimra
