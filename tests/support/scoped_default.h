#pragma once

#include <string>

#include "platform/user_defaults.h"

namespace glimra::testing {

// Sets one key of the standard user defaults for the length of a scope, then removes it,
// so tests that share a process never see each other's settings.
class ScopedDefault {
 public:
  ScopedDefault(std::string key, json::Value value) : key_(std::move(key)) {
    UserDefaults::standard().setValue(key_, std::move(value));
  }
  ScopedDefault(const ScopedDefault&) = delete;
  ScopedDefault& operator=(const ScopedDefault&) = delete;
  ~ScopedDefault() { UserDefaults::standard().remove(key_); }

 private:
  std::string key_;
};

}  // namespace glimra::testing
