#include "nlp/preproc/word_reordering/preproc_word_reorderer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/components/component_utilities.h"
#include "nlp/kelp/components/reordering/sort/mobile/reorder_model_testing.h"
#include "nlp/kelp/mobile/simple_ptoa.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/word_reordering/mobile_sort_reordering.h"
#include "nlp/preproc/word_reordering/word_reordering.h"
#include "nlp/protos/segment.pb.h"

namespace nlp {

// Returns the order given by its option "order" (indices separated by
// '-'), and records the nbest it was asked for.
class FixedOrderReordering : public WordReordering {
 public:
  void Initialize(const std::string& options) override {
    ComponentUtilities::OptionList list;
    ASSERT_TRUE(ComponentUtilities::ParseOptionsString(options, &list).ok());
    for (const auto& [key, value] : list) {
      if (key != "order") continue;
      for (absl::string_view piece : absl::StrSplit(value, '-')) {
        order_.push_back(std::stoi(std::string(piece)));
      }
    }
    ++instances();
  }
  bool NeedsParse() const override { return false; }
  std::string Reorder(int32_t nbest, const AnnotatableSegment& segment,
                      std::vector<std::vector<int32_t>>* orders,
                      std::vector<double>* scores) const override {
    last_nbest() = nbest;
    orders->assign(1, order_);
    scores->assign(1, 0.0);
    return "";
  }
  static int& instances() {
    static int count = 0;
    return count;
  }
  static int& last_nbest() {
    static int nbest = 0;
    return nbest;
  }

 private:
  std::vector<int32_t> order_;
};

REGISTER_NLP_COMPONENT(WordReordering, FixedOrderReordering);

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The first label of each token's REORDERING annotations, per annotation.
std::vector<std::vector<int>> ReorderingLabels(const Segment& segment) {
  std::vector<std::vector<int>> labels;
  for (const Token& token : segment.tokens()) {
    std::vector<int>& token_labels = labels.emplace_back();
    for (const TokenAnnotation& annotation : token.annotations()) {
      if (annotation.type() != TokenAnnotation::REORDERING) continue;
      for (const auto& label : annotation.labels()) {
        token_labels.push_back(label.int_value());
      }
    }
  }
  return labels;
}

// One token per word, made through the tokenizable view (which owns and
// deletes its segment, so it gets one on the heap).
Segment SegmentOfWords(const std::vector<absl::string_view>& words) {
  TokenizableSegment tokenizable(new Segment);
  tokenizable.SetText(words, "");
  const std::unique_ptr<Segment> owned(tokenizable.Release());
  return std::move(*owned);
}

std::vector<std::vector<int>> AnnotateWords(
    const PreprocWordReorderer& component,
    const std::vector<absl::string_view>& words) {
  Segment segment = SegmentOfWords(words);
  AnnotatableSegment annotatable(&segment);
  component.Annotate(ExtendedPreprocOptions(), {&annotatable});
  return ReorderingLabels(segment);
}

std::unique_ptr<PreprocWordReorderer> NewReorderer(const std::string& options) {
  auto component = std::make_unique<PreprocWordReorderer>();
  component->Initialize(options);
  return component;
}

// Empties the process-wide factory when it goes, so that what a test cached
// there neither outlives the test nor meets the next one.
class ClearsTheSingletonFactory {
 public:
  ClearsTheSingletonFactory() = default;
  ClearsTheSingletonFactory(const ClearsTheSingletonFactory&) = delete;
  ClearsTheSingletonFactory& operator=(const ClearsTheSingletonFactory&) =
      delete;
  ~ClearsTheSingletonFactory() {
    WordReorderingFactory::GetSingletonFactory()->Clear();
  }
};

TEST(PreprocWordReordererTest, RegisteredUnderTheirNames) {
  std::vector<std::string> types;
  NLPComponentRegistrarImpl::ListComponents("nlp::PreprocComponent", &types);
  EXPECT_THAT(types, Contains("nlp::PreprocComponent::PreprocWordReorderer"));
  NLPComponentRegistrarImpl::ListComponents("WordReordering", &types);
  EXPECT_THAT(types, Contains("WordReordering::MobileSortReordering"));
  std::unique_ptr<RegistrableNLPComponent> component(
      NLPComponentRegistrar<PreprocComponent>::TryCreateByName(
          "PreprocWordReorderer"));
  EXPECT_NE(dynamic_cast<PreprocWordReorderer*>(component.get()), nullptr);
  std::unique_ptr<RegistrableNLPComponent> model(
      NLPComponentRegistrar<WordReordering>::TryCreateByName(
          "MobileSortReordering"));
  EXPECT_NE(dynamic_cast<MobileSortReordering*>(model.get()), nullptr);
}

TEST(PreprocWordReordererDeathTest, NamesNeedASpecification) {
  const MobileSortReordering unspecified;
  EXPECT_DEATH(unspecified.GetName(), "spec_ != nullptr");
  EXPECT_DEATH(unspecified.GetShortName(), "spec_ != nullptr");
}

TEST(PreprocWordReordererTest, WritesThePositionsOfTheOrder) {
  const auto component = NewReorderer(
      "spec=\"FixedOrderReordering/fixed201:order=2-0-1\":nbest=3:"
      "use_singleton_factory=false");
  ASSERT_TRUE(component->GetConfigurationStatus().ok())
      << component->GetConfigurationStatus();
  EXPECT_THAT(AnnotateWords(*component, {"a", "b", "c"}),
              ElementsAre(ElementsAre(1), ElementsAre(2), ElementsAre(0)));
  EXPECT_EQ(FixedOrderReordering::last_nbest(), 3);
  // Whitespace only, or no tokens: nothing.
  EXPECT_THAT(AnnotateWords(*component, {" ", "\t", " "}),
              ElementsAre(IsEmpty(), IsEmpty(), IsEmpty()));
  EXPECT_THAT(AnnotateWords(*component, {}), IsEmpty());
  // Not a permutation of the segment's tokens: nothing either.
  EXPECT_THAT(AnnotateWords(*component, {"a", "b"}),
              ElementsAre(IsEmpty(), IsEmpty()));
  EXPECT_THAT(AnnotateWords(*component, {"a", "b", "c", "d"}),
              ElementsAre(IsEmpty(), IsEmpty(), IsEmpty(), IsEmpty()));
}

TEST(PreprocWordReordererTest, FactoriesShareOrOwnTheModel) {
  const ClearsTheSingletonFactory clear_at_end;
  const std::string options = "spec=\"FixedOrderReordering/shared:order=0\"";
  const int before = FixedOrderReordering::instances();
  const auto first = NewReorderer(options);
  const auto second = NewReorderer(options);
  EXPECT_EQ(FixedOrderReordering::instances(), before + 1);
  const auto owned_first =
      NewReorderer(options + ":use_singleton_factory=false");
  const auto owned_second =
      NewReorderer(options + ":use_singleton_factory=false");
  EXPECT_EQ(FixedOrderReordering::instances(), before + 3);
  WordReorderingFactory* singleton = WordReorderingFactory::GetSingletonFactory();
  WordReordering* by_short_name = singleton->GetComponent("shared");
  ASSERT_NE(by_short_name, nullptr);
  EXPECT_EQ(singleton->GetComponent("FixedOrderReordering/shared:order=0"),
            by_short_name);
  EXPECT_EQ(by_short_name->GetName(), "FixedOrderReordering");
  EXPECT_EQ(singleton->GetComponent("unknown"), nullptr);
}

TEST(PreprocWordReordererTest, ConfigurationErrorsAreStatuses) {
  const struct {
    std::string options;
    const char* message;
  } cases[] = {
      {"spec=\"FixedOrderReordering/e1:order=0\":nbest=0", "nbest_ > 0"},
      {"spec=\"FixedOrderReordering/e2:order=0\":nbest=x",
       "strings::safe_strto32"},
      {"spec=\"FixedOrderReordering/e3:order=0\":use_singleton_factory=maybe",
       "strings::safe_strtob"},
      {"spec=\"FixedOrderReordering/e4:order=0\":colour=red",
       "Unknown option \"colour\""},
      {"spec=\"NoSuchReordering/e5\"", "Failed to create WordReordering"},
      {"spec=\"MobileSortReordering/e6:model_data_size=5\"",
       "No model_data_address"},
      {"spec=\"MobileSortReordering/e7:model_data_address=0x10\"",
       "Missing / incorrect model_data_size: 0"},
      {"spec=\"MobileSortReordering/e8:model_file=x\"",
       "model_file option not supported on mobile"},
      {"spec=\"MobileSortReordering/e9:colour=red\"", "Unknown option 'colour'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.options);
    const auto component = NewReorderer(test.options);
    EXPECT_EQ(component->GetConfigurationStatus().code(),
              absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(std::string(component->GetConfigurationStatus().message()),
                HasSubstr(test.message));
  }
  // A taken short name in one factory.
  WordReorderingFactory factory;
  ASSERT_TRUE(factory.CreateComponent("FixedOrderReordering/taken:order=0").ok());
  const absl::StatusOr<WordReordering*> again =
      factory.CreateComponent("FixedOrderReordering/taken:order=1");
  EXPECT_THAT(std::string(again.status().message()),
              StartsWith("Double insertion of component: "
                         "FixedOrderReordering/taken:order=1 and shortname: "
                         "taken. Existing shortname: [(taken, "
                         "FixedOrderReordering/taken:order=0)]"));
}

TEST(MobileSortReorderingTest, ReordersWithTheModel) {
  namespace testing = ::nlp_kelp::mobile::reorder_model_testing;
  const std::string model =
      testing::WriteBiasOnlyReorderModel(testing::SwapPreferringBias());
  const std::string spec = absl::StrCat(
      "MobileSortReordering/reorder_mobile_sort_enxx:model_file=:"
      "model_data_address=",
      nlp_kelp::mobile::SimplePtoa(model.data()),
      ":model_data_size=", model.size());
  WordReorderingFactory factory;
  const absl::StatusOr<WordReordering*> reordering =
      factory.CreateComponent(spec);
  ASSERT_TRUE(reordering.ok()) << reordering.status();
  std::vector<int32_t> order;
  EXPECT_EQ((*reordering)->ReorderTokens({"a", "b", "c"}, &order), "c b a");
  EXPECT_THAT(order, ElementsAre(2, 1, 0));
  EXPECT_EQ(factory.GetComponent("reorder_mobile_sort_enxx"), *reordering);

  const auto component = NewReorderer(absl::StrCat(
      "spec=\"", spec, "\":nbest=3:use_singleton_factory=false"));
  ASSERT_TRUE(component->GetConfigurationStatus().ok());
  EXPECT_THAT(AnnotateWords(*component, {"a", "b", "c"}),
              ElementsAre(ElementsAre(2), ElementsAre(1), ElementsAre(0)));

  // A model that does not load keeps the source order.
  const std::string broken = "not a model";
  const absl::StatusOr<WordReordering*> identity = factory.CreateComponent(
      absl::StrCat("MobileSortReordering/broken:model_data_address=",
                   nlp_kelp::mobile::SimplePtoa(broken.data()),
                   ":model_data_size=", broken.size()));
  ASSERT_TRUE(identity.ok());
  EXPECT_EQ((*identity)->ReorderTokens({"a", "b"}, &order), "a b");
  EXPECT_THAT(order, ElementsAre(0, 1));
}

// The process-wide factory keeps a model for as long as the process runs,
// but the memory it was read from goes with its package: a later package
// loaded at the same address, with the same size, is another model.
TEST(PreprocWordReordererTest, TheSharedModelIsTheOneAtTheAddressNow) {
  const ClearsTheSingletonFactory clear_at_end;
  namespace testing = ::nlp_kelp::mobile::reorder_model_testing;
  const std::string swapping =
      testing::WriteBiasOnlyReorderModel(testing::SwapPreferringBias());
  const std::string keeping =
      testing::WriteBiasOnlyReorderModel({1.0f, 0.0f, 0.5f});
  ASSERT_EQ(swapping.size(), keeping.size());
  // The memory packages are loaded into, one after the other.
  std::string memory = swapping;
  const std::string options = absl::StrCat(
      "spec=\"MobileSortReordering/reorder_mobile_sort_enxx:"
      "model_data_address=",
      nlp_kelp::mobile::SimplePtoa(memory.data()),
      ":model_data_size=", memory.size(), "\"");
  {
    const auto first = NewReorderer(options);
    ASSERT_TRUE(first->GetConfigurationStatus().ok())
        << first->GetConfigurationStatus();
    EXPECT_THAT(AnnotateWords(*first, {"a", "b", "c"}),
                ElementsAre(ElementsAre(2), ElementsAre(1), ElementsAre(0)));
  }
  memory.replace(0, memory.size(), keeping);
  const auto second = NewReorderer(options);
  ASSERT_TRUE(second->GetConfigurationStatus().ok())
      << second->GetConfigurationStatus();
  EXPECT_THAT(AnnotateWords(*second, {"a", "b", "c"}),
              ElementsAre(ElementsAre(0), ElementsAre(1), ElementsAre(2)));
  // The same bytes at the same address still share one model.
  WordReorderingFactory* singleton = WordReorderingFactory::GetSingletonFactory();
  WordReordering* shared = singleton->GetComponent("reorder_mobile_sort_enxx");
  ASSERT_NE(shared, nullptr);
  const auto third = NewReorderer(options);
  EXPECT_EQ(singleton->GetComponent("reorder_mobile_sort_enxx"), shared);
}

}  // namespace
}  // namespace nlp
