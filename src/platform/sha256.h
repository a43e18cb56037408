#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <string>

namespace glimra {

// SHA-256 of the bytes as 64 lower-case hexadecimal digits; how the application recognises
// an image it already holds.
std::string sha256Hex(const QByteArray& bytes);

// The same over bytes that arrive in pieces, such as a file read a buffer at a time. On the
// processor's SHA instructions where it has them: an import hashes every photo whole, and a
// portable implementation took a quarter of the import's processor time.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(QByteArrayView bytes);
  // The digest of everything added, as sha256Hex gives it; the hash is spent afterwards.
  std::string hex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace glimra
