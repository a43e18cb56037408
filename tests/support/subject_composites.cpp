#include "support/subject_composites.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace glimra::testing {
namespace {

// Real photographs nobody here took (python3-skimage), as backgrounds: scenes and textures with
// no subject of their own. A cat or a cup in the photo is a subject the remover rightly keeps
// beside the artwork, which the truth, the artwork's outline alone, would count against it.
const QString kPhotoFolder = "/usr/lib/python3/dist-packages/skimage/data/";
const char* const kBackgrounds[] = {
    "brick.png", "grass.png", "gravel.png", "hubble_deep_field.jpg", "ihc.png", "moon.png",
};

// Full-colour artwork of two of the desktop's icon themes: the photographic 512-pixel icons of
// adwaita-icon-theme and the drawings of tango-icon-theme, rendered at the size they are laid.
const QString kIconFolder = "/usr/share/icons/Adwaita/512x512";
const QString kDrawingFolder = "/usr/share/icons/Tango/scalable";
const char* const kDrawingKinds[] = {"apps", "categories", "devices", "emotes", "places", "status"};

QStringList artworkFiles() {
  QStringList files;
  for (QDirIterator found(kIconFolder, {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
       found.hasNext();)
    files << found.next();
  for (const char* kind : kDrawingKinds) {
    // Many drawings are links to others under a second name; each is laid once.
    for (QDirIterator found(kDrawingFolder + "/" + kind, {"*.svg"}, QDir::Files);
         found.hasNext();) {
      const QFileInfo file(found.next());
      if (!file.isSymLink()) files << file.filePath();
    }
  }
  files.sort();
  return files;
}

QRect opaqueBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) != 0) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The artwork in `file` with its longer side `side` pixels, cropped to its opaque extent.
QImage artwork(const QString& file, int side) {
  QImage image;
  if (file.endsWith(".svg")) {
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) return {};
    image = QImage(renderer.defaultSize().scaled(side, side, Qt::KeepAspectRatio),
                   QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
  } else {
    image = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image = image.copy(opaqueBounds(image));
  }
  image = image.copy(opaqueBounds(image));
  return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

double uniform(QRandomGenerator& random, double low, double high) {
  return low + (high - low) * random.generateDouble();
}

// A crop of the background at the photo's proportions, 60 to 100 % as wide as it can be.
QImage backgroundFor(QRandomGenerator& random, const QString& file, QSize size) {
  const QImage whole = QImage(kPhotoFolder + file).convertToFormat(QImage::Format_RGB32);
  if (whole.isNull()) return {};
  const double aspect = static_cast<double>(size.width()) / size.height();
  const double widest = std::min<double>(whole.width(), whole.height() * aspect);
  const int width = static_cast<int>(widest * uniform(random, 0.6, 1.0));
  const int height = static_cast<int>(width / aspect);
  const QRect crop(random.bounded(whole.width() - width + 1),
                   random.bounded(whole.height() - height + 1), width, height);
  return whole.copy(crop).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Where the subject's top-left corner goes: inside the photo, or a quarter of the time with
// 15 to 35 % of it beyond the left, right or bottom edge.
QPoint placeFor(QRandomGenerator& random, QSize photo, QSize subject) {
  const int roomX = std::max(0, photo.width() - subject.width());
  const int roomY = std::max(0, photo.height() - subject.height());
  QPoint place(random.bounded(roomX + 1), random.bounded(roomY + 1));
  if (random.bounded(4) != 0) return place;
  const double beyond = uniform(random, 0.15, 0.35);
  switch (random.bounded(3)) {
    case 0:
      place.setX(-static_cast<int>(beyond * subject.width()));
      break;
    case 1:
      place.setX(photo.width() - subject.width() + static_cast<int>(beyond * subject.width()));
      break;
    default:
      place.setY(photo.height() - subject.height() + static_cast<int>(beyond * subject.height()));
      break;
  }
  return place;
}

// The subject's silhouette, blurred, as the soft shadow it casts; `margin` pixels wider on
// each side.
QImage softShadow(const QImage& subject, int margin) {
  QImage silhouette(subject.size() + QSize(2 * margin, 2 * margin),
                    QImage::Format_ARGB32_Premultiplied);
  silhouette.fill(Qt::transparent);
  QPainter painter(&silhouette);
  painter.drawImage(margin, margin, subject);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(silhouette.rect(), Qt::black);
  painter.end();
  const QSize small = (silhouette.size() / 12).expandedTo({1, 1});
  return silhouette.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .scaled(silhouette.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void addGrain(QImage& photo, QRandomGenerator& random) {
  for (int y = 0; y < photo.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < photo.width(); ++x) {
      const int grain = random.bounded(9) - 4;
      const auto shift = [grain](int value) { return std::clamp(value + grain, 0, 255); };
      row[x] = qRgb(shift(qRed(row[x])), shift(qGreen(row[x])), shift(qBlue(row[x])));
    }
  }
}

}  // namespace

SubjectComposite subjectComposite(int index) {
  static const QStringList files = artworkFiles();
  QRandomGenerator random(0x5eed0000u + static_cast<quint32>(index));
  const QSize size = random.bounded(3) == 0 ? QSize(768, 1024) : QSize(1024, 768);
  const QString background =
      kBackgrounds[random.bounded(static_cast<int>(std::size(kBackgrounds)))];
  QImage photo = backgroundFor(random, background, size);
  if (photo.isNull() || files.isEmpty()) return {};
  const QString file = files[random.bounded(static_cast<int>(files.size()))];
  const int side = 400 + random.bounded(501);
  const QImage subject = artwork(file, side);
  if (subject.isNull()) return {};
  const QPoint place = placeFor(random, size, subject.size());

  const int margin = side / 10;
  const QPoint shadowOffset(static_cast<int>(uniform(random, -0.04, 0.04) * side),
                            static_cast<int>(uniform(random, 0.01, 0.05) * side));
  {
    QPainter painter(&photo);
    painter.setOpacity(uniform(random, 0.3, 0.6));
    painter.drawImage(place + shadowOffset - QPoint(margin, margin), softShadow(subject, margin));
    painter.setOpacity(1);
    painter.drawImage(place, subject);
  }
  addGrain(photo, random);

  QImage placed(size, QImage::Format_ARGB32_Premultiplied);
  placed.fill(Qt::transparent);
  QPainter(&placed).drawImage(place, subject);
  const QImage alpha = placed.convertToFormat(QImage::Format_Alpha8);
  const QImage truth = QImage(alpha.constBits(), alpha.width(), alpha.height(),
                              alpha.bytesPerLine(), QImage::Format_Grayscale8)
                           .copy();
  return {QStringLiteral("%1: %2 on %3").arg(index).arg(QFileInfo(file).baseName(), background),
          photo, truth};
}

const std::shared_ptr<const SubjectSegmenter>& sharedSubjectSegmenter() {
  static const auto segmenter = std::make_shared<const SubjectSegmenter>();
  return segmenter;
}

bool runsOnStandInSubjectNetwork() {
#ifdef GLIMRA_STAND_IN_SUBJECT_NETWORK
  return true;
#else
  return false;
#endif
}

double intersectionOverUnion(const QImage& cut, const QImage& truth) {
  const QImage alpha = cut.convertToFormat(QImage::Format_Alpha8);
  long both = 0;
  long either = 0;
  for (int y = 0; y < truth.height(); ++y) {
    const uchar* found = alpha.constScanLine(y);
    const uchar* known = truth.constScanLine(y);
    for (int x = 0; x < truth.width(); ++x) {
      const bool inFound = found[x] >= 128;
      const bool inKnown = known[x] >= 128;
      both += inFound && inKnown;
      either += inFound || inKnown;
    }
  }
  return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank =
      static_cast<std::size_t>(std::clamp(std::ceil(share * static_cast<double>(values.size())) - 1,
                                          0.0, static_cast<double>(values.size() - 1)));
  return values[rank];
}

}  // namespace glimra::testing
