#include "nlp/preproc/internal/preproc_component.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/preproc_test_components.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
namespace L = i18n::languages;

// The registrations that the linked component libraries must bring along.
TEST(PreprocComponentRegistryTest, ListsTheLinkedComponents) {
  std::vector<std::string> types;
  NLPComponentRegistrarImpl::ListComponents("nlp::PreprocComponent", &types);
  EXPECT_THAT(types, ElementsAre("nlp::PreprocComponent::PreprocAddPeriod",
                                 "nlp::PreprocComponent::PreprocAddTrgLangToken",
                                 "nlp::PreprocComponent::PreprocB2A",
                                 "nlp::PreprocComponent::PreprocC2C",
                                 "nlp::PreprocComponent::PreprocLowercaser",
                                 "nlp::PreprocComponent::PreprocTestRecorder",
                                 "nlp::PreprocComponent::PreprocTestSplitter",
                                 "nlp::PreprocComponent::PreprocTestTagger",
                                 "nlp::PreprocComponent::PreprocTestUpper",
                                 "nlp::PreprocComponent::"
                                 "PreprocUniversalPreprocessing",
                                 "nlp::PreprocComponent::PreprocUpp2"));
}

TEST(PreprocComponentTest, ModesAndTheirNames) {
  PreprocComponentFactory factory;
  PreprocComponent* component = factory.CreateComponent("PreprocTestUpper/up");
  EXPECT_EQ(component->GetMode(), PREPROC_TOKENIZE);
  EXPECT_EQ(component->GetModeName(), "PREPROC_TOKENIZE");
  EXPECT_FALSE(component->IsInModes({PREPROC_SPLIT}));
  EXPECT_TRUE(component->IsInModes({PREPROC_SPLIT, PREPROC_TOKENIZE}));
  EXPECT_FALSE(component->IsInModes({}));

  const std::pair<const char*, PreprocComponentProcessMode> names[] = {
      {"Tokenize", PREPROC_TOKENIZE}, {"TOKENIZE", PREPROC_TOKENIZE},
      {"preproc_tokenize", PREPROC_TOKENIZE}, {"split", PREPROC_SPLIT},
      {"Preproc_Annotate", PREPROC_ANNOTATE}, {"ARBITRARY", PREPROC_ARBITRARY},
  };
  for (const auto& [name, mode] : names) {
    component->SetMode(PREPROC_SPLIT);
    component->SetMode(name);
    EXPECT_EQ(component->GetMode(), mode) << name;
  }
  // An arbitrary component is in every mode.
  EXPECT_TRUE(component->IsInModes({}));
  EXPECT_TRUE(component->IsInModes({PREPROC_SPLIT}));

  absl::CaptureLogSink capture;
  EXPECT_EQ(PreprocComponentProcessModeName(
                static_cast<PreprocComponentProcessMode>(7)),
            "");
  EXPECT_THAT(capture.Messages(), Contains("Unknown mode: '7'"));
}

TEST(PreprocComponentTest, NamesComeFromTheSpecification) {
  PreprocComponentFactory factory;
  const PreprocComponent* component =
      factory.CreateComponent("PreprocTestUpper/up:client_name=c1");
  EXPECT_EQ(component->GetName(), "PreprocTestUpper");
  EXPECT_EQ(component->GetShortName(), "up");
  EXPECT_EQ(component->GetClientName(), "c1");
  EXPECT_EQ(factory.CreateComponent("PreprocTestTagger")->GetClientName(), "");
  // No language named: every language.
  EXPECT_TRUE(component->IsSupportedLanguage(L::UNKNOWN_LANGUAGE));
  EXPECT_TRUE(component->IsSupportedLanguage(L::GERMAN));
}

TEST(PreprocComponentTest, CountersAreExtractedAndCleared) {
  PreprocComponentFactory factory;
  const PreprocComponent* s = factory.CreateComponent("PreprocTestRecorder/s");
  const PreprocComponent* t = factory.CreateComponent("PreprocTestUpper/t");
  s->IncrementCounterBy("x", 3);
  s->IncrementCounterBy("x", 3);
  s->IncrementCounter("y");
  t->IncrementCounter("x");

  PreprocComponent::CounterMap counters = {{"s-x", 1}};
  s->ClearCounters(&counters);
  EXPECT_THAT(counters, UnorderedElementsAre(Pair("s-x", 7), Pair("s-y", 1)));
  s->ClearCounters(&counters);
  EXPECT_THAT(counters, UnorderedElementsAre(Pair("s-x", 7), Pair("s-y", 1)));

  s->IncrementCounter("x");
  factory.ExtractAndClearCounters(&counters);
  EXPECT_THAT(counters, UnorderedElementsAre(Pair("s-x", 8), Pair("s-y", 1),
                                             Pair("t-x", 1)));
  // A null map discards the counters.
  t->IncrementCounter("x");
  t->ClearCounters(nullptr);
  PreprocComponent::CounterMap empty;
  factory.ExtractAndClearCounters(&empty);
  EXPECT_TRUE(empty.empty());
}

TEST(PreprocComponentTest, FactoriesHandOutPreprocComponentFactories) {
  std::shared_ptr<PreprocComponentFactory> shared =
      PreprocComponentFactory::GetSharedFactory();
  EXPECT_EQ(shared, PreprocComponentFactory::GetSharedFactory());
  EXPECT_EQ(shared.get(),
            ComponentFactory<PreprocComponent>::GetSharedFactory().get());
  EXPECT_EQ(PreprocComponentFactory::GetSingletonFactory(),
            ComponentFactory<PreprocComponent>::GetSingletonFactory());
}

TEST(PreprocComponentDeathTest, MisuseIsFatal) {
  PreprocComponentFactory factory;
  PreprocComponent* upper = factory.CreateComponent("PreprocTestUpper/up");
  const ExtendedPreprocOptions options;
  SplittableSegment splittable("a");
  EXPECT_DEATH(upper->Split(options, &splittable),
               "Check failed: PREPROC_SPLIT == GetMode\\(\\) Split method "
               "should only be used in PREROC_SPLIT mode but got "
               "PREPROC_TOKENIZE");
  EXPECT_DEATH(upper->Annotate(options, {}),
               "Annotate method should only be used in PREPROC_ANNOTATE mode "
               "but got PREPROC_TOKENIZE");
  EXPECT_DEATH(
      {
        upper->SetMode(PREPROC_SPLIT);
        upper->Split(options, &splittable);
      },
      "You need to provide an implementation for component PreprocTestUpper");
  EXPECT_DEATH(upper->CacheServedPairs({}),
               "Should be implemented if a client was used");
  EXPECT_DEATH(upper->SetMode("tokenizer"), "Unknown mode 'tokenizer'");
  EXPECT_DEATH(upper->SetMode(""), "Unknown mode ''");

  PreprocTestUpper unnamed;
  EXPECT_DEATH(unnamed.GetName(), "Check failed: spec_ != nullptr");
  EXPECT_DEATH(unnamed.IncrementCounter("x"), "Check failed: spec_ != nullptr");
}

TEST(ExtendedPreprocOptionsTest, Defaults) {
  const ExtendedPreprocOptions options;
  EXPECT_EQ(options.language, L::UNKNOWN_LANGUAGE);
  EXPECT_EQ(options.language_code, "und");
  EXPECT_TRUE(options.sanitize);
  EXPECT_TRUE(options.normalize_after_upp2);
  EXPECT_FALSE(options.skip_user_input);
  EXPECT_FALSE(options.keep_custom_translation_tags);
  EXPECT_FALSE(options.inference_mode);
  EXPECT_FALSE(options.apply_operation);
  EXPECT_TRUE(options.split_text_into_segments);
  EXPECT_TRUE(options.options.empty());
}

TEST(ExtendedPreprocOptionsTest, LanguageAndCode) {
  EXPECT_EQ(ExtendedPreprocOptions(L::GERMAN, "xx").language_code, "xx");
  EXPECT_EQ(ExtendedPreprocOptions(L::GERMAN).language_code, "de");
  EXPECT_EQ(ExtendedPreprocOptions(L::ENGLISH).language_code, "en");

  const ExtendedPreprocOptions pt("pt", true);
  EXPECT_EQ(pt.language, 12);
  EXPECT_EQ(pt.language_code, "pt");
  // Normalised to "pt": Portuguese, whatever the code itself matches.
  const ExtendedPreprocOptions pt_br("pt-BR", true);
  EXPECT_EQ(pt_br.language_code, "pt");
  EXPECT_EQ(pt_br.language, L::PORTUGUESE);
  const ExtendedPreprocOptions pt_br_raw("pt-BR", false);
  EXPECT_EQ(pt_br_raw.language_code, "pt-BR");
  EXPECT_EQ(pt_br_raw.language, L::PORTUGUESE_B);
  const ExtendedPreprocOptions pt_pt("pt-PT", true);
  EXPECT_EQ(pt_pt.language_code, "pt-PT");
  EXPECT_EQ(pt_pt.language, L::PORTUGUESE_P);
  const ExtendedPreprocOptions he("he", true);
  EXPECT_EQ(he.language_code, "iw");
  EXPECT_EQ(he.language, L::HEBREW);
}

TEST(ExtendedPreprocOptionsTest, StringOptions) {
  ExtendedPreprocOptions options;
  options.options[ExtendedPreprocOptions::k2xx] = "de";
  std::string value = "unchanged";
  EXPECT_FALSE(options.GetOption(ExtendedPreprocOptions::kBudget, &value));
  EXPECT_EQ(value, "unchanged");
  EXPECT_TRUE(options.GetOption("2xx", &value));
  EXPECT_EQ(value, "de");

  options.options["a"] = "old";
  ASSERT_OK(options.AddOptions("a=new:b=2:b=3:c"));
  EXPECT_THAT(options.options,
              ElementsAre(Pair("2xx", "de"), Pair("a", "old"), Pair("b", "2"),
                          Pair("c", "")));
  EXPECT_TRUE(options.HasOption("c"));
  EXPECT_FALSE(options.AddOptions("=x:d=1").ok());
  EXPECT_FALSE(options.HasOption("d"));
}

}  // namespace
}  // namespace nlp
