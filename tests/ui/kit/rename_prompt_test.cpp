/*
 * Checks renaming on three levels: the rule that decides whether typed text counts as a new name,
 * the dialog driven by synthetic keys, and the blocking call that shows it modally. After Return
 * newName() holds the typed text, after Escape nothing. The dialog tests show and activate the
 * window before they type, since keyboard focus needs an active window.
 */
#include "ui/kit/rename_prompt.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace glimra {
namespace {

TEST(RenamePrompt, AcceptsOnlyANewNonEmptyName) {
  const QString composed = QString::fromUtf8("Caf\u00e9");
  const QString decomposed = QString::fromUtf8("Cafe\u0301");
  const struct {
    QString current;
    QString field;
    // The field is trimmed but the current name is not, so " Cat " left untouched still yields
    // "Cat". U+2028 is trimmed as white space, and composed and decomposed accents count as the
    // same name.
    std::optional<QString> expected;
  } cases[] = {
      {"Cat", "Cat", std::nullopt},       {"Cat", "  Dog  ", QString("Dog")},
      {"Cat", "", std::nullopt},          {"Cat", " \n\t \r\n", std::nullopt},
      {" Cat ", " Cat ", QString("Cat")}, {composed, decomposed, std::nullopt},
      {"Cat", "Cat\u2028", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(renamedName(c.current, c.field), c.expected) << c.field.toStdString();
  }
}

TEST(RenamePrompt, OpensWithTheWholeNameSelectedAndFocused) {
  RenamePrompt prompt("Sticker <b>1</b>");
  prompt.show();
  QApplication::setActiveWindow(&prompt);
  EXPECT_EQ(prompt.field()->text(), "Sticker <b>1</b>");
  EXPECT_EQ(prompt.field()->selectedText(), "Sticker <b>1</b>");
  EXPECT_EQ(prompt.focusWidget(), prompt.field());
  EXPECT_EQ(prompt.field()->size(), QSize(240, 22));
  EXPECT_TRUE(prompt.saveButton()->isDefault());
}

TEST(RenamePrompt, ReturnSavesAndEscapeCancels) {
  {
    RenamePrompt prompt("Cat");
    prompt.show();
    QApplication::setActiveWindow(&prompt);
    QTest::keyClicks(prompt.field(), "Dog");
    QTest::keyClick(prompt.field(), Qt::Key_Return);
    EXPECT_EQ(prompt.newName(), QString("Dog"));
  }
  {
    RenamePrompt prompt("Cat");
    prompt.show();
    QApplication::setActiveWindow(&prompt);
    QTest::keyClicks(prompt.field(), "Dog");
    QTest::keyClick(prompt.field(), Qt::Key_Escape);
    EXPECT_EQ(prompt.result(), QDialog::Rejected);
    EXPECT_EQ(prompt.newName(), std::nullopt);
  }
}

TEST(RenamePrompt, ModalPromptReturnsTheSavedName) {
  // Queued before the blocking call, this runs in the prompt's own event loop; its click is what
  // lets promptForRename return.
  QTimer::singleShot(0, [] {
    auto* prompt = qobject_cast<RenamePrompt*>(QApplication::activeModalWidget());
    ASSERT_NE(prompt, nullptr);
    prompt->field()->setText("Renamed");
    prompt->saveButton()->click();
  });
  EXPECT_EQ(promptForRename("Original"), QString("Renamed"));
}

}  // namespace
}  // namespace glimra
