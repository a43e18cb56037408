#pragma once

#include <QObject>
#include <QString>

namespace glimra {

// Something a command waits for before it goes on, shown to the user with what is still under
// way and a Cancel (Escape) that gives the window back without going on.
class DialogWait : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QString message() const = 0;
  // What is still under way, as it stands now.
  virtual QString informativeText() const = 0;
  virtual bool isDone() const = 0;

 signals:
  // The texts or isDone may have changed.
  void changed();
};

}  // namespace glimra
