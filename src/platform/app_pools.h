#pragma once

#include <QThreadPool>

namespace glimra {

// The application's own threads for work that blocks or runs long. Qt's raster painting hands
// parallel work (large images scaled or converted) to Qt's shared pool and waits for it on the
// main thread, so that pool is left to Qt alone: a photo traced or a file synced there held the
// window as long. Each pool is made, named and sized at its first use; a job on one never
// waits for a job of the same pool, which would hold it for good once every thread waited.

// The threads for bulk work on many files at once (a library's images decoded, their copies
// written), at background weight: one for every two cores. Work on every core left Qt's
// threads, and the main thread's own allocations, waiting their turn behind it.
QThreadPool& bulkWorkPool();

// The import's lanes, each storing and tracing one photo at a time once it has been read: one
// for every core, at background weight, so that the window's threads take a core first. No read
// of the user's files runs here, so a photo stored waits for its outline behind no share that
// stopped answering. The process does not wait for it as it ends: the quit waits for the imports
// the library lists, in the open, and what is left then is a photo nobody wants any more.
QThreadPool& importPool();

// Work nobody waits for, at background weight: the subject network read ahead of a Remove
// Background. The process does not wait for it as it ends.
QThreadPool& backgroundPool();

// Remove Background, one photo at a time: its subject found and its cut-out written.
QThreadPool& subjectPool();

// The reads of the user's files: the layouts and templates being opened (and a kept layout
// looked at, at start), the photos being imported. A share or a phone that stops answering
// holds a read for as long as it likes, and the work it was for may be given up meanwhile; such
// a read must hold nothing of what comes after. So each read has a thread of its own, and those
// who read take their own turns: an open reads one file, and the photos of one drop, folder or
// choice of files read a few at a time as one source (SourceReads), the rest of them waiting
// there rather than here. The pool only bounds the threads, far above what ordinary use reads at
// once, so that only many sources stalled at once would hold a read after them. Nothing runs here
// past the read itself: what follows it (writing images, storing, tracing) goes to the work's own
// lanes, once the work is found not given up. The process does not wait for it as it ends.
QThreadPool& userFileReadPool();

// The images of layouts and templates being opened written into their documents' folders, one
// open after another, once their files have been read. The process does not wait for it as it
// ends: the open it was for has been given up.
QThreadPool& documentAssetPool();

// The reads of sticker and library packages the user hands over, drops or imports, each
// materialising its stickers' images in the packages folder, which is emptied at every start.
// A package on a share that stopped answering may never be read: the process does not wait for
// it as it ends, and there are threads enough that reads held that way leave later ones a
// thread of their own.
QThreadPool& packageReadPool();

// Short work someone waits for, which waits for nothing itself: the last run's set-aside
// packages removed before the library loads, the full decode of a photo beside Remove
// Background's search for its subject.
QThreadPool& waitedWorkPool();

// The placements' cuts the window draws, resolved where the window does not wait for them: a
// detailed drawing's knife may take seconds, while the window shows the last cut meanwhile.
// Half the cores, so that the window's own threads and Qt's, which its painting waits on, keep
// theirs. The process does not wait for it as it ends: a cut nobody will see is worth nothing.
QThreadPool& cutResolutionPool();

// The canvas's pictures of detailed cut lines (hundreds of rings), drawn where the window does
// not wait for them while the picture of another zoom stands in. The process does not wait for
// it as it ends: a picture nobody will see is worth nothing.
QThreadPool& cutPicturePool();

// What main returns, once the application object has gone: the process ends with `code` at
// once, without the static objects' teardown, when a pool the process does not wait for still
// runs work (its libraries would be torn down under it, and the pool's own end would wait for
// it); otherwise `code` is given back.
int endLeavingUnwaitedWork(int code);

}  // namespace glimra
