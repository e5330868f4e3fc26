// A closure for tests that counts its runs and its deletions.
#ifndef BASE_COUNTING_CLOSURE_H_
#define BASE_COUNTING_CLOSURE_H_

#include <atomic>

#include "base/callback.h"

namespace base {
namespace testing {

// One-shot unless `repeatable`; a one-shot closure deletes itself when run.
class CountingClosure : public Closure {
 public:
  CountingClosure(bool repeatable, std::atomic<int>* runs,
                  std::atomic<int>* deletions)
      : repeatable_(repeatable), runs_(runs), deletions_(deletions) {}
  ~CountingClosure() override { ++*deletions_; }
  bool IsRepeatable() const override { return repeatable_; }
  void Run() override {
    ++*runs_;
    if (!repeatable_) delete this;
  }

 private:
  const bool repeatable_;
  std::atomic<int>* runs_;
  std::atomic<int>* deletions_;
};

}  // namespace testing
}  // namespace base

#endif  // BASE_COUNTING_CLOSURE_H_
