/*
 * Shows a running import as text, a bar and a list of files being waited for, with a button that
 * cancels it. The row keeps no progress of its own: each changed signal runs refresh, which reads
 * everything anew from the ImportProgress, and that object must outlive the row.
 */
#include "ui/mainwindow/library_import_progress_row.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "library/import_progress.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/themed_label.h"
#include "ui/mainwindow/library_sidebar_rules.h"

namespace glimra {

LibraryImportProgressRow::LibraryImportProgressRow(ImportProgress& progress, QWidget* parent)
    : QWidget(parent),
      progress_(progress),
      label_(new ThemedLabel(QString(), monoFont(11, QFont::Medium), Color::themeTextSecondary(),
                             this)),
      bar_(new QProgressBar(this)),
      waiting_(new ThemedLabel(QString(), monoFont(11, QFont::Medium), Color::themeTextSecondary(),
                               this)),
      cancel_(new GlimButton(QStringLiteral("Cancel"), GlimControlWidth::fixed(64),
                             GlimControlStyle::red(), false, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  label_->setMinimumScale(0.8);
  column->addWidget(label_);
  bar_->setTextVisible(false);
  bar_->setFixedHeight(6);
  column->addWidget(bar_);
  waiting_->setMinimumScale(0.8);
  column->addWidget(waiting_);
  row->addLayout(column, 1);
  cancel_->setToolTip(QStringLiteral("Stop importing; the stickers imported so far stay"));
  row->addWidget(cancel_);
  connect(cancel_, &GlimButton::clicked, this, [this] { progress_.cancel(); });
  connect(&progress_, &ImportProgress::changed, this, &LibraryImportProgressRow::refresh);
  // Sets the first state, since no signal may come for a while: without a running import the row
  // starts hidden.
  refresh();
}

void LibraryImportProgressRow::refresh() {
  setVisible(progress_.isRunning());
  // The old texts may stay, because the row is hidden now and a later refresh sets them before
  // they matter.
  if (!progress_.isRunning()) return;
  label_->setText(importProgressText(progress_.done(), progress_.total(), progress_.failed()));
  // The maximum is at least 1, because QProgressBar shows a range of 0 to 0 as a busy animation.
  // The range goes before the value, since setValue ignores a number outside the current range.
  bar_->setRange(0, static_cast<int>(std::max<qsizetype>(progress_.total(), 1)));
  bar_->setValue(static_cast<int>(progress_.done()));
  const QStringList& waiting = progress_.waitingFor();
  waiting_->setText(importWaitingText(waiting));
  waiting_->setToolTip(waiting.join(u'\n'));
  waiting_->setVisible(!waiting.isEmpty());
}

}  // namespace glimra
