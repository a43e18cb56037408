#include "geometry/subject_segmenter.h"

#include <malloc.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtGlobal>
#include <opencv2/dnn.hpp>
#include <opencv2/dnn/shape_utils.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace glimra {
namespace {

const QString kNetworkName = "glimra/subject-segmenter.onnx";
// The network takes a square photo of this side, its channels scaled to -0.5 to 0.5.
constexpr int kNetworkSide = 768;
constexpr double kChannelMiddle = 127.5;

std::string notUsable(const QString& file) {
  return "The subject segmenter \u201C" + QFileInfo(file).fileName().toStdString() +
         "\u201D is not usable.";
}

// One map of one channel, as the network answers one photo.
bool isShareShape(const cv::dnn::MatShape& shape) {
  return shape.size() == 4 && shape[0] == 1 && shape[1] == 1 && shape[2] > 0 && shape[3] > 0;
}

bool isShareMap(const cv::Mat& output) {
  return isShareShape(cv::dnn::shape(output)) && output.type() == CV_32F && output.isContinuous();
}

}  // namespace

struct SubjectSegmenter::Network {
  cv::dnn::Net net;
};

// Refused unless the network takes a photo of the side it is given and answers with one map:
// the answer of a network of another shape would be read out of bounds.
std::unique_ptr<SubjectSegmenter::Network> SubjectSegmenter::readNetwork(const QString& file) {
  // The read makes its own copies of the weights on the way, hundreds of megabytes freed as it
  // ends. Once the process has freed blocks of megabytes (a save of a layout of photos frees
  // each photo's bytes and text), the allocator keeps freed blocks of that size for reuse rather
  // than giving them back, and the process would stay larger than the network by more than the
  // network all session: what the read freed goes back to the system.
  const auto giveBack = qScopeGuard([] { malloc_trim(0); });
  if (file.isEmpty())
    throw SubjectSegmenter::Unavailable("The subject segmenter is not installed.");
  if (!QFileInfo::exists(file)) {
    throw SubjectSegmenter::Unavailable("The subject segmenter \u201C" + file.toStdString() +
                                        "\u201D is missing.");
  }
  try {
    cv::dnn::Net net = cv::dnn::readNetFromONNX(file.toStdString());
    const std::vector<int> outputs = net.getUnconnectedOutLayers();
    if (net.empty() || outputs.size() != 1) throw SubjectSegmenter::Unavailable(notUsable(file));
    std::vector<cv::dnn::MatShape> inputShapes;
    std::vector<cv::dnn::MatShape> outputShapes;
    net.getLayerShapes(cv::dnn::MatShape{1, 3, kNetworkSide, kNetworkSide}, outputs.front(),
                       inputShapes, outputShapes);
    if (outputShapes.size() != 1 || !isShareShape(outputShapes.front())) {
      throw SubjectSegmenter::Unavailable(notUsable(file));
    }
    return std::make_unique<SubjectSegmenter::Network>(SubjectSegmenter::Network{std::move(net)});
  } catch (const cv::Exception& error) {
    qWarning("Subject segmenter: %s", error.what());
    throw SubjectSegmenter::Unavailable(notUsable(file));
  }
}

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
  if (!network_) network_ = readNetwork(file_);
  try {
    // Shrunk by area, not sampled: a photo many times the network's size would alias.
    cv::Mat square;
    cv::resize(
        bgr, square, cv::Size(kNetworkSide, kNetworkSide), 0, 0,
        bgr.cols > kNetworkSide || bgr.rows > kNetworkSide ? cv::INTER_AREA : cv::INTER_LINEAR);
    network_->net.setInput(cv::dnn::blobFromImage(
        square, 1.0 / 255, square.size(),
        cv::Scalar(kChannelMiddle, kChannelMiddle, kChannelMiddle), true, false));
    const cv::Mat output = network_->net.forward();
    // Checked again on the answer itself: the map is read as rows and columns of floats.
    if (!isShareMap(output)) throw Unavailable(notUsable(file_));
    const cv::Mat squareShare(output.size[2], output.size[3], CV_32FC1,
                              const_cast<float*>(output.ptr<float>()));
    cv::Mat share;
    cv::resize(squareShare, share, bgr.size(), 0, 0, cv::INTER_LINEAR);
    return share;
  } catch (const cv::Exception& error) {
    network_.reset();
    qWarning("Subject segmenter: %s", error.what());
    throw Unavailable("The subject segmenter could not take this photo.");
  }
}

void SubjectSegmenter::prepare() const {
  const std::lock_guard lock(mutex_);
  if (!network_) network_ = readNetwork(file_);
}

void SubjectSegmenter::release() {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  network_.reset();
  // The network's weights are freed in many pieces that the allocator keeps for reuse; without
  // handing them back the process stays some hundreds of megabytes larger all session.
  malloc_trim(0);
}

}  // namespace glimra
