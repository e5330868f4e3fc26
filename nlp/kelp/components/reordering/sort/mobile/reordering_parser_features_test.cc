#include "nlp/kelp/components/reordering/sort/mobile/reordering_parser_features.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/kelp/components/common/mobile/feature_types.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/common/mobile/workspace.h"
#include "nlp/kelp/components/reordering/sort/mobile/reorder_model_testing.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_state.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_transitions.h"
#include "nlp/kelp/mobile/sentence.pb.h"
#include "util/random/mt_random.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using reorder_model_testing::ReorderModelFiles;
using reorder_model_testing::TermFrequencyMapOf;
using reorder_model_testing::WriteReorderModel;

// Tags "NN", "VB", "DT" (T = 3); clusters a -> 4, b -> 7 among 2 values.
std::string FeatureTestModel() {
  std::vector<nlp::TextValue> clusters = {{"a", 4}, {"b", 7}};
  nlp::ApproxMapOptions options;
  options.table.type = 4;
  MTRandom rnd(5);
  ReorderModelFiles files;
  files.tag_map = TermFrequencyMapOf({"NN", "VB", "DT"});
  files.clusters = *nlp::WriteStringApproxMap(clusters, options, 8, &rnd);
  files.parameters = {{"hashed_word_dimension", "1000"},
                      {"approx_map_padding_factor", "8"}};
  return WriteReorderModel(files);
}

Sentence TaggedSentence(const std::vector<std::string>& words) {
  Sentence sentence;
  for (const std::string& word : words) {
    Token* token = sentence.add_token();
    token->set_word(word);
    token->set_tag(word == "a" ? "DT" : word == "b" ? "NN" : "XX");
  }
  return sentence;
}

// A sentence and its sort walk after `actions`.
struct FeatureWalk {
  FeatureWalk(const std::vector<std::string>& words,
              const std::vector<int>& actions)
      : sentence(TaggedSentence(words)),
        state(&sentence, system.NewTransitionState(false)) {
    for (int action : actions) system.PerformAction(action, &state);
  }
  SortTransitionSystem system;
  Sentence sentence;
  ParserState state;
};

// The values `fel` extracts, and the domain size of each top-level
// function's type into `domains` when given; nullopt when set-up or
// initialisation fails.
absl::optional<std::vector<FeatureValue>> ExtractSortFeatures(
    const std::string& fel, TaskContext* context, const ParserState& state,
    std::vector<FeatureValue>* domains = nullptr) {
  ParserFeatureExtractor extractor;
  if (!extractor.Parse(fel)) return absl::nullopt;
  for (auto* function : extractor.functions()) {
    if (!function->Setup(context)) return absl::nullopt;
  }
  if (!extractor.Init(context)) return absl::nullopt;
  WorkspaceRegistry registry;
  for (auto* function : extractor.functions()) {
    function->RequestWorkspaces(&registry);
  }
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  for (auto* function : extractor.functions()) {
    function->Preprocess(&workspaces, &state);
  }
  FeatureVector vector;
  extractor.ExtractFeatures(workspaces, state, &vector);
  if (domains != nullptr) {
    std::vector<FeatureType*> types;
    extractor.GetFeatureTypes(&types);
    for (const FeatureType* type : types) {
      domains->push_back(type->GetDomainSize());
    }
  }
  std::vector<FeatureValue> values;
  for (int i = 0; i < vector.size(); ++i) values.push_back(vector.value(i));
  return values;
}

class ReorderingFeaturesTest : public ::testing::Test {
 protected:
  ReorderingFeaturesTest()
      : model_(FeatureTestModel()), context_("features", model_) {}
  const std::string model_;
  ScopedInMemoryModel context_;
};

TEST_F(ReorderingFeaturesTest, MissingNeighbourGivesOutsideIds) {
  // Stack: a (head of the span a) over nothing; first token of its span.
  FeatureWalk walk({"a", "b"}, {0});
  EXPECT_THAT(*ExtractSortFeatures("stack.precedes.hashed-word", &context_,
                                   walk.state),
              ElementsAre());
  EXPECT_THAT(*ExtractSortFeatures("stack.precedes.no-lexifuse-tag",
                                   &context_, walk.state),
              ElementsAre(4));
  EXPECT_THAT(*ExtractSortFeatures("stack.precedes.approx-map-cluster",
                                   &context_, walk.state),
              ElementsAre(3));
  EXPECT_THAT(*ExtractSortFeatures(
                  "stack.no-lexifuse-tag stack.approx-map-cluster "
                  "sort-input.no-lexifuse-tag sort-input.approx-map-cluster "
                  "sort-input(1).no-lexifuse-tag",
                  &context_, walk.state),
              ElementsAre(2, 4, 0, 7, 4));
}

TEST_F(ReorderingFeaturesTest, LocatorsFollowTheSpans) {
  // a b c: shift a, shift b, append -> span a b headed by a; shift c.
  FeatureWalk walk({"a", "b", "c"}, {0, 0, 2, 0});
  const char* const fel =
      "stack(1).span-rightmost.hashed-word "
      "stack(1).follows.hashed-word "
      "stack(1).span-rightmost.precedes.hashed-word "
      "stack.span-rightmost.hashed-word "
      "sort-input.hashed-word";
  const auto values = ExtractSortFeatures(fel, &context_, walk.state);
  ASSERT_TRUE(values.has_value());
  // Every word hashes below 1000; equal tokens hash alike.
  const auto of = [&](const char* expression) {
    return ExtractSortFeatures(expression, &context_, walk.state);
  };
  const std::vector<FeatureValue> b = *of("stack(1).follows.hashed-word");
  const std::vector<FeatureValue> a = *of("stack(1).hashed-word");
  const std::vector<FeatureValue> c = *of("stack.hashed-word");
  ASSERT_EQ(a.size(), 1);
  ASSERT_EQ(b.size(), 1);
  ASSERT_EQ(c.size(), 1);
  for (FeatureValue v : {a[0], b[0], c[0]}) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 1000);
  }
  // Empty input: no sort-input token.
  EXPECT_THAT(*values, ElementsAre(b[0], b[0], a[0], c[0]));
  EXPECT_THAT(*of("stack.follows.hashed-word"), ElementsAre());
}

TEST_F(ReorderingFeaturesTest, EqualWordsHashAlike) {
  FeatureWalk walk({"same", "other", "same"}, {});
  const auto values = ExtractSortFeatures(
      "sort-input.hashed-word sort-input(1).hashed-word "
      "sort-input(2).hashed-word sort-input(3).hashed-word",
      &context_, walk.state);
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 3);
  EXPECT_EQ((*values)[0], (*values)[2]);
  EXPECT_NE((*values)[0], (*values)[1]);
}

TEST_F(ReorderingFeaturesTest, SwappedTurnsOnAndStays) {
  const char* const fel =
      "sort-input.has-swapped-while-sorting stack.has-swapped-while-sorting";
  FeatureWalk walk({"a", "b", "c"}, {0, 0});
  EXPECT_THAT(*ExtractSortFeatures(fel, &context_, walk.state),
              ElementsAre(0, 0));
  walk.system.PerformAction(1, &walk.state);  // a back to the input
  EXPECT_THAT(*ExtractSortFeatures(fel, &context_, walk.state),
              ElementsAre(1, 0));
  walk.system.PerformAction(0, &walk.state);  // a shifted again
  EXPECT_THAT(*ExtractSortFeatures(fel, &context_, walk.state),
              ElementsAre(0, 1));
  // No feature outside the sentence.
  EXPECT_THAT(*ExtractSortFeatures("stack(5).has-swapped-while-sorting",
                                   &context_, walk.state),
              ElementsAre());
}

TEST_F(ReorderingFeaturesTest, OneTokenSpanIsItsOwnRightmost) {
  FeatureWalk walk({"a", "b"}, {0});
  EXPECT_EQ(*ExtractSortFeatures("stack.span-rightmost.no-lexifuse-tag",
                                 &context_, walk.state),
            *ExtractSortFeatures("stack.no-lexifuse-tag", &context_,
                                 walk.state));
  FeatureWalk empty({}, {});
  EXPECT_THAT(*ExtractSortFeatures("sort-input.no-lexifuse-tag", &context_,
                                   empty.state),
              ElementsAre(4));
}

TEST(ReorderingFeaturesModelTest, DomainsAndRepeatedTags) {
  ReorderModelFiles files;
  files.tag_map = TermFrequencyMapOf({"NN", "VB", "NN"});
  files.parameters = {{"hashed_word_dimension", "1000"}};
  const std::string model = WriteReorderModel(files);
  ScopedInMemoryModel context("repeated-tags", model);
  FeatureWalk walk({"x", "y"}, {});
  walk.sentence.mutable_token(0)->set_tag("NN");
  walk.sentence.mutable_token(1)->set_tag("VB");
  std::vector<FeatureValue> domains;
  const auto values = ExtractSortFeatures(
      "sort-input.no-lexifuse-tag sort-input(1).no-lexifuse-tag "
      "sort-input(2).no-lexifuse-tag "
      "sort-input.has-swapped-while-sorting sort-input.hashed-word",
      &context, walk.state, &domains);
  ASSERT_TRUE(values.has_value());
  // The repeated "NN" keeps its later index 2; T = 2, outside T + 1.
  EXPECT_EQ((*values)[0], 2);
  EXPECT_EQ((*values)[1], 1);
  EXPECT_EQ((*values)[2], 3);
  EXPECT_THAT(domains, ElementsAre(4, 4, 4, 2, 1000));
}

TEST(ReorderingFeaturesModelTest, BadModelsFailInit) {
  struct Case {
    const char* name;
    ReorderModelFiles files;
    const char* fel;
  };
  ReorderModelFiles no_tags;
  ReorderModelFiles bad_tags;
  bad_tags.tag_map = "3\nNN 1\n";
  ReorderModelFiles zero_dimension;
  zero_dimension.parameters = {{"hashed_word_dimension", "0"}};
  ReorderModelFiles bad_clusters;
  bad_clusters.clusters = "not a map";
  const Case cases[] = {
      {"no tag-map", no_tags, "stack.no-lexifuse-tag"},
      {"unreadable tag-map", bad_tags, "stack.no-lexifuse-tag"},
      {"no dimension", no_tags, "stack.hashed-word"},
      {"dimension 0", zero_dimension, "stack.hashed-word"},
      {"no clusters", no_tags, "stack.approx-map-cluster"},
      {"bad clusters", bad_clusters, "stack.approx-map-cluster"},
  };
  FeatureWalk walk({"a"}, {});
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string model = WriteReorderModel(test.files);
    ScopedInMemoryModel context("bad", model);
    EXPECT_FALSE(
        ExtractSortFeatures(test.fel, &context, walk.state).has_value());
  }
}

TEST(ReorderingFeaturesModelTest, LocatorWithoutNestedFunctionsFailsInit) {
  FeatureWalk walk({"a"}, {});
  TaskContext context;
  EXPECT_FALSE(
      ExtractSortFeatures("sort-input", &context, walk.state).has_value());
  EXPECT_FALSE(
      ExtractSortFeatures("stack.precedes", &context, walk.state).has_value());
}

TEST(ReorderingFeaturesModelTest, RegisteredNamesAndFirstFactoryKept) {
  std::vector<std::string> index_names;
  for (auto* entry = ParserIndexFeatureFunction::registry()->first();
       entry != nullptr; entry = entry->next) {
    index_names.push_back(entry->name);
  }
  EXPECT_THAT(index_names,
              IsSupersetOf({"span-rightmost", "precedes", "follows",
                            "has-swapped-while-sorting", "hashed-word",
                            "no-lexifuse-tag", "approx-map-cluster"}));
  // Newest first: registered in the reverse of this order.
  std::vector<std::string> ours;
  for (const std::string& name : index_names) {
    if (name == "span-rightmost" || name == "precedes" || name == "follows" ||
        name == "has-swapped-while-sorting" || name == "hashed-word" ||
        name == "no-lexifuse-tag" || name == "approx-map-cluster") {
      ours.push_back(name);
    }
  }
  EXPECT_THAT(ours, ElementsAre("approx-map-cluster", "no-lexifuse-tag",
                                "hashed-word", "has-swapped-while-sorting",
                                "follows", "precedes", "span-rightmost"));
  std::unique_ptr<ParserFeatureFunction> input(
      ParserFeatureFunction::Create("sort-input"));
  EXPECT_NE(dynamic_cast<SortInputFeatureLocator*>(input.get()), nullptr);
  // A second registration under a taken name is refused.
  EXPECT_FALSE(ParserIndexFeatureFunction::registry()->Add(
      "hashed-word",
      &CreateRegisteredClass<ParserIndexFeatureFunction,
                             HasSwappedWhileSortingFeatureFunction>));
  std::unique_ptr<ParserIndexFeatureFunction> hashed(
      ParserIndexFeatureFunction::Create("hashed-word"));
  EXPECT_NE(dynamic_cast<ParserHashedWordFeatureFunction*>(hashed.get()),
            nullptr);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
