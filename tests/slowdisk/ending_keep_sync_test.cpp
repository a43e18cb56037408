#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "state/document_files.h"
#include "state/document_fixture.h"
#include "state/ending_notes.h"
#include "state/layout_recovery.h"
#include "sync_watch.h"

namespace glimra::testing {
namespace {

// The desktop kills a process it told to end within seconds, and on a slow disk a single sync
// takes longer than that: the layout kept at the ending and the note that names it for the next
// start are put in place without a sync, which the system keeps however the process ends. With
// a sync each, a layout kept beside a save held up by the disk was lost with it.
TEST_F(DocumentFixture, TheEndingKeepsTheLayoutAndItsNoteWithoutASync) {
  layOut({makeSticker("heart")}, {0});
  QCoreApplication::processEvents();
  defaults.waitForWrites();

  const SyncWatch syncs;
  defaults.endWithoutSyncing();
  LayoutRecovery& recovery = state->documentFiles().recovery();
  const LayoutRecovery::Kept kept = recovery.startKeeping().result();
  ASSERT_TRUE(kept.path) << kept.failure.toStdString();
  EXPECT_GT(QFileInfo(*kept.path).size(), 0);
  recovery.note(kept);
  defaults.waitForWrites();
  EXPECT_EQ(syncs.onMainThread() + syncs.elsewhere(), 0);

  const UserDefaults written(defaults.filePath());
  const std::optional<json::Value> note = written.object(EndingNotes::kRecoveredLayoutKey);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->value("path", std::string()), kept.path->toStdString());
}

}  // namespace
}  // namespace glimra::testing
