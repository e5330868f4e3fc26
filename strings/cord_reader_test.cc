#include "strings/cord_reader.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/bytestream.h"
#include "strings/cord_byte_sink.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Text of `n` bytes that differ from their neighbours.
std::string Pattern(size_t n) {
  std::string text(n, '\0');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

// A cord over `*text` (kept alive by the caller) whose memory is external;
// `*released` becomes true once nothing references that memory any more.
absl::Cord ExternalCord(const std::string* text, bool* released) {
  *released = false;
  return absl::MakeCordFromExternal(
      *text, [released](absl::string_view) { *released = true; });
}

TEST(CordReaderTest, EmptyCordHasNothing) {
  absl::Cord cord;
  VANTRx_CordReader reader(cord);
  EXPECT_EQ(reader.Available(), 0u);
  EXPECT_TRUE(reader.Peek().empty());
  absl::string_view fragment;
  EXPECT_FALSE(reader.ReadFragment(&fragment));
  EXPECT_EQ(reader.ReadCord(0), absl::Cord());
}

TEST(CordReaderTest, WalksTheChunksInOrder) {
  absl::Cord cord = absl::MakeFragmentedCord({"ab", "cde", "fgh"});
  VANTRx_CordReader reader(cord);
  EXPECT_EQ(reader.Available(), 8u);
  EXPECT_EQ(reader.Peek(), "ab");
  reader.Skip(1);
  std::vector<std::string> fragments;
  absl::string_view fragment;
  while (reader.ReadFragment(&fragment)) fragments.emplace_back(fragment);
  EXPECT_THAT(fragments, ElementsAre("b", "cde", "fgh"));

  reader.Reset(cord);
  reader.Skip(4);  // across a chunk boundary
  EXPECT_EQ(reader.Peek(), "e");
  char out[4];
  reader.ReadN(4, out);
  EXPECT_EQ(std::string(out, 4), "efgh");
  EXPECT_EQ(reader.Available(), 0u);
}

TEST(CordReaderTest, ReadsWordsAcrossChunksAndRefusesShortOnes) {
  absl::Cord cord = absl::MakeFragmentedCord({"ab", "cdefghijk", "lm"});
  VANTRx_CordReader reader(cord);
  uint32_t word32 = 0;
  ASSERT_TRUE(reader.Read32(&word32));
  EXPECT_EQ(std::memcmp(&word32, "abcd", 4), 0);
  uint64_t word64 = 0;
  ASSERT_TRUE(reader.Read64(&word64));
  EXPECT_EQ(std::memcmp(&word64, "efghijkl", 8), 0);
  EXPECT_FALSE(reader.Read32(&word32));
  EXPECT_FALSE(reader.Read64(&word64));
  EXPECT_EQ(reader.Available(), 1u);

  absl::Cord three("xyz");
  reader.Reset(three);
  EXPECT_FALSE(reader.Read32(&word32));
  EXPECT_EQ(reader.Peek(), "xyz");
}

TEST(CordReaderTest, SkipPastTheEndExhaustsSilently) {
  absl::CaptureLogSink capture;
  absl::Cord cord("hello");
  VANTRx_CordReader reader(cord);
  reader.Skip(reader.Available() + 1);
  EXPECT_EQ(reader.Available(), 0u);
  EXPECT_TRUE(reader.Peek().empty());
  EXPECT_THAT(capture.Lines(), IsEmpty());
}

TEST(CordReaderTest, ReadCordTakesPiecesAcrossChunks) {
  const std::string text = Pattern(3000);
  absl::Cord cord = absl::MakeFragmentedCord(
      {text.substr(0, 1000), text.substr(1000, 1000), text.substr(2000)});
  VANTRx_CordReader reader(cord);
  reader.Skip(10);
  EXPECT_EQ(reader.ReadCord(5), text.substr(10, 5));  // short: copied inline
  EXPECT_EQ(reader.ReadCord(1500), text.substr(15, 1500));
  EXPECT_EQ(reader.Available(), 1485u);
  EXPECT_EQ(reader.ReadCord(1485), text.substr(1515));
}

TEST(CordReaderTest, ReadCordPastTheEndLogsAndClips) {
  absl::CaptureLogSink capture;
  absl::Cord cord(Pattern(30));
  VANTRx_CordReader reader(cord);
  reader.Skip(20);
  EXPECT_EQ(reader.ReadCord(1000), Pattern(30).substr(20));
  EXPECT_EQ(reader.Available(), 0u);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(capture.Lines()[0].message, "CordReader::ReadCord() overran input.");
  EXPECT_EQ(capture.Lines()[0].file, "absl/strings/cord.cc");
}

TEST(CordReaderTest, ReadCordOfEverythingSharesTheSource) {
  const std::string text = Pattern(5000);
  bool released;
  auto source = std::make_unique<absl::Cord>(ExternalCord(&text, &released));
  VANTRx_CordReader reader(*source);
  absl::Cord all = reader.ReadCord(text.size());
  EXPECT_EQ(reader.Available(), 0u);
  source.reset();
  EXPECT_FALSE(released);
  EXPECT_EQ(all, text);
  all = absl::Cord();
  EXPECT_TRUE(released);
}

TEST(CordReaderTest, ShortCopyToCordSinkCopies) {
  const std::string text = Pattern(100);
  bool released;
  auto source = std::make_unique<absl::Cord>(ExternalCord(&text, &released));
  absl::Cord dest;
  VANTRx_CordByteSink sink(&dest);
  VANTRx_CordReader reader(*source);
  EXPECT_EQ(reader.CopyTo(&sink, 100), 100u);
  source.reset();
  EXPECT_TRUE(released);
  EXPECT_EQ(dest, text);
}

TEST(CordReaderTest, LargeCopyToCordSinkSharesNodes) {
  const std::string text = Pattern(100000);
  bool released;
  auto source = std::make_unique<absl::Cord>(ExternalCord(&text, &released));
  absl::Cord dest("head");
  {
    VANTRx_CordByteSink sink(&dest);
    VANTRx_CordReader reader(*source);
    reader.Skip(1);
    EXPECT_EQ(reader.CopyTo(&sink, 99999), 99999u);
  }
  source.reset();
  EXPECT_FALSE(released);
  EXPECT_EQ(dest, "head" + text.substr(1));
  dest = absl::Cord();
  EXPECT_TRUE(released);
}

TEST(CordReaderTest, CopySharingThresholdIsAdjustable) {
  const std::string text = Pattern(100000);
  bool released;
  auto source = std::make_unique<absl::Cord>(ExternalCord(&text, &released));
  absl::Cord dest;
  VANTRx_CordByteSink sink(&dest);
  VANTRx_CordReader reader(*source);
  EXPECT_EQ(VANTRx_strings::CordCopySharingThreshold(), 512);
  VANTRx_strings::SetCordCopySharingThreshold(1 << 20);
  EXPECT_EQ(reader.CopyTo(&sink, text.size()), text.size());
  VANTRx_strings::SetCordCopySharingThreshold(512);
  source.reset();
  EXPECT_TRUE(released);  // copied, not shared
  EXPECT_EQ(dest, text);
}

TEST(CordReaderTest, LargeCopyToStringSinkAppendsCopies) {
  const std::string text = Pattern(100000);
  absl::Cord cord = absl::MakeFragmentedCord(
      {text.substr(0, 60000), text.substr(60000)});
  std::string out;
  VANTRx_strings::StringByteSink sink(&out);
  VANTRx_CordReader reader(cord);
  EXPECT_EQ(reader.CopyTo(&sink, text.size()), text.size());
  EXPECT_EQ(out, text);
}

// A sink that adopts fragments of at least 512 bytes and holds them until it
// is destroyed.
class AdoptingSink : public VANTRx_strings::ByteSink {
 public:
  ~AdoptingSink() override {
    for (const auto& [arg, deleter] : held_) deleter(arg);
  }
  void Append(const char* bytes, size_t n) override {
    text.append(bytes, n);
    ++copies;
  }
  void AppendExternalMemory(absl::string_view data, void* arg,
                            void (*deleter)(void*)) override {
    text.append(data.data(), data.size());
    held_.emplace_back(arg, deleter);
  }
  size_t MinAppendExternalMemoryLength() const override { return 512; }
  size_t adopted() const { return held_.size(); }

  std::string text;
  int copies = 0;

 private:
  std::vector<std::pair<void*, void (*)(void*)>> held_;
};

TEST(CordReaderTest, LargeCopyHandsNodeMemoryToSinksThatAdoptIt) {
  const std::string text = Pattern(3000);
  bool released;
  auto source =
      std::make_unique<absl::Cord>(absl::MakeFragmentedCord({"small"}));
  source->Append(ExternalCord(&text, &released));
  auto sink = std::make_unique<AdoptingSink>();
  VANTRx_CordReader reader(*source);
  EXPECT_EQ(reader.CopyTo(sink.get(), 3005), 3005u);
  EXPECT_EQ(sink->text, "small" + text);
  EXPECT_EQ(sink->copies, 1);
  EXPECT_EQ(sink->adopted(), 1u);
  source.reset();
  EXPECT_FALSE(released);
  sink.reset();
  EXPECT_TRUE(released);
}

TEST(CordReaderTest, LargeCopyPastTheEndLogsAndReportsTheShortCount) {
  absl::CaptureLogSink capture;
  absl::Cord cord(Pattern(2000));
  AdoptingSink sink;
  VANTRx_CordReader reader(cord);
  EXPECT_EQ(reader.CopyTo(&sink, 5000), 2000u);
  EXPECT_EQ(sink.text, Pattern(2000));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("CordReader::CopyTo() overran input."));
}

TEST(CordByteSinkTest, AppendsAndAdoptsExternalMemory) {
  absl::Cord dest;
  VANTRx_CordByteSink sink(&dest);
  EXPECT_EQ(sink.MinAppendExternalMemoryLength(), 512u);
  EXPECT_EQ(sink.GetTypeId(),
            VANTRx_strings::TypeId::For<VANTRx_CordByteSink>());
  sink.Append("abc", 3);

  static const std::string* const kText = new std::string(Pattern(4096));
  int deletes = 0;
  sink.AppendExternalMemory(*kText, &deletes,
                            [](void* arg) { ++*static_cast<int*>(arg); });
  absl::Cord copy = dest;
  dest = absl::Cord();
  EXPECT_EQ(deletes, 0);
  EXPECT_EQ(copy, "abc" + *kText);
  copy = absl::Cord();
  EXPECT_EQ(deletes, 1);
}

}  // namespace
