#pragma once

#include <QCollator>
#include <QString>

namespace glimra {

// Names in the order the desktop's file browser lists files: case-insensitive, runs of
// digits compared by their value ("Paper 2" before "Paper 10"), the rest by the user's
// locale. Used as the "less" of a stable sort, so names that compare equal keep their order.
class FileNameOrder {
 public:
  FileNameOrder();

  // Whether `a` goes strictly before `b`.
  bool operator()(const QString& a, const QString& b) const;

 private:
  QCollator collator_;
};

}  // namespace glimra
