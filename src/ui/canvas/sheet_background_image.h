#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QString>
#include <string>

#include "model/sheet_settings.h"
#include "platform/worker_pool.h"

namespace glimra {

// The sheet's background image, decoded in the background and kept while its file stays
// the same (same path, modification time and size). Until it has loaded, and when it does
// not load, there is no image.
class SheetBackgroundImage : public QObject {
  Q_OBJECT

 public:
  // Large photographs are kept no larger than this on their longer side.
  static constexpr int kMaximumDimension = 4096;

  explicit SheetBackgroundImage(QObject* parent = nullptr);
  ~SheetBackgroundImage() override;

  // Shows the sheet's background image (sheetBackgroundImagePath of `settings` and the user's
  // default background `defaultPath`; none: no image); loads it when another file may be the
  // one, or a file it may be changed since it was loaded.
  void show(const SheetSettings& settings, const std::string& defaultPath);
  const QImage* image() const { return image_.isNull() ? nullptr : &image_; }
  bool isLoading() const { return loading_; }

 signals:
  void changed();

 private:
  QCoro::Task<void> load(SheetSettings settings, std::string defaultPath, QString key);

  QString key_;  // the file shown and its state, or empty
  QImage image_;
  bool loading_ = false;
  WorkerPool worker_{QStringLiteral("Sheet background")};
};

}  // namespace glimra
