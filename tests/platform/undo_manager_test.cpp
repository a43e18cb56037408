#include "platform/undo_manager.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <vector>

namespace glimra {
namespace {

// A tiny document edited the way application state edits: set a value, register the setter
// of the old value as the inverse and name the step, also while undoing or redoing (then under
// the setter's default name, as an inverse that is another command names its own).
struct Counter {
  UndoManager* undo = nullptr;
  int value = 0;

  void set(int newValue, const QString& name = "Change") {
    const int old = value;
    value = newValue;
    if (undo == nullptr) return;
    undo->registerUndo([this, old] { set(old); });
    undo->setActionName(name);
  }
};

void endEvent() {
  QCoreApplication::processEvents();
}

TEST(UndoManager, UndoRedoChainsKeepNames) {
  UndoManager undo;
  Counter counter{&undo};
  counter.set(1, "Move");
  endEvent();
  counter.set(2, "Resize");
  endEvent();
  EXPECT_EQ(undo.undoActionName(), "Resize");

  undo.undo();
  EXPECT_EQ(counter.value, 1);
  EXPECT_EQ(undo.redoActionName(), "Resize");
  EXPECT_EQ(undo.undoActionName(), "Move");
  undo.undo();
  EXPECT_EQ(counter.value, 0);
  EXPECT_FALSE(undo.canUndo());
  undo.redo();
  EXPECT_EQ(undo.undoActionName(), "Move");
  EXPECT_EQ(undo.redoActionName(), "Resize");
  undo.redo();
  EXPECT_EQ(counter.value, 2);
  EXPECT_EQ(undo.undoActionName(), "Resize");
  EXPECT_FALSE(undo.canRedo());
  undo.undo();
  EXPECT_EQ(counter.value, 1);

  counter.set(5, "Delete");  // a new edit drops what could be redone
  endEvent();
  EXPECT_FALSE(undo.canRedo());
  undo.undo();
  EXPECT_EQ(counter.value, 1);
}

TEST(UndoManager, OneEventOrOneExplicitGroupIsOneStep) {
  UndoManager undo;
  Counter a{&undo}, b{&undo};
  a.set(1);
  b.set(1);
  a.set(2, "Paste");
  endEvent();
  undo.undo();
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(b.value, 0);
  undo.redo();
  EXPECT_EQ(a.value, 2);
  EXPECT_EQ(b.value, 1);

  // A slider drag spans many events but is one step.
  undo.beginGrouping();
  for (int v = 3; v <= 9; ++v) {
    a.set(v, "Change Cut Margin");
    endEvent();
  }
  undo.endGrouping();
  endEvent();
  EXPECT_EQ(undo.undoActionName(), "Change Cut Margin");
  undo.undo();
  EXPECT_EQ(a.value, 2);
}

TEST(UndoManager, AnUndoThatRegistersNothingLeavesNoRedo) {
  UndoManager undo;
  int calls = 0;
  undo.registerUndo([&calls] { ++calls; });
  undo.setActionName("Forget");
  endEvent();
  undo.undo();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(undo.canRedo());
  EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManager, UndoClosesTheOpenEventGroupFirst) {
  UndoManager undo;
  Counter counter{&undo};
  counter.set(4, "Move");  // same event as the undo: nothing has returned to the loop yet
  undo.undo();
  EXPECT_EQ(counter.value, 0);
  EXPECT_TRUE(undo.canRedo());
}

TEST(UndoManager, RemoveAllActionsForgetsEverything) {
  UndoManager undo;
  Counter counter{&undo};
  counter.set(1);
  endEvent();
  counter.set(2);
  endEvent();
  undo.undo();
  undo.removeAllActions();
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(undo.canRedo());
  EXPECT_TRUE(undo.undoActionName().isEmpty());
}

TEST(UndoManager, AGuardedUndoRunsOnItsOwnerOnlyWhileTheOwnerLives) {
  UndoManager undo;
  QObject kept;
  std::vector<QObject*> ranOn;
  const auto record = [&ranOn](QObject& owner) { ranOn.push_back(&owner); };

  registerGuardedUndo(kept, nullptr, "Nothing", record);  // no manager: nothing to register
  registerGuardedUndo(kept, &undo, "Keep", record);
  EXPECT_EQ(undo.undoActionName(), "Keep");
  endEvent();
  {
    QObject gone;
    registerGuardedUndo(gone, &undo, "Gone", record);
    endEvent();
  }
  undo.undo();
  EXPECT_TRUE(ranOn.empty()) << "the owner of the step no longer exists";
  undo.undo();
  EXPECT_EQ(ranOn, std::vector<QObject*>{&kept});
}

// A step given now whose edit lands later stands on the stack from the start: what lands takes
// its place there, whatever was done above it meanwhile, and empties no redo; Undo while it
// waits gives it up, with a redo that gives it again; a landing that changes nothing leaves no
// step, and one that cannot land yet leaves the step waiting.
TEST(UndoManager, APendingStepStandsInPlaceUntilItsEditLands) {
  UndoManager undo;
  Counter counter{&undo};
  counter.set(1, "Move");
  endEvent();
  int givenAgain = 0;
  const auto give = [&] {
    return undo.registerPending("Resize", [&] { undo.registerUndo([&] { ++givenAgain; }); });
  };
  const UndoManager::StepID resize = give();
  EXPECT_EQ(undo.undoActionName(), "Resize");
  counter.set(2, "Rotate");  // given after it, landed before it
  endEvent();
  undo.undo();
  EXPECT_EQ(undo.redoActionName(), "Rotate");

  EXPECT_FALSE(undo.landInto(resize, [] { return false; })) << "cannot land yet";
  EXPECT_TRUE(undo.landInto(resize, [&] {
    counter.set(5, "Resize Sticker");
    return true;
  }));
  EXPECT_EQ(counter.value, 5);
  EXPECT_EQ(undo.undoActionName(), "Resize Sticker") << "the landing names its step";
  EXPECT_EQ(undo.redoActionName(), "Rotate") << "a landing empties no redo";
  undo.undo();
  EXPECT_EQ(counter.value, 1) << "the landed edit is taken back in its place";
  EXPECT_EQ(undo.undoActionName(), "Move");

  // Undone while it waits: given up, lands nowhere, and Redo gives it again.
  const UndoManager::StepID pack = give();
  undo.undo();
  EXPECT_EQ(undo.undoActionName(), "Move") << "the step before it stays";
  EXPECT_EQ(undo.redoActionName(), "Resize");
  EXPECT_FALSE(undo.landInto(pack, [] { return true; }));
  undo.redo();
  EXPECT_EQ(givenAgain, 1);

  // What changes nothing leaves no step to take back.
  const UndoManager::StepID nothing = give();
  EXPECT_TRUE(undo.landInto(nothing, [] { return true; }));
  EXPECT_EQ(undo.undoActionName(), "Move");
}

}  // namespace
}  // namespace glimra
