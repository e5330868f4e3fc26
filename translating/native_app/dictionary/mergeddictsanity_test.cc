#include "translating/native_app/dictionary/mergeddictsanity.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using writer::DictionaryFiles;
using writer::FileWriter;
using writer::LongHeader;
using writer::Segment;
using writer::SegmentWriter;

Segment Finished(SegmentWriter writer, uint32_t multiple = 4) {
  absl::StatusOr<Segment> segment = writer.Finish(multiple);
  EXPECT_TRUE(segment.ok()) << segment.status();
  return *std::move(segment);
}

std::string Finished(FileWriter& file) {
  absl::StatusOr<std::string> bytes = file.Finish();
  EXPECT_TRUE(bytes.ok()) << bytes.status();
  return bytes.ok() ? *bytes : std::string();
}

// An Encoding segment of the standard size; `tag` tells two apart.
Segment EncodingSegmentOf(uint32_t tag, uint32_t length = kEncodingSegmentSize,
                          int32_t fromunicount = 0) {
  SegmentWriter writer = SegmentWriter::Short(kSegEncoding);
  writer.AppendU32(1);  // charactersize
  writer.AppendU32(static_cast<uint32_t>(fromunicount));
  writer.AppendU32(0);      // dictFlags
  writer.AppendU32(20261212 + tag);  // builddate
  writer.Append(std::string(length - 32, '\0'));
  return Finished(std::move(writer));
}

// A word segment with one run of `width`-byte words covering [first, next).
Segment WordSegmentOf(uint16_t kind, uint32_t first, uint32_t next,
                      uint32_t width = 3) {
  SegmentWriter writer = SegmentWriter::WithRecords({kind, 1, 0, first, next});
  std::vector<SideTableEntry> runs;
  for (uint32_t k = 0; k + 1 < width; ++k) runs.push_back({first, 0, 8 * (k + 1), 0});
  runs.push_back({first, 0, 8 * width, 0});
  const uint32_t bytes = (next - first) * width;
  writer.AppendWordSideTable(runs, {next, 8 * bytes, 0, 0});
  std::string words;
  for (uint32_t i = 0; i < bytes; ++i) words.push_back(static_cast<char>('a' + i % 26));
  writer.AppendRecordBytes(words);
  return Finished(std::move(writer));
}

// A phrase segment: cost map, side table, one-word phrases.
Segment PhrasesSegmentOf(uint16_t kind, uint32_t first, uint32_t next) {
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kind, 1, 0, first, next}, PackBitWidths(0, 12, 0, 8, 4, 0));
  const float map[8] = {1, 2, 4, 0, 0, 100, 1000, 0};
  writer.Append(absl::string_view(reinterpret_cast<const char*>(map), 32));
  const SideTableEntry run = {first, 0, 12, 1 << 8};  // compact, one word
  writer.AppendSideTable({&run, 1});
  BitString bits;
  for (uint32_t n = first; n < next; ++n) bits.append(n, 12);
  writer.AppendDataBlock(bits);
  return Finished(std::move(writer));
}

// A Translates segment mapping [first, next) to target references.
Segment TranslatesSegmentOf(uint16_t kind, uint32_t first, uint32_t next) {
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kind, 1, 0, first, next}, PackBitWidths(0, 16, 16, 0, 0, 0));
  BitString bits;
  for (uint32_t n = first; n < next; ++n) bits.append(n + 100, 32);
  writer.AppendDataBlock(bits);
  return Finished(std::move(writer));
}

// A model segment: blob size, then the blob.
Segment ModelSegmentOf(uint16_t kind, const std::string& blob,
                       uint32_t multiple = 4) {
  SegmentWriter writer = SegmentWriter::Long({kind});
  writer.AppendU64(blob.size());
  writer.Append(blob);
  return Finished(std::move(writer), multiple);
}

// An unread kind with an empty range; each one differs by `tag`.
Segment FillerSegment(uint32_t tag) {
  SegmentWriter writer = SegmentWriter::Long({kSegSourceOcrWordsLangA});
  writer.AppendU32(tag);
  return Finished(std::move(writer));
}

bool RunAllChecks(const std::vector<MemoryArea>& files) {
  std::vector<SegmentArea> segments;
  const bool files_ok = SanityCheckFiles(files);
  const bool cross_ok = SanityCrossCheckFiles(files);
  if (!files_ok || !cross_ok) return false;
  if (!ExtractSegments(files, &segments)) return false;
  const bool segments_ok = SanityCheckSegments(segments);
  const bool deps_ok = SanityCrossCheckSegments(segments);
  return segments_ok && deps_ok;
}

std::vector<std::string> ErrorsFromSanity(const absl::CaptureLogSink& capture) {
  std::vector<std::string> messages;
  for (const auto& line : capture.Lines()) {
    EXPECT_EQ(line.severity, absl::LogSeverity::kError);
    EXPECT_EQ(line.file, "translating/native_app/dictionary/mergeddictsanity.cc");
    messages.push_back(line.message);
  }
  return messages;
}

// A three-file dictionary: both, from and update files, with dependencies
// inside files and across them.
class ThreeFileDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    encoding_a_ = EncodingSegmentOf(1);
    encoding_b_ = EncodingSegmentOf(2);
    shared_a_ = WordSegmentOf(kSegSharedWordsLangA, 2, 10);
    SegmentWriter source_only = SegmentWriter::WithRecords(
        {kSegSourceOnlyWordsLangA, 1, 0, 10, 15});
    source_only.DependOnSource(shared_a_);
    source_only.AppendWordSideTable({}, {15, 0, 0, 0});
    source_only_a_ = Finished(std::move(source_only));
    shared_b_ = WordSegmentOf(kSegSharedWordsLangB, 2, 8);
    phrases_b_ = PhrasesSegmentOf(kSegPhrasesLangB, 8, 12);
    SegmentWriter translates = SegmentWriter::WithRecords(
        {kSegTranslatesLangA, 1, 0, 2, 15}, PackBitWidths(0, 16, 16, 0, 0, 0));
    translates.DependOnSource(shared_a_);
    translates.DependOnTarget(shared_b_);
    BitString refs;
    for (int n = 2; n < 15; ++n) refs.append(0x40000000u | n, 32);
    translates.AppendDataBlock(refs);
    translates_a_ = Finished(std::move(translates));

    FileWriter both("de", "en");
    for (const Segment* s : {&encoding_a_, &encoding_b_, &shared_a_,
                             &source_only_a_, &shared_b_, &phrases_b_,
                             &translates_a_}) {
      ASSERT_TRUE(both.Add(*s).ok());
    }
    files_.push_back(Finished(both));

    // From file: continues side A's numbers from the first file, and a side-B
    // segment names a kind-6 segment of the first file.
    FileWriter from("de", "en");
    SegmentWriter target_only = SegmentWriter::WithRecords(
        {kSegTargetOnlyWordsLangA, 1, 0, 15, 18});
    target_only.DependOnSource(source_only_a_);
    target_only.AppendWordSideTable({}, {18, 0, 0, 0});
    ASSERT_TRUE(from.Add(Finished(std::move(target_only))).ok());
    SegmentWriter ngrams = SegmentWriter::WithRecords(
        {kSegNgramsLangB, 1, 0, 12, 14}, PackBitWidths(8, 12, 0, 0, 0, 0));
    ngrams.DependOnSource(source_only_a_);
    ngrams.DependOnTarget(phrases_b_);
    const SideTableEntry run = {12, 0, 20, 0};
    ngrams.AppendSideTable({&run, 1});
    BitString ngram_bits;
    ngram_bits.append(0, 8);
    ngram_bits.append(9, 12);
    ngrams.AppendDataBlock(ngram_bits);
    ASSERT_TRUE(from.Add(Finished(std::move(ngrams), 8)).ok());
    ASSERT_TRUE(from.Add(ModelSegmentOf(kSegReorderModelLangA, "reorder")).ok());
    ASSERT_TRUE(from.Add(ModelSegmentOf(kSegNMTGraphLangA, "graph")).ok());
    files_.push_back(Finished(from));

    FileWriter update("de", "en");
    SegmentWriter patch = SegmentWriter::WithRecords({kSegUpdateLangA, 1, 0, 2, 15});
    patch.DependOnTarget(encoding_a_);
    BitString zeros;
    for (int i = 0; i < 13; ++i) zeros.append(0, 32);
    patch.AppendDataBlock(zeros);
    ASSERT_TRUE(update.Add(Finished(std::move(patch))).ok());
    files_.push_back(Finished(update));
  }

  DictionaryFiles Files() const {
    DictionaryFiles files;
    for (const std::string& file : files_) files.Add(file);
    return files;
  }

  Segment encoding_a_, encoding_b_, shared_a_, source_only_a_, shared_b_,
      phrases_b_, translates_a_;
  std::vector<std::string> files_;
};

TEST_F(ThreeFileDictionary, PassesAllChecks) {
  absl::CaptureLogSink capture;
  testing::internal::CaptureStdout();
  const DictionaryFiles files = Files();
  EXPECT_TRUE(RunAllChecks(files.areas()));
  std::vector<SegmentArea> segments;
  ASSERT_TRUE(ExtractSegments(files.areas(), &segments));
  EXPECT_EQ(segments.size(), 8u + 5u + 2u);
  EXPECT_EQ(segments[1].file_offset, 48u + kEncodingSegmentSize);
  // The reorder model starts 8-aligned in memory.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(segments[10].data) % 8, 0u);
  EXPECT_EQ(LoadU16(segments[10].data, 0), kSegReorderModelLangA);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), IsEmpty());
  EXPECT_THAT(capture.Messages(), IsEmpty());
}

TEST_F(ThreeFileDictionary, FlippedByteFailsItsSegmentOrFile) {
  // Segment 3 (source-only words) sits right after the shared words.
  std::vector<SegmentArea> segments;
  {
    const DictionaryFiles files = Files();
    ASSERT_TRUE(ExtractSegments(files.areas(), &segments));
  }
  const size_t at = segments[3].file_offset + 20;

  std::string damaged = files_[0];
  damaged[at] ^= 0x10;
  files_[0] = damaged;
  {
    // The header dumps go to the log, never to standard output, which may
    // carry a program's results.
    absl::CaptureLogSink capture;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SanityCheckFiles(Files().areas()));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), IsEmpty());
    EXPECT_THAT(ErrorsFromSanity(capture),
                ElementsAre("File not OK: 0",
                            StartsWith("signature=a159e9e8f121 "
                                       "file_version=01.00")));
  }

  // With the file's checksum made good again, the segment still fails.
  writer::SealFile(&files_[0]);
  absl::CaptureLogSink capture;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(RunAllChecks(Files().areas()));
  EXPECT_THAT(testing::internal::GetCapturedStdout(), IsEmpty());
  EXPECT_THAT(ErrorsFromSanity(capture),
              Contains(StartsWith("Segment header check failed")));
  EXPECT_THAT(ErrorsFromSanity(capture), Contains("Segment not OK: 3"));
  EXPECT_THAT(ErrorsFromSanity(capture),
              Contains(StartsWith("[3] segment=[0006] SourceOnlyWordsLangA")));
}

TEST_F(ThreeFileDictionary, DifferentMajorVersionsFailTheCrossCheck) {
  FileWriter other("de", "en", 2, 0);
  files_.push_back(Finished(other));
  FileWriter minor("de", "en", 1, 7);
  files_.push_back(Finished(minor));
  FileWriter languages("de", "fr");
  files_.push_back(Finished(languages));
  absl::CaptureLogSink capture;
  EXPECT_TRUE(SanityCheckFiles(Files().areas()));
  EXPECT_FALSE(SanityCrossCheckFiles(Files().areas()));
  EXPECT_THAT(ErrorsFromSanity(capture),
              ElementsAre("File not OK: 3", "File not OK: 5"));
}

TEST(SegmentLimitTest, A101stSegmentOverAllFilesFailsExtraction) {
  // 50 + End and 49 + End: 101 segments; each file is fine alone.
  std::vector<std::string> bytes;
  for (int count : {50, 49}) {
    FileWriter file("en", "en");
    for (int i = 0; i < count; ++i) ASSERT_TRUE(file.Add(FillerSegment(i)).ok());
    bytes.push_back(Finished(file));
  }
  DictionaryFiles one, both;
  one.Add(bytes[0]);
  both.Add(bytes[0]);
  both.Add(bytes[1]);
  std::vector<SegmentArea> segments;
  EXPECT_TRUE(ExtractSegments(one.areas(), &segments));
  segments.clear();
  EXPECT_FALSE(ExtractSegments(both.areas(), &segments));

  // 100 in all pass.
  FileWriter smaller("en", "en");
  for (int i = 0; i < 48; ++i) ASSERT_TRUE(smaller.Add(FillerSegment(i)).ok());
  DictionaryFiles hundred;
  hundred.Add(bytes[0]);
  hundred.Add(Finished(smaller));
  segments.clear();
  EXPECT_TRUE(ExtractSegments(hundred.areas(), &segments));
  EXPECT_EQ(segments.size(), 100u);
}

TEST(DependencyTest, LaterSegmentsAndNumberGapsFail) {
  const Segment shared = WordSegmentOf(kSegSharedWordsLangA, 2, 10);
  SegmentWriter early = SegmentWriter::WithRecords({kSegSourceOnlyWordsLangA, 1, 0, 10, 12});
  early.DependOnSource(shared);
  early.AppendWordSideTable({}, {12, 0, 0, 0});
  SegmentWriter gap = SegmentWriter::WithRecords({kSegSourceOnlyWordsLangA, 1, 0, 11, 12});
  gap.DependOnSource(shared);
  gap.AppendWordSideTable({}, {12, 0, 0, 0});
  // A Translates segment may start anywhere.
  SegmentWriter translates = SegmentWriter::WithRecords({kSegTranslatesLangA, 1, 0, 0, 0});
  translates.DependOnSource(shared);
  translates.AppendDataBlock(BitString());
  SegmentWriter missing_target = SegmentWriter::WithRecords({kSegPhrasesLangA, 1, 0, 10, 10});
  missing_target.SetDependTarget(kSegSharedWordsLangB, 0x1234);

  FileWriter file("de", "en");
  ASSERT_TRUE(file.Add(Finished(std::move(early))).ok());        // 0: names segment 1
  ASSERT_TRUE(file.Add(shared).ok());                            // 1
  ASSERT_TRUE(file.Add(Finished(std::move(gap))).ok());          // 2: starts at 11
  ASSERT_TRUE(file.Add(Finished(std::move(translates))).ok());   // 3
  ASSERT_TRUE(file.Add(Finished(std::move(missing_target))).ok());  // 4
  DictionaryFiles files;
  files.Add(Finished(file));

  std::vector<SegmentArea> segments;
  ASSERT_TRUE(ExtractSegments(files.areas(), &segments));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(SanityCrossCheckSegments(segments));
  EXPECT_THAT(ErrorsFromSanity(capture),
              ElementsAre("FindPriorSegment[0] src not OK.", "Segment not OK: 0",
                          "CheckNumGap[2,1] src not OK.", "Segment not OK: 2",
                          "FindPriorSegment[4] targ not OK.",
                          "Segment not OK: 4"));
  EXPECT_EQ(FindPriorSegment(segments, 2, kSegSharedWordsLangA, shared.checksum()), 1);
  EXPECT_EQ(FindPriorSegment(segments, 1, kSegSharedWordsLangA, shared.checksum()), -1);
}

TEST(DependencyTest, WrongOrderRangeFails) {
  FileWriter file("de", "en");
  ASSERT_TRUE(file.Add(WordSegmentOf(kSegSharedWordsLangA, 2, 10)).ok());
  SegmentWriter reversed = SegmentWriter::WithRecords({kSegSharedWordsLangB, 1, 0, 9, 3});
  reversed.AppendWordSideTable({}, {3, 0, 0, 0});
  ASSERT_TRUE(file.Add(Finished(std::move(reversed))).ok());
  DictionaryFiles files;
  files.Add(Finished(file));
  std::vector<SegmentArea> segments;
  ASSERT_TRUE(ExtractSegments(files.areas(), &segments));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(SanityCrossCheckSegments(segments));
  EXPECT_THAT(ErrorsFromSanity(capture),
              ElementsAre("FindPriorSegment[1] Source/Target range numbers wrong order.",
                          "Segment not OK: 1"));
}

TEST(FileHeaderTest, BufferSizesAndLanguages) {
  FileWriter equal("en", "en");
  DictionaryFiles files;
  files.Add(Finished(equal));
  const MemoryArea area = files.areas()[0];
  EXPECT_TRUE(SanityCheckFile(area.data, area.length));
  EXPECT_EQ(area.length, 64u);
  EXPECT_FALSE(SanityCheckFile(area.data, 63));
  EXPECT_FALSE(SanityCheckFile(area.data, 0x40000001));
  EXPECT_FALSE(SanityCheckFile(nullptr, 64));
  // Trailing bytes after length are ignored.
  EXPECT_TRUE(SanityCheckFile(area.data, 0x40000000));

  FileWriter de_en("de", "en");
  std::string swapped = Finished(de_en);
  std::memcpy(&swapped[16], "en\0\0", 4);
  std::memcpy(&swapped[32], "de\0\0", 4);
  writer::SealFile(&swapped);
  std::string long_code = swapped;
  std::memset(&long_code[32], 'x', 16);
  writer::SealFile(&long_code);
  DictionaryFiles bad;
  bad.Add(swapped);
  bad.Add(long_code);
  EXPECT_FALSE(SanityCheckFile(bad.areas()[0].data, bad.areas()[0].length));
  EXPECT_FALSE(SanityCheckFile(bad.areas()[1].data, bad.areas()[1].length));

  // The writer refuses what the reader refuses.
  FileWriter reversed("en", "de");
  EXPECT_FALSE(reversed.Finish().ok());
  FileWriter too_long("de", "abcdefghijklmnop");
  EXPECT_FALSE(too_long.Finish().ok());
}

TEST(FileHeaderTest, ShortFilesAndBrokenChains) {
  // Length 48: passes the header, has no segment.
  FileWriter header_only("de", "en");
  std::string bytes = header_only.FinishWithoutEnd();
  bytes.append(16, '\0');  // buffer of 64, length 48
  DictionaryFiles files;
  files.Add(bytes);
  std::vector<SegmentArea> segments;
  EXPECT_TRUE(SanityCheckFile(files.areas()[0].data, 64));
  EXPECT_FALSE(AddSegments(files.areas()[0].data, &segments));

  // End before the last segment, and a chain without End.
  FileWriter early_end("de", "en");
  ASSERT_TRUE(early_end.Add(Finished(SegmentWriter::Short(kSegEnd))).ok());
  ASSERT_TRUE(early_end.Add(FillerSegment(1)).ok());
  FileWriter no_end("de", "en");
  ASSERT_TRUE(no_end.Add(FillerSegment(1)).ok());
  DictionaryFiles broken;
  broken.Add(early_end.FinishWithoutEnd());
  broken.Add(no_end.FinishWithoutEnd());
  for (const MemoryArea& area : broken.areas()) {
    segments.clear();
    EXPECT_TRUE(SanityCheckFile(area.data, area.length));
    EXPECT_FALSE(AddSegments(area.data, &segments));
  }

  // A zero segment length stands still until the segment limit.
  FileWriter zero("de", "en");
  Segment stuck = FillerSegment(1);
  std::memset(&(*stuck.mutable_bytes())[8], 0, 4);
  ASSERT_TRUE(zero.Add(stuck).ok());
  ASSERT_TRUE(zero.Add(Finished(SegmentWriter::Short(kSegEnd))).ok());
  DictionaryFiles zero_files;
  zero_files.Add(zero.FinishWithoutEnd());
  segments.clear();
  EXPECT_FALSE(AddSegments(zero_files.areas()[0].data, &segments));
  EXPECT_EQ(segments.size(), 100u);
  absl::CaptureLogSink capture;
  EXPECT_FALSE(SanityCheckSegments({segments[0]}));
  EXPECT_THAT(ErrorsFromSanity(capture),
              ElementsAre("Segment not OK: 0", "Segment length too short: 0"));

  absl::CaptureLogSink short_capture;
  EXPECT_FALSE(SanityCheckFiles({MemoryArea{files.areas()[0].data, 40}}));
  EXPECT_THAT(ErrorsFromSanity(short_capture),
              ElementsAre("File not OK: 0 File length too short: 40"));
}

// Files of one segment followed by End, checked segment by segment.
bool SegmentPasses(const Segment& segment) {
  FileWriter file("de", "en");
  if (!file.Add(segment).ok()) return false;
  DictionaryFiles files;
  files.Add(Finished(file));
  std::vector<SegmentArea> segments;
  if (!SanityCheckFiles(files.areas()) || !ExtractSegments(files.areas(), &segments)) {
    ADD_FAILURE() << "not a well-framed file";
    return false;
  }
  return SanityCheckSegments(segments);
}

TEST(SegmentHeaderTest, ShortFormLimits) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(SegmentPasses(EncodingSegmentOf(0)));
  EXPECT_FALSE(SegmentPasses(EncodingSegmentOf(0, 4100)));
  Segment with_dependency = EncodingSegmentOf(0);
  (*with_dependency.mutable_bytes())[4] = kSegSharedWordsLangA;
  with_dependency.Reseal();
  EXPECT_FALSE(SegmentPasses(with_dependency));
  Segment version_zero = FillerSegment(0);
  (*version_zero.mutable_bytes())[2] = 0;
  version_zero.Reseal();
  EXPECT_FALSE(SegmentPasses(version_zero));
  Segment unknown_kind = FillerSegment(0);
  (*unknown_kind.mutable_bytes())[0] = 48;
  unknown_kind.Reseal();
  EXPECT_FALSE(SegmentPasses(unknown_kind));

  // An End of 20 bytes, last in its file.
  SegmentWriter long_end = SegmentWriter::Short(kSegEnd);
  long_end.AppendU32(0);
  FileWriter file("de", "en");
  ASSERT_TRUE(file.Add(Finished(std::move(long_end))).ok());
  DictionaryFiles files;
  files.Add(file.FinishWithoutEnd());
  std::vector<SegmentArea> segments;
  ASSERT_TRUE(ExtractSegments(files.areas(), &segments));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(SanityCheckSegments(segments));
  EXPECT_THAT(ErrorsFromSanity(capture),
              ElementsAre("Segment not OK: 0",
                          StartsWith("[0] segment=[0002] End                  "
                                     "version=01.00 length=20      "
                                     "rawchecksum=")));
  EXPECT_THAT(testing::internal::GetCapturedStdout(), IsEmpty());
}

// Damaged bodies: offsets and sizes that would send a reader outside the
// segment.
TEST(SegmentBodyTest, OffsetsPastTheEndFail) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(SegmentPasses(WordSegmentOf(kSegSharedWordsLangA, 2, 10)));
  EXPECT_TRUE(SegmentPasses(PhrasesSegmentOf(kSegPhrasesLangA, 2, 5)));
  EXPECT_TRUE(SegmentPasses(TranslatesSegmentOf(kSegTranslatesLangB, 2, 5)));
  EXPECT_TRUE(SegmentPasses(ModelSegmentOf(kSegSrcWPMModelLangB, "model")));

  struct Damage {
    const char* what;
    Segment segment;
    size_t offset;  // where to store `value`; SIZE_MAX: none
    uint32_t value;
  };
  const Segment words = WordSegmentOf(kSegSharedWordsLangA, 2, 10);
  const uint32_t words_table = LoadU32(words.bytes().data(), 32);
  const Segment phrases = PhrasesSegmentOf(kSegPhrasesLangB, 2, 5);
  const uint32_t phrases_data = LoadU32(phrases.bytes().data(), 36);
  const Segment translates = TranslatesSegmentOf(kSegTranslatesLangA, 2, 5);
  const uint32_t translates_data = LoadU32(translates.bytes().data(), 36);
  std::vector<Damage> damages = {
      {"side table offset past the end", words, 32, words.length() - 4},
      {"side table count past the end", words, words_table, 1000},
      {"run offsets decrease", words, words_table + 8 + 16 + 4, 9999},
      {"run numbers decrease", words, words_table + 8 + 16, 1},
      {"end entry past the data", words, words_table + 8 + 3 * 16 + 4,
       8 * (words.length() + 1)},
      {"data offset past the end", words, 36, words.length() + 1},
      {"bit count past the block", phrases, phrases_data, 0x10000},
      {"data block offset past the end", translates, 36, translates.length() - 2},
      {"Translates bit count", translates, translates_data,
       (translates.length() - translates_data) * 8},
      {"blob size past the end", ModelSegmentOf(kSegNMTGraphLangB, "abcd"), 32,
       5},
      {"Encoding of 1,000 bytes", EncodingSegmentOf(0, 1000), SIZE_MAX, 0},
      {"fromunicount 257", EncodingSegmentOf(0, kEncodingSegmentSize, 257),
       SIZE_MAX, 0},
      {"negative fromunicount", EncodingSegmentOf(0, kEncodingSegmentSize, -1),
       SIZE_MAX, 0},
  };
  // A Phrases segment too short for its cost map.
  SegmentWriter no_map = SegmentWriter::WithRecords({kSegPhrasesLangA, 1, 0, 2, 2});
  no_map.AppendSideTable({});
  no_map.AppendDataBlock(BitString());
  no_map.SetSideTableOffset(48);
  damages.push_back({"no cost map", Finished(std::move(no_map)), SIZE_MAX, 0});

  for (Damage& damage : damages) {
    if (damage.offset != SIZE_MAX) {
      std::memcpy(&(*damage.segment.mutable_bytes())[damage.offset], &damage.value, 4);
      damage.segment.Reseal();
    }
    FileWriter file("de", "en");
    ASSERT_TRUE(file.Add(FillerSegment(0)).ok());
    ASSERT_TRUE(file.Add(damage.segment).ok());
    DictionaryFiles files;
    files.Add(Finished(file));
    std::vector<SegmentArea> segments;
    ASSERT_TRUE(SanityCheckFiles(files.areas())) << damage.what;
    ASSERT_TRUE(ExtractSegments(files.areas(), &segments)) << damage.what;
    absl::CaptureLogSink capture;
    EXPECT_FALSE(SanityCheckSegments(segments)) << damage.what;
    EXPECT_THAT(ErrorsFromSanity(capture),
                ElementsAre("Segment not OK: 1", StartsWith("[1] segment=")))
        << damage.what;
  }
  testing::internal::GetCapturedStdout();
}

// A phrase segment whose side table and data block may start off a 4-byte
// boundary, everything else in place.
Segment PhrasesSegmentAt(bool misaligned_table, bool misaligned_data) {
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kSegPhrasesLangB, 1, 0, 2, 5}, PackBitWidths(0, 12, 0, 8, 4, 0));
  writer.Append(std::string(32, '\0'));  // cost map
  if (misaligned_table) writer.Append(std::string(1, '\0'));
  writer.SetSideTableOffset(writer.AppendU32(1));
  for (uint32_t word : {0u, 2u, 0u, 12u, 1u << 8}) writer.AppendU32(word);
  if (misaligned_data) writer.Append(std::string(3, '\0'));
  BitString bits;
  for (uint32_t n = 2; n < 5; ++n) bits.append(n, 12);
  writer.SetDataOffset(writer.size());
  for (uint32_t word : bits.words()) writer.AppendU32(word);
  return Finished(std::move(writer));
}

// A Translates segment whose data block starts 3 bytes after the header.
Segment TranslatesSegmentAt51() {
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kSegTranslatesLangA, 1, 0, 2, 5}, PackBitWidths(0, 16, 16, 0, 0, 0));
  writer.Append(std::string(3, '\0'));
  writer.SetDataOffset(writer.size());
  BitString bits;
  for (uint32_t n = 2; n < 5; ++n) bits.append(n + 100, 32);
  for (uint32_t word : bits.words()) writer.AppendU32(word);
  return Finished(std::move(writer));
}

TEST(SegmentBodyTest, WordTablesAndDataBlocksStartOnFourBytes) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(SegmentPasses(PhrasesSegmentAt(false, false)));
  EXPECT_FALSE(SegmentPasses(PhrasesSegmentAt(true, false)));
  EXPECT_FALSE(SegmentPasses(PhrasesSegmentAt(false, true)));
  EXPECT_EQ(LoadU32(TranslatesSegmentAt51().bytes().data(), 36), 51u);
  EXPECT_FALSE(SegmentPasses(TranslatesSegmentAt51()));
  // An update's data words are exclusive-ored into a Translates block.
  Segment update = TranslatesSegmentOf(kSegTranslatesLangA, 2, 5);
  (*update.mutable_bytes())[0] = kSegUpdateLangA;
  update.Reseal();
  EXPECT_TRUE(SegmentPasses(update));
  for (uint32_t data : {50u, update.length() + 4}) {
    Segment moved = update;
    std::memcpy(&(*moved.mutable_bytes())[36], &data, 4);
    moved.Reseal();
    EXPECT_FALSE(SegmentPasses(moved)) << data;
  }
  testing::internal::GetCapturedStdout();
}

TEST(SegmentBodyTest, TransliterationRecordsAndTableInsideTheSegment) {
  testing::internal::CaptureStdout();
  auto translit = writer::TranslitBody(kSegTransliterationLangB, 2,
                                       {"kat", "hund"}, {0, 0, 2, 3});
  ASSERT_TRUE(translit.ok());
  const Segment& good = translit->segment;
  EXPECT_TRUE(SegmentPasses(good));
  const uint32_t table = LoadU32(good.bytes().data(), 32);
  const uint32_t runs = LoadU32(good.bytes().data(), table);
  struct Damage {
    const char* what;
    size_t offset;
    uint32_t value;
  };
  for (const Damage& damage : std::initializer_list<Damage>{
           {"run end past the data", table + 8 + 16 * runs + 4,
            8 * good.length()},
           {"data offset past the end", 36, good.length() + 4},
           {"number table past the end", 40, good.length() + 4},
       }) {
    Segment damaged = good;
    std::memcpy(&(*damaged.mutable_bytes())[damage.offset], &damage.value, 4);
    damaged.Reseal();
    EXPECT_FALSE(SegmentPasses(damaged)) << damage.what;
  }
  testing::internal::GetCapturedStdout();
}

TEST(SegmentHeaderTest, LongFormsHoldTheirNumberWords) {
  testing::internal::CaptureStdout();
  // A compound splitter model's text runs over the long header's words, so
  // it needs them: the cross-checks read 16 to 31.
  SegmentWriter bare = SegmentWriter::Short(kSegCompoundSplitterModelA);
  EXPECT_FALSE(SegmentPasses(Finished(std::move(bare))));
  SegmentWriter language_model = SegmentWriter::Short(kSegTargetLangModelLangB);
  language_model.AppendU32(0);
  EXPECT_FALSE(SegmentPasses(Finished(std::move(language_model))));
  SegmentWriter splitter = SegmentWriter::Short(kSegCompoundSplitterModelA);
  splitter.Append(std::string(16, '\0'));
  EXPECT_TRUE(SegmentPasses(Finished(std::move(splitter))));
  testing::internal::GetCapturedStdout();
}

TEST(ChecksumTest, SumsWordsAndComplements) {
  const uint32_t words[] = {0xFFFFFFFF, 2, 0x10};
  EXPECT_EQ(CalcChecksum(words, 12), 0x11u);
  EXPECT_EQ(CalcChecksum(words, 11), 1u);  // whole words only
  EXPECT_EQ(CalcChecksum(words, 3), 0u);
  EXPECT_EQ(CreateChecksum(words, 3), 0xFFFFFFFFu);
  EXPECT_EQ(CreateChecksum(words, 12), ~0x11u);
}

std::string Printed(const std::vector<uint8_t>& bytes, int index, bool brief) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  PrintSegmentHeader(out, reinterpret_cast<const SegmentHeaderFull*>(bytes.data()),
                     index, brief);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(PrintTest, SegmentHeaderLines) {
  std::vector<uint8_t> encoding(kEncodingSegmentSize, 0);
  encoding[0] = kSegEncoding;
  encoding[2] = 1;
  encoding[8] = 0x40;
  encoding[9] = 0x09;  // 2368
  encoding[12] = 0xAB;
  // Brief, as the checks print it: one line, no dependency line.
  EXPECT_EQ(Printed(encoding, 0, true),
            "[0] segment=[0003] Encoding             version=01.00 length=2368    "
            "rawchecksum=000000ab\n");
  // In full, the words from 32 on follow as for any segment of 96 bytes.
  const std::string full = Printed(encoding, 0, false);
  EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 5);

  std::vector<uint8_t> model(96, 0);
  model[0] = kSegNMTGraphLangB;
  model[2] = 1;
  model[3] = 2;
  model[8] = 32;
  model[16] = 0x11;
  model[24] = 5;   // firstnum
  model[28] = 9;   // nextnum
  EXPECT_EQ(Printed(model, 12, false),
            "[12] segment=[002f] eSegNMTGraphLangB    version=01.02 length=32      "
            "rawchecksum=00000000\n"
            "     depend_src=00000011, depend_targ=00000000, firstnum=5, nextnum=9 (4)\n");

  model[8] = 96;
  const uint32_t widths = PackBitWidths(1, 2, 3, 4, 5, 6);
  std::memcpy(&model[40], &widths, 4);
  model[48] = 0x30;
  model[92] = 0x5c;
  const std::string six = Printed(model, 3, false);
  EXPECT_EQ(std::count(six.begin(), six.end(), '\n'), 6);
  EXPECT_THAT(six, HasSubstr("     00000000 00000000 0c520c41 00000000 (1 2 3 4 5 6)\n"
                             "     00000030 00000000 00000000 00000000\n"
                             "     00000000 00000000 00000000 00000000\n"
                             "     00000000 00000000 00000000 0000005c\n"));
  // Brief: the first two lines only.
  const std::string brief = Printed(model, 3, true);
  EXPECT_EQ(std::count(brief.begin(), brief.end(), '\n'), 2);

  std::vector<uint8_t> end(16, 0);
  end[0] = kSegEnd;
  end[2] = 1;
  end[8] = 16;
  EXPECT_EQ(Printed(end, 4, false),
            "[4] segment=[0002] End                  version=01.00 length=16      "
            "rawchecksum=00000000\n\n");
  std::vector<uint8_t> unknown(32, 0);  // a long-form kind: 32 header bytes
  unknown[0] = 200;
  unknown[8] = 32;
  EXPECT_THAT(Printed(unknown, 0, true), HasSubstr("UNKNOWN"));
}

TEST(PrintTest, FileHeader) {
  FileWriter file("de", "en", 1, 2);
  std::string bytes = Finished(file);
  std::memset(&bytes[32], 'x', 16);  // no terminator: printing stops at 16
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  PrintFileHeader(out, reinterpret_cast<const FileHeader*>(bytes.data()));
  std::fclose(out);
  const std::string text(buffer, size);
  std::free(buffer);
  char checksum[9];
  std::snprintf(checksum, sizeof(checksum), "%08x", LoadU32(bytes.data(), 12));
  EXPECT_EQ(text, std::string("signature=a159e9e8f121 file_version=01.02 length=64      "
                              "rawchecksum=") +
                      checksum + "\n    langA=de    langB=xxxxxxxxxxxxxxxx\n");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
