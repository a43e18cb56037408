/*
 * Builds a modal rename dialog and turns its outcome into a name to apply, or nothing. The prompt
 * blocks in exec(), the button box maps Save and Cancel to accept and reject, and newName() then
 * reads the dialog result and the field. The comparison with the current name is a free function,
 * so it works without a dialog.
 */
#include "ui/kit/rename_prompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace glimra {

std::optional<QString> renamedName(const QString& currentName, const QString& fieldText) {
  const QString trimmed = fieldText.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // "é" as one code point and as "e" plus a combining accent both normalize to the same form C, so
  // they count as no change. A current name "Trip " saved untouched trims to "Trip", which differs
  // and is returned.
  if (trimmed.normalized(QString::NormalizationForm_C) ==
      currentName.normalized(QString::NormalizationForm_C)) {
    return std::nullopt;
  }
  return trimmed;
}

RenamePrompt::RenamePrompt(const QString& currentName, QWidget* parent)
    : QDialog(parent),
      currentName_(currentName),
      field_(new QLineEdit(currentName, this)),
      save_(new QPushButton(QStringLiteral("Save"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
  setWindowTitle(QStringLiteral("Rename"));
  setModal(true);

  auto* icon = new QLabel(this);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()
                      ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                      .pixmap(iconSize, iconSize));
  icon->setAlignment(Qt::AlignTop);

  auto* message = new QLabel(QStringLiteral("Rename"), this);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  // Plain text: a name is never read as markup.
  auto* informative = new QLabel(this);
  informative->setTextFormat(Qt::PlainText);
  informative->setText(QStringLiteral("Enter a new name for “") + currentName +
                       QStringLiteral("”."));
  informative->setWordWrap(true);

  field_->setFixedSize(240, 22);
  field_->selectAll();

  auto* buttons = new QDialogButtonBox(this);
  // The button's role decides which signal the box emits, accepted for Save and rejected for
  // Cancel, so neither button needs its own connection.
  buttons->addButton(save_, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  save_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* text = new QVBoxLayout;
  text->addWidget(message);
  text->addWidget(informative);
  text->addWidget(field_);
  text->addWidget(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(icon);
  layout->addLayout(text);
  // Keeps the dialog at its layout's size hint, so the user can't resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  field_->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> RenamePrompt::newName() const {
  // The result also stays Rejected until the dialog is accepted, so asking before then gives
  // nothing.
  if (result() != QDialog::Accepted) return std::nullopt;
  return renamedName(currentName_, field_->text());
}

std::optional<QString> promptForRename(const QString& currentName, QWidget* parent) {
  RenamePrompt prompt(currentName, parent ? parent : QApplication::activeWindow());
  prompt.exec();
  // The prompt is only hidden after exec(), so its field can still be read here.
  return prompt.newName();
}

}  // namespace glimra
