#pragma once

#include <QImage>
#include <QString>
#include <cstddef>
#include <list>
#include <optional>
#include <unordered_map>

namespace glimra {

// Images in memory under text keys, bounded by a number of entries and a total cost: when
// an insertion passes either limit, the least recently used entries leave first. Nothing is
// written to disk. Used from one thread only.
class ImageMemoryCache {
 public:
  ImageMemoryCache(std::size_t countLimit, qint64 totalCostLimit);

  // The image under `key`, which then counts as the most recently used.
  std::optional<QImage> object(const QString& key);
  bool contains(const QString& key) const { return index_.contains(key); }

  // Stores (or replaces) the image under `key`. An image that alone costs more than the
  // total limit is not kept.
  void insert(const QString& key, QImage image, qint64 cost);
  void removeAll();

  std::size_t count() const { return entries_.size(); }
  qint64 totalCost() const { return totalCost_; }
  std::size_t countLimit() const { return countLimit_; }
  qint64 totalCostLimit() const { return totalCostLimit_; }

 private:
  struct Entry {
    QString key;
    QImage image;
    qint64 cost = 0;
  };
  using Entries = std::list<Entry>;

  void remove(Entries::iterator entry);

  std::size_t countLimit_;
  qint64 totalCostLimit_;
  qint64 totalCost_ = 0;
  Entries entries_;  // most recently used first
  std::unordered_map<QString, Entries::iterator> index_;
};

}  // namespace glimra
