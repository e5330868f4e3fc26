#include "translating/offline/stashbox/large_pages.h"

#include <string.h>
#include <sys/mman.h>

#include <utility>

#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace stashbox {
namespace {

constexpr uint64_t kLargePage = uint64_t{2} << 20;
constexpr uint64_t kReadSize = uint64_t{1} << 20;

// An anonymous mapping of whole large pages, unmapped with the region.
class LargePageRegion : public ::stashbox::ReadOnlyMemoryRegion {
 public:
  LargePageRegion(void* mapping, uint64_t mapped, uint64_t length)
      : mapping_(mapping), mapped_(mapped), length_(length) {}
  ~LargePageRegion() override { munmap(mapping_, mapped_); }
  LargePageRegion(const LargePageRegion&) = delete;
  LargePageRegion& operator=(const LargePageRegion&) = delete;

  const void* data() const override { return mapping_; }
  uint64_t length() const override { return length_; }
  char* bytes() const { return static_cast<char*>(mapping_); }
  uint64_t mapped() const { return mapped_; }

 private:
  void* const mapping_;
  const uint64_t mapped_;
  const uint64_t length_;
};

// Writable room for `length` bytes that starts on a large page: a page
// more is reserved and the slack on either side given back.
std::unique_ptr<LargePageRegion> ReserveLargePages(uint64_t length) {
  const uint64_t mapped = (length + kLargePage - 1) / kLargePage * kLargePage;
  void* reserved = mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserved == MAP_FAILED) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(reserved);
  const uintptr_t start = (at + kLargePage - 1) / kLargePage * kLargePage;
  const uint64_t head = start - at;
  if (head > 0) munmap(reserved, head);
  munmap(reinterpret_cast<void*>(start + mapped), kLargePage - head);
  void* mapping = reinterpret_cast<void*>(start);
  // Only a hint: without it the pages are small, and the bytes the same.
  madvise(mapping, mapped, MADV_HUGEPAGE);
  return std::make_unique<LargePageRegion>(mapping, mapped, length);
}

}  // namespace

absl::StatusOr<std::unique_ptr<::stashbox::ReadOnlyMemoryRegion>>
ReadFileIntoLargePages(const ::stashbox::RandomAccessFile& file,
                       uint64_t length, absl::string_view path) {
  std::unique_ptr<LargePageRegion> region = ReserveLargePages(length);
  if (region == nullptr) return region;
  // Read in pieces straight into the pages: the file's bytes are never in
  // the process twice.
  for (uint64_t done = 0; done < length;) {
    const uint64_t n = length - done < kReadSize ? length - done : kReadSize;
    absl::string_view piece;
    const absl::Status read = file.Read(done, n, &piece, region->bytes() + done);
    if (!read.ok()) return read;
    if (piece.size() != n) {
      return util::DataLossErrorBuilder() << path << ": read " << piece.size()
                                          << " of " << n << " bytes at " << done;
    }
    if (piece.data() != region->bytes() + done) {
      memcpy(region->bytes() + done, piece.data(), n);
    }
    done += n;
  }
  if (mprotect(region->bytes(), region->mapped(), PROT_READ) != 0) {
    return util::InternalErrorBuilder() << path << ": pages not made read-only";
  }
  return region;
}

}  // namespace stashbox
}  // namespace offline
}  // namespace translating
