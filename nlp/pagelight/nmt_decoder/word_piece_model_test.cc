#include "nlp/pagelight/nmt_decoder/word_piece_model.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model.pb.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<int32_t> EncodeIds(const WordPieceModel& model,
                               const std::string& word, int max_symbols = 0) {
  std::vector<int32_t> ids = {99};
  EXPECT_TRUE(model.EncodeSingle(word, &ids, max_symbols)) << word;
  return ids;
}

std::vector<std::string> EncodeStrings(const WordPieceModel& model,
                                       const std::string& word) {
  std::vector<std::string> pieces;
  EXPECT_TRUE(model.EncodeSingle(word, &pieces, 0)) << word;
  return pieces;
}

TEST(WordPieceModelTest, MergesSmallestMergedIdFirstWithinLimit) {
  WordPieceModelBuilder builder;
  builder.Symbol("a", 1);
  builder.Symbol("b", 2);
  builder.Symbol("c", 5);
  builder.Merge("a", "b", 3);
  builder.Merge("ab", "c", 4);
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));
  EXPECT_THAT(EncodeIds(model, "abc"), ElementsAre(4));
  EXPECT_THAT(EncodeIds(model, "abc", 4), ElementsAre(3, 5));
  EXPECT_THAT(EncodeStrings(model, "abc"), ElementsAre("abc"));
  EXPECT_THAT(EncodeStrings(model, "cab"), ElementsAre("c", "ab"));
}

TEST(WordPieceModelTest, SmallerMergedIdWinsOverLeftmostPair) {
  WordPieceModelBuilder builder;
  builder.Basics({"a", "b", "c"});
  builder.Merge("b", "c", 6);
  builder.Merge("a", "b", 7);
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));
  EXPECT_THAT(EncodeIds(model, "abc"), ElementsAre(builder.Id("a"), 6));
}

TEST(WordPieceModelTest, OnePassMergesNonOverlappingOccurrences) {
  WordPieceModelBuilder builder;
  const int32_t a = builder.Symbol("a");
  const int32_t b = builder.Symbol("b");
  const int32_t m = builder.Merge("a", "a");
  const int32_t ab = builder.Merge("a", "b");
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));

  std::vector<int32_t> three = {a, a, a};
  EXPECT_TRUE(model.ReplaceSymbolPair(&three, {a, a}));
  EXPECT_THAT(three, ElementsAre(m, a));
  std::vector<int32_t> four = {a, a, a, a};
  EXPECT_TRUE(model.ReplaceSymbolPair(&four, {a, a}));
  EXPECT_THAT(four, ElementsAre(m, m));
  std::vector<int32_t> none = {a, b, a};
  EXPECT_FALSE(model.ReplaceSymbolPair(&none, {a, a}));
  EXPECT_THAT(none, ElementsAre(a, b, a));
  std::vector<int32_t> single = {a};
  EXPECT_FALSE(model.ReplaceSymbolPair(&single, {a, a}));
  std::vector<int32_t> both = {a, a, a, b};
  EXPECT_TRUE(model.ReplaceSymbolPairs(&both, {{a, a}, {a, b}}));
  EXPECT_THAT(both, ElementsAre(m, ab));

  // Both occurrences of the best pair merge in one step.
  EXPECT_THAT(EncodeIds(model, "abab"), ElementsAre(ab, ab));
}

TEST(WordPieceModelTest, ExceptionsAreNeverCut) {
  WordPieceModelBuilder builder;
  builder.Basics({"a", "b", "c"});
  builder.pb().add_exceptions("cab");
  builder.pb().add_regex_exceptions("ab+");
  builder.pb().add_regex_exceptions("(");  // does not compile: never matches
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));

  EXPECT_THAT(EncodeIds(model, "cab"), ElementsAre(-1));
  EXPECT_THAT(EncodeStrings(model, "cab"), ElementsAre("cab"));
  EXPECT_THAT(EncodeIds(model, "abbb"), ElementsAre(-1));
  EXPECT_THAT(EncodeStrings(model, "abbb"), ElementsAre("abbb"));
  // Matching only a part of the word does not count.
  EXPECT_THAT(EncodeStrings(model, "cabb"), ElementsAre("c", "a", "b", "b"));
  EXPECT_FALSE(model.IsMatchingAnyExceptions("ca"));
  EXPECT_FALSE(model.IsMatchingAnyExceptions("("));

  // Exceptions apply even when the word has characters without symbols.
  std::vector<int32_t> basic;
  EXPECT_FALSE(model.EncodeSingleBasic("abz", &basic));
  EXPECT_TRUE(model.EncodeSingleBasic("abb", &basic));
  EXPECT_THAT(basic, ElementsAre(-1));
}

TEST(WordPieceModelTest, BasicStrings) {
  WordPieceModelBuilder builder;
  builder.Basics({"a", "b"});
  WordPieceModel by_code_point;
  ASSERT_TRUE(by_code_point.LoadFromPbStr(builder.Serialized()));
  std::vector<std::string> units = {"stale"};
  by_code_point.GetBasicStrings("aé\xE2\x96\x81", &units);
  EXPECT_THAT(units, ElementsAre("a", "é", "\xE2\x96\x81"));

  builder.pb().set_basic_delimiters("-+");
  WordPieceModel delimited;
  ASSERT_TRUE(delimited.LoadFromPbStr(builder.Serialized()));
  delimited.GetBasicStrings("-a--b-", &units);
  EXPECT_THAT(units, ElementsAre("a", "b"));
  delimited.GetBasicStrings("ab+ba", &units);
  EXPECT_THAT(units, ElementsAre("ab", "ba"));
  delimited.GetBasicStrings("--", &units);
  EXPECT_THAT(units, IsEmpty());
}

TEST(WordPieceModelTest, MissingBasicStringFailsWithTwoErrorLines) {
  WordPieceModelBuilder builder;
  builder.Basics({"c", "a", "f"});
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));

  absl::CaptureLogSink capture;
  std::vector<int32_t> ids;
  EXPECT_FALSE(model.EncodeSingle("café", &ids, 0));
  std::vector<std::string> pieces = {"kept"};
  EXPECT_FALSE(model.EncodeSingle("café", &pieces, 0));
  EXPECT_THAT(pieces, ElementsAre("kept"));
  const std::vector<std::string> messages = capture.Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "letter (unit) 'é' U+00E9 from input 'café' not in symbolset");
  EXPECT_EQ(messages[1],
            "cannot encode a basic input symbol from input 'café', see "
            "previous errors");

  // The basic ids found before the failure stay.
  EXPECT_FALSE(model.EncodeSingleBasic("caé", &ids));
  EXPECT_THAT(ids, ElementsAre(builder.Id("c"), builder.Id("a")));

  EXPECT_EQ(uplus("\xF0\x9F\x98\x80x"), "U+1F600");
  EXPECT_EQ(uplus("A"), "U+0041");
}

TEST(WordPieceModelTest, EmptyWordEncodesToNothing) {
  WordPieceModelBuilder builder;
  builder.Basics({"a"});
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));
  EXPECT_THAT(EncodeIds(model, ""), IsEmpty());
  EXPECT_THAT(EncodeStrings(model, ""), IsEmpty());
}

TEST(WordPieceModelTest, SymbolListing) {
  WordPieceModel empty;
  std::vector<std::string> texts = {"stale"};
  EXPECT_FALSE(empty.GetSymbolVec(&texts));
  EXPECT_THAT(texts, IsEmpty());

  WordPieceModelBuilder builder;
  builder.Symbol("a", 4);
  builder.Symbol("b", 9);
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));
  EXPECT_TRUE(model.GetSymbolVec(&texts));
  EXPECT_THAT(texts, UnorderedElementsAre("a", "b"));
  std::vector<std::pair<std::string, int64_t>> symbols;
  EXPECT_TRUE(model.GetSymbolVec(&symbols));
  EXPECT_THAT(symbols, UnorderedElementsAre(std::make_pair("a", 4),
                                            std::make_pair("b", 9)));
}

TEST(WordPieceModelTest, InconsistentModelsAreRefused) {
  struct Case {
    const char* name;
    void (*spoil)(WordPieceModelBuilder&);
    const char* logged;
  };
  const Case cases[] = {
      {"merged id without symbol",
       [](WordPieceModelBuilder& b) { b.MergeIds(0, 1, 42); },
       "merged symbol id 42 of pair (0, 1) not in symbolset"},
      {"repeated pair",
       [](WordPieceModelBuilder& b) {
         b.Merge("a", "b");
         b.MergeIds(0, 1, 0);
       },
       "symbol pair (0, 1) repeated in the merge table"},
      {"basic string without symbol",
       [](WordPieceModelBuilder& b) {
         (*b.pb().mutable_string_symbol_map())["z"] = 77;
       },
       "symbol id 77 of basic string 'z' not in symbolset"},
      {"repeated exception",
       [](WordPieceModelBuilder& b) {
         b.pb().add_exceptions("ab");
         b.pb().add_exceptions("ab");
       },
       "exception word 'ab' repeated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordPieceModelBuilder builder;
    builder.Basics({"a", "b"});
    c.spoil(builder);
    absl::CaptureLogSink capture;
    WordPieceModel model;
    EXPECT_FALSE(model.LoadFromPbStr(builder.Serialized()));
    EXPECT_THAT(capture.Messages(), ElementsAre(c.logged));
  }
}

TEST(WordPieceModelTest, UnparsableBytesLeaveTheModelAsItWas) {
  WordPieceModelBuilder builder;
  builder.Basics({"a"});
  WordPieceModel model;
  ASSERT_TRUE(model.LoadFromPbStr(builder.Serialized()));
  EXPECT_FALSE(model.LoadFromPbStr("\xff\xff"));
  EXPECT_THAT(EncodeStrings(model, "aa"), ElementsAre("a", "a"));
}

TEST(WordPieceModelPBTest, RequiredFieldsDecideParsing) {
  WordPieceModelBuilder builder;
  builder.Basics({"a", "b"});
  builder.Merge("a", "b");
  WordPieceModelPB parsed;
  ASSERT_TRUE(parsed.ParseFromString(builder.Serialized()));

  WordPieceModelPB no_delimiters = builder.pb();
  no_delimiters.clear_basic_delimiters();
  EXPECT_FALSE(parsed.ParseFromString(no_delimiters.SerializePartialAsString()));
  WordPieceModelPB no_spare_number = builder.pb();
  no_spare_number.clear_spare_number();
  EXPECT_FALSE(
      parsed.ParseFromString(no_spare_number.SerializePartialAsString()));
  WordPieceModelPB no_i64 = builder.pb();
  (*no_i64.mutable_symbol_set())[0].clear_i64();
  EXPECT_FALSE(parsed.ParseFromString(no_i64.SerializePartialAsString()));
  WordPieceModelPB no_right = builder.pb();
  no_right.mutable_symbol_pair_set(0)->mutable_i32i32_pair()->clear_i32_2();
  EXPECT_FALSE(parsed.ParseFromString(no_right.SerializePartialAsString()));

  WordPieceModelPB zero_i64 = builder.pb();
  (*zero_i64.mutable_symbol_set())[0].set_i64(0);
  EXPECT_TRUE(parsed.ParseFromString(zero_i64.SerializeAsString()));
  EXPECT_EQ(parsed.GetTypeName(), "nlp.WordPieceModelPB");
}

TEST(WordPieceModelPBTest, SpareListsAndUnknownFieldsSurviveRoundTrip) {
  WordPieceModelBuilder builder;
  builder.Basics({"a"});
  builder.pb().add_spare_string_lists()->add_strs("kept");
  // Unknown varint field 20 (tag 0xA0 0x01) after the known fields.
  const std::string bytes =
      builder.Serialized() + std::string("\xa0\x01\x07", 3);
  WordPieceModelPB parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  ASSERT_EQ(parsed.spare_string_lists_size(), 1);
  EXPECT_EQ(parsed.spare_string_lists(0).strs(0), "kept");
  EXPECT_EQ(parsed.SerializeAsString(), bytes);
}

}  // namespace
}  // namespace nlp
