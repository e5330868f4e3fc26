#include "nlp/pagelight/nmt_decoder/word_piece_preprocessor.h"

#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"

namespace nlp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kBow[] = "\xE2\x96\x81";  // ▁
constexpr char kUnk[] = "\xE2\x96\x85";  // ▅

std::string Bow(const std::string& text) { return kBow + text; }

// Marks, c a f b x, and the merges that make "▁caf".
WordPieceModelBuilder CafeModel() {
  WordPieceModelBuilder builder;
  builder.Basics({kBow, kUnk, "c", "a", "f", "b", "x"});
  builder.Merge(kBow, "c");
  builder.Merge(Bow("c"), "a");
  builder.Merge(Bow("ca"), "f");
  return builder;
}

class WordPiecePreprocessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WordPieceModelBuilder builder = CafeModel();
    builder.pb().add_exceptions("xx");
    ASSERT_TRUE(wpm_.LoadFromPbStr(builder.Serialized()));
  }

  std::vector<std::string> Encode(const std::string& word) {
    std::vector<std::string> pieces;
    EXPECT_TRUE(wpm_.Encode(word, &pieces)) << word;
    return pieces;
  }

  WordPiecePreprocessor wpm_;
};

TEST_F(WordPiecePreprocessorTest, KnownWordRoundTrips) {
  const std::vector<std::string> pieces = Encode("cafb");
  EXPECT_THAT(pieces, ElementsAre(Bow("caf"), "b"));
  EXPECT_EQ(WordPiecePreprocessor::UndoSegmentation(pieces), "cafb");
}

TEST_F(WordPiecePreprocessorTest, UnknownCharactersComeBack) {
  EXPECT_THAT(Encode("café"), ElementsAre(Bow("caf"), "é"));
  // Two unknown characters stay two pieces until joined.
  std::vector<std::string> pieces = Encode("cé€");
  EXPECT_THAT(pieces, ElementsAre(Bow("c"), "é", "€"));
  EXPECT_TRUE(wpm_.JoinUnkChars(&pieces));
  EXPECT_THAT(pieces, ElementsAre(Bow("c"), "é€"));
  // An input ▅ is unknown like any other character; an input ▁ is known.
  EXPECT_THAT(Encode(std::string("a") + kUnk + kBow),
              ElementsAre(kBow, "a", kUnk, kBow));
}

TEST_F(WordPiecePreprocessorTest, EncodeAppendsAndHandlesSpecialWords) {
  std::vector<std::string> pieces = {"before"};
  EXPECT_TRUE(wpm_.Encode(std::vector<std::string>{"ca", "xx", ""}, &pieces));
  // The exception word comes whole and unmarked; the empty word is ▁ alone.
  EXPECT_THAT(pieces, ElementsAre("before", Bow("ca"), "xx", kBow));
  std::vector<std::string> words;
  std::vector<int32_t> first_pieces;
  WordPiecePreprocessor::UndoSegmentation(pieces, &words, &first_pieces);
  EXPECT_THAT(words, ElementsAre("before", "caxx", ""));
  EXPECT_THAT(first_pieces, ElementsAre(0, 1, 3));
}

TEST(WordPiecePreprocessorEncodeTest, FailuresLogAndKeepEarlierPieces) {
  // "▅" is a symbol but no basic string: a marked unknown cannot be encoded.
  WordPieceModelBuilder builder;
  builder.Symbol(kBow);
  builder.Symbol(kUnk, -1, /*basic=*/false);
  builder.Basics({"c", "a"});
  builder.Merge(kBow, "c");
  builder.Merge(Bow("c"), "a");
  WordPiecePreprocessor wpm;
  ASSERT_TRUE(wpm.LoadFromPbStr(builder.Serialized()));
  std::vector<std::string> pieces;
  absl::CaptureLogSink capture;
  EXPECT_FALSE(wpm.Encode(std::vector<std::string>{"ca", "q"}, &pieces));
  EXPECT_THAT(pieces, ElementsAre(Bow("ca")));
  EXPECT_THAT(capture.Messages(), ElementsAre(
      "letter (unit) '" + std::string(kUnk) + "' U+2585 from input '" +
          Bow(kUnk) + "' not in symbolset",
      "cannot encode a basic input symbol from input '" + Bow(kUnk) +
          "', see previous errors",
      "EncodeSingle failed w=q w1=" + Bow(kUnk)));
}

TEST(WordPiecePreprocessorEncodeTest, MarkedWordAsExceptionIsKeptWhole) {
  WordPieceModelBuilder builder = CafeModel();
  builder.pb().add_exceptions(Bow(kUnk));
  WordPiecePreprocessor wpm;
  ASSERT_TRUE(wpm.LoadFromPbStr(builder.Serialized()));
  std::vector<std::string> pieces;
  EXPECT_TRUE(wpm.Encode("é", &pieces));
  EXPECT_THAT(pieces, ElementsAre(Bow(kUnk)));
}

TEST_F(WordPiecePreprocessorTest, JoinUnkChars) {
  struct Case {
    std::vector<std::string> pieces;
    bool joined;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{kBow, "é", kBow, "€"}, true, {kBow, "é€"}},
      {{Bow("a"), "é", Bow("b")}, false, {Bow("a"), "é", Bow("b")}},
      {{"é", kBow}, false, {"é", kBow}},
      {{"é", kBow, "x€", kBow, "a"}, true, {"éx€", kBow, "a"}},
      {{"a", "é", "€", "b", kUnk}, true, {"a", "é€", "b", kUnk}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pieces = c.pieces;
    EXPECT_EQ(wpm_.JoinUnkChars(&pieces), c.joined);
    EXPECT_EQ(pieces, c.expected);
  }
  EXPECT_FALSE(wpm_.ContainsUnkChar(""));
  EXPECT_FALSE(wpm_.ContainsUnkChar(Bow("cab")));
  EXPECT_TRUE(wpm_.ContainsUnkChar(kUnk));
  EXPECT_TRUE(wpm_.ContainsUnkChar("aé"));
}

TEST(WordPiecePreprocessorUndoTest, RebuildsWords) {
  EXPECT_EQ(WordPiecePreprocessor::UndoSegmentation(
                Bow("a") + " b " + Bow("c")),
            "ab c");
  std::vector<std::string> words;
  std::vector<int32_t> first_pieces;
  WordPiecePreprocessor::UndoSegmentation({"x", Bow(""), "y", Bow("z")},
                                          &words, &first_pieces);
  EXPECT_THAT(words, ElementsAre("x", "y", "z"));
  EXPECT_THAT(first_pieces, ElementsAre(0, 1, 3));
  WordPiecePreprocessor::UndoSegmentation({}, &words);
  EXPECT_THAT(words, IsEmpty());
  // Empty pieces from doubled or leading spaces add nothing.
  EXPECT_EQ(WordPiecePreprocessor::UndoSegmentation(" a  " + Bow("b")),
            "a b");
  EXPECT_EQ(UnicodeCharToUTF8(0x2581), kBow);
}

TEST(WordPiecePreprocessorVerifyTest, RefusesModelsWithWrongMarks) {
  struct Case {
    std::vector<const char*> symbols;
    std::string logged;
  };
  const std::string unk_in_symbol = std::string("x") + kUnk;
  const Case cases[] = {
      {{kBow, kUnk, "x", unk_in_symbol.c_str()},
       "Symbols may not contain UNKCHAR: w=" + unk_in_symbol},
      {{kBow, kUnk, kUnk, "x"}, "Model contains 2 UNKCHAR, expected 1."},
      {{kUnk, "x"}, "Model contains 0 BOWCHAR; expected 1."},
      {{kBow, "x"}, "Model contains 0 UNKCHAR, expected 1."},
      {{}, "Empty model."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    WordPieceModelBuilder builder;
    // Same-text symbols need distinct ids and are no basic strings.
    for (const char* symbol : c.symbols) builder.Symbol(symbol, -1, false);
    absl::CaptureLogSink capture;
    WordPiecePreprocessor wpm;
    EXPECT_FALSE(wpm.LoadFromPbStr(builder.Serialized()));
    EXPECT_THAT(capture.Messages(), Contains(c.logged));
  }
  absl::CaptureLogSink capture;
  WordPiecePreprocessor wpm;
  EXPECT_FALSE(wpm.LoadFromPbStr("\xff"));
  EXPECT_THAT(capture.Messages(), ElementsAre("Failed loading from pb str."));
}

}  // namespace
}  // namespace nlp
