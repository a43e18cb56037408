#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <functional>
#include <optional>

#include "document_fixture.h"
#include "model/session_document.h"
#include "platform/file_io.h"
#include "platform/owned_file.h"
#include "platform/undo_manager.h"
#include "state/kept_aside_at_end.h"
#include "support/event_wait.h"
#include "support/refused_renames.h"

namespace glimra {
namespace {

using testing::DocumentFixture;
using testing::RefusedRenames;
using namespace std::chrono_literals;

struct DocumentChangedElsewhere : DocumentFixture {
  QByteArray bytes(const QString& file) const {
    QFile opened(file);
    return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray();
  }
  // As a sync tool or a copy from elsewhere puts a file in place: written beside, then moved.
  void putInPlace(const QString& file, const QByteArray& content) const {
    const QString beside = file + ".incoming";
    writeFileAtomically(beside, content);
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(beside, file));
  }
  // The files a save kept beside `name` ("a.glimra" -> "a <date and time>.glimra").
  QStringList keptBeside(const QString& name) const {
    const QFileInfo info(path(name));
    QStringList kept =
        QDir(folder.path())
            .entryList({info.completeBaseName() + " *." + info.suffix()}, QDir::Files, QDir::Name);
    for (QString& file : kept) file = path(file);
    return kept;
  }
  void addCopies(int copies) {
    auto settings = state->sheetSettings();
    settings.sheetCopies += copies;
    state->setSheetSettings(settings);
  }
  // A layout of one sticker saved at `file`; its file as the writes know it.
  OwnedFile& saveLayoutOfOne(const QString& file) {
    layOut({makeSticker("heart")}, {0});
    EXPECT_TRUE(state->writeDocument(file));
    return state->documentFiles().writer().ownedFile();
  }
  // What another program puts in place.
  const QByteArray theirs = "{\"from\": \"another program\"}";
  static QString keptMessage(const QString& kept) {
    return "\u201Ca.glimra\u201D was changed by another program. That file was kept as \u201C" +
           kept + "\u201D and what Glimra shows was saved in its place.";
  }
};

// Another program may put its own version where the open layout is kept (a sync tool bringing
// one made on another computer, a backup restored, a copy edited elsewhere): the next save keeps
// that file beside under a name of its own and says where, rather than write over it. The same
// file touched, or written again as it was, or gone, is simply saved. Whether Glimra knows the
// file from opening it or from saving it.
TEST_F(DocumentChangedElsewhere, AnotherProgramsVersionIsKeptNotWrittenOver) {
  const Sticker heart = makeSticker("heart");
  const QString file = path("a.glimra");
  layOut({heart}, {0});
  ASSERT_TRUE(state->writeDocument(file));
  const QByteArray older = bytes(file);  // one placement: another size than the layout's own
  struct Case {
    const char* name;
    std::function<void(const QByteArray& ours)> change;
    bool keptOlder;
  };
  const Case cases[] = {
      {"another program's bytes", [&](const QByteArray&) { putInPlace(file, older); }, true},
      {"touched",
       [&](const QByteArray&) { ::utimensat(AT_FDCWD, QFile::encodeName(file), nullptr, 0); },
       false},
      {"rewritten with the same bytes", [&](const QByteArray& ours) { putInPlace(file, ours); },
       false},
      {"deleted", [&](const QByteArray&) { QFile::remove(file); }, false},
  };
  for (const bool opened : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (opened ? ", opened" : ", saved here"));
      state = makeState();
      layOut({heart}, {0, 0, 0});
      ASSERT_TRUE(state->writeDocument(file));
      if (opened) {
        state = makeState();
        UndoManager undo;
        ASSERT_TRUE(state->openDocument(file, &undo));
      }
      const auto placements = state->placements();
      c.change(bytes(file));
      addCopies(1);
      dialogs.alerts.clear();
      if (c.keptOlder) dialogs.alertAnswers.push_back({});

      ASSERT_TRUE(state->save());
      const QStringList kept = keptBeside("a.glimra");
      if (c.keptOlder) {
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(bytes(kept.front()), older) << "kept byte for byte";
        ASSERT_EQ(dialogs.alerts.size(), 1u);
        EXPECT_EQ(dialogs.alerts.front().message, keptMessage(kept.front()));
      } else {
        EXPECT_TRUE(kept.isEmpty());
        EXPECT_TRUE(dialogs.alerts.empty());
      }
      EXPECT_EQ(SessionDocument::read(file).placements, placements) << "the layout was saved";
      EXPECT_FALSE(state->documentModified());
      for (const QString& aside : kept) QFile::remove(aside);
    }
  }
}

// A save of photos takes seconds, and another program may put its version in place while it
// writes (a sync tool finishing its copy): the look just before the written file is renamed
// into place finds that version, keeps it beside and says so, at once or, when Glimra is
// ending, at the next start.
TEST_F(DocumentChangedElsewhere, AVersionPutInPlaceWhileTheSaveWritesIsKept) {
  const QString file = path("a.glimra");
  OwnedFile& owned = saveLayoutOfOne(file);
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "ending" : "told now");
    // The written file is whole beside its target: what another program does now is found
    // by nothing but a look just before the rename.
    owned.atMoments({.beforePlace = [&] {
      ASSERT_EQ(keptBeside("a.glimra").size(), 0);
      ASSERT_EQ(stagedFilesOf(file).size(), 1);
      putInPlace(file, theirs);
    }});
    if (ending) state->keptAsideTeller().noteForTheNextStart();
    addCopies(1);
    const int copies = state->sheetSettings().sheetCopies;
    dialogs.alerts.clear();
    if (!ending) dialogs.alertAnswers.push_back({});

    ASSERT_TRUE(state->save());
    owned.atMoments({});
    const QStringList kept = keptBeside("a.glimra");
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytes(kept.front()), theirs);
    EXPECT_EQ(SessionDocument::read(file).settings.sheetCopies, copies) << "the layout was saved";
    EXPECT_FALSE(state->documentModified());
    if (ending) {
      EXPECT_TRUE(dialogs.alerts.empty());
      EXPECT_EQ(takeKeptAsideAtEnd(defaults), keptMessage(kept.front()));
    } else {
      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_EQ(dialogs.alerts.front().message, keptMessage(kept.front()));
    }
    QFile::remove(kept.front());
  }
}

// Save As to a new name replaces only what the save panel showed there, which the user agreed
// to replace: a file another program puts at that name after the panel answered (a sync tool,
// a copy from elsewhere), held here just before the written file is put in place, is kept
// beside under a dated name and said, as a save of the layout's own file does. Also on a stick
// mounted through FUSE, which has no rename that refuses a taken name.
TEST_F(DocumentChangedElsewhere, SaveAsKeepsAFilePutAtTheChosenNameAfterThePanel) {
  const QString chosen = path("b.glimra");
  const QByteArray shown = "{\"from\": \"the file the panel showed\"}";
  struct Case {
    const char* name;
    bool shownInPanel;
    bool putAfterPanel;
  };
  const Case cases[] = {
      {"a new name, another program's file put there", false, true},
      {"the file the panel showed, replaced by another program's", true, true},
      {"the file the panel showed, as it was", true, false},
  };
  for (const bool stick : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (stick ? ", on a stick" : ""));
      std::optional<RefusedRenames> fuse;
      if (stick) fuse.emplace(folder.path());
      state = makeState();
      OwnedFile& owned = saveLayoutOfOne(path("a.glimra"));
      QFile::remove(chosen);
      if (c.shownInPanel) writeFileAtomically(chosen, shown);
      if (c.putAfterPanel) owned.atMoments({.beforePlace = [&] { putInPlace(chosen, theirs); }});
      addCopies(1);
      const int copies = state->sheetSettings().sheetCopies;
      dialogs.alerts.clear();
      dialogs.saveAnswers.push_back(chosen);
      if (c.putAfterPanel) dialogs.alertAnswers.push_back({});

      ASSERT_TRUE(state->saveAs());
      owned.atMoments({});
      EXPECT_EQ(SessionDocument::read(chosen).settings.sheetCopies, copies) << "saved";
      EXPECT_EQ(state->documentURL(), std::optional(chosen));
      const QStringList kept = keptBeside("b.glimra");
      if (!c.putAfterPanel) {
        EXPECT_TRUE(kept.isEmpty());
        EXPECT_TRUE(dialogs.alerts.empty());
        continue;
      }
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(bytes(kept.front()), theirs) << "kept byte for byte";
      ASSERT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_EQ(dialogs.alerts.front().message,
                "\u201Cb.glimra\u201D was changed by another program. That file was kept as "
                "\u201C" +
                    kept.front() + "\u201D and what Glimra shows was saved in its place.");
      QFile::remove(kept.front());
    }
  }
}

// However the moments of a save fall, a version another program renames into place is never
// written over: while the file that was there (touched by a sync tool, so read whole for its
// digest) is read, just before the written file is put in place, and just after, before Glimra
// notes what it wrote. It ends up kept beside, and said, once the next save has been made.
TEST_F(DocumentChangedElsewhere, AVersionRenamedInAtAnyMomentOfTheSaveIsKept) {
  const QString file = path("a.glimra");
  OwnedFile& owned = saveLayoutOfOne(file);
  const auto putTheirs = [&] { putInPlace(file, theirs); };
  const std::pair<const char*, OwnedFile::Moments> moments[] = {
      {"while the file touched is read for its digest", {.whileDigestRead = putTheirs}},
      {"between the look and the placing", {.beforePlace = putTheirs}},
      {"right after the placing", {.afterPlace = putTheirs}},
  };
  for (const auto& [name, moment] : moments) {
    SCOPED_TRACE(name);
    // Touched (a time of its own, whatever the clock's grain): the same bytes under a new stamp.
    const struct timespec touched[2] = {{0, UTIME_OMIT}, {1'600'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file), touched, 0), 0);
    owned.atMoments(moment);
    addCopies(1);
    dialogs.alerts.clear();
    dialogs.alertAnswers = {{}, {}};
    ASSERT_TRUE(state->save());
    owned.atMoments({});
    addCopies(1);
    ASSERT_TRUE(state->save());

    const QStringList kept = keptBeside("a.glimra");
    EXPECT_EQ(SessionDocument::read(file).settings.sheetCopies, state->sheetSettings().sheetCopies);
    EXPECT_EQ(kept.size(), 1) << "theirs written over";
    if (kept.size() == 1) {
      EXPECT_EQ(bytes(kept.front()), theirs);
      EXPECT_EQ(dialogs.alerts.size(), 1u);
      EXPECT_TRUE(dialogs.alerts.size() == 1 &&
                  dialogs.alerts.front().message == keptMessage(kept.front()));
    }
    for (const QString& aside : kept) QFile::remove(aside);
  }
}

// A layout opened through a symbolic link (a synced folder linked in): every save writes
// through the link, which stays, and another program's version of the file it leads to is
// kept beside that file.
TEST_F(DocumentChangedElsewhere, ALayoutOpenedThroughALinkIsSavedThroughIt) {
  const Sticker heart = makeSticker("heart");
  ASSERT_TRUE(QDir(folder.path()).mkpath("synced"));
  const QString target = path("synced/real.glimra");
  const QString link = path("a.glimra");
  layOut({heart}, {0});
  ASSERT_TRUE(state->writeDocument(target));
  const QByteArray older = bytes(target);
  ASSERT_TRUE(QFile::link("synced/real.glimra", link));
  state = makeState();
  UndoManager undo;
  ASSERT_TRUE(state->openDocument(link, &undo));

  addCopies(1);
  ASSERT_TRUE(state->save());
  EXPECT_TRUE(QFileInfo(link).isSymLink()) << "a save replaced the link";
  putInPlace(target, older);
  addCopies(1);
  dialogs.alerts.clear();
  dialogs.alertAnswers.push_back({});
  ASSERT_TRUE(state->save());
  EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was moved aside";
  const QStringList kept =
      QDir(path("synced")).entryList({"real *.glimra"}, QDir::Files | QDir::NoSymLinks);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(bytes(path("synced/" + kept[0])), older);
  EXPECT_EQ(dialogs.alerts.size(), 1u);
  const int copies = state->sheetSettings().sheetCopies;
  EXPECT_EQ(SessionDocument::read(target).settings.sheetCopies, copies);

  addCopies(1);
  ASSERT_TRUE(state->save());
  EXPECT_EQ(SessionDocument::read(target).settings.sheetCopies, copies + 1)
      << "a later save missed the file";
  EXPECT_EQ(dialogs.alerts.size(), 1u);
}

// Every road that writes over the document's own file looks first; a file the user named in
// the save panel, which asked before replacing it, is written as it is.
TEST_F(DocumentChangedElsewhere, OnlyTheDocumentsOwnFileIsLookedAt) {
  const Sticker heart = makeSticker("heart");
  const QString file = path("a.glimra");
  const QByteArray another = "{\"from\": \"another program\"}";
  struct Case {
    const char* name;
    std::function<void()> save;
    bool kept;
  };
  const Case cases[] = {
      {"Save As onto its own file",
       [&] {
         dialogs.saveAnswers.push_back(file);
         EXPECT_TRUE(state->saveAs());
       },
       true},
      {"the automatic save",
       [&] {
         defaults.setBool("autoSave", true);
         addCopies(1);
         clock.advance(3s);
         EXPECT_TRUE(
             QTest::qWaitFor([&] { return !state->isAutosaving(); }, testing::kEventWaitCapMs));
         defaults.setBool("autoSave", false);
       },
       true},
      {"the save at an unsaved-changes prompt",
       [&] {
         addCopies(1);
         dialogs.alertAnswers.push_front({0, false});  // "Save"
         EXPECT_TRUE(state->askToSaveChanges().has_value());
       },
       true},
      {"Save As onto another file",
       [&] {
         putInPlace(path("b.glimra"), another);
         dialogs.saveAnswers.push_back(path("b.glimra"));
         EXPECT_TRUE(state->saveAs());
       },
       false},
      {"an untitled layout's first save",
       [&] {
         state = makeState();
         layOut({heart}, {0});
         EXPECT_TRUE(state->writeDocument(file));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = makeState();
    layOut({heart}, {0});
    ASSERT_TRUE(state->writeDocument(file));
    putInPlace(file, another);
    dialogs.alerts.clear();
    if (c.kept) dialogs.alertAnswers.push_back({});

    c.save();
    const QStringList kept = keptBeside(QFileInfo(*state->documentURL()).fileName());
    if (c.kept) {
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(bytes(kept.front()), another);
      EXPECT_EQ(dialogs.alerts.back().message, keptMessage(kept.front()));
    } else {
      EXPECT_TRUE(kept.isEmpty());
    }
    EXPECT_NE(bytes(*state->documentURL()), another) << "the layout was saved";
    for (const QString& aside : kept) QFile::remove(aside);
  }
}

}  // namespace
}  // namespace glimra
