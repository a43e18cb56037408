#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <opencv2/core.hpp>

#include "geometry/background_remover.h"
#include "geometry/subject_segmenter.h"
#include "support/event_wait.h"

namespace glimra {
namespace {

// A cup on a wooden table, from python3-skimage, as the segmenter takes it.
cv::Mat coffee() {
  QImage photo("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
  photo = photo.convertToFormat(QImage::Format_BGR888);
  return cv::Mat(photo.height(), photo.width(), CV_8UC3, photo.bits(),
                 static_cast<std::size_t>(photo.bytesPerLine()))
      .clone();
}

// The network is freed between runs of Remove Background and read again for the next photo,
// which gets the same answer.
TEST(SubjectSegmenterTest, ReadsItsNetworkAgainAfterFreeingIt) {
  const cv::Mat photo = coffee();
  ASSERT_FALSE(photo.empty()) << "tools/setup installs python3-skimage";
  SubjectSegmenter segmenter;
  const cv::Mat first = segmenter.subjectShare(photo);
  ASSERT_EQ(first.size(), photo.size());
  EXPECT_GT(first.at<float>(127, 290), 0.9f);  // the coffee in the cup
  EXPECT_LT(first.at<float>(40, 560), 0.1f);   // the table
  segmenter.release();
  const cv::Mat again = segmenter.subjectShare(photo);
  EXPECT_EQ(cv::norm(first, again, cv::NORM_INF), 0);
}

// This process's resident memory, in bytes.
std::int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0;
  std::int64_t resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The network is read again at the first photo selected after it was freed. By then the process
// has freed blocks of megabytes (a save of a layout of photos frees each photo's bytes and text),
// and the allocator keeps freed blocks of that size for reuse from then on: the read's own
// copies of the weights, freed as it ends, must not stay with the process beside the network.
TEST(SubjectSegmenterTest, ReadingTheNetworkKeepsNoMoreThanTheNetwork) {
  const QString file = SubjectSegmenter::installedNetwork();
  ASSERT_FALSE(file.isEmpty()) << "tools/setup fetches the network";
  {
    QByteArray photoText(30 << 20, 'A');
    ASSERT_EQ(photoText.back(), 'A');
  }
  malloc_trim(0);
  SubjectSegmenter segmenter;
  const std::int64_t before = residentBytes();
  segmenter.prepare();
  const std::int64_t grown = residentBytes() - before;
  // Its weights as the file holds them, with room for the layers' own buffers.
  const std::int64_t network = QFileInfo(file).size();
  EXPECT_LT(grown, network * 3 / 2 + (std::int64_t{64} << 20))
      << "grew by " << (grown >> 20) << " MB for a network of " << (network >> 20) << " MB";
}

// Networks of one node each, written with python3-onnx: the photo's shape goes in, and the
// answer is of the shape the network's name says.
constexpr const char* kNetworkWriter = R"(
import sys
from onnx import TensorProto, helper, save

def write(name, node, answer):
    graph = helper.make_graph(
        [node], name,
        [helper.make_tensor_value_info("photo", TensorProto.FLOAT, [1, 3, 768, 768])],
        [helper.make_tensor_value_info("answer", TensorProto.FLOAT, answer)])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 11)])
    model.ir_version = 6
    save(model, sys.argv[1] + "/" + name + ".onnx")

write("flat", helper.make_node("Flatten", ["photo"], ["answer"], axis=1), [1, 3 * 768 * 768])
write("three-maps", helper.make_node("Relu", ["photo"], ["answer"]), [1, 3, 768, 768])
write("one-map", helper.make_node("ReduceMean", ["photo"], ["answer"], axes=[1], keepdims=1),
      [1, 1, 768, 768])
)";

// A network file that is missing, damaged or of another shape is refused with a message that
// says so, for the alert of Remove Background; it is never read out of bounds.
TEST(SubjectSegmenterTest, RefusesANetworkThatIsMissingDamagedOrOfAnotherShape) {
  const cv::Mat photo = coffee();
  ASSERT_FALSE(photo.empty());
  const QTemporaryDir folder;
  QProcess writer;
  writer.start("/usr/bin/python3", {"-c", kNetworkWriter, folder.path()});
  ASSERT_TRUE(writer.waitForFinished(testing::kEventWaitCapMs));
  ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString()
                                  << "tools/setup installs python3-onnx";
  QFile damaged(folder.filePath("damaged.onnx"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("\x08\x07not a network at all");
  damaged.close();

  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"flat.onnx", "is not usable."},
      {"three-maps.onnx", "is not usable."},
      {"damaged.onnx", "is not usable."},
      {"gone.onnx", "is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const SubjectSegmenter segmenter(folder.filePath(c.file));
    try {
      segmenter.subjectShare(photo);
      ADD_FAILURE() << "taken";
    } catch (const SubjectSegmenter::Unavailable& unavailable) {
      EXPECT_NE(std::string(unavailable.what()).find(c.message), std::string::npos)
          << unavailable.what();
    }
  }

  // The alert of Remove Background says why.
  const QImage image("/usr/lib/python3/dist-packages/skimage/data/coffee.png");
  try {
    BackgroundRemover::maskedImage(image, SubjectSegmenter(folder.filePath("flat.onnx")));
    ADD_FAILURE() << "masked";
  } catch (const BackgroundRemover::Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Failed to generate the foreground mask. The subject segmenter \u201Cflat.onnx\u201D "
              "is not usable.");
  }

  // One map of the photo is what is wanted, whatever the network finds in it.
  const cv::Mat share = SubjectSegmenter(folder.filePath("one-map.onnx")).subjectShare(photo);
  EXPECT_EQ(share.size(), photo.size());
}

}  // namespace
}  // namespace glimra
