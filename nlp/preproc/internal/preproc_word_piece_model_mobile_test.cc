#include "nlp/preproc/internal/preproc_test_components.h"
#include "nlp/preproc/internal/preproc_word_piece_model_mobile.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "strings/escaping.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;

constexpr char kBow[] = "\xE2\x96\x81";  // ▁
constexpr char kUnk[] = "\xE2\x96\x85";  // ▅

std::string Bow(const std::string& text) { return kBow + text; }

// "ab" is one piece ("▁ab"), "abcd" two ("▁ab", "cd").
WordPieceModelBuilder AbcdModel() {
  WordPieceModelBuilder builder;
  builder.Basics({kBow, kUnk, "a", "b", "c", "d"});
  builder.Merge(kBow, "a");
  builder.Merge(Bow("a"), "b");
  builder.Merge("c", "d");
  return builder;
}

std::string Base32(const std::string& bytes) {
  std::string encoded;
  VANTRx_strings::Base32Escape(bytes, &encoded);
  return encoded;
}

std::string Spec(const std::string& options, const std::string& model) {
  const std::string base32 = Base32(model);
  return absl::StrCat("PreprocWordPieceModelMobile/wpm", options,
                      ":model_pb_base32_str=#BINDATA#", base32.size(), ":",
                      base32);
}

std::vector<std::string> RearrangedSurfaces(const Segment& segment) {
  std::vector<std::string> surfaces;
  for (const Token& token : segment.tokens()) {
    surfaces.push_back(PreprocUtilities::GetRearrangedSurface(token));
  }
  return surfaces;
}

std::vector<Segment> RunPipeline(const std::string& spec, const std::string& text) {
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(spec, "", "", "", false);
  EXPECT_THAT(epp, IsOk());
  std::vector<Segment> segments;
  if (!epp.ok()) return segments;
  EXPECT_THAT(
      (*epp)->PreprocessUsingText(ExtendedPreprocOptions(), "wpm", text,
                                  &segments),
      IsOk());
  return segments;
}

TEST(PreprocWordPieceModelMobileTest, TokenizeReplacesTokensByTheirPieces) {
  for (const char* mode : {":mode=tokenize", ":mode=TOKENIZE"}) {
    const std::vector<Segment> segments =
        RunPipeline(Spec(mode, AbcdModel().Serialized()), "ab abcd dab");
    ASSERT_EQ(segments.size(), 1u) << mode;
    const Segment& segment = segments[0];
    // 1 + 2 + 4 pieces: in "dab" nothing merges.
    EXPECT_THAT(Raws(segment), ElementsAre(Bow("ab"), Bow("ab"), "cd", kBow,
                                           "d", "a", "b"))
        << mode;
    // Each piece carries the byte range of the token it came from.
    std::vector<std::pair<int, int>> offsets;
    for (const Token& token : segment.tokens()) {
      offsets.push_back(PreprocUtilities::GetByteOffsets(token));
    }
    EXPECT_THAT(offsets,
                ElementsAre(std::pair(0, 2), std::pair(3, 7), std::pair(3, 7),
                            std::pair(8, 11), std::pair(8, 11),
                            std::pair(8, 11), std::pair(8, 11)));
  }
}

TEST(PreprocWordPieceModelMobileTest, AnnotateRecordsThePiecesAsSurface) {
  // Annotate is the default mode.
  const std::vector<Segment> segments =
      RunPipeline(Spec("", AbcdModel().Serialized()), "ab abcd");
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_THAT(Raws(segments[0]), ElementsAre("ab", "abcd"));
  EXPECT_THAT(RearrangedSurfaces(segments[0]),
              ElementsAre(Bow("ab"), absl::StrCat(Bow("ab"), " cd")));

  // A surface of two words gives one list with the pieces of both.
  PreprocComponentFactory factory;
  const PreprocComponent* wpm =
      factory.CreateComponent(Spec(":mode=annotate", AbcdModel().Serialized()));
  ASSERT_THAT(wpm->GetConfigurationStatus(), IsOk());
  Segment segment;
  Token* token = segment.add_tokens();
  token->set_raw("x");
  token->set_surface("ab  abcd");
  AnnotatableSegment view(&segment);
  wpm->Annotate(ExtendedPreprocOptions(), {&view});
  EXPECT_THAT(RearrangedSurfaces(segment),
              ElementsAre(absl::StrCat(Bow("ab"), " ", Bow("ab"), " cd")));
}

TEST(PreprocWordPieceModelMobileTest, WithoutAModelNothingChanges) {
  for (const std::string spec :
       {"PreprocWordPieceModelMobile/wpm:mode=tokenize",
        "PreprocWordPieceModelMobile/wpm:mode=tokenize:model_pb_base32_str=",
        "PreprocWordPieceModelMobile/wpm:model_pb_base32_str="}) {
    const std::vector<Segment> segments = RunPipeline(spec, "ab abcd");
    ASSERT_EQ(segments.size(), 1u) << spec;
    EXPECT_THAT(Raws(segments[0]), ElementsAre("ab", "abcd")) << spec;
    EXPECT_THAT(RearrangedSurfaces(segments[0]), ElementsAre("ab", "abcd")) << spec;
  }
}

TEST(PreprocWordPieceModelMobileTest, BadSpecificationsAreConfigurationErrors) {
  WordPieceModelBuilder two_unk = AbcdModel();
  two_unk.Symbol(kUnk, 40, /*basic=*/false);
  two_unk.Symbol(absl::StrCat("a", kUnk));
  const std::string model = AbcdModel().Serialized();
  const struct {
    std::string spec;
    std::string message;
  } kCases[] = {
      {Spec(":mode=split", model), "Unsupported mode: split"},
      {Spec(":colour=1", model), "Unknown option: colour=1"},
      {"PreprocWordPieceModelMobile/wpm:model_pb_base32_str=not*base32",
       "Base32Unescape(value, &model_pb_str)"},
      {Spec("", two_unk.Serialized()), "wpm_->LoadFromPbStr(model_pb_str)"},
      {Spec("", "no model at all"), "wpm_->LoadFromPbStr(model_pb_str)"},
  };
  for (const auto& c : kCases) {
    PreprocComponentFactory factory;
    EXPECT_THAT(factory.CreateComponent(c.spec)->GetConfigurationStatus(),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.spec;
    EXPECT_THAT(ExtendedPreprocessor::Create(c.spec, "", "", "", false),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message));
  }
}

// Meta tokens, and tokens whose text holds no word, pass through.
TEST(PreprocWordPieceModelMobileTest, TokensWithoutWordsPassThrough) {
  Segment original = PreprocUtilities::ConvertTextToSegment(
      "ab", /*skip_user_input=*/false, /*sanitize=*/true);
  {
    auto* owned = new Segment(original);
    TokenizableSegment view(owned);
    view.InsertMetaToken(0, "<2de>");
    original = *view.segment();
  }
  Token* blank = original.add_tokens();
  blank->set_raw(" ");
  blank->set_surface(" ");

  for (const char* mode : {"tokenize", "annotate"}) {
    PreprocComponentFactory factory;
    const PreprocComponent* wpm = factory.CreateComponent(
        Spec(absl::StrCat(":mode=", mode), AbcdModel().Serialized()));
    ASSERT_THAT(wpm->GetConfigurationStatus(), IsOk());
    Segment segment = original;
    if (wpm->GetMode() == PREPROC_TOKENIZE) {
      TokenizableSegment view(new Segment(segment));
      wpm->Tokenize(ExtendedPreprocOptions(), {&view});
      segment = *view.segment();
    } else {
      AnnotatableSegment view(&segment);
      wpm->Annotate(ExtendedPreprocOptions(), {&view});
    }
    ASSERT_EQ(segment.tokens_size(), 3) << mode;
    EXPECT_EQ(segment.tokens(0).SerializeAsString(),
              original.tokens(0).SerializeAsString())
        << mode;
    EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(segment.tokens(1)),
              Bow("ab"))
        << mode;
    EXPECT_EQ(segment.tokens(2).SerializeAsString(),
              original.tokens(2).SerializeAsString())
        << mode;
  }
}

TEST(PreprocWordPieceModelMobileTest, SubwordComponentsAreRegistered) {
  std::vector<std::string> types;
  NLPComponentRegistrarImpl::ListComponents("nlp::PreprocComponent", &types);
  EXPECT_THAT(types, IsSupersetOf({
                         "nlp::PreprocComponent::PreprocWordPieceModelMobile",
                         "nlp::PreprocComponent::PreprocSentencePieceModel",
                         "nlp::PreprocComponent::PreprocSubSentenceSplitter",
                     }));
}

}  // namespace
}  // namespace nlp
