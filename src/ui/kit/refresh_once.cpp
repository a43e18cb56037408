/*
 * Only the first mark posts a zero-delay timer; later ones return early while it is pending.
 */
#include "ui/kit/refresh_once.h"

#include <QTimer>

namespace glimra {

RefreshOnce::RefreshOnce(std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh)) {}

void RefreshOnce::mark() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (!pending_) return;
    // Cleared first, so a mark made during the refresh schedules another.
    pending_ = false;
    refresh_();
  });
}

}  // namespace glimra
