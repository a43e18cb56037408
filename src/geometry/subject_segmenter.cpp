#include "geometry/subject_segmenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

namespace glimra {
namespace {

const QString kNetworkName = "glimra/subject-segmenter.onnx";
// The network takes a square photo of this side, its channels scaled to -0.5 to 0.5.
constexpr int kNetworkSide = 768;
constexpr double kChannelMiddle = 127.5;

}  // namespace

struct SubjectSegmenter::Network {
  cv::dnn::Net net;
};

QString SubjectSegmenter::installedNetwork() {
  // Beside an installed program first, then the system's data folders.
  const QString beside = QCoreApplication::applicationDirPath() + "/../share/" + kNetworkName;
  if (QFileInfo::exists(beside)) return QFileInfo(beside).canonicalFilePath();
  const QString shared = QStandardPaths::locate(QStandardPaths::GenericDataLocation, kNetworkName);
  if (!shared.isEmpty()) return shared;
  return QFileInfo::exists(GLIMRA_BUILT_SUBJECT_NETWORK) ? QString(GLIMRA_BUILT_SUBJECT_NETWORK)
                                                         : QString();
}

SubjectSegmenter::SubjectSegmenter(QString networkFile) : file_(std::move(networkFile)) {}

SubjectSegmenter::~SubjectSegmenter() = default;

cv::Mat SubjectSegmenter::subjectShare(const cv::Mat& bgr) const {
  const std::lock_guard lock(mutex_);
  try {
    if (!network_) {
      if (file_.isEmpty() || !QFileInfo::exists(file_))
        throw Unavailable("the subject segmenter is not installed");
      network_ = std::make_unique<Network>(Network{cv::dnn::readNetFromONNX(file_.toStdString())});
    }
    // Shrunk by area, not sampled: a photo many times the network's size would alias.
    cv::Mat square;
    cv::resize(
        bgr, square, cv::Size(kNetworkSide, kNetworkSide), 0, 0,
        bgr.cols > kNetworkSide || bgr.rows > kNetworkSide ? cv::INTER_AREA : cv::INTER_LINEAR);
    network_->net.setInput(cv::dnn::blobFromImage(
        square, 1.0 / 255, square.size(),
        cv::Scalar(kChannelMiddle, kChannelMiddle, kChannelMiddle), true, false));
    const cv::Mat output = network_->net.forward();
    const cv::Mat squareShare(output.size[2], output.size[3], CV_32FC1,
                              const_cast<float*>(output.ptr<float>()));
    cv::Mat share;
    cv::resize(squareShare, share, bgr.size(), 0, 0, cv::INTER_LINEAR);
    return share;
  } catch (const cv::Exception& error) {
    network_.reset();
    throw Unavailable(error.what());
  }
}

void SubjectSegmenter::release() {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (lock.owns_lock()) network_.reset();
}

}  // namespace glimra
