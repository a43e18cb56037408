#pragma once

#include <QWidget>

namespace glimra {

// A side pane's glass chrome: the translucent material with its hairline border behind one
// content widget that fills it.
class GlassPane : public QWidget {
  Q_OBJECT

 public:
  GlassPane(QWidget* content, QWidget* parent = nullptr);

  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
};

}  // namespace glimra
