#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <vector>

#include "state/print_queue_model.h"

namespace glimra {

class ProgressFrameClock;

// The rows of the job log: one per event of the list it reads, then the prompt with the
// cursor. It keeps no copy of the events, only how many it has announced, so that a longer
// list announces just the new rows.
class JobLogModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using Source = std::function<const std::vector<JobEvent>&()>;

  explicit JobLogModel(Source source, QObject* parent = nullptr);

  // Brings the rows up to the list: events added at the end are inserted as rows (each in
  // constant time), any other change resets the rows. Gives the number of rows inserted.
  int sync();

  std::size_t eventCount() const { return count_; }
  // The event of a row; nullptr for the prompt row.
  const JobEvent* eventAt(int row) const;
  bool isLastEvent(int row) const {
    return count_ > 0 && static_cast<std::size_t>(row) == count_ - 1;
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  Source source_;
  std::size_t count_ = 0;
  Uuid first_;
  Uuid last_;
};

// The job log as terminal lines: the time, a coloured tag and the message, the newest line
// brighter than the older ones, then "$ " and a blinking block cursor. It scrolls to each new
// line as it arrives (not when it is first shown) and grows to at most 180 points.
class JobLogConsole : public QListView {
  Q_OBJECT

 public:
  JobLogConsole(JobLogModel::Source source, ProgressFrameClock& frames, QWidget* parent = nullptr);

  // The time of day of an event in the user's locale, with seconds.
  static QString timeText(const QDateTime& timestamp);
  // "[OK]", "[..]", "[!!]", "[XX]".
  static QString tagText(JobEvent::Tag tag);
  // The cursor's opacity `seconds` after it appeared: from 1 to 0 and back, 0.5 s each way.
  static double cursorOpacity(double seconds);

  JobLogModel& logModel() { return *model_; }
  // Called when the events change.
  void sync();
  double cursorOpacityNow() const;

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QRect cursorRect() const;

  JobLogModel* model_;
  ProgressFrameClock& frames_;
  double cursorStart_ = 0;
  int hintHeight_ = 0;
};

}  // namespace glimra
