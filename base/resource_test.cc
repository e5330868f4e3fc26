#include "base/resource.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/config.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "base/section_classification.h"
#include "base/stringprintf.h"
#include "base/sysinfo.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace classification {
bool operator==(const Section& a, const Section& b) {
  return a.start == b.start && a.end == b.end && a.alignment == b.alignment;
}
}  // namespace classification
}  // namespace base

namespace {

using ::base::classification::ClassifySection;
using ::base::classification::Section;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

#if defined(ABSL_HAVE_ADDRESS_SANITIZER) || \
    defined(ABSL_HAVE_THREAD_SANITIZER) || defined(ABSL_HAVE_MEMORY_SANITIZER)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const uintptr_t kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

class RecordingWrapper : public base::MLockWrapper {
 public:
  int MLock(void* address, size_t length) override {
    calls.emplace_back(reinterpret_cast<uintptr_t>(address), length);
    if (calls.size() == fail_at) {
      errno = ENOMEM;
      return -1;
    }
    return 0;
  }

  std::vector<std::pair<uintptr_t, size_t>> calls;
  size_t fail_at = 0;  // 1-based call that fails; 0 for none
};

TEST(VirtualMemoryLimitTest, ZeroOrNegativeChangesNothing) {
  struct rlimit before, after;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
  absl::CaptureLogSink capture;
  for (int mb : {0, -5}) {
    absl::SetFlag(&FLAGS_virtual_memory_limit_mb, mb);
    base::internal::InitResourceLimits();
  }
  absl::SetFlag(&FLAGS_virtual_memory_limit_mb, 0);
  ASSERT_EQ(getrlimit(RLIMIT_AS, &after), 0);
  EXPECT_EQ(before.rlim_cur, after.rlim_cur);
  EXPECT_EQ(before.rlim_max, after.rlim_max);
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST(VirtualMemoryLimitDeathTest, CapsTheAddressSpaceInAChild) {
  if (kSanitized) GTEST_SKIP() << "sanitizer runtimes need the address space";
  EXPECT_EXIT(
      {
        absl::SetFlag(&FLAGS_virtual_memory_limit_mb, 64);
        base::internal::InitResourceLimits();
        _exit(GetPhysicalMemoryLimit() == 67108864 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "Virtual memory limit is 67108864 bytes");
}

TEST(PhysicalMemoryLimitTest, FactorsByProcessId) {
  EXPECT_EQ(base::internal::PhysicalMemoryFactor(4, true), 1.0);
  EXPECT_EQ(base::internal::PhysicalMemoryFactor(5, true), 0.95);
  EXPECT_EQ(base::internal::PhysicalMemoryFactor(6, true), 0.9);
  EXPECT_EQ(base::internal::PhysicalMemoryFactor(7, true), 0.85);
  EXPECT_EQ(base::internal::PhysicalMemoryFactor(7, false), 1.0);
}

TEST(PhysicalMemoryLimitTest, LimitsFrom2GiBAreCut) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(base::internal::PhysicalMemoryLimit(2147483647, 1.0, 1.0),
            2147483647);
  EXPECT_EQ(base::internal::PhysicalMemoryLimit(4000000000, 0.5, 0.9),
            1800000000);
  EXPECT_THAT(capture.Messages(), IsEmpty());
  EXPECT_EQ(base::internal::PhysicalMemoryLimit(2147483648, 1.0, 1.0),
            2147483647);
  EXPECT_EQ(base::internal::PhysicalMemoryLimit(8589934592, 1.0, 0.9),
            1932735282);
  EXPECT_THAT(
      capture.Messages(),
      ElementsAre("Memory limit requested (2147483648) exceed the maximum "
                  "possible (due rlimit structure). ",
                  "Enforcing limit of 2147483647 instead.",
                  "Memory limit requested (7730941132) exceed the maximum "
                  "possible (due rlimit structure). ",
                  "Enforcing limit of 1932735282 instead."));
}

TEST(PhysicalMemoryLimitDeathTest, SetsTheLimitInAChild) {
  if (kSanitized) GTEST_SKIP() << "sanitizer runtimes need the address space";
  EXPECT_EXIT(
      {
        const int64_t expected = base::internal::PhysicalMemoryLimit(
            PhysicalMem(), 0.5, 1.0);
        _exit(LimitPhysicalMemory(0.5, false) == 0 &&
                      GetPhysicalMemoryLimit() ==
                          static_cast<uint64_t>(expected)
                  ? 0
                  : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_DEATH(LimitPhysicalMemory(0.001, false), "fraction >= 0.01");
}

TEST(LockPagesTest, LocksFileMappingsFromTheirPageStart) {
  const std::vector<base::internal::Mapping> mappings = {
      {kPage + 16, 3 * kPage, "r-xp", "/bin/a"},
      {8 * kPage, 9 * kPage, "rw-p", "[heap]"},
      {10 * kPage, 11 * kPage, "---p", "/bin/a"},
      {12 * kPage, 12 * kPage + 100, "r--p", "/lib/b"},
      {14 * kPage, 15 * kPage, "r-xp", ""},
  };
  absl::CaptureLogSink capture;
  RecordingWrapper wrapper;
  std::string error;
  EXPECT_TRUE(base::internal::LockMappings(mappings, &wrapper, &error));
  EXPECT_EQ(error, "");
  EXPECT_THAT(wrapper.calls, ElementsAre(Pair(kPage, 2 * kPage),
                                         Pair(12 * kPage, 100)));
  EXPECT_THAT(capture.Messages(),
              ElementsAre(StringPrintf("mlock()-ed %zu bytes using 2 syscalls.",
                                       static_cast<size_t>(2 * kPage + 100))));

  capture.Clear();
  RecordingWrapper failing;
  failing.fail_at = 2;
  EXPECT_FALSE(base::internal::LockMappings(mappings, &failing, &error));
  const std::string message =
      StringPrintf("Could not lock page starting at %p: %s [%d]",
                   reinterpret_cast<void*>(12 * kPage), strerror(ENOMEM), ENOMEM);
  EXPECT_EQ(error, message);
  EXPECT_EQ(failing.calls.size(), 2u);
  failing.calls.clear();
  EXPECT_FALSE(base::internal::LockMappings(mappings, &failing, nullptr));
  EXPECT_THAT(capture.Messages(), ElementsAre(message));
}

TEST(LockPagesTest, WalksTheProcessSegments) {
  RecordingWrapper wrapper;
  std::string error;
  EXPECT_TRUE(base::internal::LockPages(
      base::internal::MappingType::kExecutableHot, &wrapper, &error));
  ASSERT_THAT(wrapper.calls, testing::Not(IsEmpty()));
  for (const auto& call : wrapper.calls) {
    EXPECT_EQ(call.first % kPage, 0u);
    EXPECT_GT(call.second, 0u);
  }
}

// Reads what the child wrote to the pipe.
std::string RunInChild(void (*body)(int fd)) {
  int fds[2];
  if (pipe(fds) != 0) return "SKIP pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string output;
  char chunk[256];
  ssize_t n;
  while ((n = read(fds[0], chunk, sizeof(chunk))) > 0) output.append(chunk, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return output;
}

void WriteAll(int fd, const std::string& text) {
  (void)!write(fd, text.data(), text.size());
}

TEST(LockPagesTest, RealFailureIsReported) {
  const std::string output = RunInChild([](int fd) {
    struct rlimit none = {0, 0};
    if (setrlimit(RLIMIT_MEMLOCK, &none) != 0) {
      return WriteAll(fd, "SKIP cannot lower the lock limit");
    }
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      return WriteAll(fd, "SKIP cannot drop privileges");
    }
    std::string error;
    if (base::LockHotExecutablePages(&error)) {
      return WriteAll(fd, "SKIP locking succeeded without a lock limit");
    }
    WriteAll(fd, error);
  });
  if (output.rfind("SKIP", 0) == 0) GTEST_SKIP() << output;
  EXPECT_THAT(output,
              testing::MatchesRegex("Could not lock page starting at 0x[0-9a-f]+: "
                                    ".* \\[[0-9]+\\]"));
}

TEST(LockBuildIdTest, LocksRegisteredSectionsByPage) {
  absl::CaptureLogSink capture;
  RecordingWrapper empty;
  EXPECT_TRUE(base::internal::LockBuildIDPages(&empty, nullptr));
  EXPECT_THAT(empty.calls, IsEmpty());
  base::LockBuildID();

  std::vector<Section> sections = {{5 * kPage, 5 * kPage + 16, 0},
                                   {kPage, kPage + 256, 0},
                                   {2 * kPage - 256, 2 * kPage + 256, 0}};
  base::classification::SwapElementsForTesting(sections,
                                               base::classification::kBuildId);
  EXPECT_THAT(sections, IsEmpty());
  EXPECT_EQ(base::classification::GetSections(base::classification::kBuildId)
                .size(),
            3u);
  RecordingWrapper wrapper;
  EXPECT_TRUE(base::internal::LockBuildIDPages(&wrapper, nullptr));
  EXPECT_THAT(wrapper.calls,
              ElementsAre(Pair(kPage, 2 * kPage), Pair(5 * kPage, kPage)));

  RecordingWrapper failing;
  failing.fail_at = 1;
  std::string error;
  EXPECT_FALSE(base::internal::LockBuildIDPages(&failing, &error));
  EXPECT_EQ(error, StringPrintf("Could not lock 0x%lx bytes starting at %p: "
                                "%s [%d]",
                                static_cast<unsigned long>(2 * kPage),
                                reinterpret_cast<void*>(kPage),
                                strerror(ENOMEM), ENOMEM));

  base::classification::SwapElementsForTesting(sections,
                                               base::classification::kBuildId);
  EXPECT_EQ(sections.size(), 3u);
  EXPECT_THAT(base::classification::GetSections(base::classification::kBuildId),
              IsEmpty());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("mlock()-ed 0 bytes for BuildID, using 0 syscalls.",
                          "mlock()-ed 0 bytes for BuildID, using 0 syscalls.",
                          StringPrintf("mlock()-ed %zu bytes for BuildID, "
                                       "using 2 syscalls.",
                                       static_cast<size_t>(3 * kPage))));
}

TEST(SectionClassificationTest, SortAndCoalesce) {
  using base::classification::SortAndCoalesce;
  EXPECT_THAT(SortAndCoalesce({}), IsEmpty());
  EXPECT_THAT(SortAndCoalesce({{0x1800, 0x2000, 0}, {0x1000, 0x1800, 0}}),
              ElementsAre(Section{0x1000, 0x2000, 0}));
  EXPECT_THAT(SortAndCoalesce({{0x1000, 0x1800, 0}, {0x1804, 0x2000, 16}}),
              ElementsAre(Section{0x1000, 0x2000, 0}));
  EXPECT_THAT(SortAndCoalesce({{0x1000, 0x1800, 0}, {0x1804, 0x2000, 4}}),
              ElementsAre(Section{0x1000, 0x1800, 0},
                          Section{0x1804, 0x2000, 0}));
  EXPECT_THAT(SortAndCoalesce({{0x1000, 0x1800, 8}, {0x1000, 0x1400, 0}}),
              ElementsAre(Section{0x1000, 0x1400, 0},
                          Section{0x1000, 0x1800, 0}));
}

TEST(SectionClassificationTest, ClassifySection) {
  using base::classification::kBuildId;
  using base::classification::kHot;
  using base::classification::kNormal;
  using base::classification::kUnimportant;
  EXPECT_EQ(ClassifySection("x_cold"), kUnimportant);
  EXPECT_EQ(ClassifySection("_cold"), kUnimportant);
  EXPECT_EQ(ClassifySection(".eh_frame_hdr"), kUnimportant);
  EXPECT_EQ(ClassifySection("__libc_IO_vtables"), kUnimportant);
  EXPECT_EQ(ClassifySection(".text"), kHot);
  EXPECT_EQ(ClassifySection(".text.hot"), kHot);
  EXPECT_EQ(ClassifySection(".data"), kNormal);
  EXPECT_EQ(ClassifySection("cold"), kNormal);
  EXPECT_EQ(ClassifySection(".note.gnu.build-id"), kBuildId);
  base::classification::LockBuildIdForTesting(false);
  EXPECT_EQ(ClassifySection(".note.gnu.build-id"), kUnimportant);
  base::classification::LockBuildIdForTesting(true);
}

}  // namespace
