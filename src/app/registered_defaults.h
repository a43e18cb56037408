#pragma once

namespace glimra {

class UserDefaults;

// The settings that stand in for keys the user never set, registered at every launch, and
// the settings window's first tab, written at every launch so it opens on General.
void registerAppDefaults(UserDefaults& defaults);

}  // namespace glimra
