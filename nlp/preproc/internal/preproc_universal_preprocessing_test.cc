#include "nlp/preproc/internal/preproc_universal_preprocessing.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;
using U = PreprocUtilities;
using UppRow = std::tuple<std::string, int, int>;
using UppComponent = PreprocUniversalPreprocessing;

constexpr char kOffline[] =
    "PreprocUniversalPreprocessing/upp:use_offline_settings=true";

std::vector<UppRow> UppRows(const Segment& segment) {
  std::vector<UppRow> rows;
  for (const Token& token : segment.tokens()) {
    const auto [begin, end] = U::GetByteOffsets(token);
    rows.emplace_back(token.surface(), begin, end);
  }
  return rows;
}

class PreprocUniversalPreprocessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto epp = ExtendedPreprocessor::Create(kOffline, "", "", "", false);
    ASSERT_THAT(epp.status(), IsOk());
    epp_ = std::move(*epp);
  }

  std::vector<UppRow> Tokens(const std::string& text,
                          const ExtendedPreprocOptions& options) {
    std::vector<Segment> segments;
    EXPECT_THAT(epp_->PreprocessUsingText(options, "upp", text, &segments),
                IsOk());
    EXPECT_EQ(segments.size(), 1u);
    if (segments.size() != 1) return {};
    EXPECT_TRUE(U::IsUserInputConsistent(segments[0]));
    return UppRows(segments[0]);
  }
  std::vector<UppRow> Tokens(const std::string& text) {
    return Tokens(text, ExtendedPreprocOptions());
  }

  std::unique_ptr<ExtendedPreprocessor> epp_;
};

TEST_F(PreprocUniversalPreprocessingTest, SplitsHyphenatedWords) {
  EXPECT_THAT(Tokens("well-known"),
              ElementsAre(UppRow("well", 0, 4), UppRow("-", 4, 5), UppRow("known", 5, 10)));
  EXPECT_THAT(Tokens("-"), ElementsAre(UppRow("--", 0, 1)));
  EXPECT_THAT(Tokens("1-2"), ElementsAre(UppRow("1-2", 0, 3)));
  EXPECT_THAT(Tokens("see www.a-b.com"),
              ElementsAre(UppRow("see", 0, 3), UppRow("www.a-b.com", 4, 15)));
}

TEST_F(PreprocUniversalPreprocessingTest, SplitsAtInvisibleSeparators) {
  // Two three-letter Ethiopic words joined by one wordspace (three bytes).
  EXPECT_THAT(Tokens("\u1230\u120B\u121D\u1361\u12D3\u1208\u121D"),
              ElementsAre(UppRow("\u1230\u120B\u121D", 0, 9),
                          UppRow("\u12D3\u1208\u121D", 12, 21)));
  EXPECT_THAT(Tokens("a \u1361 b"), ElementsAre(UppRow("a", 0, 1), UppRow("b", 6, 7)));
  EXPECT_THAT(Tokens("ab\u200Bcd"), ElementsAre(UppRow("ab", 0, 2), UppRow("cd", 5, 7)));
}

TEST_F(PreprocUniversalPreprocessingTest, SplitMultiWordsKeepsOffsetsOfIllFormedBytes) {
  const UppComponent component;
  std::vector<universal_preprocessor::Token> tokens = {
      universal_preprocessor::Token("a\xFF\u200B" "b\xE3\x81", false, 10)};
  component.SplitMultiWords(ExtendedPreprocOptions(), &tokens);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].text, "a\xFF");
  EXPECT_EQ(tokens[0].begin, 10);
  EXPECT_EQ(tokens[0].end, 12);
  EXPECT_EQ(tokens[1].text, "b\xE3\x81");
  EXPECT_EQ(tokens[1].begin, 15);
  EXPECT_EQ(tokens[1].end, 18);
}

TEST_F(PreprocUniversalPreprocessingTest, NormalizesWordsWhenAsked) {
  ExtendedPreprocOptions options;
  options.normalize_after_upp2 = true;
  EXPECT_THAT(Tokens("\u3002", options), ElementsAre(UppRow(".", 0, 3)));
  EXPECT_THAT(Tokens("\u2026", options), ElementsAre(UppRow("...", 0, 3)));
  options.normalize_after_upp2 = false;
  EXPECT_THAT(Tokens("\u3002", options), ElementsAre(UppRow("\u3002", 0, 3)));

  const UppComponent component;
  std::string word = "\u0BCA\u0F0D\u1361\u1361";
  component.NormalizeMultigraphs(&word);
  EXPECT_EQ(word, "\u0BC6\u0BBE\u0F0B.\u1362");
  // The normaliser maps the wordspace pair before the multigraph table.
  word = "\u1361\u1361";
  component.NormalizeSingleWordAfterUPP2(ExtendedPreprocOptions(), &word);
  EXPECT_EQ(word, ".");
  ExtendedPreprocOptions tamil(i18n::languages::TAMIL, "ta");
  word = "அந்தக் கதை";
  component.NormalizeSingleWordAfterUPP2(tamil, &word);
  EXPECT_EQ(word, "அந்த கதை");
}

TEST_F(PreprocUniversalPreprocessingTest, CustomTranslationsAddressTheUserInput) {
  const std::string text = "<translation text='Haus'>house</translation> is red";
  std::vector<Segment> segments;
  ASSERT_THAT(epp_->PreprocessUsingText(ExtendedPreprocOptions(), "upp", text,
                                        &segments),
              IsOk());
  ASSERT_EQ(segments.size(), 1u);
  const Segment& segment = segments[0];
  EXPECT_THAT(UppRows(segment), ElementsAre(UppRow("house", 25, 30), UppRow("is", 45, 47),
                                         UppRow("red", 48, 51)));
  const std::string recorded = U::GetRawText(segment);
  EXPECT_EQ(recorded, text);
  for (const Token& token : segment.tokens()) {
    const auto [begin, end] = U::GetByteOffsets(token);
    EXPECT_EQ(recorded.substr(begin, end - begin), token.raw());
  }
  const SegmentAnnotation* custom =
      U::GetSegmentAnnotation(segment, SegmentAnnotation::CUSTOM_TRANSLATION);
  ASSERT_NE(custom, nullptr);
  ASSERT_EQ(custom->labels_size(), 1);
  ASSERT_EQ(custom->labels(0).spans_size(), 1);
  EXPECT_EQ(custom->labels(0).spans(0).start(), 25);
  EXPECT_EQ(custom->labels(0).spans(0).end(), 30);
  EXPECT_EQ(custom->labels(0).spans(0).data(), "Haus");

  // Two tags: two spans in one label.
  segments.clear();
  ASSERT_THAT(epp_->PreprocessUsingText(
                  ExtendedPreprocOptions(), "upp",
                  "<translation text=\"A\">a</translation> and "
                  "<translation text='B'>b</translation>",
                  &segments),
              IsOk());
  custom = U::GetSegmentAnnotation(segments[0],
                                   SegmentAnnotation::CUSTOM_TRANSLATION);
  ASSERT_NE(custom, nullptr);
  ASSERT_EQ(custom->labels_size(), 1);
  ASSERT_EQ(custom->labels(0).spans_size(), 2);
  EXPECT_EQ(custom->labels(0).spans(0).start(), 22);
  EXPECT_EQ(custom->labels(0).spans(1).start(), 64);
  EXPECT_EQ(custom->labels(0).spans(1).data(), "B");

  for (const bool keep : {true, false}) {
    ExtendedPreprocOptions options;
    options.keep_custom_translation_tags = keep;
    options.skip_user_input = !keep;
    segments.clear();
    ASSERT_THAT(epp_->PreprocessUsingText(options, "upp", text, &segments),
                IsOk());
    EXPECT_FALSE(U::HasAnnotation(segments[0],
                                  SegmentAnnotation::CUSTOM_TRANSLATION));
  }
}

TEST(RemoveCustomTranslationTag2Test, RemovesTags) {
  const UppComponent component;
  const struct {
    std::string text;
    std::string expected;
    std::vector<std::tuple<std::string, std::string, int>> customized;
  } kCases[] = {
      {"<translation text='Haus'>house</translation> is red", "house is red",
       {{"house", "Haus", 0}}},
      {"<translation text='Hund'>dog</translation>s", "dogs", {{"dog", "Hund", 0}}},
      {"x <translation text=\"\">y</translation> <translation  text = 'B' >z"
       "</translation >",
       "x y z", {{"y", "", 2}, {"z", "B", 4}}},
      {"<translation text='a'>unclosed", "<translation text='a'>unclosed", {}},
  };
  for (const auto& c : kCases) {
    std::string text = c.text;
    std::vector<UppComponent::CustomizedTranslation> customized;
    component.RemoveCustomTranslationTag2(&text, &customized);
    EXPECT_EQ(text, c.expected);
    std::vector<std::tuple<std::string, std::string, int>> found;
    for (const auto& t : customized) {
      found.emplace_back(t.source, t.translation, t.position);
    }
    EXPECT_EQ(found, c.customized) << c.text;
  }
}

TEST(PreprocUniversalPreprocessingOptionsTest, OfflineTodoWinsInEitherOrder) {
  for (const char* spec :
       {"PreprocUniversalPreprocessing/u:upp_todo=left:use_offline_settings=true",
        "PreprocUniversalPreprocessing/u:use_offline_settings=true:upp_todo=left"}) {
    PreprocComponentFactory factory;
    const auto* component =
        static_cast<const UppComponent*>(factory.CreateComponent(spec));
    EXPECT_THAT(component->GetConfigurationStatus(), IsOk());
    EXPECT_EQ(component->todo(), UppComponent::kOfflineTodo) << spec;
  }
  PreprocComponentFactory factory;
  const auto* component = static_cast<const UppComponent*>(factory.CreateComponent(
      "PreprocUniversalPreprocessing/u:skip_pre_normalization=true"));
  EXPECT_THAT(component->GetConfigurationStatus(), IsOk());
}

TEST(PreprocUniversalPreprocessingOptionsTest, SkipPostNormalization) {
  auto epp = ExtendedPreprocessor::Create(
      "PreprocUniversalPreprocessing/u:use_offline_settings=true:"
      "skip_post_normalization=true",
      "", "", "", false);
  ASSERT_THAT(epp.status(), IsOk());
  std::vector<Segment> segments;
  ASSERT_THAT((*epp)->PreprocessUsingText(ExtendedPreprocOptions(), "u",
                                          "well-known \u3002", &segments),
              IsOk());
  // Hyphens are still split; words are not normalised.
  EXPECT_THAT(UppRows(segments[0]),
              ElementsAre(UppRow("well", 0, 4), UppRow("-", 4, 5), UppRow("known", 5, 10),
                          UppRow("\u3002", 11, 14)));
}

TEST(PreprocUniversalPreprocessingOptionsTest, ConfigurationErrorsAreStatuses) {
  EXPECT_THAT(ExtendedPreprocessor::Create(
                  "PreprocUniversalPreprocessing/u:colour=1", "", "", "", false)
                  .status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unknown option \"colour\""));
  EXPECT_THAT(
      ExtendedPreprocessor::Create(
          "PreprocUniversalPreprocessing/u:upp_todo=\"left:nosuch\"", "", "",
          "", false)
          .status(),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Unable to get N3nlp22universal_preprocessor25"
               "UniversalPreprocComponentE for spec: 'nosuch'"));
  EXPECT_THAT(ExtendedPreprocessor::Create(
                  "PreprocUniversalPreprocessing/u:use_offline_settings=often",
                  "", "", "", false)
                  .status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Could not parse bool 'often'"));

  // Built with the constructor, the pipeline keeps the broken component and
  // refuses calls that name it.
  const ExtendedPreprocessor epp(
      "PreprocUniversalPreprocessing/u:colour=1,PreprocTestUpper/up", "", "",
      "", false);
  std::vector<Segment> segments = {U::ConvertTextToSegment("a b", false, true)};
  const std::string before = segments[0].SerializeAsString();
  EXPECT_THAT(epp.PreprocessUsingSegments(ExtendedPreprocOptions(), "up:u",
                                          &segments),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("colour")));
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].SerializeAsString(), before);
  EXPECT_THAT(epp.PreprocessUsingSegments(ExtendedPreprocOptions(), "up",
                                          &segments),
              IsOk());
}

}  // namespace
}  // namespace nlp
