#include "translating/native_app/dictionary/mergeddictdump.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using writer::PhraseRecord;
using writer::TargetReference;

// Collects what a printer writes to its stream.
class Output {
 public:
  Output() : file_(open_memstream(&buffer_, &size_)) {}
  ~Output() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(buffer_);
  }
  FILE* file() { return file_; }
  std::string Text() {
    std::fflush(file_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

const GenericSegment* AsSegment(const std::string& bytes) {
  return reinterpret_cast<const GenericSegment*>(bytes.data());
}

// de (side A) and en (side B): words, phrases, n-grams, translations in the
// wanted directions, an update, a decoder-options segment and a kind the
// dumps do not know.
class DumpTest : public ::testing::Test {
 protected:
  void Build(bool de_to_en, bool en_to_de) {
    dict_.Add(*writer::EncodingBody(latin_));
    auto src = writer::WordBody(kSegSharedWordsLangA, 2, latin_,
                                {"hund", "katze", "wvkelonafujhic"});
    ASSERT_TRUE(src.ok()) << src.status();
    src_ = src->numbers;
    auto trg = writer::WordBody(kSegSharedWordsLangB, 2, latin_,
                                {"dog", "cat", "20240517-0930"});
    ASSERT_TRUE(trg.ok());
    trg_ = trg->numbers;
    phrase_first_ = trg->nextnum;
    const float slopes[4] = {0.5f, 0.5f, 0.5f, 0};
    const float bases[4] = {1, 1, 1, 0};
    const std::vector<PhraseRecord> phrases = {
        {true, {{0, {Trg("dog"), Trg("cat")}}, {5, {Trg("cat")}}}, 0},
        {false, {{0, {Trg("dog")}}}, 0},
    };
    auto phr = writer::PhrasesBody(kSegPhrasesLangB, phrase_first_, phrases,
                                   {}, writer::FloatCostMap(slopes, bases));
    ASSERT_TRUE(phr.ok()) << phr.status();
    ngram_first_ = phrase_first_ + 2;
    auto ngr = writer::NgramsBody(
        kSegNgramsLangB, ngram_first_,
        {{0, {{Src("katze"), TargetReference(Trg("cat"), 16)}}}}, 16, 23, 9,
        nullptr);
    ASSERT_TRUE(ngr.ok()) << ngr.status();
    std::vector<uint32_t> refs(src->nextnum, 0);
    refs[Src("hund")] = TargetReference(Trg("dog"), 8);
    refs[Src("katze")] = TargetReference(Trg("cat"), 0);
    refs[Src("wvkelonafujhic")] = TargetReference(Trg("20240517-0930"), 0);
    dict_.Add(src->segment);
    if (de_to_en) dict_.Add(*writer::TranslatesBody(kSegTranslatesLangA, 0, refs, 23, 9));
    if (en_to_de) {
      dict_.Add(*writer::TranslatesBody(kSegTranslatesLangB, 0,
                                        {0, 0, TargetReference(Src("hund"), 0)},
                                        23, 9));
    }
    dict_.Add(trg->segment);
    dict_.Add(phr.value());
    dict_.Add(ngr.value());
    BitString update;
    for (uint32_t word : {0u, 7u, 0u, 9u}) update.append(word, 32);
    writer::SegmentWriter u =
        writer::SegmentWriter::WithRecords({kSegUpdateLangA, 1, 0, 2, 6});
    u.AppendDataBlock(update);
    dict_.Add(*u.Finish());
    dict_.Add(*writer::SegmentWriter::Long({kSegDecoderOptionsLangA, 1, 0, 0, 0})
                   .Finish());
    dict_.Add(*writer::SegmentWriter::WithRecords({kSegSourceOcrWordsLangA, 1, 0,
                                                   0, 0})
                   .Finish());
    dict_.Build(&state_);
  }

  uint32_t Src(const std::string& word) { return src_.at(word); }
  uint32_t Trg(const std::string& word) { return trg_.at(word); }
  const GenericSegment* SegmentOfKind(uint32_t kind) {
    for (const SegmentArea& area : state_.segments) {
      if (LoadU16(area.data, 0) == kind) {
        return reinterpret_cast<const GenericSegment*>(area.data);
      }
    }
    ADD_FAILURE() << "no segment of kind " << kind;
    return nullptr;
  }
  std::string Detail(uint32_t kind) {
    Output out;
    PrintOneSegmentDetail(out.file(), state_, SegmentOfKind(kind), 7,
                          kDumpDetail);
    return out.Text();
  }

  const EncodingSegment latin_ = writer::LatinOneByteEncoding();
  TestDictionary dict_;
  MergedDictState state_;
  std::map<std::string, uint32_t> src_, trg_;
  uint32_t phrase_first_ = 0;
  uint32_t ngram_first_ = 0;
};

TEST(DumpFormatTest, ThousandsSeparators) {
  const std::pair<int, std::string> cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1,000"},
      {1005, "1,005"},    {1234567, "1,234,567"}, {1000000000, "1,000,000,000"},
      {2147483647, "2,147,483,647"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(DT(n), text) << n;
}

TEST(DumpFormatTest, SummaryAppendCountsStartedUnits) {
  std::string line;
  int total = 0;
  SummaryAppend('W', 250, 100, &line, &total);
  SummaryAppend('p', 60, 100, &line, &total);
  SummaryAppend('L', 0, 100, &line, &total);
  SummaryAppend('C', 500, 0, &line, &total);
  EXPECT_EQ(line, "WWp");
  EXPECT_EQ(total, 810);
}

TEST(DumpFormatTest, HexRepeatsAndLines) {
  auto segment = [](std::vector<char> line_fills) {
    std::string bytes;
    for (char fill : line_fills) bytes += std::string(32, fill);
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    for (size_t at = 0; at < bytes.size(); at += 32) {
      if (bytes[at] == 'a') std::memcpy(&bytes[at + 8], &length, 4);
    }
    return bytes;
  };
  const std::string four = segment({'a', 'a', 'a', 'a'});
  Output out;
  DumpHex(out.file(), AsSegment(four));
  EXPECT_EQ(out.Text(),
            "000000 61616161 61616161 80000000 61616161 61616161 61616161 "
            "61616161 61616161 \n\n");
  EXPECT_TRUE(RepeatLine(reinterpret_cast<const uint8_t*>(four.data()), 96));
  EXPECT_FALSE(RepeatLine(reinterpret_cast<const uint8_t*>(four.data()), 0));
  EXPECT_FALSE(ZeroLine(reinterpret_cast<const uint8_t*>(four.data()), 0));
  const std::string zeros(64, '\0');
  EXPECT_TRUE(ZeroLine(reinterpret_cast<const uint8_t*>(zeros.data()), 32));

  const std::string five = segment({'a', 'a', 'a', 'a', 'b'});
  Output out5;
  DumpHex(out5.file(), AsSegment(five));
  EXPECT_THAT(out5.Text(), HasSubstr("\n  (repeats 3 times)\n000080 62626262"));

  const std::string runs =
      segment({'a', 'a', 'a', 'b', 'b', 'b', 'c'});
  Output out_runs;
  DumpHex(out_runs.file(), AsSegment(runs));
  const std::vector<std::string> lines =
      absl::StrSplit(out_runs.Text(), '\n');
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_THAT(lines[1], StartsWith("  (repeats 2 times)"));
  EXPECT_THAT(lines[2], StartsWith("000060 62626262"));
  EXPECT_THAT(lines[3], StartsWith("  (repeats 2 times)"));
  EXPECT_THAT(lines[4], StartsWith("0000c0 63636363"));
}

TEST(DumpEmptyTest, NothingLoaded) {
  MergedDictState state;
  Output out;
  DumpDictionary(out.file(), state, 0xF);
  EXPECT_EQ(out.Text(), "DumpDictionary no valid dictionary loaded\n");
  Output summary;
  PrintDictionarySummary(summary.file(), state, {}, {});
  EXPECT_EQ(summary.Text(), "PrintDictionarySummary\n No files loaded\n\n");
  Output nothing;
  PrintSegmentSummary(nothing.file(), {});
  EXPECT_EQ(nothing.Text(), "");
}

TEST_F(DumpTest, FlagsChooseTheParts) {
  Build(true, false);
  Output none;
  DumpDictionary(none.file(), state_, 0);
  EXPECT_EQ(none.Text(), "\n");

  Output headers;
  DumpDictionary(headers.file(), state_, kDumpHeaders);
  const std::string text = headers.Text();
  EXPECT_THAT(text, StartsWith("File[0] signature=a159e9e8f121 file_version=01.00"));
  EXPECT_THAT(text, HasSubstr("    langA=de    langB=en\n\n[0] segment=[0003] Encoding"));
  EXPECT_THAT(text, HasSubstr("[1] segment=[0004] SharedWordsLangA"));
  EXPECT_THAT(text, HasSubstr("segment=[0002] End"));
  EXPECT_THAT(text, Not(HasSubstr("Detail")));
  EXPECT_THAT(text, Not(HasSubstr("PrintDictionarySummary")));

  Output all;
  DumpDictionary(all.file(), state_, 0xF);
  const std::string everything = all.Text();
  EXPECT_THAT(everything, StartsWith("\nPrintDictionarySummary\n"));
  for (const char* part :
       {"PrintEncodingSegmentDetail", "PrintWordSegmentDetail",
        "PrintPhraseSegmentDetail", "PrintNgramSegmentDetail",
        "PrintTranslateSegmentDetail", "PrintUpdateSegmentDetail",
        "PrintPrebuiltModelSegmentDetail", "PrintEndSegmentDetail",
        "Not done yet...", "000000 "}) {
    EXPECT_THAT(everything, HasSubstr(part));
  }
}

TEST_F(DumpTest, SummaryOfOneDirection) {
  Build(true, false);
  Output out;
  PrintDictionarySummary(out.file(), state_, state_.files, state_.segments);
  const std::string text = out.Text();
  EXPECT_THAT(text, HasSubstr("This dictionary translates between languages de "
                              "and en,  de => en  only\n"));
  EXPECT_THAT(text, HasSubstr("  It consists of 1 files totalling 0.0 MB\n"
                              "  Build date-time: 20240517-0930\n"
                              "Translating de => en, there are 3 source words "
                              "and 3 target words (0.0 MB)\n"
                              "  In addition, there are 2 source phrases and 2 "
                              "target phrases (0.0 MB)\n"
                              "  There is an update segment of 3 entries (0.0 "
                              "MB)\n"
                              "  There is a decoder options segment of 0 "
                              "entries (0.0 MB)\n"
                              "de_en_0MB_\n\n"));
  EXPECT_THAT(text, Not(HasSubstr("Translating en => de")));
}

TEST_F(DumpTest, SummaryOfTheOtherDirectionAndBoth) {
  Build(false, true);
  Output out;
  PrintDictionarySummary(out.file(), state_, state_.files, state_.segments);
  EXPECT_THAT(out.Text(), HasSubstr("languages de and en,  en => de  only\n"));
  EXPECT_THAT(out.Text(), HasSubstr("Translating en => de, there are 3 source "
                                    "words and 3 target words"));
  EXPECT_THAT(out.Text(), Not(HasSubstr("Build date-time")));

}

TEST_F(DumpTest, SummaryOfBothDirections) {
  Build(true, true);
  Output out;
  PrintDictionarySummary(out.file(), state_, state_.files, state_.segments);
  EXPECT_THAT(out.Text(),
              HasSubstr("languages de and en,  de => en  and  en => de\n"));
  EXPECT_THAT(out.Text(), HasSubstr("Translating en => de"));
}

TEST_F(DumpTest, SegmentDetails) {
  Build(true, false);
  const std::string words = Detail(kSegSharedWordsLangA);
  EXPECT_THAT(words, StartsWith("[7] segment=[0004] SharedWordsLangA"));
  EXPECT_THAT(words, HasSubstr("PrintWordSegmentDetail SharedWordsLangA (de)\n"));
  EXPECT_THAT(words, HasSubstr(absl::StrFormat("STE num,off,wid,ex %d 0 4 0\n"
                                               "  [de_x%d] hund\n",
                                               Src("hund"), Src("hund"))));
  EXPECT_THAT(words, HasSubstr(absl::StrFormat("  [de_x%d] katze\n", Src("katze"))));
  EXPECT_THAT(words, EndsWith("wvkelonafujhic\n\n"));

  EXPECT_THAT(Detail(kSegPhrasesLangB),
              HasSubstr(absl::StrFormat(
                  "PrintPhraseSegmentDetail PhrasesLangB (en)\n"
                  "  [en_t%d] OPT #p2  c0 #w2 dog cat  c%d #w1 cat \n"
                  "  [en_t%d] Non-opt  c0 #w1 dog \n\n",
                  phrase_first_, UnpackDeltaCost(5), phrase_first_ + 1)));

  EXPECT_THAT(Detail(kSegNgramsLangB),
              HasSubstr(absl::StrFormat(
                  "PrintNgramSegmentDetail NgramsLangB (de=>en)\n"
                  "  [en_t%d] size 1\n"
                  "    (default) => en_t0.0\n"
                  "    [de_s%d] katze => en_t%d.16\n\n",
                  ngram_first_, Src("katze"), Trg("cat"))));

  EXPECT_THAT(Detail(kSegTranslatesLangA),
              HasSubstr(absl::StrFormat(
                  "PrintTranslateSegmentDetail TranslatesLangA (de=>en)\n"
                  "trans[de_s0]  => en_t0.0\n"
                  "trans[de_s1] -IDENTITY- => en_t0.0\n"
                  "trans[de_s%d] hund => en_t%d.8\n",
                  Src("hund"), Trg("dog"))));

  EXPECT_THAT(Detail(kSegUpdateLangA),
              HasSubstr("PrintUpdateSegmentDetail eSegUpdateLangA (de)\n"
                        "  2..6\n"
                        "  [de_s3] updated\n"
                        "  [de_s5] updated\n\n"));
  EXPECT_THAT(Detail(kSegDecoderOptionsLangA),
              HasSubstr("PrintPrebuiltModelSegmentDetail "
                        "eSegDecoderOptionsLangA (de)\n\n"));
  EXPECT_THAT(Detail(kSegSourceOcrWordsLangA), EndsWith("Not done yet...\n\n"));
  EXPECT_THAT(Detail(kSegEnd), EndsWith("PrintEndSegmentDetail End\n\n"));

  const std::string encoding = Detail(kSegEncoding);
  EXPECT_THAT(encoding, HasSubstr("PrintEncodingSegmentDetail Encoding\n"
                                  "charactersize 1, fromunicount "));
  EXPECT_THAT(encoding,
              HasSubstr(" i up lo un ha >uni <uni cp    i up lo un ha >uni "));
  // 'A' and 'a' share hash class 1.
  EXPECT_THAT(encoding, HasSubstr("41 41 61 41  1 0041 "));
  EXPECT_THAT(encoding, HasSubstr("61 41 61 61  1 0061 "));
  EXPECT_EQ(std::count(encoding.begin(), encoding.end(), '\n'), 1 + 1 + 1 + 2 + 64 + 1);
}

TEST_F(DumpTest, UpdateWordsAreReadOnlyInsideTheSegment) {
  Build(true, false);
  // A range far past the segment's words: the dump stops at the end.
  BitString words;
  words.append(5, 32);
  writer::SegmentWriter u =
      writer::SegmentWriter::WithRecords({kSegUpdateLangB, 1, 0, 10, 1000000});
  u.AppendDataBlock(words);
  const auto segment = u.Finish();
  ASSERT_TRUE(segment.ok());
  // Alone in a buffer of exactly its length, so that a read past it is a
  // sanitizer report.
  std::vector<uint32_t> alone(segment->length() / 4);
  std::memcpy(alone.data(), segment->bytes().data(), segment->length());
  Output out;
  PrintUpdateSegmentDetail(out.file(), state_,
                           reinterpret_cast<const GenericSegment*>(alone.data()));
  EXPECT_EQ(out.Text(),
            "PrintUpdateSegmentDetail eSegUpdateLangB (en)\n  10..1000000\n"
            "  [en_s10] updated\n\n");
}

}  // namespace
}  // namespace translating::native_app::mergeddict
