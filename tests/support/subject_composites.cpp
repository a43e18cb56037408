#include "support/subject_composites.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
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

// Photographed and drawn stamps of a children's paint program (tuxpaint-stamps-default):
// plants with their stalks and seeds, people, toys, buildings, animals, each with its own
// transparency. Nothing here was tuned on them: they are held out to judge the tuning.
const QString kStampFolder = "/usr/share/tuxpaint/stamps";

QStringList stampFiles() {
  QStringList files;
  for (QDirIterator found(kStampFolder, {"*.png", "*.svg"}, QDir::Files,
                          QDirIterator::Subdirectories);
       found.hasNext();) {
    const QString file = found.next();
    // A stamp's thumbnails and mirrored twins are of the same artwork.
    if (!file.contains("_mirror") && !file.endsWith("-thumb.png")) files << file;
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

// Lays `subject` with its soft shadow on `photo` at `place`, and its opacity on `placed`.
void lay(QImage& photo, QImage& placed, QRandomGenerator& random, const QImage& subject,
         QPoint place) {
  const int side = std::max(subject.width(), subject.height());
  const int margin = side / 10;
  const int shadowX = static_cast<int>(uniform(random, -0.04, 0.04) * side);
  const int shadowY = static_cast<int>(uniform(random, 0.01, 0.05) * side);
  QPainter painter(&photo);
  painter.setOpacity(uniform(random, 0.3, 0.6));
  painter.drawImage(place + QPoint(shadowX, shadowY) - QPoint(margin, margin),
                    softShadow(subject, margin));
  painter.setOpacity(1);
  painter.drawImage(place, subject);
  QPainter(&placed).drawImage(place, subject);
}

QImage transparentCanvas(QSize size) {
  QImage placed(size, QImage::Format_ARGB32_Premultiplied);
  placed.fill(Qt::transparent);
  return placed;
}

// The opacity of everything laid on `placed`, as the truth.
QImage truthOf(const QImage& placed) {
  const QImage alpha = placed.convertToFormat(QImage::Format_Alpha8);
  return QImage(alpha.constBits(), alpha.width(), alpha.height(), alpha.bytesPerLine(),
                QImage::Format_Grayscale8)
      .copy();
}

QSize photoSize(QRandomGenerator& random) {
  return random.bounded(3) == 0 ? QSize(768, 1024) : QSize(1024, 768);
}

// The photographic icons alone: objects, not drawings.
QStringList objectFiles(const QStringList& files) {
  QStringList objects;
  for (const QString& file : files) {
    if (file.startsWith(kIconFolder)) objects << file;
  }
  return objects;
}

// A smooth blend of two colours, the backdrop of a picture made on a computer.
QImage gradientBackground(QRandomGenerator& random, QSize size) {
  const auto colour = [&random] {
    return QColor::fromHsv(random.bounded(360), random.bounded(20, 200), random.bounded(60, 240));
  };
  QLinearGradient gradient(QPointF(0, 0), QPointF(uniform(random, 0.2, 1.0) * size.width(),
                                                  uniform(random, 0.2, 1.0) * size.height()));
  gradient.setColorAt(0, colour());
  gradient.setColorAt(1, colour());
  QImage image(size, QImage::Format_RGB32);
  QPainter(&image).fillRect(image.rect(), gradient);
  return image;
}

QImage hardBackground(QRandomGenerator& random, QSize size) {
  if (random.bounded(3) == 0) return gradientBackground(random, size);
  // The scenes of the first series that have no subject of their own, less the two that are
  // nearly black: a drawing's dark outline is meant to stand out.
  const char* const scenes[] = {"brick.png", "grass.png", "gravel.png", "moon.png"};
  return backgroundFor(random, scenes[random.bounded(static_cast<int>(std::size(scenes)))], size);
}

// A cartoon figure of flat light fills (white, light blue, skin, cream) in a dark outline, or
// a ring whose hole shows what lies behind it, `side` pixels on its longer side.
QImage lightDrawing(QRandomGenerator& random, int side) {
  const QColor fills[] = {Qt::white, QColor(214, 235, 255), QColor(246, 218, 196),
                          QColor(255, 250, 222)};
  const QColor ink(25, 25, 32);
  const double pen = side * uniform(random, 0.012, 0.025);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ink, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(fills[random.bounded(static_cast<int>(std::size(fills)))]);
  const double inset = pen + 2;
  const double s = side - 2 * inset;
  if (random.bounded(4) == 0) {
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QRectF(inset, inset, s, s));
    const double hole = uniform(random, 0.2, 0.3) * s;
    ring.addEllipse(QPointF(side / 2.0, side / 2.0), hole, hole);
    painter.drawPath(ring);
  } else {
    const double head = uniform(random, 0.15, 0.22) * s;
    const double bodyWidth = uniform(random, 0.4, 0.6) * s;
    QPainterPath figure;
    // One outline round the union of the parts, as a drawing of one figure has.
    figure.setFillRule(Qt::WindingFill);
    figure.addEllipse(QPointF(side / 2.0, inset + head), head, head);
    figure.addEllipse(
        QRectF(side / 2.0 - bodyWidth / 2, inset + 1.6 * head, bodyWidth, s - 1.6 * head));
    const double armY = inset + 2.2 * head;
    figure.addEllipse(QRectF(inset, armY, s / 2, 0.12 * s));
    figure.addEllipse(QRectF(side / 2.0, armY + uniform(random, -0.05, 0.05) * s, s / 2, 0.12 * s));
    painter.drawPath(figure.simplified());
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(side / 2.0 - head / 2.5, inset + head * 0.9), pen, pen);
    painter.drawEllipse(QPointF(side / 2.0 + head / 2.5, inset + head * 0.9), pen, pen);
  }
  painter.end();
  return image.copy(opaqueBounds(image));
}

long opaquePixels(const QImage& image) {
  long count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) count += qAlpha(row[x]) >= 128;
  }
  return count;
}

// The artwork in `file` at the size where it covers `share` of a photo of `size`.
QImage artworkCovering(const QString& file, double share, QSize size) {
  constexpr int kProbeSide = 256;
  const long probe = std::max(1L, opaquePixels(artwork(file, kProbeSide)));
  const double area = share * size.width() * size.height();
  return artwork(file, static_cast<int>(std::lround(kProbeSide * std::sqrt(area / probe))));
}

QPoint anywhereInside(QRandomGenerator& random, QSize photo, QSize subject) {
  return {random.bounded(std::max(0, photo.width() - subject.width()) + 1),
          random.bounded(std::max(0, photo.height() - subject.height()) + 1)};
}

// Composite `index` of the series whose artwork is `files` and whose generator starts at
// `seed` plus the index.
SubjectComposite compositeOf(const QStringList& files, quint32 seed, int index) {
  QRandomGenerator random(seed + static_cast<quint32>(index));
  const QSize size = photoSize(random);
  const QString background =
      kBackgrounds[random.bounded(static_cast<int>(std::size(kBackgrounds)))];
  QImage photo = backgroundFor(random, background, size);
  if (photo.isNull() || files.isEmpty()) return {};
  const QString file = files[random.bounded(static_cast<int>(files.size()))];
  const int side = 400 + random.bounded(501);
  const QImage subject = artwork(file, side);
  if (subject.isNull()) return {};
  QImage placed = transparentCanvas(size);
  lay(photo, placed, random, subject, placeFor(random, size, subject.size()));
  addGrain(photo, random);
  return {QStringLiteral("%1: %2 on %3").arg(index).arg(QFileInfo(file).baseName(), background),
          photo, truthOf(placed)};
}

}  // namespace

SubjectComposite subjectComposite(int index) {
  static const QStringList files = artworkFiles();
  return compositeOf(files, 0x5eed0000u, index);
}

SubjectComposite stampComposite(int index) {
  static const QStringList files = stampFiles();
  return compositeOf(files, 0x57a40000u, index);
}

SubjectComposite hardComposite(int index) {
  static const QStringList files = artworkFiles();
  static const QStringList objects = objectFiles(files);
  if (objects.isEmpty()) return {};
  QRandomGenerator random(0x4a4d0000u + static_cast<quint32>(index));
  const QSize size = photoSize(random);
  QImage photo = hardBackground(random, size);
  if (photo.isNull()) return {};
  QImage placed = transparentCanvas(size);
  const auto object = [&random] {
    return objects[random.bounded(static_cast<int>(objects.size()))];
  };
  QString name;
  switch (index % 4) {
    case 0: {
      const QImage drawing = lightDrawing(random, 300 + random.bounded(400));
      lay(photo, placed, random, drawing, anywhereInside(random, size, drawing.size()));
      name = "light drawing";
      break;
    }
    case 1: {
      const QString file = files[random.bounded(static_cast<int>(files.size()))];
      const QImage subject = artworkCovering(file, uniform(random, 0.01, 0.03), size);
      lay(photo, placed, random, subject, anywhereInside(random, size, subject.size()));
      name = "small " + QFileInfo(file).baseName();
      break;
    }
    case 2: {
      // Several objects close together about the middle, some overlapping.
      const int count = 3 + random.bounded(3);
      const QPoint middle(size.width() / 2, size.height() / 2);
      for (int laid = 0; laid < count; ++laid) {
        const QImage subject = artwork(object(), 160 + random.bounded(200));
        const QPoint offset(static_cast<int>(uniform(random, -0.3, 0.3) * size.width()),
                            static_cast<int>(uniform(random, -0.25, 0.25) * size.height()));
        lay(photo, placed, random, subject,
            middle + offset - QPoint(subject.width() / 2, subject.height() / 2));
      }
      name = QStringLiteral("still life of %1").arg(count);
      break;
    }
    default: {
      // Reaching past the frame's shorter sides, with room left at the longer ones.
      const QString file = object();
      const int shorter = std::min(size.width(), size.height());
      const QImage subject = artwork(file, static_cast<int>(shorter * uniform(random, 0.95, 1.25)));
      const QPoint place =
          QPoint((size.width() - subject.width()) / 2, (size.height() - subject.height()) / 2) +
          QPoint(static_cast<int>(uniform(random, -0.08, 0.08) * shorter),
                 static_cast<int>(uniform(random, -0.08, 0.08) * shorter));
      lay(photo, placed, random, subject, place);
      name = "close-up " + QFileInfo(file).baseName();
      break;
    }
  }
  addGrain(photo, random);
  return {QStringLiteral("%1: %2").arg(index).arg(name), photo, truthOf(placed)};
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
