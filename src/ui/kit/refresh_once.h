#pragma once

#include <QObject>
#include <functional>

namespace glimra {

// Many settings change in one user action: a view marks itself stale on each signal and
// this runs its refresh once, on the next turn of the event loop.
class RefreshOnce : public QObject {
  Q_OBJECT

 public:
  RefreshOnce(std::function<void()> refresh, QObject* parent);

  void mark();
  bool isPending() const { return pending_; }

 private:
  std::function<void()> refresh_;
  bool pending_ = false;
};

}  // namespace glimra
