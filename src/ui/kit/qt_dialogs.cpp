#include "ui/kit/qt_dialogs.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include "platform/dialog_wait.h"
#include "platform/live_text.h"
#include "ui/kit/file_types_by_name.h"
#include "ui/kit/menu_text.h"

namespace glimra {

namespace {

QMessageBox::Icon iconFor(Alert::Style style) {
  switch (style) {
    case Alert::Style::informational:
      return QMessageBox::Information;
    case Alert::Style::warning:
      return QMessageBox::Warning;
    case Alert::Style::critical:
      return QMessageBox::Critical;
  }
  return QMessageBox::Warning;
}

// A word wider than this may break between any two of its characters.
constexpr int kWidestUnbrokenWord = 300;

// An alert's labels wrap only where the text has a space, so a long file name without one ran
// past the alert's edge and was cut off. Each word wider than kWidestUnbrokenWord gets a
// zero-width space between its characters: the label may wrap it there, and the spaces show
// nothing. Text a label would take for markup is left alone.
QString breakableLongWords(const QString& text, const QFontMetrics& metrics) {
  if (Qt::mightBeRichText(text)) return text;
  QString result;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isSpace()) ++end;
    const QString word = text.mid(start, end - start);
    if (metrics.horizontalAdvance(word) <= kWidestUnbrokenWord) {
      result += word;
    } else {
      QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
      qsizetype from = 0;
      for (qsizetype to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
        if (from > 0) result += QChar(0x200B);
        result += word.mid(from, to - from);
        from = to;
      }
    }
    while (end < text.size() && text.at(end).isSpace()) result += text.at(end++);
    start = end;
  }
  return result;
}

QString nameFilter(const QStringList& suffixes) {
  if (suffixes.isEmpty()) return {};
  QStringList patterns;
  for (const auto& suffix : suffixes) patterns << QStringLiteral("*.") + suffix;
  return patterns.join(QLatin1Char(' '));
}

// A file dialog that opens what `panel` asks for, where it asks.
void setUpOpenDialog(QFileDialog& dialog, const OpenPanel& panel) {
  dialog.setWindowTitle(panel.title);
  if (!panel.directory.isEmpty()) dialog.setDirectory(panel.directory);
  if (panel.chooseFolders) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!panel.prompt.isEmpty()) dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    if (!panel.message.isEmpty()) dialog.setToolTip(panel.message);
    return;
  }
  dialog.setFileMode(panel.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  const QString filter = nameFilter(panel.allowedSuffixes);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
}

// A file dialog that saves what `panel` asks for.
void setUpSaveDialog(QFileDialog& dialog, const SavePanel& panel) {
  dialog.setWindowTitle(panel.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QString filter = nameFilter(panel.allowedSuffixes);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  if (!panel.allowedSuffixes.isEmpty()) dialog.setDefaultSuffix(panel.allowedSuffixes.front());
}

// A kept dialog shown again starts as a new one would, with no file chosen: what was chosen
// last would otherwise still be selected, and be what its Open button gives.
void clearChoice(QFileDialog& dialog) {
  for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
    if (view->selectionModel() != nullptr) view->selectionModel()->clearSelection();
  }
  for (QLineEdit* name : dialog.findChildren<QLineEdit*>()) name->clear();
}

// Where the user left `dialog`: the folder of the file chosen, however it was chosen (a full path
// typed in the name box leaves the dialog showing the folder it opened in), else the folder it
// shows.
QString folderLeftIn(const QFileDialog& dialog, int answer) {
  const bool choseFile = answer == QDialog::Accepted &&
                         dialog.fileMode() != QFileDialog::Directory &&
                         !dialog.selectedFiles().isEmpty();
  if (choseFile) return QFileInfo(dialog.selectedFiles().front()).absolutePath();
  return dialog.directory().absolutePath();
}

// A dialog that is only hidden leaves the completions of its name box up, from which Return
// chose the file: they are a window of their own, not a child of the dialog.
void closeCompletions(QFileDialog& dialog) {
  for (QCompleter* completer : dialog.findChildren<QCompleter*>()) completer->popup()->hide();
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

QWidget* QtDialogs::boxOwner() const {
  QWidget* const active = QApplication::activeWindow();
  for (const QWidget* window = active; window != nullptr; window = window->parentWidget()) {
    if (window == parent_) return active;
  }
  return parent_;
}

AlertAnswer QtDialogs::runAlert(const Alert& alert) {
  QMessageBox box(iconFor(alert.style), QString(), QString(), QMessageBox::NoButton, boxOwner());
  box.setText(breakableLongWords(alert.message, box.fontMetrics()));
  box.setInformativeText(breakableLongWords(alert.informativeText, box.fontMetrics()));
  if (alert.followedText != nullptr) {
    QObject::connect(alert.followedText, &LiveText::changed, &box, [&box, &alert] {
      box.setInformativeText(breakableLongWords(alert.followedText->text(), box.fontMetrics()));
    });
  }
  std::vector<QAbstractButton*> buttons;
  // Return and Escape reach the first and the last button; an Alt key reaches each, the one
  // between them too ("Don't Save").
  for (const QString& title : withAltKeys(alert.buttons))
    buttons.push_back(box.addButton(title, QMessageBox::AcceptRole));
  if (!buttons.empty()) {
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    // Escape, and closing the box, answer with the last button, where the buttons that back
    // out stand ("Cancel").
    box.setEscapeButton(buttons.back());
  }
  if (alert.checkboxTitle) box.setCheckBox(new QCheckBox(*alert.checkboxTitle, &box));
  box.exec();

  AlertAnswer answer;
  const auto clicked = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  // A box ended without a button (its event loop ended) counts as the last one too.
  answer.button = clicked == buttons.end() ? static_cast<int>(buttons.size()) - 1
                                           : static_cast<int>(clicked - buttons.begin());
  answer.checkboxChecked = box.checkBox() && box.checkBox()->isChecked();
  return answer;
}

QStringList QtDialogs::chooseFilesToOpen(const OpenPanel& panel) {
  const QString key = QStringList{QStringLiteral("open"),
                                  panel.title,
                                  panel.allowedSuffixes.join(QLatin1Char(' ')),
                                  QString::number(panel.chooseFolders),
                                  QString::number(panel.allowsMultiple),
                                  panel.message,
                                  panel.prompt}
                          .join(QLatin1Char('\n'));
  std::unique_ptr<QFileDialog> own;
  QFileDialog* const dialog = shownDialog(
      key, panel.directory, own, [&panel](QFileDialog& made) { setUpOpenDialog(made, panel); });
  const int answer = dialog->exec();
  lastFolder_ = folderLeftIn(*dialog, answer);
  closeCompletions(*dialog);
  if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  if (panel.chooseFolders) return {dialog->selectedFiles().front()};
  return dialog->selectedFiles();
}

const QString& QtDialogs::startFolder(const QString& own) const {
  return own.isEmpty() ? lastFolder_ : own;
}

QFileDialog* QtDialogs::shownDialog(const QString& key, const QString& ownFolder,
                                    std::unique_ptr<QFileDialog>& own,
                                    const std::function<void(QFileDialog&)>& setUp) {
  QFileDialog* dialog = nullptr;
  const auto made = [&setUp](QFileDialog& panel) {
    panel.setIconProvider(new FileTypesByName(&panel));
    setUp(panel);
  };
  if (!parent_) {
    own = std::make_unique<QFileDialog>();
    dialog = own.get();
    made(*dialog);
  } else {
    QPointer<QFileDialog>& kept = keptDialogs_[key];
    if (!kept || kept->parentWidget() != parent_) {
      kept = new QFileDialog(parent_);
      made(*kept);
    }
    dialog = kept;
    clearChoice(*dialog);
  }
  // Where a new one opens, not where a kept one was itself left.
  const QString& folder = startFolder(ownFolder);
  if (!folder.isEmpty()) dialog->setDirectory(folder);
  return dialog;
}

std::optional<QString> QtDialogs::chooseSaveLocation(const SavePanel& panel) {
  const QString key =
      QStringList{QStringLiteral("save"), panel.title, panel.allowedSuffixes.join(QLatin1Char(' '))}
          .join(QLatin1Char('\n'));
  std::unique_ptr<QFileDialog> own;
  QFileDialog* const dialog = shownDialog(
      key, panel.directory, own, [&panel](QFileDialog& made) { setUpSaveDialog(made, panel); });
  dialog->selectFile(panel.suggestedName);
  const int answer = dialog->exec();
  lastFolder_ = folderLeftIn(*dialog, answer);
  closeCompletions(*dialog);
  if (answer != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().front();
}

void QtDialogs::openUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

bool QtDialogs::waitFor(DialogWait& wait) {
  if (wait.isDone()) return true;
  QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::NoButton,
                  boxOwner());
  QAbstractButton* const cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box.setEscapeButton(cancel);
  const auto follow = [&box, &wait] {
    box.setText(breakableLongWords(wait.message(), box.fontMetrics()));
    box.setInformativeText(breakableLongWords(wait.informativeText(), box.fontMetrics()));
    if (wait.isDone()) box.done(QDialog::Accepted);
  };
  follow();
  QObject::connect(&wait, &DialogWait::changed, &box, follow);
  box.exec();
  return box.clickedButton() != cancel && wait.isDone();
}

}  // namespace glimra
