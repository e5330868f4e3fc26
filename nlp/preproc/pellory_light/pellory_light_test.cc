#include "nlp/preproc/pellory_light/pellory_light.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::Pair;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using ::util::testing::IsOk;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

corvin_nn::PelloryPB::Config* AddConfig(corvin_nn::PelloryPB* config,
                                        const std::string& label,
                                        const std::string& src_todo) {
  corvin_nn::PelloryPB::Config* entry = config->add_config();
  entry->add_label(label);
  entry->add_src_todo(src_todo);
  entry->add_src_todo("t");
  return entry;
}

std::unique_ptr<PelloryLight> Build(const corvin_nn::PelloryPB& config) {
  absl::StatusOr<std::unique_ptr<PelloryLight>> pellory =
      PelloryLight::Create(config, {}, false, nullptr);
  EXPECT_THAT(pellory, IsOk());
  return pellory.ok() ? std::move(*pellory) : nullptr;
}

TEST(PelloryLightTest, WithoutEntriesEveryPairGetsTheEmptyDefault) {
  const std::unique_ptr<PelloryLight> pellory = Build({});
  ASSERT_NE(pellory, nullptr);
  const PelloryLight::ToDo& todo = pellory->GetToDo("en", "de");
  EXPECT_EQ(todo.src, "");
  EXPECT_EQ(todo.trg, "");
  EXPECT_TRUE(todo.multisource_src.empty());
  EXPECT_EQ(pellory->GetVersion(), "0.0");
}

TEST(PelloryLightTest, EntriesAndTheDefault) {
  corvin_nn::PelloryPB config;
  config.add_extended_preproc_components("PreprocTestUpper/u");
  config.set_version("");
  AddConfig(&config, "mttrain_srclang=und,mttrain_trglang=und", "default");
  corvin_nn::PelloryPB::Config* en_de =
      AddConfig(&config, "mttrain_srclang=en,mttrain_trglang=de", "u");
  en_de->add_trg_todo("x");
  auto* multisource = en_de->add_multisource();
  multisource->set_first_key("k1");
  multisource->set_second_key("k2");
  multisource->add_src_todo("m");
  auto* repeated = en_de->add_multisource();
  repeated->set_first_key("k1");
  repeated->set_second_key("k2");
  repeated->add_src_todo("later");
  repeated->add_trg_todo("only_trg");

  const std::unique_ptr<PelloryLight> pellory = Build(config);
  ASSERT_NE(pellory, nullptr);
  EXPECT_EQ(pellory->GetVersion(), "");
  const PelloryLight::ToDo& todo = pellory->GetToDo("English", "German");
  EXPECT_EQ(todo.src, "u:t");
  EXPECT_EQ(todo.trg, "x");
  EXPECT_THAT(todo.multisource_src, UnorderedElementsAre(Pair("k1:k2", "m")));
  EXPECT_THAT(todo.multisource_trg,
              UnorderedElementsAre(Pair("k1:k2", "only_trg")));
  EXPECT_EQ(&pellory->GetToDo(i18n::languages::ENGLISH,
                              i18n::languages::GERMAN),
            &todo);
  EXPECT_EQ(pellory->GetToDo("fr", "it").src, "default:t");
  EXPECT_EQ(pellory->GetToDo("", "").src, "default:t");
  EXPECT_EQ(pellory->GetToDo(std::pair<std::string, std::string>("de", "en"))
                .src,
            "default:t");

  // The pipeline runs the todo; the surface text comes back.
  std::vector<Segment> segments;
  EXPECT_THAT(pellory->Preprocess(ExtendedPreprocOptions(), todo.src.substr(0, 1),
                                  "ab cd", &segments),
              IsOkAndHolds("AB CD"));
  EXPECT_EQ(segments.size(), 1u);
  EXPECT_THAT(pellory->Preprocess(ExtendedPreprocOptions(), "", &segments),
              IsOkAndHolds("AB CD"));
  EXPECT_THAT(
      pellory->Preprocess(ExtendedPreprocOptions(), "nope", "ab", nullptr),
      StatusIs(absl::StatusCode::kNotFound));
  EXPECT_THAT(pellory->ExtractAndClearCounters(),
              UnorderedElementsAre(Pair("u-tokens", 2)));
}

TEST(PelloryLightTest, BrokenConfigurationsAreRefused) {
  corvin_nn::PelloryPB conflict;
  AddConfig(&conflict, "mttrain_srclang=en,mttrain_trglang=de", "a");
  AddConfig(&conflict, "mttrain_srclang=English,mttrain_trglang=German", "b");
  EXPECT_THAT(
      PelloryLight::Create(conflict, {}, false, nullptr),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Failed to add todo for config: "
               "mttrain_srclang=English,mttrain_trglang=GermanLikely that your "
               "config contains duplicate/conflicting todos for the same "
               "language pair."));

  corvin_nn::PelloryPB one_field;
  AddConfig(&one_field, "mttrain_srclang=en", "a");
  EXPECT_THAT(PelloryLight::Create(one_field, {}, false, nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Two fields are required. For monolingual text set "
                       "both languages to the same."));

  corvin_nn::PelloryPB unknown;
  unknown.add_extended_preproc_components("NoSuchComponent/n");
  EXPECT_THAT(PelloryLight::Create(unknown, {}, false, nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       ::testing::HasSubstr("NoSuchComponent")));

  EXPECT_THAT(PelloryLight::Create("/some/config.pb", {}, false, nullptr),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Reading from files is not supported in Tarsier and "
                       "IOS builds"));
}

TEST(PelloryLightTest, VariablesAndTheComponentList) {
  corvin_nn::PelloryPB config;
  config.add_extended_preproc_components("PreprocTestTagger/tag:tag=${lang}");
  corvin_nn::PelloryPB rewritten;
  absl::StatusOr<std::unique_ptr<PelloryLight>> pellory =
      PelloryLight::Create(config, {{"lang", "de"}}, false, &rewritten);
  ASSERT_THAT(pellory, IsOk());
  EXPECT_EQ(rewritten.extended_preproc_components(0),
            "PreprocTestTagger/tag:tag=de");
  EXPECT_THAT((*pellory)->Preprocess(ExtendedPreprocOptions(), "tag", "x",
                                     nullptr),
              IsOkAndHolds(::testing::HasSubstr("de")));
  // Deprecated lists are still joined, before the main list; the commas
  // stand also around empty lists.
  EXPECT_EQ(PelloryLight::JoinComponentLists(rewritten),
            ",,PreprocTestTagger/tag:tag=de");
  corvin_nn::PelloryPB deprecated;
  deprecated.add_extended_preproc_components_src("PreprocTestUpper/u");
  deprecated.add_extended_preproc_components_trg("PreprocTestUpper/u");
  deprecated.add_extended_preproc_components_trg("PreprocTestTagger/t");
  EXPECT_EQ(PelloryLight::JoinComponentLists(deprecated),
            "PreprocTestUpper/u,PreprocTestUpper/u,PreprocTestTagger/t,");
  ASSERT_THAT(PelloryLight::Create(deprecated, {}, false, nullptr), IsOk());
}

}  // namespace
}  // namespace nlp
