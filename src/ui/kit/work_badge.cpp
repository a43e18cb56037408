/*
 * Draws a small glass card with a text, a busy bar and a cancel button, and keeps a set of such
 * cards in step with the work a host widget reports. The list given to show is the whole state:
 * cards are matched by key and reused, new keys get a new card, and cards whose key is gone are
 * removed. A click travels from the button through the card's signal to the callback last stored
 * for that key.
 */
#include "ui/kit/work_badge.h"

#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/appearance.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/themed_label.h"

namespace glimra {
namespace {

constexpr int kPadding = 8;
constexpr int kCornerRadius = 10;
constexpr int kPreferredWidth = 180;
constexpr int kMinimumWidth = 96;
// Inside the spot it covers, so the work's own edge still shows around it.
constexpr double kSpotInset = 6;

}  // namespace

WorkBadge::WorkBadge(QWidget* parent)
    : QWidget(parent),
      label_(new ThemedLabel(QString(), monoFont(10, QFont::Medium), Color::themeInk(), this)),
      bar_(new QProgressBar(this)),
      cancel_(new GlimButton(QStringLiteral("Cancel"), GlimControlWidth::flexible(),
                             GlimControlStyle::red(), false, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(6);
  label_->setMinimumScale(0.8);
  label_->setAlignment(Qt::AlignCenter);
  column->addWidget(label_);
  // A range of nothing makes the bar show that work goes on without saying how much is left.
  bar_->setRange(0, 0);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(6);
  column->addWidget(bar_);
  column->addWidget(cancel_);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(cancel_, &GlimButton::clicked, this, &WorkBadge::cancelRequested);
}

void WorkBadge::setText(const QString& text) {
  label_->setText(text);
  setAccessibleName(text);
}

void WorkBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintGlass(painter, GlassShape::chrome(QRectF(rect()), kCornerRadius), appearanceOf(*this));
}

QRect WorkBadges::placed(const QRectF& rect, QSize size, int minimumWidth) {
  const double inner = rect.width() - 2 * kSpotInset;
  // The minimum wins over the spot: with a preferred width of 180, a spot 400 wide gives 180, one
  // 150 wide gives 138, and one 60 wide gives 96, so that card reaches past its spot.
  const int width = std::max(minimumWidth, std::min(size.width(), static_cast<int>(inner)));
  const QPointF centre = rect.center();
  return QRect(static_cast<int>(std::lround(centre.x() - width / 2.0)),
               static_cast<int>(std::lround(centre.y() - size.height() / 2.0)), width,
               size.height());
}

void WorkBadges::show(const std::vector<Spot>& spots) {
  std::map<QString, WorkBadge*> kept;
  for (const Spot& spot : spots) {
    WorkBadge* badge = nullptr;
    if (const auto found = badges_.find(spot.key); found != badges_.end()) {
      badge = found->second;
      // Taken out of the old map, so that what remains there after the loop is what no spot asked
      // for.
      badges_.erase(found);
    } else {
      badge = new WorkBadge(&host_);
      const QString key = spot.key;
      QObject::connect(badge, &WorkBadge::cancelRequested, badge, [this, key] {
        // Looked up at the click: the work may have moved on since the badge was made.
        if (const auto cancel = cancels_.find(key); cancel != cancels_.end() && cancel->second)
          cancel->second();
      });
    }
    // Stored for reused cards too, as the callback may differ from one call to the next.
    cancels_[spot.key] = spot.cancel;
    badge->setText(spot.text);
    // Measured after the text is set; only the height comes from the layout.
    const QSize hint(kPreferredWidth, badge->sizeHint().height());
    badge->setGeometry(placed(spot.rect, hint, kMinimumWidth));
    badge->show();
    kept.emplace(spot.key, badge);
  }
  for (const auto& [key, badge] : badges_) {
    cancels_.erase(key);
    // Hidden at once, because deleteLater keeps the widget alive until control is back in the
    // event loop.
    badge->hide();
    badge->deleteLater();
  }
  badges_ = std::move(kept);
}

}  // namespace glimra
