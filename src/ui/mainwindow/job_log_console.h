#pragma once

#include <QAbstractScrollArea>
#include <functional>
#include <vector>

#include "state/print_queue_model.h"

namespace glimra {

class ProgressFrameClock;

// Which events of a job's log the console has taken in. It keeps no copy of the events,
// only how many it has shown and the identities of the first and the last, so that a longer
// list with the same beginning counts as lines appended, in constant time.
class JobLogRows {
 public:
  using Source = std::function<const std::vector<JobEvent>&()>;

  explicit JobLogRows(Source source);

  struct Change {
    std::size_t appended = 0;
    bool replaced = false;  // another list (another job, or a shorter log)
  };
  Change sync();

  std::size_t eventCount() const { return count_; }
  // The event of a line; nullptr past the events taken in (the prompt line).
  const JobEvent* eventAt(std::size_t row) const;
  bool isLastEvent(std::size_t row) const { return count_ > 0 && row == count_ - 1; }

 private:
  Source source_;
  std::size_t count_ = 0;
  Uuid first_;
  Uuid last_;
};

// The job log as terminal lines: the time, a coloured tag and the message, the newest line
// brighter than the older ones, then "$ " and a blinking block cursor. Lines are all one
// height and only those in view are drawn, so a log of thousands of lines costs no more than
// a short one. It scrolls to each new line as it arrives (not when first shown) and grows to
// at most 180 points.
class JobLogConsole : public QAbstractScrollArea {
  Q_OBJECT

 public:
  JobLogConsole(JobLogRows::Source source, ProgressFrameClock& frames, QWidget* parent = nullptr);

  // The time of day of an event in the user's locale, with seconds.
  static QString timeText(const QDateTime& timestamp);
  // "[OK]", "[..]", "[!!]", "[XX]".
  static QString tagText(JobEvent::Tag tag);
  // The cursor's opacity `seconds` after it appeared: from 1 to 0 and back, 0.5 s each way.
  static double cursorOpacity(double seconds);

  const JobLogRows& rows() const { return rows_; }
  // Called when the events change.
  void sync();
  int lineHeight() const { return lineHeight_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int lineCount() const { return static_cast<int>(rows_.eventCount()) + 1; }
  void updateScrollRange();
  QRect lineRect(int line) const;
  QRect cursorRect() const;
  void paintEventLine(QPainter& painter, const QRect& line, const JobEvent& event,
                      bool newest) const;

  JobLogRows rows_;
  ProgressFrameClock& frames_;
  double cursorStart_ = 0;
  int lineHeight_;
  int hintHeight_ = 0;
};

}  // namespace glimra
