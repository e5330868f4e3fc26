#include "file/base/checksummer.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/str_format.h"
#include "file/bandwidthlimit/bandwidthlimit.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/hash/hash.h"
#include "util/sig/messagedigest.h"
#include "util/task/status_matchers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int64_t kMiB = ChecksumState::kBlockSize;

std::string ChecksummerBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

ChecksumState StateOf(const std::string& bytes) {
  ChecksumState state;
  state.Add(bytes.data(), bytes.size());
  return state;
}

bool SameState(const ChecksumState& a, const ChecksumState& b) {
  if (a.Checksum() != b.Checksum() || a.Length() != b.Length() ||
      a.HistoryLength() != b.HistoryLength()) {
    return false;
  }
  for (int i = 0; i < a.HistoryLength(); ++i) {
    if (a.History(i) != b.History(i)) return false;
  }
  return true;
}

TEST(ChecksumStateTest, NewAndClearedStates) {
  ChecksumState state;
  EXPECT_EQ(state.Checksum(), 0);
  EXPECT_EQ(state.Length(), 0);
  EXPECT_EQ(state.HistoryLength(), 1);
  EXPECT_EQ(state.History(0), 0);
  state.Add("abc", 3);
  state.Clear();
  EXPECT_EQ(state.Checksum(), 0);
  EXPECT_EQ(state.Length(), 0);
  EXPECT_EQ(state.HistoryLength(), 1);
}

TEST(ChecksumStateTest, SplittingDoesNotChangeTheResult) {
  const std::string bytes = ChecksummerBytes(2 * kMiB + 1000, 1);
  const ChecksumState whole = StateOf(bytes);
  EXPECT_EQ(whole.HistoryLength(), 3);

  ChecksumState single;
  for (char c : bytes) single.Add(&c, 1);
  EXPECT_TRUE(SameState(whole, single));

  ChecksumState uneven;
  std::mt19937 gen(2);
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min<size_t>(gen() % 700, bytes.size() - at);
    uneven.Add(bytes.data() + at, n);
    at += n;
  }
  EXPECT_TRUE(SameState(whole, uneven));
  std::string diff = "stale";
  EXPECT_TRUE(whole.Equals(&uneven, &diff));
  EXPECT_EQ(diff, "");
}

TEST(ChecksumStateTest, ChunksAreFoldedAt128Bytes) {
  const std::string bytes = ChecksummerBytes(128, 3);
  ChecksumState partial = StateOf(bytes.substr(0, 127));
  EXPECT_EQ(partial.Checksum(),
            VANTRx_Hash64StringWithSeed(bytes.data(), 127, 0));
  // Nothing folded yet: a new running value shows in Checksum().
  partial.SetRunningChecksum(42);
  EXPECT_EQ(partial.Checksum(),
            VANTRx_Hash64StringWithSeed(bytes.data(), 127, 42));

  const ChecksumState full = StateOf(bytes);
  const uint64_t folded = VANTRx_Hash64StringWithSeed(bytes.data(), 128, 0);
  EXPECT_EQ(full.Checksum(), folded);
  ChecksumState copy;
  copy = full;
  copy.SetRunningChecksum(folded);  // nothing pending: unchanged
  EXPECT_TRUE(SameState(copy, full));
}

TEST(ChecksumStateTest, HistoryIsTakenAtEveryMegabyte) {
  const std::string bytes = ChecksummerBytes(kMiB, 4);
  const ChecksumState short_of = StateOf(bytes.substr(0, kMiB - 1));
  EXPECT_EQ(short_of.HistoryLength(), 1);
  const ChecksumState exact = StateOf(bytes);
  ASSERT_EQ(exact.HistoryLength(), 2);
  EXPECT_EQ(exact.History(1), exact.Checksum());
}

TEST(ChecksumStateTest, TruncateAndContinueReproducesTheState) {
  const std::string bytes = ChecksummerBytes(3 * kMiB + 200, 5);
  const ChecksumState original = StateOf(bytes);
  ChecksumState state = original;
  state.TruncateToPosition(kMiB);
  EXPECT_EQ(state.Length(), kMiB);
  EXPECT_EQ(state.HistoryLength(), 2);
  state.Add(bytes.data() + kMiB, bytes.size() - kMiB);
  EXPECT_TRUE(SameState(state, original));

  state.TruncateToPosition(0);
  EXPECT_TRUE(SameState(state, ChecksumState()));
}

TEST(ChecksumStateDeathTest, TruncateNeedsAMegabyteBoundaryWithinTheData) {
  ChecksumState state = StateOf(ChecksummerBytes(kMiB + 10, 6));
  EXPECT_DEATH(state.TruncateToPosition(kMiB + 1), "offset_in_block == 0");
  EXPECT_DEATH(state.TruncateToPosition(2 * kMiB), "position <= len_ \\+ nbuf_");
}

TEST(ChecksumStateTest, HistoryIndexRanges) {
  const ChecksumState state = StateOf(ChecksummerBytes(2 * kMiB + 5, 7));
  ASSERT_EQ(state.HistoryLength(), 3);
  int64_t start = -1;
  int64_t end = -1;
  EXPECT_TRUE(state.HistoryIndexToPositionRange(0, &start, &end));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_TRUE(state.HistoryIndexToPositionRange(2, &start, &end));
  EXPECT_EQ(start, kMiB);
  EXPECT_EQ(end, 2 * kMiB);

  absl::CaptureLogSink capture;
  EXPECT_FALSE(state.HistoryIndexToPositionRange(3, &start, &end));
  EXPECT_EQ(start, 2 * kMiB);
  EXPECT_FALSE(state.HistoryIndexToPositionRange(-1, &start, &end));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Invalid history block 3.  Valid range [ 0, 3)",
                          "Invalid history block -1.  Valid range [ 0, 3)"));
}

TEST(ChecksumStateTest, EqualsNamesTheFirstDifference) {
  std::string bytes = ChecksummerBytes(4 * kMiB, 8);
  const ChecksumState expected = StateOf(bytes);
  bytes[2 * kMiB + 7] ^= 1;  // in the third megabyte
  const ChecksumState stored = StateOf(bytes);
  std::string diff;
  EXPECT_FALSE(stored.Equals(&expected, &diff));
  EXPECT_EQ(diff, absl::StrFormat("difference @3-4MB expected: %x; found %x",
                                  expected.Checksum(), stored.Checksum()));
  EXPECT_FALSE(stored.Equals(&expected, nullptr));

  const ChecksumState longer = StateOf(bytes + std::string(kMiB, 'x'));
  EXPECT_FALSE(stored.Equals(&longer, &diff));
  EXPECT_THAT(diff, StartsWith("stored history is too small "));
  EXPECT_FALSE(longer.Equals(&stored, &diff));
  EXPECT_THAT(diff, StartsWith("stored history is too big "));

  // Same final value from a different running value.
  ChecksumState shifted = expected;
  shifted.SetRunningChecksum(expected.Checksum() + 1);
  ChecksumState aligned = expected;
  EXPECT_FALSE(aligned.Equals(&shifted, &diff));
  EXPECT_THAT(diff, StartsWith("expected: "));
}

class ChecksumFileTest : public ::testing::Test {
 protected:
  void SetUp() override { file_testing::MutableMem().Reset(); }

  static File* OpenForReading(const std::string& path) {
    File* f = nullptr;
    EXPECT_OK(file::Open(path, "r", &f, file::Defaults()));
    return f;
  }
};

TEST_F(ChecksumFileTest, WholeFilesAndRanges) {
  const std::string bytes = ChecksummerBytes(kMiB + 3000, 9);
  file_testing::MutableMem().AddFile("/mmemfile/a", bytes);

  ChecksumState whole;
  whole.AddFile("/mmemfile/a");
  EXPECT_TRUE(SameState(whole, StateOf(bytes)));

  ChecksumState range;
  range.AddFileBytes("/mmemfile/a", 100, kMiB + 200);
  EXPECT_TRUE(SameState(range, StateOf(bytes.substr(100, kMiB + 100))));

  File* f = OpenForReading("/mmemfile/a");
  ChecksumState open;
  EXPECT_TRUE(open.AddOpenFile(f));
  EXPECT_TRUE(SameState(open, whole));
  ASSERT_OK(f->Close(file::Defaults()));
}

TEST_F(ChecksumFileTest, AFileNotAtItsStartIsRefused) {
  file_testing::MutableMem().AddFile("/mmemfile/a", "0123456789");
  File* f = OpenForReading("/mmemfile/a");
  ASSERT_OK(f->Seek(5, file::Defaults()));
  ChecksumState state;
  state.Add("xy", 2);
  const ChecksumState before = state;
  file::Operation op;
  EXPECT_FALSE(state.AddOpenFileWithOp(f, &op));
  EXPECT_EQ(op.status(),
            absl::InvalidArgumentError("Checksum requested of file with "
                                       "pointer not at beginning. Pos=5"));
  EXPECT_TRUE(SameState(state, before));

  // The range form wants the position at the range's start.
  file::Operation range_op;
  EXPECT_FALSE(ChecksumBytesWithOp(&state, f, 0, 10, nullptr, &range_op));
  EXPECT_EQ(range_op.status(),
            absl::InvalidArgumentError("Checksum requested of file with "
                                       "pointer at position : Pos=5 : "
                                       "Required position is 0"));
  ASSERT_OK(f->Close(file::Defaults()));
}

// Sees the pacing calls of a reader.
class ThrottleRecorder : public BandwidthLimit {
 public:
  double Throttle(int64_t delta) override {
    deltas.push_back(delta);
    return 0;
  }
  int64_t bandwidth() const override { return 1; }
  std::vector<int64_t> deltas;
};

TEST_F(ChecksumFileTest, RangesArePacedPerMegabyte) {
  const std::string bytes = ChecksummerBytes(2 * kMiB + 10, 10);
  file_testing::MutableMem().AddFile("/mmemfile/a", bytes);
  File* f = OpenForReading("/mmemfile/a");
  ChecksumState state;
  ThrottleRecorder limit;
  EXPECT_TRUE(state.AddOpenFileBytesWithBandwidthLimit(f, 0, bytes.size(),
                                                       &limit));
  EXPECT_THAT(limit.deltas, ElementsAre(0, kMiB, kMiB, 10));
  EXPECT_TRUE(SameState(state, StateOf(bytes)));

  // An empty range reads nothing, after one Throttle(0).
  ThrottleRecorder empty_limit;
  const ChecksumState before = state;
  EXPECT_TRUE(state.AddOpenFileBytesWithBandwidthLimit(f, bytes.size(), 5,
                                                       &empty_limit));
  EXPECT_THAT(empty_limit.deltas, ElementsAre(0));
  EXPECT_TRUE(SameState(state, before));
  ASSERT_OK(f->Close(file::Defaults()));
}

// Claims more bytes than it holds, and optionally fails its reads.
class ShortFile : public file_testing::StringTestFile {
 public:
  ShortFile(std::string contents, bool read_fails)
      : StringTestFile("/short", std::make_shared<std::string>(contents),
                       false),
        read_fails_(read_fails) {}
  int64_t Size() override { return 100; }
  int64_t ReadWithOp(void* buffer, uint64_t length,
                     file::Operation* op) override {
    const int64_t n = StringTestFile::ReadWithOp(buffer, length, op);
    if (read_fails_) op->set_status(absl::DataLossError("bad sector"));
    return n;
  }

 private:
  const bool read_fails_;
};

TEST_F(ChecksumFileTest, ShortReadsFail) {
  for (const bool read_fails : {false, true}) {
    auto* f = new ShortFile("0123456789", read_fails);
    ChecksumState state;
    file::Operation op;
    EXPECT_FALSE(state.AddOpenFileWithOp(f, &op));
    EXPECT_EQ(op.status(),
              read_fails ? absl::DataLossError("bad sector")
                         : absl::UnknownError(
                               "Read of 100 bytes read only 10 bytes."));
    ASSERT_OK(f->Close(file::Defaults()));
  }
}

TEST_F(ChecksumFileTest, SparseChecksumSamplesHeadMiddleAndTail) {
  std::string bytes = ChecksummerBytes(20000, 11);
  file_testing::MutableMem().AddFile("/mmemfile/a", bytes);
  bytes[6000] ^= 0x40;  // outside [0, 4096), [10000, 14096), [15904, 20000)
  file_testing::MutableMem().AddFile("/mmemfile/b", bytes);
  const uint64_t a = ChecksumState::SparseChecksumFile("/mmemfile/a");
  EXPECT_NE(a, 0);
  EXPECT_EQ(ChecksumState::SparseChecksumFile("/mmemfile/b"), a);
  bytes[12000] ^= 0x40;  // in the middle sample
  file_testing::MutableMem().AddFile("/mmemfile/c", bytes);
  EXPECT_NE(ChecksumState::SparseChecksumFile("/mmemfile/c"), a);

  // Small files are sampled whole, after their size.
  for (const size_t n : {0, 1, 4096, 4097, 12287, 12288}) {
    const std::string small = ChecksummerBytes(n, 12);
    file_testing::MutableMem().AddFile("/mmemfile/small", small);
    std::string expected_sample(8, '\0');
    for (int i = 0; i < 8; ++i) expected_sample[i] = static_cast<char>(n >> (8 * i));
    expected_sample += small.substr(0, 4096);
    if (n >= 12288) expected_sample += small.substr(n / 2, 4096);
    if (n > 4096) expected_sample += small.substr(n - 4096);
    const uint64_t value = StateOf(expected_sample).Checksum();
    EXPECT_EQ(ChecksumState::SparseChecksumFile("/mmemfile/small"),
              value == 0 ? 1 : value)
        << n;
  }
}

TEST_F(ChecksumFileTest, SparseChecksumFailuresGiveZero) {
  file_testing::MutableMem().AddFile("/mmemfile/nosize", "abc");
  file_testing::MutableMem().InjectFailure(
      "Stat", "/mmemfile/nosize", absl::UnavailableError("stat failed"));
  file_testing::MutableMem().AddFile("/mmemfile/noclose", "abc");
  file_testing::MutableMem().InjectFailure(
      "Close", "/mmemfile/noclose", absl::UnavailableError("close failed"));
  absl::CaptureLogSink capture;
  EXPECT_EQ(ChecksumState::SparseChecksumFile("/mmemfile/missing"), 0);
  EXPECT_THAT(capture.Messages().front(),
              StartsWith("SparseChecksumFileWithOptions on /mmemfile/missing "
                         "failed with status: "));
  EXPECT_EQ(ChecksumState::SparseChecksumFile("/mmemfile/nosize"), 0);
  EXPECT_EQ(ChecksumState::SparseChecksumFile("/mmemfile/noclose"), 0);
}

TEST_F(ChecksumFileTest, Sha1OfAFile) {
  const std::string bytes = ChecksummerBytes(kMiB + 77, 13);
  file_testing::MutableMem().AddFile("/mmemfile/a", bytes);
  Sha1Checksum sha;
  EXPECT_TRUE(sha.AddFile("/mmemfile/a"));
  EXPECT_EQ(sha.Digest(), Sha1_Hash(bytes.data(), bytes.size()));

  Sha1Checksum missing;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(missing.AddFile("/mmemfile/missing"));
  EXPECT_THAT(capture.Messages(),
              testing::Contains("Could not open /mmemfile/missing"));
  EXPECT_EQ(missing.Digest(), Sha1_Hash("", 0));
}

TEST_F(ChecksumFileTest, Sha1OfAFileNotAtItsStart) {
  file_testing::MutableMem().AddFile("/mmemfile/a", "0123456789");
  File* f = OpenForReading("/mmemfile/a");
  ASSERT_OK(f->Seek(5, file::Defaults()));
  Sha1Checksum sha;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(sha.AddOpenFile(f));
  EXPECT_THAT(capture.Messages(),
              testing::Contains(HasSubstr("not at beginning. Pos=5")));
  ASSERT_OK(f->Close(file::Defaults()));
}

TEST_F(ChecksumFileTest, NamedFileFailuresAreFatal) {
  ChecksumState state;
  EXPECT_DEATH(state.AddFile("/mmemfile/missing"), "");
  file_testing::MutableMem().AddFile("/mmemfile/noclose", "abc");
  file_testing::MutableMem().InjectFailure(
      "Close", "/mmemfile/noclose", absl::UnavailableError("close failed"));
  EXPECT_DEATH(state.AddFile("/mmemfile/noclose"), "f->Close\\(options\\) is OK");
  EXPECT_DEATH(state.AddFileBytes("/mmemfile/noclose", 0, 3),
               "is OK");
}

}  // namespace
