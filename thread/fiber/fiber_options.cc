#include "thread/fiber/fiber_options.h"

#include <cstring>
#include <memory>
#include <vector>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_set.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "thread/fiber/internal/fiber_thread_pool.h"

namespace thread {
namespace {

// Never destroyed: threads may intern names while the process exits.
ABSL_CONST_INIT absl::Mutex g_fiber_names_mutex(absl::kConstInit);

// Interned names, each stored as a length prefix and the bytes: one byte
// below 128, otherwise four bytes holding the complement of the length (so
// the byte before the characters has its top bit set).
class FiberNameTable {
 public:
  const char* Intern(absl::string_view name)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(g_fiber_names_mutex) {
    auto it = names_.find(name);
    if (it != names_.end()) return it->data();
    const size_t prefix = name.size() < 128 ? 1 : 4;
    char* p = Allocate(prefix + name.size());
    if (prefix == 1) {
      p[0] = static_cast<char>(name.size());
    } else {
      const uint32_t complement = ~static_cast<uint32_t>(name.size());
      std::memcpy(p, &complement, sizeof(complement));
    }
    char* chars = p + prefix;
    std::memcpy(chars, name.data(), name.size());
    names_.insert(absl::string_view(chars, name.size()));
    return chars;
  }

 private:
  static constexpr size_t kBlockSize = 4096;

  char* Allocate(size_t n) {
    if (n > kBlockSize) {
      blocks_.emplace_back(new char[n]);
      return blocks_.back().get();
    }
    if (blocks_.empty() || used_ + n > kBlockSize) {
      blocks_.emplace_back(new char[kBlockSize]);
      used_ = 0;
      current_ = blocks_.back().get();
    }
    char* p = current_ + used_;
    used_ += n;
    return p;
  }

  absl::flat_hash_set<absl::string_view> names_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* current_ = nullptr;
  size_t used_ = 0;
};

FiberNameTable* g_fiber_names ABSL_GUARDED_BY(g_fiber_names_mutex) = nullptr;

}  // namespace

void FiberOptions::SetStackSize(uint64_t stack_size) {
  CHECK(stack_size <= (1u << CommonFiberThreadPool::kMaxStackSizeLog2))
      << "Stack size must be less than or equal to 2^"
      << CommonFiberThreadPool::kMaxStackSizeLog2 << " bytes";
  if (stack_size > 0 && stack_size < 4096) stack_size = 4096;
  stack_size_ = stack_size;
}

void FiberOptions::SetInternedName(absl::string_view name) {
  if (name.empty()) {
    name_ = nullptr;
    return;
  }
  absl::MutexLock lock(&g_fiber_names_mutex);
  if (g_fiber_names == nullptr) g_fiber_names = new FiberNameTable;
  name_ = g_fiber_names->Intern(name);
}

absl::string_view FiberOptions::name() const {
  if (name_ == nullptr) return absl::string_view();
  const unsigned char last = static_cast<unsigned char>(name_[-1]);
  if ((last & 0x80) == 0) return absl::string_view(name_, last);
  uint32_t complement;
  std::memcpy(&complement, name_ - 4, sizeof(complement));
  return absl::string_view(name_, ~complement);
}

}  // namespace thread
