#pragma once

#include <QByteArray>

namespace glimra {

// The document `data` with every length of a basic shape (rect, circle, ellipse, line) that is
// written with a unit or a percent sign rewritten as the plain number of user units the cut's
// import reads from it. A renderer that takes units its own way (Qt's converts millimetres at
// 90 an inch on a rectangle's width and drops them on its x) then draws the shapes where the
// cut runs. `data` itself when no such length is found, or when the document is not UTF-8
// text; nothing else in it changes.
QByteArray svgShapeLengthsInUserUnits(const QByteArray& data);

}  // namespace glimra
