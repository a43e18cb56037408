#pragma once

#include <optional>

class QAbstractButton;
class QKeyEvent;

namespace glimra {

// Where an arrow, Home or End key takes the keys along a row or list of `count` items from
// item `current`: the one before (Left, Up) or after (Right, Down), stopping at the ends, or
// the first or last. Nothing for any other key, or when there are no items.
std::optional<int> keyStep(int key, int current, int count);

// Return, or the keypad's Enter, without a modifier: what presses a button as Space does.
bool isPlainReturn(const QKeyEvent& event);
// Space, Return or Enter without a modifier: what works a control as a click does.
bool isPlainPress(const QKeyEvent& event);
// Clicks `button` when `event` is a plain Return, as Space already does, and says whether it
// did; a button's key handler passes on what it did not take.
bool clickedByReturn(QAbstractButton& button, const QKeyEvent& event);

}  // namespace glimra
