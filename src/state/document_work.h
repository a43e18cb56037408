#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/uuid.h"

namespace glimra {

// Work under way that lands on a document when it ends (photos dropped on the sheet being
// imported, a background removed or filled, a trace, a bake, a union, a typed size or a packing
// measuring its cuts), counted for the document
// it began on. It is part of that document's change: "Save changes?" is asked while any is
// under way, Save waits for it so that one write holds all of it, and once another document
// has taken the open one's place it lands nowhere.
//
// Work on a sticker counts only while the sticker is on the document's sheet: an edit of a
// library sticker that no placement shows changes the library alone, and starts counting the
// moment the sticker is placed (and stops when its last placement goes).
class DocumentWork : public QObject {
  Q_OBJECT

 public:
  // What a piece of work does, as the question and its wait tell the user.
  enum class Kind {
    photoAdded,
    backgroundRemoved,
    backgroundFilled,
    cutPathTraced,
    // Edits measured on the cut pool before they land (PendingEdit).
    stickerMoved,
    stickerResized,
    sheetPacked,
    sheetArranged,
    cutPathBaked,
  };
  // Whether work of `kind` is an edit waiting for its measure (PendingEdit).
  static constexpr bool isPendingEdit(Kind kind) { return kind >= Kind::stickerMoved; }

  // The token of one piece of work, taken when it starts for the open document and asked when
  // it lands; movable, released when destroyed.
  class Hold {
   public:
    Hold() = default;
    ~Hold();
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // The document the work began on is still the open one, so the work may land on it.
    bool isForOpenDocument() const;
    // While held, what the work changes of the document counts as its landing: work the user
    // gave up at "Don't Save" landing before the quit is no new change to ask about.
    class Landing {
     public:
      explicit Landing(const Hold& hold);
      ~Landing();
      Landing(const Landing&) = delete;
      Landing& operator=(const Landing&) = delete;

     private:
      QPointer<DocumentWork> work_;
    };

   private:
    friend class DocumentWork;
    Hold(DocumentWork& work, std::uint64_t piece, std::uint64_t generation);
    void release();

    QPointer<DocumentWork> work_;
    std::uint64_t piece_ = 0;
    std::uint64_t generation_ = 0;
  };

  // `isOnSheet` tells whether a placement on the open document's sheet shows a sticker.
  explicit DocumentWork(std::function<bool(const Uuid&)> isOnSheet, QObject* parent = nullptr);

  // A token for work starting now that lands on the open document's sheet.
  Hold hold(Kind kind = Kind::photoAdded) { return take(kind, std::nullopt); }
  // A token for work starting now on a sticker, which lands on the document only while the
  // sticker is on its sheet.
  Hold hold(Kind kind, const Uuid& stickerID) { return take(kind, stickerID); }
  // The pieces under way for the open document.
  int underWay() const;
  // The same, by what they do.
  std::map<Kind, int> underWayByKind() const;

  // Another document takes the open one's place: what was begun for the one before lands
  // nowhere and is no longer counted.
  void documentReplaced();
  // The open document's placements changed: work on a sticker that came onto the sheet counts
  // from now on, work on one whose last placement went no longer does.
  void sheetChanged();
  // Changes each time a document takes the open one's place.
  std::uint64_t generation() const { return generation_; }
  // Counts every piece that began to count for the open document, so that an answer can tell
  // work begun (or brought onto the sheet) after it.
  std::uint64_t tokensTaken() const { return tokensTaken_; }
  // Some work is landing on the open document (see Hold::Landing).
  bool isLanding() const { return landing_ > 0; }

 signals:
  // What is under way for the open document may have changed.
  void changed();

 private:
  struct Piece {
    std::uint64_t generation = 0;
    Kind kind = Kind::photoAdded;
    std::optional<Uuid> stickerID;
    bool counts = false;
  };

  Hold take(Kind kind, std::optional<Uuid> stickerID);
  bool landsOnSheet(const Piece& piece) const;
  void release(std::uint64_t piece);

  std::function<bool(const Uuid&)> isOnSheet_;
  std::uint64_t generation_ = 0;
  std::uint64_t tokensTaken_ = 0;
  std::uint64_t lastPiece_ = 0;
  int landing_ = 0;
  std::map<std::uint64_t, Piece> pieces_;
};

}  // namespace glimra
