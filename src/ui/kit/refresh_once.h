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
  // For a view that has just refreshed of its own accord: the pending refresh is not run.
  void cancel() { pending_ = false; }

 private:
  std::function<void()> refresh_;
  bool pending_ = false;
};

}  // namespace glimra
