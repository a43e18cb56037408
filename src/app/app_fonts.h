#pragma once

namespace glimra {

// Makes the bundled display face ("Jost") available to the interface by name; the monospaced
// face comes from the system. Returns how many font files were registered.
int registerAppFonts();

}  // namespace glimra
