/*
 * Hashes bytes with SHA-256 through one OpenSSL context, started by the constructor, fed piece by
 * piece and closed when the digits are asked for; the one-call function goes the same way.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>
#include <array>
#include <new>

namespace glimra {

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> digest{EVP_MD_CTX_new()};
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  if (!context_->digest || EVP_DigestInit_ex(context_->digest.get(), EVP_sha256(), nullptr) != 1)
    throw std::bad_alloc();
}

// Defaulted here, where Context is complete, as unique_ptr needs that to delete it.
Sha256::~Sha256() = default;

void Sha256::add(QByteArrayView bytes) {
  EVP_DigestUpdate(context_->digest.get(), bytes.data(), static_cast<std::size_t>(bytes.size()));
}

std::string Sha256::hex() {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->digest.get(), digest.data(), &length);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * length);
  // The high half of a byte comes first: 0x3A gives "3a".
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 0x0F]);
  }
  return text;
}

std::string sha256Hex(const QByteArray& bytes) {
  Sha256 hash;
  hash.add(bytes);
  return hash.hex();
}

}  // namespace glimra
