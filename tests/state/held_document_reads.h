#pragma once

#include "state/app_state.h"
#include "support/held_reads.h"

namespace glimra::testing {

// Holds each layout read of a state as it begins, until let go.
using HeldDocumentReads = HeldReads<AppState, &AppState::documentReadBegins>;

}  // namespace glimra::testing
