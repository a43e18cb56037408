#include "ui/kit/qt_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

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

QString nameFilter(const QStringList& suffixes) {
  if (suffixes.isEmpty()) return {};
  QStringList patterns;
  for (const auto& suffix : suffixes) patterns << QStringLiteral("*.") + suffix;
  return patterns.join(QLatin1Char(' '));
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

AlertAnswer QtDialogs::runAlert(const Alert& alert) {
  QMessageBox box(iconFor(alert.style), QString(), alert.message, QMessageBox::NoButton, parent_);
  box.setInformativeText(alert.informativeText);
  std::vector<QAbstractButton*> buttons;
  for (const auto& title : alert.buttons)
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
  if (panel.chooseFolders) {
    QFileDialog dialog(parent_, panel.title, panel.directory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!panel.prompt.isEmpty()) dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    if (!panel.message.isEmpty()) dialog.setToolTip(panel.message);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().front()};
  }
  const auto filter = nameFilter(panel.allowedSuffixes);
  if (panel.allowsMultiple)
    return QFileDialog::getOpenFileNames(parent_, panel.title, panel.directory, filter);
  const auto file = QFileDialog::getOpenFileName(parent_, panel.title, panel.directory, filter);
  return file.isEmpty() ? QStringList() : QStringList{file};
}

std::optional<QString> QtDialogs::chooseSaveLocation(const SavePanel& panel) {
  QFileDialog dialog(parent_, panel.title, panel.directory, nameFilter(panel.allowedSuffixes));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(panel.suggestedName);
  if (!panel.allowedSuffixes.isEmpty()) dialog.setDefaultSuffix(panel.allowedSuffixes.front());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

void QtDialogs::openUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

}  // namespace glimra
