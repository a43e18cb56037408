#pragma once

#include <QObject>
#include <QString>

namespace glimra {

// A text that follows what it tells while it is shown, such as what is still under way while a
// question is up.
class LiveText : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The text as it stands now.
  virtual QString text() const = 0;

 signals:
  // The text may have changed.
  void changed();
};

}  // namespace glimra
