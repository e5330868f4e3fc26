#include "strings/bytestream.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

using ::testing::ElementsAre;

// A source over a text that hands it out in fragments of at most `step`
// bytes and counts calls to Peek.
class SteppingSource : public ByteSource {
 public:
  SteppingSource(absl::string_view text, size_t step)
      : text_(text), step_(step) {}
  size_t Available() const override { return text_.size(); }
  absl::string_view Peek() override {
    ++peeks;
    return text_.substr(0, step_);
  }
  void Skip(size_t n) override { text_.remove_prefix(n); }

  int peeks = 0;

 private:
  absl::string_view text_;
  size_t step_;
};

// A sink that records each Append call.
class RecordingSink : public ByteSink {
 public:
  void Append(const char* bytes, size_t n) override {
    appends.emplace_back(bytes, n);
  }
  std::vector<std::string> appends;
};

TEST(ByteSourceTest, CopyToJoinsFragments) {
  SteppingSource source("hello world", 3);
  std::string out;
  StringByteSink sink(&out);
  EXPECT_EQ(source.CopyTo(&sink, 8), 8u);
  EXPECT_EQ(out, "hello wo");
  EXPECT_EQ(source.Available(), 3u);
}

TEST(ByteSourceTest, CopyToOfNothingNeverPeeks) {
  SteppingSource source("abc", 3);
  NullByteSink sink;
  EXPECT_EQ(source.CopyTo(&sink, 0), 0u);
  EXPECT_EQ(source.peeks, 0);
}

TEST(ByteSourceTest, CopyToPastTheEndLogsAndReportsTheShortCount) {
  absl::CaptureLogSink capture;
  SteppingSource source("abcde", 2);
  std::string out;
  StringByteSink sink(&out);
  EXPECT_EQ(source.CopyTo(&sink, 9), 5u);
  EXPECT_EQ(out, "abcde");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(capture.Lines()[0].message, "ByteSource::CopyTo() overran input.");
  EXPECT_EQ(capture.Lines()[0].file, "strings/bytestream.cc");
}

TEST(ByteSinkTest, BaseAppendExternalMemoryCopiesThenCallsDeleterOnce) {
  struct Record {
    RecordingSink* sink;
    size_t appends_seen = 0;
    int calls = 0;
  };
  RecordingSink sink;
  Record record{&sink};
  sink.AppendExternalMemory("payload", &record, [](void* arg) {
    auto* r = static_cast<Record*>(arg);
    r->appends_seen = r->sink->appends.size();
    ++r->calls;
  });
  EXPECT_EQ(record.calls, 1);
  EXPECT_EQ(record.appends_seen, 1u);
  EXPECT_THAT(sink.appends, ElementsAre("payload"));
  EXPECT_EQ(sink.MinAppendExternalMemoryLength(), static_cast<size_t>(-1));
  EXPECT_EQ(sink.GetTypeId(), TypeId());
}

TEST(ByteSinkTest, BaseGetAppendBufferHandsBackScratch) {
  RecordingSink sink;
  char scratch[8];
  size_t allocated = 0;
  EXPECT_EQ(sink.GetAppendBuffer(2, 100, scratch, sizeof(scratch), &allocated),
            scratch);
  EXPECT_EQ(allocated, sizeof(scratch));
}

TEST(ByteSinkDeathTest, GetAppendBufferChecksItsArguments) {
  RecordingSink sink;
  char scratch[4];
  size_t allocated;
  EXPECT_DEATH(sink.GetAppendBuffer(0, 0, scratch, 4, &allocated),
               "Check min_capacity >= 1 failed");
  EXPECT_DEATH(sink.GetAppendBuffer(5, 0, scratch, 4, &allocated),
               "Check scratch_capacity >= min_capacity failed");
  GrowingArrayByteSink growing(4);
  EXPECT_DEATH(growing.GetAppendBuffer(0, 0, scratch, 4, &allocated),
               "Check min_capacity >= 1 failed");
}

TEST(TypeIdTest, NamesOneClass) {
  EXPECT_EQ(TypeId::For<StringByteSink>(), TypeId::For<StringByteSink>());
  EXPECT_NE(TypeId::For<StringByteSink>(), TypeId::For<NullByteSink>());
  EXPECT_NE(TypeId::For<StringByteSink>(), TypeId());
}

TEST(UncheckedArrayByteSinkTest, WritesAndRecognisesItsOwnBuffer) {
  char out[16] = {};
  UncheckedArrayByteSink sink(out);
  sink.Append("abc", 3);
  char scratch[4];
  size_t allocated = 0;
  char* buffer = sink.GetAppendBuffer(2, 6, scratch, 4, &allocated);
  EXPECT_EQ(buffer, out + 3);
  EXPECT_EQ(allocated, 6u);
  std::memcpy(buffer, "de", 2);
  sink.Append(buffer, 2);
  EXPECT_EQ(sink.CurrentDestination(), out + 5);
  EXPECT_EQ(std::string(out, 5), "abcde");
}

TEST(CheckedArrayByteSinkTest, DropsAndFlagsBytesBeyondCapacity) {
  char out[4];
  CheckedArrayByteSink sink(out, sizeof(out));
  sink.Append("ab", 2);
  char scratch[8];
  size_t allocated = 0;
  EXPECT_EQ(sink.GetAppendBuffer(1, 10, scratch, 8, &allocated), out + 2);
  EXPECT_EQ(allocated, 2u);
  EXPECT_FALSE(sink.Overflowed());

  sink.Append("cdef", 4);
  EXPECT_EQ(std::string(out, 4), "abcd");
  EXPECT_EQ(sink.NumberOfBytesWritten(), 4u);
  EXPECT_TRUE(sink.Overflowed());
  EXPECT_EQ(sink.GetAppendBuffer(1, 1, scratch, 8, &allocated), scratch);
  EXPECT_EQ(allocated, 8u);
}

// The room GetAppendBuffer offers tells the sink's capacity.
size_t RoomLeft(ByteSink* sink) {
  char scratch[1];
  size_t allocated = 0;
  sink->GetAppendBuffer(1, 1, scratch, 1, &allocated);
  return allocated;
}

TEST(GrowingArrayByteSinkTest, GrowsByHalfOrByWhatIsNeeded) {
  GrowingArrayByteSink sink(10);
  sink.Append("0123456789a", 11);  // max(10 + 1, 15)
  EXPECT_EQ(RoomLeft(&sink), 4u);
  sink.Append(std::string(20, 'x').data(), 20);  // max(15 + 16, 22): full
  EXPECT_EQ(RoomLeft(&sink), 15u);                // max(31 + 1, 46)
  size_t n = 0;
  std::unique_ptr<char[]> buffer(sink.GetBuffer(&n));
  EXPECT_EQ(n, 31u);
  EXPECT_EQ(std::string(buffer.get(), 11), "0123456789a");
}

TEST(GrowingArrayByteSinkTest, FillsItsOwnBufferWithoutCopying) {
  GrowingArrayByteSink sink(2);
  char scratch[8];
  size_t allocated = 0;
  char* buffer = sink.GetAppendBuffer(5, 8, scratch, 8, &allocated);
  EXPECT_EQ(allocated, 8u);  // max(2 + 8, 3)
  std::memcpy(buffer, "hello", 5);
  sink.Append(buffer, 5);
  size_t n = 0;
  std::unique_ptr<char[]> out(sink.GetBuffer(&n));
  EXPECT_EQ(std::string(out.get(), n), "hello");
}

TEST(GrowingArrayByteSinkTest, ShrinksOnlyLargeMostlyEmptyBuffers) {
  GrowingArrayByteSink large(1000);
  large.Append(std::string(100, 'a').data(), 100);
  large.ShrinkToFit();  // 1000 > 256 and 100 < 750
  EXPECT_EQ(RoomLeft(&large), 50u);  // regrown from 100 to 150

  GrowingArrayByteSink small(200);
  small.Append(std::string(10, 'a').data(), 10);
  small.ShrinkToFit();  // 200 <= 256
  EXPECT_EQ(RoomLeft(&small), 190u);
}

TEST(GrowingArrayByteSinkTest, GetBufferEmptiesTheSink) {
  GrowingArrayByteSink sink(1000);
  sink.Append("abc", 3);
  size_t n = 0;
  std::unique_ptr<char[]> first(sink.GetBuffer(&n));
  EXPECT_EQ(std::string(first.get(), n), "abc");
  sink.Append("xy", 2);  // grows from nothing to exactly 2
  EXPECT_EQ(RoomLeft(&sink), 1u);
  std::unique_ptr<char[]> second(sink.GetBuffer(&n));
  EXPECT_EQ(std::string(second.get(), n), "xy");
}

TEST(StringByteSinkTest, AppendsThroughItsBufferWithoutCopying) {
  std::string out = "ab";
  StringByteSink sink(&out);
  char scratch[1];
  size_t allocated = 0;
  char* buffer = sink.GetAppendBuffer(1, 10, scratch, 1, &allocated);
  EXPECT_NE(buffer, scratch);
  EXPECT_GE(allocated, 10u);
  std::memcpy(buffer, "cde", 3);
  sink.Append(buffer, 3);
  EXPECT_EQ(out, "abcde");
  EXPECT_EQ(out.size(), 5u);
  sink.Append("f", 1);
  EXPECT_EQ(out, "abcdef");
}

TEST(StringByteSinkTest, UnusedBufferLeavesTheStringAsItWas) {
  std::string out = "keep";
  {
    StringByteSink sink(&out);
    char scratch[1];
    size_t allocated = 0;
    char* buffer = sink.GetAppendBuffer(4, 4, scratch, 1, &allocated);
    std::memcpy(buffer, "zzzz", 4);
    // Bytes from elsewhere (here from inside the unused buffer) are copied.
    sink.Append(buffer + 1, 2);
    EXPECT_EQ(out, "keepzz");
    sink.GetAppendBuffer(4, 4, scratch, 1, &allocated);
  }
  EXPECT_EQ(out, "keepzz");
}

TEST(ArrayByteSourceTest, ReadsTheArray) {
  ArrayByteSource source("hello");
  EXPECT_EQ(source.Available(), 5u);
  EXPECT_EQ(source.Peek(), "hello");
  source.Skip(2);
  EXPECT_EQ(source.Peek(), "llo");
}

TEST(LimitByteSourceTest, CutsTheUnderlyingSource) {
  ArrayByteSource source("hello world");
  LimitByteSource limited(&source, 5);
  EXPECT_EQ(limited.Available(), 5u);
  EXPECT_EQ(limited.Peek(), "hello");
  limited.Skip(1);
  std::string out;
  StringByteSink sink(&out);
  EXPECT_EQ(limited.CopyTo(&sink, 3), 3u);
  EXPECT_EQ(out, "ell");
  EXPECT_EQ(limited.Available(), 1u);
  EXPECT_EQ(source.Available(), 7u);

  absl::CaptureLogSink capture;
  EXPECT_EQ(limited.CopyTo(&sink, 5), 1u);  // never past the limit
  EXPECT_EQ(out, "ello");
  EXPECT_EQ(source.Peek(), " world");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("ByteSource::CopyTo() overran input."));
}

}  // namespace
}  // namespace VANTRx_strings
