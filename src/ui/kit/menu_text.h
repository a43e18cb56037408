#pragma once

#include <QString>

namespace glimra {

// `text` as a menu item or button shows it literally: every "&" doubled, so a name such as
// "Photos & Icons" never turns a letter into a keyboard mnemonic.
QString literalMenuText(const QString& text);

}  // namespace glimra
