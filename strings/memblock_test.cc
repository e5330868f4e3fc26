#include "strings/memblock.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/config.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/match.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

size_t Page() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

bool IsSingleAllocation(const MemBlock& block) {
  return block.data() == reinterpret_cast<const char*>(&block) + sizeof(MemBlock);
}

TEST(MemBlockTest, NewUsesOneAllocationWhenTheHeaderFits) {
  const std::unique_ptr<MemBlock> empty = MemBlock::New(0);
  EXPECT_EQ(empty->data(), nullptr);
  EXPECT_EQ(empty->length(), 0u);

  for (const size_t size : {size_t{1}, size_t{976}, size_t{1025}, size_t{2000}}) {
    const std::unique_ptr<MemBlock> block = MemBlock::New(size);
    EXPECT_TRUE(IsSingleAllocation(*block)) << size;
    EXPECT_EQ(block->length(), size);
    memset(block->data(), 'x', size);  // the whole window is writable
  }
  for (const size_t size : {size_t{977}, size_t{1024}, size_t{2048}}) {
    const std::unique_ptr<MemBlock> block = MemBlock::New(size);
    EXPECT_FALSE(IsSingleAllocation(*block)) << size;
    EXPECT_NE(dynamic_cast<NewedMemBlock*>(block.get()), nullptr);
    EXPECT_EQ(block->length(), size);
  }
}

TEST(MemBlockTest, WindowShrinksFromBothEnds) {
  NewedMemBlock block(10);
  char* const start = block.data();
  block.DiscardPrefix(3);
  block.DiscardSuffix(2);
  EXPECT_EQ(block.data(), start + 3);
  EXPECT_EQ(block.orig_data(), start);
  EXPECT_EQ(block.length(), 5u);
  block.DiscardPrefix(block.length());
  EXPECT_EQ(block.length(), 0u);
  EXPECT_DEATH(block.DiscardPrefix(1), "n <= length\\(\\)");
  EXPECT_DEATH(block.DiscardSuffix(1), "n <= length\\(\\)");
}

TEST(MemBlockTest, StatsAndOwnership) {
  MallocedMemBlock block(100);
  EXPECT_EQ(block.GetStats().kind, -1);
  EXPECT_EQ(block.GetStats().bytes, 148u);

  auto* text = new std::string("adopted bytes");
  const char* bytes = text->data();
  StringDataMemBlock adopted(text);
  EXPECT_EQ(adopted.data(), bytes);
  EXPECT_EQ(adopted.length(), 13u);

  NewedMemBlock newed(new char[4], 4);
  MallocedMemBlock malloced(malloc(4), 4);
  char outside[4];
  NoCleanupMemBlock borrowed(outside, sizeof(outside));
  EXPECT_EQ(borrowed.data(), outside);
}

TEST(MemBlockTest, AlignedBlocks) {
  AlignedMemBlock block(100, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block.data()) % 64, 0u);
  AlignedMemBlock small(3, 2);
  EXPECT_NE(small.data(), nullptr);
  AlignedMemBlock empty(0, 64);
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_DEATH(AlignedMemBlock(100, 3), "alignment \\(3\\) is not a power of 2.");
}

TEST(MemBlockTest, LockingCountsFromTheRegionStart) {
  NewedMemBlock tiny(Page() - 1);
  EXPECT_TRUE(tiny.MLockGeneral(false, 0, -1));

  AlignedMemBlock block(4 * Page(), Page());
  if (!block.MLockGeneral(false, Page(), -1)) {
    GTEST_SKIP() << "mlock is not permitted here";
  }
  block.MUnlock();
  block.MUnlock();  // nothing locked any more
  EXPECT_TRUE(block.MLockGeneral(false, 0, 2 * Page()));
}

// Locks 100 pages under a limit of 80 in an unprivileged child.
void LockPartiallyUnderRlimit() {
  const size_t page = Page();
  if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
    fprintf(stderr, "cannot drop privileges\n");
    _exit(2);
  }
  const rlimit limit = {80 * page, 80 * page};
  if (setrlimit(RLIMIT_MEMLOCK, &limit) != 0) _exit(3);
  absl::SetVLogLevel("memblock", 3);
  AlignedMemBlock block(100 * page, page);
  absl::CaptureLogSink capture;
  const bool locked = block.MLockGeneral(true, 0, -1);
  std::vector<std::string> reductions;
  for (const std::string& message : capture.Messages()) {
    if (absl::StartsWith(message, "Reducing mlock amount to ")) {
      reductions.push_back(message.substr(25));
    }
  }
  std::vector<std::string> expected;
  for (const size_t pages : {90, 81, 73, 25, 23, 21, 19, 18, 17}) {
    expected.push_back(std::to_string(pages * page));
  }
  if (!locked || (page == 4096 && reductions != expected) ||
      reductions.size() != 9) {
    fprintf(stderr, "locked=%d reductions=%zu\n", locked, reductions.size());
    _exit(1);
  }
  // Without partial locking the same attempt fails and unlocks everything.
  block.MUnlock();
  if (block.MLockGeneral(false, 0, -1)) _exit(4);
  if (!block.MLockGeneral(false, 0, 80 * page)) _exit(5);
  _exit(0);
}

TEST(MemBlockDeathTest, PartialLockingShrinksItsCalls) {
#if defined(ABSL_HAVE_ADDRESS_SANITIZER) || defined(ABSL_HAVE_THREAD_SANITIZER)
  GTEST_SKIP() << "the sanitizer runtime turns mlock into a no-op";
#endif
  EXPECT_EXIT(LockPartiallyUnderRlimit(), ::testing::ExitedWithCode(0), "");
}

// A block that records its destruction.
class TrackedBlock : public NoCleanupMemBlock {
 public:
  TrackedBlock(const char* data, size_t length, bool* destroyed)
      : NoCleanupMemBlock(data, length), destroyed_(destroyed) {}
  ~TrackedBlock() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

TEST(CordFromMemBlockTest, SharesTheWindowAndReleasesTheBlockWithTheCord) {
  static const char kBytes[] = "0123456789";
  bool destroyed = false;
  {
    auto block = std::make_unique<TrackedBlock>(kBytes, 10, &destroyed);
    block->DiscardPrefix(2);
    absl::Cord cord = CordFromMemBlock(std::move(block));
    EXPECT_EQ(std::string(cord), "23456789");
    EXPECT_EQ(cord.TryFlat()->data(), kBytes + 2);
    absl::Cord copy = cord;
    cord.Clear();
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);

  destroyed = false;
  auto empty = std::make_unique<TrackedBlock>(kBytes, 10, &destroyed);
  empty->DiscardSuffix(10);
  EXPECT_TRUE(CordFromMemBlock(std::move(empty)).empty());
  EXPECT_TRUE(destroyed);
}

TEST(ReleaserTest, AcceptNull) {
  NoopReleaser(nullptr);
  DeleteMemBlock(nullptr);
  DeleteString(nullptr);
  DeleteCharArray(nullptr);
  DeleteMemBlock(new NewedMemBlock(8));
  DeleteString(new std::string("x"));
  DeleteCharArray(new char[3]);
}

class MMappedMemBlockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    absl::SetFlag(&FLAGS_mmappedmemblock_madvdontneed_pages_per_call, ~uint64_t{0});
    absl::SetFlag(&FLAGS_mmappedmemblock_munmap_pages_per_call, ~uint64_t{0});
  }

  static char* Map(size_t pages) {
    void* p = mmap(nullptr, pages * Page(), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(p, MAP_FAILED);
    memset(p, 'x', pages * Page());
    return static_cast<char*>(p);
  }

  // Whether any page of the range is still mapped.
  static bool AnyMapped(char* start, size_t pages) {
    for (size_t i = 0; i < pages; ++i) {
      unsigned char resident;
      if (mincore(start + i * Page(), Page(), &resident) == 0) return true;
      EXPECT_EQ(errno, ENOMEM);
    }
    return false;
  }
};

TEST_F(MMappedMemBlockTest, DestructionUnmapsAndUpdatesTheTotal) {
  const uint64_t before = MMappedMemBlock::TotalMappedBytes();
  char* start = Map(8);
  auto block = std::make_unique<MMappedMemBlock>(start, 8 * Page());
  EXPECT_EQ(MMappedMemBlock::TotalMappedBytes(), before + 8 * Page());
  block.reset();
  EXPECT_EQ(MMappedMemBlock::TotalMappedBytes(), before);
  EXPECT_FALSE(AnyMapped(start, 8));
}

TEST_F(MMappedMemBlockTest, ChunkedPageRelease) {
  absl::SetFlag(&FLAGS_mmappedmemblock_madvdontneed_pages_per_call, 1);
  char* start = Map(9);
  { MMappedMemBlock block(start, 9 * Page()); }
  EXPECT_FALSE(AnyMapped(start, 9));

  absl::SetFlag(&FLAGS_mmappedmemblock_madvdontneed_pages_per_call, 0);
  start = Map(3);
  { MMappedMemBlock block(start, 3 * Page()); }
  EXPECT_FALSE(AnyMapped(start, 3));
}

TEST_F(MMappedMemBlockTest, LockedPagesAreUnmappedInStages) {
  // Locked pages refuse MADV_DONTNEED, which switches to staged unmapping.
  for (const uint64_t units : {uint64_t{1}, uint64_t{2}, ~uint64_t{0}}) {
    absl::SetFlag(&FLAGS_mmappedmemblock_munmap_pages_per_call, units);
    char* start = Map(9);
    auto block = std::make_unique<MMappedMemBlock>(start, 9 * Page());
    if (!block->MLockGeneral(false, 0, -1)) GTEST_SKIP() << "mlock is not permitted here";
    block.reset();
    EXPECT_FALSE(AnyMapped(start, 9)) << units;
  }
}

}  // namespace
}  // namespace VANTRx_strings
