#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QProgressBar;

namespace glimra {

class GlimButton;
class ThemedLabel;

// A small glass card over what a piece of work is changing: what it does, a busy bar and
// "Cancel".
class WorkBadge : public QWidget {
  Q_OBJECT

 public:
  explicit WorkBadge(QWidget* parent = nullptr);

  void setText(const QString& text);
  ThemedLabel* label() const { return label_; }
  GlimButton* cancelButton() const { return cancel_; }

 signals:
  void cancelRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
  QProgressBar* bar_;
  GlimButton* cancel_;
};

// The badges of one host widget: one over each spot where work shows, made and removed as the
// spots come and go and moved with them, so the host only says where its work is now.
class WorkBadges {
 public:
  struct Spot {
    QString key;  // the same for the same work at the same place from one call to the next
    QRectF rect;  // what the work changes, in the host's coordinates
    QString text;
    std::function<void()> cancel;
  };

  explicit WorkBadges(QWidget& host) : host_(host) {}

  void show(const std::vector<Spot>& spots);
  const std::map<QString, WorkBadge*>& badges() const { return badges_; }

  // Where a badge of `size` goes over `rect`: centred on it, narrowed to it when it is
  // narrower, never below the badge's own minimum width.
  static QRect placed(const QRectF& rect, QSize size, int minimumWidth);

 private:
  QWidget& host_;
  std::map<QString, WorkBadge*> badges_;  // owned by the host
  std::map<QString, std::function<void()>> cancels_;
};

}  // namespace glimra
