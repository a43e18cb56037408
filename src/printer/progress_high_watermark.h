#pragma once

namespace glimra {

// Progress reported while a job prints never goes backwards, even when the printer's
// stages give a lower fraction than an earlier one.
class ProgressHighWatermark {
 public:
  double raise(double candidate) {
    if (candidate > value_) value_ = candidate;
    return value_;
  }

 private:
  double value_ = 0;
};

}  // namespace glimra
