#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>

namespace glimra {

// Work under way that lands on a document when it ends (photos dropped on the sheet being
// imported, a background being removed), counted for the document it began on. "Save changes?"
// answered Save waits for the open document's, so that one write holds all of it.
class DocumentWork : public QObject {
  Q_OBJECT

 public:
  // Held while one piece of work for the document of `generation` is under way; movable,
  // released when destroyed.
  class Hold {
   public:
    Hold() = default;
    Hold(DocumentWork& work, std::uint64_t generation);
    ~Hold();
    Hold(Hold&& other) noexcept;
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    void release();

    QPointer<DocumentWork> work_;
    std::uint64_t generation_ = 0;
  };

  using QObject::QObject;

  Hold hold(std::uint64_t generation) { return Hold(*this, generation); }
  // The pieces under way for the document of `generation`.
  int underWay(std::uint64_t generation) const;

 signals:
  void changed();

 private:
  void add(std::uint64_t generation, int count);

  std::map<std::uint64_t, int> underWay_;
};

}  // namespace glimra
