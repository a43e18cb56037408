#pragma once

#include <QAbstractButton>
#include <QString>

namespace glimra {

// A plain toolbar button: its symbol alone in a 29-point square, or the symbol with its
// title beside it; on hover a faint capsule behind it and the primary colour. A Tab stop that
// Space and Return press, with a focus ring along its capsule.
class ToolbarButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int height = 29;

  ToolbarButton(const QString& title, const QString& symbol, const QString& help,
                QWidget* parent = nullptr);

  const QString& symbol() const { return symbol_; }
  void setShowsLabel(bool showsLabel);
  bool showsLabel() const { return showsLabel_; }
  QSize sizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont titleFont() const;

  QString symbol_;
  bool showsLabel_ = false;
};

}  // namespace glimra
