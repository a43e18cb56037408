#pragma once

#include <QWidget>

#include "ui/kit/appearance.h"

namespace glimra {

// One column of every control of the kit, drawn in one look. Controls that tests probe
// carry object names: "toggle-on", "button-enabled", "button-disabled".
class KitGalleryPane : public QWidget {
  Q_OBJECT

 public:
  explicit KitGalleryPane(Appearance appearance, QWidget* parent = nullptr);

  Appearance appearance() const { return appearance_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
};

// The light and the dark pane side by side.
class KitGallery : public QWidget {
  Q_OBJECT

 public:
  explicit KitGallery(QWidget* parent = nullptr);

  KitGalleryPane* pane(Appearance appearance) const;

 private:
  KitGalleryPane* light_;
  KitGalleryPane* dark_;
};

}  // namespace glimra
