#include "nlp/preproc/internal/preproc_decompounder.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/morphology/compound_splitting/internal/compound_splitting_testing.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_test_components.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

std::string DecompounderSpec(const std::string& model_bytes,
                             const std::string& more_options = "") {
  return absl::StrCat("PreprocDecompounder/decomp_src:model_spec=#BINDATA#",
                      model_bytes.size(), ":", model_bytes, more_options);
}

std::string HausTuerSpec(const std::string& more_options = "") {
  return DecompounderSpec(HausTuerModel().SerializeAsString(), more_options);
}

// The labels of each token's surface replacement.
std::vector<std::vector<std::string>> ReplacementLabels(
    const Segment& segment) {
  std::vector<std::vector<std::string>> labels;
  for (const Token& token : segment.tokens()) {
    labels.emplace_back();
    for (const TokenAnnotation& annotation : token.annotations()) {
      if (annotation.type() != TokenAnnotation::SURFACE_REPLACEMENT) continue;
      for (const auto& label : annotation.labels()) {
        labels.back().push_back(label.data());
      }
    }
  }
  return labels;
}

class PreprocDecompounderTest : public ::testing::Test {
 protected:
  // The segment of `text` after the component of `spec` annotated it in a
  // call in `language`, as the extended preprocessor runs it: the call's
  // options are checked first. The check's status goes to `status`.
  Segment Decompound(const std::string& spec, const std::string& text,
                     L::Language language = L::GERMAN,
                     absl::Status* status = nullptr,
                     const std::string& call_options = "") {
    PreprocComponentFactory factory;
    const PreprocComponent* component = factory.CreateComponent(spec);
    EXPECT_OK(component->GetConfigurationStatus());
    ExtendedPreprocOptions options(language);
    EXPECT_OK(options.AddOptions(call_options));
    Segment segment = MakeSegment(text);
    const absl::Status checked = component->CheckCallOptions(options);
    if (status != nullptr) {
      *status = checked;
    } else {
      EXPECT_OK(checked);
    }
    AnnotatableSegment view(&segment);
    component->Annotate(options, {&view});
    return segment;
  }
};

TEST_F(PreprocDecompounderTest, RegisteredUnderItsName) {
  std::vector<std::string> types;
  NLPComponentRegistrarImpl::ListComponents("nlp::PreprocComponent", &types);
  EXPECT_THAT(types, Contains("nlp::PreprocComponent::PreprocDecompounder"));
  std::unique_ptr<RegistrableNLPComponent> component(
      NLPComponentRegistrar<PreprocComponent>::TryCreateByName(
          "PreprocDecompounder"));
  ASSERT_NE(component, nullptr);
  auto* decompounder = dynamic_cast<PreprocDecompounder*>(component.get());
  ASSERT_NE(decompounder, nullptr);
  EXPECT_EQ(decompounder->GetMode(), PREPROC_ANNOTATE);
}

TEST_F(PreprocDecompounderTest, SplitTokensGetReplacements) {
  const Segment plain = Decompound(HausTuerSpec(), "Die Haust\u00fcr HAUST\u00dcR");
  EXPECT_THAT(ReplacementLabels(plain),
              ElementsAre(IsEmpty(), ElementsAre("Haus T\u00fcr"),
                          ElementsAre("HAUS T\u00dcR")));
  // The tokens' own surfaces stay; the labels carry the split.
  EXPECT_EQ(plain.tokens(1).surface(), "Haust\u00fcr");

  // "maybe" is no boolean word: annotations on.
  const Segment annotated = Decompound(
      HausTuerSpec(":use_suffix_annotations=maybe"),
      "Haust\u00fcr Haust\u00fcrhaus");
  EXPECT_THAT(
      ReplacementLabels(annotated),
      ElementsAre(
          ElementsAre("Haus T\u00fcr", "Haus~~POS=TRUNC T\u00fcr~~POS=HEADCOMP"),
          ElementsAre("Haus T\u00fcr Haus",
                      "Haus~~POS=TRUNC T\u00fcr~~POS=TRUNC Haus~~POS=HEADCOMP")));

  const Segment off = Decompound(HausTuerSpec(":use_suffix_annotations=no"),
                                 "Haust\u00fcr");
  EXPECT_THAT(ReplacementLabels(off), ElementsAre(ElementsAre("Haus T\u00fcr")));
}

TEST_F(PreprocDecompounderTest, SinglePartGetsNoSuffixes) {
  CompoundVocabularies model = HausTuerModel();
  model.mutable_vocabulary(0)->mutable_morphemes()->add_separable_prefixes(
      "ge/");
  const Segment segment =
      Decompound(DecompounderSpec(model.SerializeAsString(),
                                  ":use_suffix_annotations=true"),
                 "gehaus");
  EXPECT_THAT(ReplacementLabels(segment), ElementsAre(ElementsAre("haus")));
}

TEST_F(PreprocDecompounderTest, ActiveLanguagesAndUseMorphology) {
  EXPECT_THAT(ReplacementLabels(Decompound(
                  HausTuerSpec(":activate_languages=all"), "Haust\u00fcr")),
              ElementsAre(ElementsAre("Haus T\u00fcr")));
  EXPECT_THAT(
      ReplacementLabels(Decompound(HausTuerSpec(":activate_languages=de,nl"),
                                   "Haust\u00fcr")),
      ElementsAre(ElementsAre("Haus T\u00fcr")));

  // Danish is not active: nothing changes and the line says why (in the
  // name of the corvin language table).
  CompoundVocabularies model = HausTuerModel();
  AddCompoundVocabulary(L::DANISH, {{"haus", 100}, {"t\u00fcr", 50}}, &model);
  absl::SetVLogLevel("preproc_decompounder", 1);
  absl::CaptureLogSink capture;
  const Segment danish = Decompound(
      DecompounderSpec(model.SerializeAsString(), ":activate_languages=de,nl"),
      "Haust\u00fcr", L::DANISH);
  absl::SetVLogLevel("preproc_decompounder", 0);
  EXPECT_THAT(ReplacementLabels(danish), ElementsAre(IsEmpty()));
  EXPECT_THAT(capture.Messages(),
              Contains("DANISH is not an activated language. Skipping this "
                       "entry."));

  EXPECT_THAT(ReplacementLabels(Decompound(HausTuerSpec(), "Haust\u00fcr",
                                           L::GERMAN, nullptr,
                                           "use_morphology=false")),
              ElementsAre(IsEmpty()));
  EXPECT_THAT(ReplacementLabels(Decompound(HausTuerSpec(), "Haust\u00fcr",
                                           L::GERMAN, nullptr,
                                           "use_morphology=true")),
              ElementsAre(ElementsAre("Haus T\u00fcr")));
  absl::Status status;
  const Segment banana = Decompound(HausTuerSpec(), "Haust\u00fcr", L::GERMAN,
                                    &status, "use_morphology=banana");
  EXPECT_THAT(status, StatusIs(absl::StatusCode::kInvalidArgument,
                               "Could not parse 'banana'"));
  EXPECT_THAT(ReplacementLabels(banana), ElementsAre(IsEmpty()));

  // The preprocessor refuses such a call before any component runs.
  absl::StatusOr<std::unique_ptr<ExtendedPreprocessor>> epp =
      ExtendedPreprocessor::Create(HausTuerSpec(), "", "", "", false);
  ASSERT_OK(epp.status());
  ExtendedPreprocOptions options(L::GERMAN);
  ASSERT_OK(options.AddOptions("use_morphology=banana"));
  std::vector<Segment> segments = {MakeSegment("Haust\u00fcr")};
  EXPECT_THAT(
      (*epp)->PreprocessUsingSegments(options, "decomp_src", &segments),
      StatusIs(absl::StatusCode::kInvalidArgument, "Could not parse 'banana'"));
  EXPECT_THAT(ReplacementLabels(segments[0]), ElementsAre(IsEmpty()));
}

TEST_F(PreprocDecompounderTest, BadConfigurationsAreStatuses) {
  CompoundVocabularies two_german = HausTuerModel();
  AddCompoundVocabulary(L::GERMAN, {{"baum", 3}}, &two_german);
  struct Case {
    std::string spec;
    std::string message;
  };
  const Case cases[] = {
      {"PreprocDecompounder/decomp_src:activate_languages=de",
       "splitter_ != nullptr"},
      {DecompounderSpec("\xff\xff not a model"),
       "Could not parse compound vocabulary protobuf"},
      {HausTuerSpec(":colour=red"), "Unknown option \"colour\""},
      {HausTuerSpec(":activate_languages=xx"), "Unknown language 'xx'"},
      {DecompounderSpec(two_german.SerializeAsString()), "scorers_ .emplace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PreprocComponentFactory factory;
    const PreprocComponent* component = factory.CreateComponent(c.spec);
    ASSERT_NE(component, nullptr);
    EXPECT_THAT(component->GetConfigurationStatus(),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         HasSubstr(c.message)));
    // Run anyway, it changes nothing.
    Segment segment = MakeSegment("Haust\u00fcr");
    AnnotatableSegment view(&segment);
    component->Annotate(ExtendedPreprocOptions(L::GERMAN), {&view});
    EXPECT_THAT(ReplacementLabels(segment), ElementsAre(IsEmpty()));
    EXPECT_THAT(ExtendedPreprocessor::Create(c.spec, "", "", "", false).status(),
                StatusIs(absl::StatusCode::kInvalidArgument));
  }
}

}  // namespace
}  // namespace nlp
