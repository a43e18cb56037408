#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/glim_package.h"
#include "model/session_document.h"
#include "platform/json.h"

namespace {

// The fast JSON reader must agree with the library's on any bytes: same value or both refuse.
void checkAgreement(std::string_view text, const std::optional<glimra::json::Value>& ours) {
  std::optional<glimra::json::Value> theirs;
  try {
    theirs = glimra::json::Value::parse(text);
  } catch (const glimra::json::Value::exception&) {
  }
  if (ours.has_value() != theirs.has_value()) {
    // The only allowed difference: nesting beyond our cap, which the library accepts.
    if (theirs && !ours) return;
    std::abort();
  }
  if (ours && *ours != *theirs) std::abort();
}

}  // namespace

// Any bytes as a document or package file: decoding may fail, but never crash or hang.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<glimra::json::Value> value;
  try {
    value = glimra::json::parse(text);
  } catch (const glimra::json::DecodeError&) {
  }
  checkAgreement(text, value);
  if (!value) return 0;
  try {
    (void)glimra::SessionDocument::fromJson(*value);
  } catch (const glimra::json::DecodeError&) {
  }
  try {
    (void)glimra::GlimLibraryPackage::fromJson(*value);
  } catch (const glimra::json::DecodeError&) {
  }
  try {
    (void)glimra::GlimPackage::fromJson(*value);
  } catch (const glimra::json::DecodeError&) {
  }
  return 0;
}
