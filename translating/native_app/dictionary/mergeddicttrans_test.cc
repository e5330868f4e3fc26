#include "translating/native_app/dictionary/mergeddicttrans.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using writer::NgramRecord;
using writer::PhraseOption;
using writer::PhraseRecord;
using writer::TargetReference;

constexpr uint32_t kHeader01 = 1;  // start 0, length 1

const std::string E(absl::string_view utf8) {
  return UTF8ToInternal(writer::LatinOneByteEncoding(), utf8);
}

// Source words (side A), target words, phrases and n-grams (side B),
// translation values and transliterations.
class TransTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dict_.Add(*writer::EncodingBody(latin_));
    auto src = writer::WordBody(
        kSegSharedWordsLangA, 2, latin_,
        {"paris", "Paris", E("résumé"), "hello", "x\xE9", "x\xE8", "a", "die",
         "katze", "hund"});
    ASSERT_TRUE(src.ok()) << src.status();
    src_ = src->numbers;
    auto trg = writer::WordBody(kSegSharedWordsLangB, 2, latin_,
                                {"cat", "the", "dog", "only"});
    ASSERT_TRUE(trg.ok());
    trg_ = trg->numbers;
    phrase_first_ = trg->nextnum;
    const float slopes[4] = {0.5f, 0.5f, 0.5f, 0};
    const float bases[4] = {1, 1, 1, 0};
    std::vector<PhraseRecord> phrases = {
        {true, {{0, {Trg("the"), Trg("cat")}}, {5, {Trg("cat")}}}, 0},
        {false, {{0, {7, 0, 9}}}, 0},
        {true, {{0, {Trg("cat")}}}, 5u << 8},  // announces five options
    };
    auto phr = writer::PhrasesBody(kSegPhrasesLangB, phrase_first_, phrases,
                                   {}, writer::FloatCostMap(slopes, bases));
    ASSERT_TRUE(phr.ok()) << phr.status();
    std::vector<uint32_t> ngram_numbers;
    const uint32_t ngram_first = phrase_first_ + 3;
    auto ngr = writer::NgramsBody(
        kSegNgramsLangB, ngram_first,
        {{0, {{Src("katze"), TargetReference(Trg("cat"), 16)}}}}, 16, 23, 9,
        &ngram_numbers);
    ASSERT_TRUE(ngr.ok()) << ngr.status();
    ngram_die_ = ngram_numbers[0];
    std::vector<uint32_t> refs(src->nextnum, 0);
    refs[Src("die")] = ngram_die_;
    refs[Src("hund")] = TargetReference(Trg("dog"), 8);
    refs[Src("katze")] = TargetReference(Trg("cat"), 0);
    auto trans = writer::TranslatesBody(kSegTranslatesLangA, 0, refs, 23, 9);
    ASSERT_TRUE(trans.ok());
    auto translit = writer::TranslitBody(kSegTransliterationLangB, 2,
                                         {"kat"}, {0, 0, 2, 0, 0});
    ASSERT_TRUE(translit.ok());
    dict_.Add(src->segment);
    dict_.Add(trans.value());
    dict_.Add(trg->segment);
    dict_.Add(phr.value());
    dict_.Add(ngr.value());
    dict_.Add(translit->segment);
    dict_.Build(&state_);
  }

  uint32_t Src(const std::string& internal) { return src_.at(internal); }
  uint32_t Trg(const std::string& internal) { return trg_.at(internal); }

  const EncodingSegment latin_ = writer::LatinOneByteEncoding();
  TestDictionary dict_;
  MergedDictState state_;
  std::map<std::string, uint32_t> src_, trg_;
  uint32_t phrase_first_ = 0;
  uint32_t ngram_die_ = 0;
};

TEST_F(TransTest, ForgivingLookup) {
  int caps = -1;
  const GenericSegment* words = state_.src_word_segments[0];
  EXPECT_EQ(LookupEncodedNearby(state_, "Paris", words, latin_, &caps),
            Src("Paris"));
  EXPECT_EQ(caps, 0);
  EXPECT_EQ(LookupEncodedNearby(state_, "PARIS", words, latin_, &caps),
            Src("Paris"));
  EXPECT_EQ(caps, 2);
  EXPECT_EQ(LookupEncodedNearby(state_, "paris", words, latin_, &caps),
            Src("paris"));
  EXPECT_EQ(LookupEncodedNearby(state_, "resume", words, latin_, &caps),
            Src(E("résumé")));
  EXPECT_EQ(caps, 0);
  EXPECT_EQ(MatchCost(latin_, reinterpret_cast<const uint8_t*>("resume"),
                      reinterpret_cast<const uint8_t*>(E("résumé").data()), 6),
            4);
  EXPECT_EQ(LookupEncodedNearby(state_, "A", words, latin_, &caps), Src("a"));
  EXPECT_EQ(caps, 1);
  // Both cost 4: the earlier record wins.
  EXPECT_EQ(LookupEncodedNearby(state_, "xe", words, latin_, &caps),
            Src("x\xE9"));
  EXPECT_EQ(LookupEncodedNearby(state_, "parks", words, latin_, &caps), 0u);
  EXPECT_EQ(LookupEncodedNearby(state_, "", words, latin_, &caps), 0u);
  EXPECT_EQ(LookupEncodedNearby(state_, "longerthanall", words, latin_, &caps),
            0u);
  EXPECT_EQ(LookupSrc(state_, "HUND"), Src("hund"));
  EXPECT_EQ(LookupTarg(state_, "dog"), Trg("dog"));
  EXPECT_EQ(LookupTargUTF8(state_, "Cat"), Trg("cat"));
  EXPECT_EQ(LookupSrc(state_, ""), 0u);
}

TEST_F(TransTest, CaseTests) {
  const auto* upper = reinterpret_cast<const uint8_t*>("AB1");
  const auto* title = reinterpret_cast<const uint8_t*>("Ab1");
  const auto* apostrophe = reinterpret_cast<const uint8_t*>("'s");
  EXPECT_TRUE(AllCaps(latin_, upper, 3));
  EXPECT_FALSE(AllCaps(latin_, upper, 1));
  EXPECT_TRUE(TitleCase(latin_, title, 3));
  EXPECT_TRUE(TitleCase(latin_, upper, 1));
  EXPECT_FALSE(TitleCase(latin_, upper, 3));
  // A word after an apostrophe ("it 's") is no capitalised name.
  EXPECT_FALSE(TitleCase(latin_, apostrophe, 2));
}

TEST_F(TransTest, ConvertSourceToInternal) {
  std::vector<std::string> tokens;
  std::vector<uint32_t> ids;
  ConvertSourceToInternal(state_, {"Hello", "xyzzy"}, &tokens, &ids);
  EXPECT_THAT(tokens, ElementsAre("hello", "xyzzy"));
  EXPECT_THAT(ids, ElementsAre(Src("hello"), 0u));
  EXPECT_DEATH(ConvertSourceToInternal(state_, {}, nullptr, &ids),
               "internal_tokens != nullptr");
}

TEST_F(TransTest, TranslationValuesAndTransliterations) {
  EXPECT_EQ(GetTransTarget(state_, Src("hund")), TargetReference(Trg("dog"), 8));
  EXPECT_EQ(GetTransTarget(state_, 100000), 0u);
  EXPECT_EQ(LookupTranslit(state_, 2), 2u);
  EXPECT_EQ(LookupTranslit(state_, 5), 0u);        // past the table
  EXPECT_EQ(LookupTranslit(state_, 0xFFFFFFF), 0u);
  EXPECT_EQ(TranslitToUTF8(state_, 2), "kat");
}

TEST_F(TransTest, WordOptionsOfWholeInputOnly) {
  const uint32_t ref = TargetReference(Trg("dog"), kNoCost);
  std::vector<uint32_t> out;
  EXPECT_TRUE(AppendTerminalTarg(state_, {Src("hund")}, 0, 1, ref, &out));
  EXPECT_THAT(out, ElementsAre(kHeader01, kNoCost, 1u, Trg("dog")));
  out.clear();
  EXPECT_TRUE(AppendTerminalTarg(state_, {Src("hund"), Src("hund")}, 0, 1, ref,
                                 &out));
  EXPECT_THAT(out, IsEmpty());
}

TEST_F(TransTest, PhraseRecords) {
  std::vector<uint32_t> out;
  // Compact, ex 0x201: two words at the incoming cost, one word at cost
  // plus the delta.
  EXPECT_TRUE(AppendTerminalTarg(state_, {2}, 0, 1,
                                 TargetReference(phrase_first_, 16), &out));
  EXPECT_THAT(out, ElementsAre(kHeader01, 16u, 2u, Trg("the"), Trg("cat"),
                               kHeader01, 16u + UnpackDeltaCost(5), 1u,
                               Trg("cat")));
  out.clear();
  // General form: a 0 ends the option's list.
  EXPECT_TRUE(AppendTerminalTarg(state_, {2}, 0, 1,
                                 TargetReference(phrase_first_ + 1, 0), &out));
  EXPECT_THAT(out, ElementsAre(kHeader01, 0u, 1u, 7u));
  out.clear();
  // More than four compact options is a broken reference.
  EXPECT_FALSE(AppendTerminalTarg(state_, {2}, 0, 1,
                                  TargetReference(phrase_first_ + 2, 0), &out));
  EXPECT_THAT(out, IsEmpty());
  EXPECT_FALSE(AppendTerminalTarg(state_, {2}, 0, 1, 0x7FFFF0, &out));
  EXPECT_THAT(out, IsEmpty());
  // An n-gram number is not a terminal.
  EXPECT_FALSE(AppendTerminalTarg(state_, {2}, 0, 1, ngram_die_, &out));
}

// A word without a translation ("hello": reference 0) or whose only
// candidate is an empty target gets no candidate at all, so that the
// decoder copies it through; an empty candidate of cost 0 made it vanish.
TEST_F(TransTest, UntranslatedWordGetsNoCandidate) {
  const std::vector<uint32_t> src = {Src("hello")};
  std::vector<uint32_t> vec;
  DoTranslateSrcnumVec(state_, src, &vec);
  EXPECT_THAT(vec, IsEmpty());
  PhraseTable table;
  TextTranslatePiece(state_, src, &table);
  EXPECT_THAT(table, IsEmpty());
  // Target number 0 spells nothing.
  AppendTargetVecToPhrases(state_, src, {kHeader01, 8, 1, 0}, &table);
  EXPECT_THAT(table, IsEmpty());
}

TEST(PassThroughTokenTest, NumbersWordsWithDigitsAndWhatIsNoWord) {
  for (const char* token :
       {"2", "2019", "3.14", "1,000", "10:30", "2019-05-01", "-5", "50%",
        "1/2", "https://example.com/a?b=1", "www.example.org",
        "peter@example.org", "MP3", "v2", "x86_64", "H2O", "4K", "B2B",
        // Host names without a scheme, by the public-suffix list.
        "example.com/?a=1&b=2", "docs.example.org/x?id=3&lang=de",
        "example.co.uk", "a&b@example.org", "~/Work_notes", "/usr/bin",
        "./run.sh", "C:\\Temp", "Report_final.pdf", "docs/notes.txt",
        "max_speed", "user_id2", "Backup_old", "__As", "Ctrl+S", "Alt+Enter",
        "Shift+Tab", "Strg+Umschalt+T", "AT&T", "M\u00FCller&S\u00F6hne",
        "Sun&Moon", "AT&&T", "R&&D", "%J@", "C++",
        // Units per a unit, versions, keys, code, character sets.
        "km/h", "1.0.0-beta", "64-bit", "Ctrl-S", "Ctrl+.", "std::string",
        "main()", "fontScaleFactor", "UTF-8", "@anna", "_adj_"}) {
    EXPECT_TRUE(IsPassThroughToken(token)) << token;
  }
  for (const char* token : {"", "dog", "3rd", "1st", ".", ",", "-", "e.g.",
                            "z.B.", "Hund.", "example.com.", "e.g", "Ph.D",
                            "and/or", "in/out", "well-known", "E-Mail", "Tom's", "&",
                            "&&", "_", "example.invalidtld"}) {
    EXPECT_FALSE(IsPassThroughToken(token)) << token;
  }
}

TEST_F(TransTest, NgramContinuesBelowItsDefault) {
  // "die" has an n-gram node with default 0 and a continuation on "katze".
  const std::vector<uint32_t> src = {Src("die"), Src("katze")};
  std::vector<uint32_t> vec;
  DoTranslateSrcnumVec(state_, src, &vec);
  EXPECT_THAT(vec, ElementsAre(2u, 16u, 1u, Trg("cat"),  // span (0, 2)
                               (1u << 16) | 1u, 0u, 1u, Trg("cat")));
  PhraseTable table;
  TextTranslatePiece(state_, src, &table);
  ASSERT_EQ(table.count("die katze"), 1u);
  EXPECT_EQ(table["die katze"].begin()->target, "cat");
  EXPECT_FLOAT_EQ(table["die katze"].begin()->cost, 0.5f * 16 + 1);
  EXPECT_EQ(table.count("die"), 0u);
}

TEST_F(TransTest, IdentityTargets) {
  const std::vector<uint32_t> src = {Src("hund")};
  const std::vector<uint32_t> vec = {kHeader01, 0, 1, 1,
                                     kHeader01, 0, 2, Trg("dog"), 1};
  PhraseTable table;
  AppendTargetVecToPhrases(state_, src, vec, &table);
  ASSERT_EQ(table["hund"].size(), 1u);
  EXPECT_EQ(table["hund"].begin()->target, "dog hund");
}

TEST_F(TransTest, NoCostMapAndTruncatedVectors) {
  state_.cost_map = nullptr;
  const std::vector<uint32_t> src = {Src("hund")};
  PhraseTable table;
  TextTranslatePiece(state_, src, &table);
  ASSERT_EQ(table["hund"].size(), 1u);
  EXPECT_EQ(table["hund"].begin()->cost, 8.0f);
  // A count running past the vector ends the walk.
  PhraseTable partial;
  AppendTargetVecToPhrases(state_, src, {kHeader01, 0, 5, 2}, &partial);
  EXPECT_THAT(partial, IsEmpty());
}

TEST_F(TransTest, PhraseSetOrdering) {
  std::set<DecoderTargetAndCost, CompareTandC> set = {
      {"ab", 2}, {"a", 3}, {"ab", 1}, {"ab", 1}};
  ASSERT_EQ(set.size(), 3u);
  EXPECT_EQ(set.begin()->target, "a");
  EXPECT_EQ(std::next(set.begin())->cost, 1.0f);
}

TEST(TransBadInputTest, SideTableWidthMismatch) {
  // Run 0 claims 2-byte records: a 1-byte query cannot be searched in it.
  auto writer = writer::SegmentWriter::WithRecords(
      {kSegSharedWordsLangA, 1, 0, 2, 4});
  writer.AppendWordSideTable({{2, 0, 16, 0}}, {4, 32, 16, 0});
  writer.AppendRecordBytes("abcd");
  auto segment = writer.Finish();
  ASSERT_TRUE(segment.ok());
  writer::DictionaryFiles files;
  files.Add(segment->bytes());
  const auto* words =
      reinterpret_cast<const GenericSegment*>(files.areas()[0].data);
  MergedDictState state;
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  int caps = 0;
  absl::CaptureLogSink capture;
  EXPECT_EQ(LookupEncodedNearby(state, "a", words, latin, &caps), 0u);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("LookupEncodedNearby FAIL. length = 1, sidetable "
                          "entry[0] = 2 0 16 0"));
}

TEST(TransBadInputTest, TwoByteEncodingMatchesExactly) {
  const EncodingSegment enc = writer::TwoByteEncoding({0x4E, 0x6F});
  const std::string zhong = UTF8ToInternal(enc, "\xE4\xB8\xAD");
  const std::string wen = UTF8ToInternal(enc, "\xE6\x96\x87");
  auto words = writer::WordBody(kSegSharedWordsLangA, 2, enc, {wen, zhong});
  ASSERT_TRUE(words.ok());
  writer::DictionaryFiles files;
  files.Add(words->segment.bytes());
  const auto* segment =
      reinterpret_cast<const GenericSegment*>(files.areas()[0].data);
  MergedDictState state;
  int caps = 0;
  EXPECT_EQ(LookupEncodedNearby(state, zhong, segment, enc, &caps),
            words->numbers.at(zhong));
  EXPECT_EQ(LookupEncodedNearby(state, wen, segment, enc, &caps),
            words->numbers.at(wen));
  std::string other = zhong;
  other[1] = static_cast<char>(other[1] + 1);
  EXPECT_EQ(LookupEncodedNearby(state, other, segment, enc, &caps), 0u);
}

TEST(TransBadInputTest, NgramCyclesEndTheWalk) {
  // "w" reaches n-gram record R0, which continues on "w" to itself; "v"
  // reaches R1, which continues on "v" to R2 and R2 back to R1.
  const EncodingSegment latin = writer::LatinOneByteEncoding();
  auto src = writer::WordBody(kSegSharedWordsLangA, 2, latin, {"w", "v"});
  auto trg = writer::WordBody(kSegSharedWordsLangB, 2, latin, {"x"});
  ASSERT_TRUE(src.ok() && trg.ok());
  const uint32_t w = src->numbers.at("w");
  const uint32_t v = src->numbers.at("v");
  const uint32_t x = TargetReference(trg->numbers.at("x"), 8);
  const uint32_t r0 = trg->nextnum;
  const uint32_t r1 = r0 + 2;
  const uint32_t r2 = r1 + 2;
  std::vector<uint32_t> numbers;
  auto ngrams = writer::NgramsBody(
      kSegNgramsLangB, r0,
      {{x, {{w, TargetReference(r0, 8)}}},
       {x, {{v, TargetReference(r2, 8)}}},
       {x, {{v, TargetReference(r1, 8)}}}},
      16, 23, 9, &numbers);
  ASSERT_TRUE(ngrams.ok());
  ASSERT_THAT(numbers, ElementsAre(r0, r1, r2));
  std::vector<uint32_t> refs(src->nextnum, 0);
  refs[w] = r0;
  refs[v] = r1;
  auto trans = writer::TranslatesBody(kSegTranslatesLangA, 0, refs, 23, 9);
  ASSERT_TRUE(trans.ok());
  TestDictionary dict;
  dict.Add(*writer::EncodingBody(latin));
  dict.Add(src->segment);
  dict.Add(*trans);
  dict.Add(trg->segment);
  dict.Add(*ngrams);
  MergedDictState state;
  dict.Build(&state);

  // Each start gives its one-word option (and, for "v", the two-word one
  // through R2) instead of one option per longer span.
  const size_t n = 50;
  std::vector<uint32_t> vec;
  DoTranslateSrcnumVec(state, std::vector<uint32_t>(n, w), &vec);
  EXPECT_EQ(vec.size(), 4 * n);
  vec.clear();
  DoTranslateSrcnumVec(state, std::vector<uint32_t>(n, v), &vec);
  EXPECT_EQ(vec.size(), 4 * (2 * n - 1));
  PhraseTable table;
  TextTranslatePiece(state, std::vector<uint32_t>(n, w), &table);
  EXPECT_THAT(table, ElementsAre(::testing::Key("w")));
}

TEST(TransBadInputTest, EmptyStateFindsNothing) {
  MergedDictState state;
  EXPECT_EQ(LookupSrc(state, "a"), 0u);
  EXPECT_EQ(GetTransTarget(state, 5), 0u);
  EXPECT_EQ(LookupTranslit(state, 5), 0u);
  PhraseTable table;
  TextTranslatePiece(state, {}, &table);
  EXPECT_THAT(table, IsEmpty());
  std::vector<uint32_t> vec;
  // Reported in the log: standard output may carry a program's results.
  absl::CaptureLogSink capture;
  testing::internal::CaptureStdout();
  EXPECT_EQ(AppendAllTrans(state, {}, 0, &vec), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("AppendAllTrans: start 0 is off the end"));
}

}  // namespace
}  // namespace translating::native_app::mergeddict

namespace translating::native_app::mergeddict {
namespace {

TEST(TransCostMapTest, IntegerLayoutFromTheWriter) {
  const uint16_t slopes[8] = {4, 4, 4, 4, 4, 4, 4, 4};
  const uint16_t bases[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  auto phrases = writer::PhrasesBody(kSegPhrasesLangB, 2,
                                     {{false, {{0, {5}}}, 0}}, {},
                                     writer::IntegerCostMap(slopes, bases));
  ASSERT_TRUE(phrases.ok());
  writer::DictionaryFiles files;
  files.Add(phrases->bytes());
  const auto* map = reinterpret_cast<const CostMap*>(files.areas()[0].data + 48);
  ASSERT_TRUE(map->IsIntegerLayout());
  EXPECT_EQ(CostFloat(*map, 16), 10.0f + 16);
  EXPECT_EQ(CostFloat(*map, 512 + 8), 20.0f + 8);
}

}  // namespace
}  // namespace translating::native_app::mergeddict
