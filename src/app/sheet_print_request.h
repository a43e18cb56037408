#pragma once

#include <qcoro/qcorotask.h>

#include "render/print_job_request.h"

namespace glimra {

class AppState;
class WorkerPool;
struct SheetRenderSnapshot;

// The print request of the sheet copied in `sheet`, on the thread that calls it: the placed
// stickers' files put in place, then the sheet drawn and encoded (see buildPrintRequest).
PrintJobRequest printRequestOf(const SheetRenderSnapshot& sheet);

// The print request of the sheet open in `state`: the sheet is copied at the call, and drawn
// and encoded on `worker` while the window goes on answering. Errors of the drawing are thrown
// at the co_await.
QCoro::Task<PrintJobRequest> drawPrintRequest(const AppState& state, WorkerPool& worker);

}  // namespace glimra
