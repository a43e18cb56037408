#pragma once

#include <QString>
#include <QStringList>

namespace glimra {

// `text` as a menu item or button shows it literally: every "&" doubled, so a name such as
// "Photos & Icons" never turns a letter into a keyboard mnemonic.
QString literalMenuText(const QString& text);

// `titles` shown literally as a row of buttons, each with an Alt key of its own where one is
// left: the first letter of a word no title before it took, else any letter not taken.
QStringList withAltKeys(const QStringList& titles);

}  // namespace glimra
