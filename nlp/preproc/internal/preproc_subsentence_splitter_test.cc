#include "nlp/preproc/internal/preproc_subsentence_splitter.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/utf8/strutil.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "platform/sentencepiece/sentencepiece_testing.h"
#include "strings/escaping.h"
#include "util/task/status_matchers.h"

namespace nlp {

// Measures a token by its characters: the surface becomes one "w" per
// character of the raw text, so "aaaa" counts four words.
class PreprocTestWordCount : public PreprocComponent {
 public:
  PreprocTestWordCount() { SetMode(PREPROC_ANNOTATE); }
  void Annotate(const ExtendedPreprocOptions& options,
                const std::vector<AnnotatableSegment*>& segments)
      const override {
    for (AnnotatableSegment* segment : segments) {
      for (int i = 0; i < segment->tokens_size(); ++i) {
        const std::vector<absl::string_view> chars = absl::StrSplit(
            segment->raw(i), UTF8StringUtils::FixedUTF8Length(1),
            absl::SkipEmpty());
        segment->ReplaceTokenSurface(
            i, absl::StrJoin(std::vector<std::string>(chars.size(), "w"), " "));
      }
    }
  }
};

REGISTER_NLP_COMPONENT(PreprocComponent, PreprocTestWordCount);

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;

constexpr char kWordCount[] = "epp_components=PreprocTestWordCount/wc:todo=wc";

std::string SplitterSpec(const std::string& options) {
  return absl::StrCat("PreprocSubSentenceSplitter/ss:", options);
}

ExtendedPreprocOptions WithOptions(const std::string& option_string) {
  ExtendedPreprocOptions options;
  EXPECT_THAT(options.AddOptions(option_string), IsOk());
  return options;
}

class SplitterTest : public ::testing::Test {
 protected:
  const PreprocSubSentenceSplitter& Make(const std::string& options) {
    // Each splitter of the fixture's factory needs a short name of its own.
    const PreprocComponent* component = factory_.CreateComponent(absl::StrCat(
        "PreprocSubSentenceSplitter/ss", made_++, ":", options));
    EXPECT_THAT(component->GetConfigurationStatus(), IsOk());
    return *static_cast<const PreprocSubSentenceSplitter*>(component);
  }

  static std::vector<std::string> Pieces(
      const PreprocComponent& splitter, const std::string& text,
      const ExtendedPreprocOptions& options = ExtendedPreprocOptions()) {
    SplittableSegment segment(text);
    splitter.Split(options, &segment);
    std::vector<std::string> pieces;
    for (auto it = segment.begin(); it != segment.end(); ++it) {
      pieces.push_back(segment.GetText(it));
    }
    return pieces;
  }

  PreprocComponentFactory factory_;
  int made_ = 0;
};

TEST_F(SplitterTest, CutsAtTokenBoundariesWithinTheBudget) {
  const auto& splitter = Make(absl::StrCat(kWordCount, ":max_length=10"));
  const struct {
    std::string text;
    std::vector<std::string> pieces;
  } kCases[] = {
      // Exactly the budget stays whole; one word more is cut.
      {"aaaaa bbbbb", {"aaaaa bbbbb"}},
      {"aaaaa bbbbbb", {"aaaaa", " bbbbbb"}},
      // 4 + 4 fit, the third token starts the next sub-piece.
      {"aaaa bbbb cccc", {"aaaa bbbb", " cccc"}},
      // 5 + 5 fill one sub-piece exactly.
      {"aaaaa bbbbb c", {"aaaaa bbbbb", " c"}},
      // Trailing blanks join the last sub-piece.
      {"aaaa bbbb cccc   ", {"aaaa bbbb", " cccc   "}},
      // Blanks and tabs only: nothing to measure.
      {" \t  \t", {" \t  \t"}},
      {"", {""}},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(Pieces(splitter, c.text), ElementsAreArray(c.pieces))
        << c.text;
  }
}

TEST_F(SplitterTest, LongTokenIsCutEveryBudgetCharacters) {
  const auto& splitter = Make(absl::StrCat(kWordCount, ":max_length=5"));
  // Twelve characters, thirteen bytes: cuts after 5, 10 and 12 characters.
  EXPECT_THAT(Pieces(splitter, "\xC3\xA4" "bcdefghijkl"),
              ElementsAre("\xC3\xA4" "bcde", "fghij", "kl"));
  // Long and short tokens mixed.
  EXPECT_THAT(Pieces(splitter, "ab cdefghi jk"),
              ElementsAre("ab", " cdefg", "hi", " jk"));
}

TEST_F(SplitterTest, CallBudgetOverridesMaxLength) {
  const auto& splitter = Make(absl::StrCat(kWordCount, ":max_length=100"));
  EXPECT_THAT(Pieces(splitter, "aaaa bbbb cccc"), ElementsAre("aaaa bbbb cccc"));
  EXPECT_THAT(Pieces(splitter, "aaaa bbbb cccc", WithOptions("budget=10")),
              ElementsAre("aaaa bbbb", " cccc"));
  // An empty budget counts as absent.
  EXPECT_THAT(Pieces(splitter, "aaaa bbbb cccc", WithOptions("budget=")),
              ElementsAre("aaaa bbbb cccc"));
}

TEST_F(SplitterTest, SkipInTrainingSplitsOnlyForTranslation) {
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(
          SplitterSpec(absl::StrCat(kWordCount, ":max_length=4",
                                    ":skip_in_training=true")),
          "", "", "", false);
  ASSERT_THAT(epp, IsOk());
  PreprocComponent::CounterMap counters;
  std::vector<Segment> segments;
  ASSERT_THAT((*epp)->PreprocessUsingText(ExtendedPreprocOptions(), "ss",
                                          "aaaa bbbb", &segments),
              IsOk());
  EXPECT_EQ(segments.size(), 1u);
  (*epp)->ExtractAndClearCounters(&counters);
  EXPECT_THAT(counters, IsEmpty());

  for (const bool inference_mode : {true, false}) {
    ExtendedPreprocOptions options;
    options.inference_mode = inference_mode;
    options.apply_operation = !inference_mode;
    segments.clear();
    ASSERT_THAT((*epp)->PreprocessUsingText(options, "ss", "aaaa bbbb",
                                            &segments),
                IsOk());
    EXPECT_EQ(segments.size(), 2u);
  }
}

TEST_F(SplitterTest, CountsPiecesAndSplits) {
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(
          absl::StrCat("PreprocTestSplitter/comma,",
                       SplitterSpec(absl::StrCat(kWordCount, ":max_length=6"))),
          "", "", "", false);
  ASSERT_THAT(epp, IsOk());
  std::vector<Segment> segments;
  // Three pieces, two of them over budget.
  ASSERT_THAT((*epp)->PreprocessUsingText(ExtendedPreprocOptions(), "comma:ss",
                                          "aaaa bbbb,cc,dddd eeee", &segments),
              IsOk());
  std::vector<std::string> raws;
  for (const Segment& segment : segments) {
    raws.emplace_back(absl::StripAsciiWhitespace(
        PreprocUtilities::GetRawText(segment)));
  }
  EXPECT_THAT(raws, ElementsAre("aaaa", "bbbb,", "cc,", "dddd", "eeee"));
  PreprocComponent::CounterMap counters;
  (*epp)->ExtractAndClearCounters(&counters);
  EXPECT_THAT(counters,
              UnorderedElementsAre(Pair("comma-pieces", 3),
                                   Pair("ss-num-segments", 3),
                                   Pair("ss-num-segments-to-subsegments-splits",
                                        2)));
}

TEST_F(SplitterTest, GetTodoFromOptionsUsesTheSharedFactory) {
  {
    Make("epp_components=PreprocTestWordCount/wc_private:todo=wc_private");
    EXPECT_EQ(PreprocComponentFactory::GetSharedFactory()->GetComponent(
                  "wc_private"),
              nullptr);
  }
  const auto& splitter =
      Make("epp_components=PreprocTestWordCount/wc_shared:todo=wc_shared"
           ":get_todo_from_options=false:max_length=4");
  EXPECT_NE(
      PreprocComponentFactory::GetSharedFactory()->GetComponent("wc_shared"),
      nullptr);
  // The todo still comes from the specification.
  EXPECT_THAT(Pieces(splitter, "aaaa bbbb"), ElementsAre("aaaa", " bbbb"));

  // With the flag set the todo comes from each call.
  const auto& from_options =
      Make("epp_components=PreprocTestWordCount/wc_shared"
           ":get_todo_from_options=true:max_length=4");
  EXPECT_THAT(Pieces(from_options, "aaaa bbbb",
                     WithOptions("preproc_todo=wc_shared")),
              ElementsAre("aaaa", " bbbb"));
  // No todo: nothing measures the piece as long.
  EXPECT_THAT(Pieces(from_options, "aaaa bbbb"), ElementsAre("aaaa bbbb"));
}

TEST_F(SplitterTest, PieceWithATabIsMeasuredAsOneSegment) {
  const auto& splitter = Make(absl::StrCat(kWordCount, ":max_length=10"));
  EXPECT_THAT(Pieces(splitter, "aaaaa\tbbbbbb"),
              ElementsAre("aaaaa", "\tbbbbbb"));
}

TEST_F(SplitterTest, PieceTheInnerPipelineCannotMeasureStaysWhole) {
  const auto& splitter = Make(
      "epp_components=PreprocTestWordCount/wc:todo=nothing:max_length=1");
  EXPECT_THAT(Pieces(splitter, "aaaa bbbb"), ElementsAre("aaaa bbbb"));
}

TEST_F(SplitterTest, BadConfigurationsAreStatuses) {
  const struct {
    std::string options;
    std::string message;
  } kCases[] = {
      {"max_length=0:todo=x", "max_length must be at least 1"},
      {"max_length=ten", "absl::SimpleAtoi(value, &max_length_)"},
      {"spm_model=a:wpm_model=b",
       "Define spm model or wpm model at most once and exclusively."},
      {"strict=true",
       "You must define a sentence piece model or word piece model "
       "exclusively."},
      {"x=1", "Unknown option 'x'"},
      {"strict=maybe", "Could not parse boolean 'maybe'"},
      {"get_todo_from_options=2", "Could not parse boolean '2'"},
      {"skip_in_training=no way", "Could not parse boolean value 'no way'"},
      // The built-in inner specifications name components nobody
      // registered, or keys the SentencePiece component does not take.
      {"wpm_model=m", "unknown type 'PreprocUpp2Light'"},
      {"", "unknown type 'PreprocUpp2Light'"},
      {"spm_model=m", "Unknown option: strict=0"},
  };
  for (const auto& c : kCases) {
    PreprocComponentFactory factory;
    EXPECT_THAT(
        factory.CreateComponent(SplitterSpec(c.options))
            ->GetConfigurationStatus(),
        StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(c.message)))
        << c.options;
  }
}

TEST_F(SplitterTest, BadCallOptionsFailTheCall) {
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(
          absl::StrCat(SplitterSpec(absl::StrCat(kWordCount, ":max_length=4")),
                       ",PreprocSubSentenceSplitter/strict:epp_components="
                       "PreprocTestWordCount/wc2:get_todo_from_options=1"
                       ":strict=1"),
          "", "", "", false);
  ASSERT_THAT(epp, IsOk());
  const struct {
    std::string todo;
    std::string options;
    std::string message;
  } kCases[] = {
      {"ss", "budget=x", "Could not parse 'x'"},
      {"ss", "budget=0", "Could not parse '0'"},
      {"strict", "", "Could not find 'preproc_todo' in options."},
  };
  for (const auto& c : kCases) {
    std::vector<Segment> segments;
    EXPECT_THAT((*epp)->PreprocessUsingText(WithOptions(c.options), c.todo,
                                            "aaaa bbbb", &segments),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.options;
  }
  std::vector<Segment> segments;
  EXPECT_THAT((*epp)->PreprocessUsingText(WithOptions("preproc_todo=wc2"),
                                          "strict", "aaaa bbbb", &segments),
              IsOk());
}

constexpr char kSplitterBow[] = "\xE2\x96\x81";  // ▁
constexpr char kSplitterUnk[] = "\xE2\x96\x85";  // ▅

std::string SplitterBase32(const std::string& bytes) {
  std::string encoded;
  VANTRx_strings::Base32Escape(bytes, &encoded);
  return encoded;
}

// A sub-word tokenizer in annotate mode with its model as binary data.
struct Tokenizer {
  std::string type;
  std::string model_key;
  std::string model;

  std::string Spec(const std::string& name) const {
    const std::string base32 = SplitterBase32(model);
    return absl::StrCat(type, "/", name, ":mode=annotate:", model_key,
                        "=#BINDATA#", base32.size(), ":", base32);
  }
};

// The translator's splitter for en-de over the outer pipeline "upp".
std::string TranslatorSplitterSpec(const Tokenizer& tokenizer,
                                   int max_length) {
  const std::string epp = absl::StrCat(
      tokenizer.Spec("subsentence_splitter_tokenizer"), ",",
      absl::StrReplaceAll("PreprocUpp2/upp", {{"\"", "\"\""}}));
  const std::string todo = "upp:subsentence_splitter_tokenizer";
  return absl::StrCat(
      "PreprocSubSentenceSplitter/subsplit_en_de:epp_components=", "\"", epp,
      "\"", ":max_length=", max_length - 1, ":todo=", "\"", todo, "\"");
}

// Builds the outer pipeline, splits `sentence` and checks that every
// sub-piece measures at most `budget` words and that together they give
// the sentence back.
void ExpectSplitWithinBudget(const Tokenizer& tokenizer,
                             const std::string& sentence, int budget) {
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(
          absl::StrCat("PreprocUpp2/upp,",
                       TranslatorSplitterSpec(tokenizer, budget + 1)),
          "", "", "", false);
  ASSERT_THAT(epp, IsOk());
  std::vector<Segment> segments;
  ExtendedPreprocOptions options;
  options.inference_mode = true;
  ASSERT_THAT((*epp)->PreprocessUsingText(options, "subsplit_en_de:upp",
                                          sentence, &segments),
              IsOk());
  EXPECT_GT(segments.size(), 1u);

  // The measuring pipeline alone.
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> measure =
      ExtendedPreprocessor::Create(
          absl::StrCat("PreprocUpp2/upp,", tokenizer.Spec("measure")), "", "",
          "", false);
  ASSERT_THAT(measure, IsOk());
  std::vector<std::string> words;
  for (const Segment& segment : segments) {
    const std::string raw = PreprocUtilities::GetRawText(segment);
    std::vector<Segment> measured;
    ASSERT_THAT((*measure)->PreprocessUsingText(options, "upp:measure", raw,
                                                &measured),
                IsOk());
    EXPECT_LE(PreprocSubSentenceSplitter::GetNumTokens(
                  PreprocUtilities::GetSurfaceText(measured)),
              budget)
        << raw;
    for (const absl::string_view word :
         absl::StrSplit(raw, ' ', absl::SkipEmpty())) {
      words.emplace_back(word);
    }
  }
  EXPECT_EQ(absl::StrJoin(words, " "), sentence);
}

TEST(SplitterMainRoadTest, WordPieceTokenizerAsTheTranslatorWritesIt) {
  // "ab" is one piece, "abcd" two, "dab" four.
  WordPieceModelBuilder model;
  model.Basics({kSplitterBow, kSplitterUnk, "a", "b", "c", "d"});
  model.Merge(kSplitterBow, "a");
  model.Merge(absl::StrCat(kSplitterBow, "a"), "b");
  model.Merge("c", "d");
  std::vector<std::string> words;
  for (int i = 0; i < 20; ++i) {
    words.push_back(i % 3 == 0 ? "ab" : i % 3 == 1 ? "abcd" : "dab");
  }
  ExpectSplitWithinBudget({"PreprocWordPieceModelMobile", "model_pb_base32_str",
                           model.Serialized()},
                          absl::StrJoin(words, " "), 5);
}

TEST(SplitterMainRoadTest, SentencePieceTokenizerAsTheTranslatorWritesIt) {
  SKIP_WITHOUT_SENTENCEPIECE();
  std::ifstream in(LW_TEST_SPM_MODEL, std::ios::binary);
  const std::string model(std::istreambuf_iterator<char>(in), {});
  ASSERT_FALSE(model.empty());
  ExpectSplitWithinBudget(
      {"PreprocSentencePieceModel", "serialized_model", model},
      "hello world the world is small a small world for tests hello again "
      "small world the end of the id",
      5);
}

}  // namespace
}  // namespace nlp
