#include "strings/memblock.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/synchronization/mutex.h"

ABSL_FLAG(uint64_t, mmappedmemblock_madvdontneed_pages_per_call,
          std::numeric_limits<uint64_t>::max(),
          "Release units given back per madvise call when a mapped block is "
          "destroyed; 0 means one call for the whole region.");
ABSL_FLAG(uint64_t, mmappedmemblock_munmap_pages_per_call,
          std::numeric_limits<uint64_t>::max(),
          "Release units unmapped per munmap call when a mapped block is "
          "released in stages; 0 means one call for the whole region.");

namespace VANTRx_strings {
namespace {

static_assert(sizeof(MemBlock) == 48, "block object size is part of GetStats");

ABSL_CONST_INIT absl::Mutex total_lock(absl::kConstInit);
uint64_t total_mmapped ABSL_GUARDED_BY(total_lock) = 0;

size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// The block object followed by its bytes in one allocation.
class SwissMemblock : public MemBlock {
 public:
  static SwissMemblock* Create(size_t size) {
    const size_t bytes = RoundUp(std::max<size_t>(size, 8) + sizeof(MemBlock), 16);
    void* memory = ::operator new(bytes);
    return new (memory) SwissMemblock(
        static_cast<char*>(memory) + sizeof(SwissMemblock), size);
  }
  ~SwissMemblock() override { MUnlock(); }

  // The bytes go with the object.
  static void operator delete(void* p) { ::operator delete(p); }

 private:
  SwissMemblock(char* data, size_t size) : MemBlock(data, size) {}
};
static_assert(sizeof(SwissMemblock) == sizeof(MemBlock), "bytes follow the object");

char* AlignedAllocate(size_t size, size_t alignment) {
  if (size == 0) return nullptr;
  if (alignment >= 8) {
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? static_cast<char*>(p)
                                                    : nullptr;
  }
  return static_cast<char*>(malloc(size));
}

// The release unit of a mapping: the smallest power-of-two multiple of the
// page size at which `release(base + u, u)` succeeds, or 0 when the region
// is too small to try (n < 2u). `on_failure` sees every failed attempt.
template <typename Release, typename OnFailure>
size_t FindReleaseUnit(char* base, size_t n, Release release,
                       OnFailure on_failure) {
  for (size_t u = PageSize(); n >= 2 * u; u *= 2) {
    if (release(base + u, u) == 0) return u;
    on_failure();
  }
  return 0;
}

// Whether chunks of `units` release units fit in `rest` bytes.
bool ChunkFits(uint64_t units, size_t unit, size_t rest) {
  return units != 0 && units <= rest / unit;
}

int MadviseDontNeed(char* start, size_t size) {
  return madvise(start, size, MADV_DONTNEED);
}

// Gives the pages of the region back; false when any call failed.
bool ReleasePages(char* base, size_t n) {
  const uint64_t units =
      absl::GetFlag(FLAGS_mmappedmemblock_madvdontneed_pages_per_call);
  bool ok = true;
  size_t done = 0;
  if (units != 0) {
    const size_t u = FindReleaseUnit(base, n, MadviseDontNeed, [] {});
    if (u != 0) {
      if (MadviseDontNeed(base, u) != 0) {
        PLOG(ERROR) << "madvise(MADV_DONT_NEED)";
        ok = false;
      }
      done = 2 * u;
      if (ChunkFits(units, u, n - done)) {
        const size_t chunk = units * u;
        while (n - done >= chunk) {
          if (MadviseDontNeed(base + done, chunk) != 0) {
            PLOG(ERROR) << "madvise()";
            ok = false;
          }
          if (sched_yield() != 0) PLOG(ERROR) << "sched_yield()";
          done += chunk;
        }
      }
    }
  }
  if (MadviseDontNeed(base + done, n - done) != 0) {
    if (errno != EINVAL) PLOG(ERROR) << "madvise(MADV_DONTNEED)";
    ok = false;
  }
  return ok;
}

void Unmap(char* base, size_t n, bool pages_released) {
  const uint64_t units =
      absl::GetFlag(FLAGS_mmappedmemblock_munmap_pages_per_call);
  if (pages_released || units == 0) {
    char* start = base;
    size_t size = n;
    PCHECK(munmap(start, size) == 0);
    return;
  }
  const size_t u = FindReleaseUnit(base, n, munmap, [] {
    if (errno != EINVAL) PLOG(FATAL) << "Check failed: (*__error()) == 22";
  });
  size_t done = 0;
  if (u != 0) {
    char* start = base;
    size_t page_size = u;
    PCHECK(munmap(start, page_size) == 0);
    done = 2 * u;
    if (ChunkFits(units, u, n - done)) {
      const size_t chunk_size = units * u;
      while (n - done >= chunk_size) {
        start = base + done;
        PCHECK(munmap(start, chunk_size) == 0);
        done += chunk_size;
      }
    }
  }
  char* start = base + done;
  size_t size = n - done;
  if (size > 0) PCHECK(munmap(start, size) == 0);
}

}  // namespace

std::unique_ptr<MemBlock> MemBlock::New(size_t size) {
  if (size == 0) return std::make_unique<NoCleanupMemBlock>(nullptr, 0);
  const size_t rest = size % 1024;
  if (rest >= 1 && rest <= 1024 - sizeof(MemBlock)) {
    return std::unique_ptr<MemBlock>(SwissMemblock::Create(size));
  }
  return std::make_unique<NewedMemBlock>(size);
}

void MemBlock::DiscardPrefix(size_t n) {
  CHECK_LE(n, length());
  data_ += n;
  length_ -= n;
}

void MemBlock::DiscardSuffix(size_t n) {
  CHECK_LE(n, length());
  length_ -= n;
}

bool MemBlock::MLockGeneral(bool allow_partial, size_t chunk, int64_t limit) {
  const size_t page = PageSize();
  size_t step = RoundUp(chunk, page);
  const size_t end = std::min<uint64_t>(orig_length_, static_cast<uint64_t>(limit));
  int reductions = 0;
  while (locked_ + page <= end) {
    const size_t len = (step != 0 && step < end - locked_) ? step : end - locked_;
    const int r = mlock(orig_data_ + locked_, len);
    const int error = errno;
    VLOG(1) << "mlock: " << len << ": " << r;
    if (r == 0) {
      locked_ += len;
      continue;
    }
    if (!allow_partial || error != ENOMEM) {
      VLOG(1) << "mlock error: " << strerror(error);
      MUnlock();
      return false;
    }
    if (reductions == 9 || len < 10 * page) return locked_ > 0;
    ++reductions;
    step = RoundUp(len / 10 * 9, page);
    VLOG(3) << "Reducing mlock amount to " << step;
  }
  VLOG(3) << "Mlocked " << locked_;
  return true;
}

void MemBlock::MUnlock() {
  if (locked_ == 0) return;
  const int r = munlock(orig_data_, locked_);
  const int error = errno;
  VLOG(1) << "munlock: " << locked_ << ": " << r;
  CHECK(r == 0) << " Could not unlock memory " << static_cast<void*>(orig_data_)
                << " " << locked_ << " " << strerror(error);
  VLOG(3) << "Unlocked memory at " << static_cast<void*>(orig_data_) << " "
          << locked_;
  locked_ = 0;
}

MemBlock::Stats MemBlock::GetStats() const {
  return Stats{-1, orig_length_ + sizeof(MemBlock)};
}

NewedMemBlock::~NewedMemBlock() {
  MUnlock();
  delete[] orig_data();
}

MallocedMemBlock::MallocedMemBlock(size_t size)
    : MemBlock(static_cast<char*>(malloc(size)), size) {}

MallocedMemBlock::~MallocedMemBlock() {
  MUnlock();
  free(orig_data());
}

AlignedMemBlock::AlignedMemBlock(size_t size, size_t alignment)
    : MemBlock(AlignedAllocate(size, alignment), size) {
  CHECK_EQ(0u, alignment & (alignment - 1))
      << " alignment (" << alignment << ") is not a power of 2.";
  if (size == 0) {
    CHECK(orig_data() == nullptr);
  } else {
    CHECK(orig_data() != nullptr) << "out of memory";
    CHECK_EQ(0u, reinterpret_cast<uintptr_t>(data()) & (alignment - 1));
  }
}

AlignedMemBlock::~AlignedMemBlock() {
  MUnlock();
  free(orig_data());
}

StringDataMemBlock::~StringDataMemBlock() {
  MUnlock();
  delete string_;
}

MMappedMemBlock::MMappedMemBlock(void* address, size_t length)
    : MemBlock(static_cast<char*>(address), length) {
  VLOG(3) << "Created MMappedMemBlock: address=" << address
          << ", length=" << length;
  absl::MutexLock lock(&total_lock);
  total_mmapped += length;
}

MMappedMemBlock::~MMappedMemBlock() {
  const bool released = ReleasePages(orig_data(), orig_length());
  Unmap(orig_data(), orig_length(), released);
  absl::MutexLock lock(&total_lock);
  total_mmapped -= orig_length();
}

uint64_t MMappedMemBlock::TotalMappedBytes() {
  absl::MutexLock lock(&total_lock);
  return total_mmapped;
}

absl::Cord CordFromMemBlock(std::unique_ptr<const MemBlock> block) {
  if (block->length() == 0) return absl::Cord();
  const absl::string_view bytes(block->data(), block->length());
  return absl::MakeCordFromExternal(
      bytes, [owned = block.release()] { delete owned; });
}

void NoopReleaser(void*) {}
void DeleteMemBlock(void* block) { delete static_cast<MemBlock*>(block); }
void DeleteString(void* s) { delete static_cast<std::string*>(s); }
void DeleteCharArray(void* array) { delete[] static_cast<char*>(array); }

}  // namespace VANTRx_strings
