#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>

namespace glimra {

// Work under way that lands on a document when it ends (photos dropped on the sheet being
// imported, a background removed or filled, a trace, a bake, a union), counted for the document
// it began on. It is part of that document's change: "Save changes?" is asked while any is
// under way, Save waits for it so that one write holds all of it, and once another document
// has taken the open one's place it lands nowhere.
class DocumentWork : public QObject {
  Q_OBJECT

 public:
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
    Hold(DocumentWork& work, std::uint64_t generation);
    void release();

    QPointer<DocumentWork> work_;
    std::uint64_t generation_ = 0;
  };

  using QObject::QObject;

  // A token for work starting now on the open document.
  Hold hold() { return Hold(*this, generation_); }
  // The pieces under way for the open document.
  int underWay() const;

  // Another document takes the open one's place: what was begun for the one before lands
  // nowhere and is no longer counted.
  void documentReplaced();
  // Changes each time a document takes the open one's place.
  std::uint64_t generation() const { return generation_; }
  // Counts every token taken, so that an answer can tell work begun after it.
  std::uint64_t tokensTaken() const { return tokensTaken_; }
  // Some work is landing on the open document (see Hold::Landing).
  bool isLanding() const { return landing_ > 0; }

 signals:
  void changed();

 private:
  void add(std::uint64_t generation, int count);

  std::uint64_t generation_ = 0;
  std::uint64_t tokensTaken_ = 0;
  int landing_ = 0;
  std::map<std::uint64_t, int> underWay_;
};

}  // namespace glimra
