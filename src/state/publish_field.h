#pragma once

#include <utility>

namespace glimra {

// Assigns an observable field of a state object and announces the assignment with the field's
// signal, also when the value did not change: autosave and the views rely on hearing of
// every assignment.
template <class Owner, class T, class Signal>
void publishField(Owner* owner, T& field, T value, Signal signal) {
  field = std::move(value);
  emit(owner->*signal)();
}

}  // namespace glimra
