#include "nlp/kelp/components/reordering/sort/mobile/sort_reordering.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/reordering/sort/mobile/reorder_model_testing.h"
#include "nlp/kelp/mobile/simple_ptoa.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using reorder_model_testing::BiasOnlyNetwork;
using reorder_model_testing::ParserParameters;
using reorder_model_testing::ReorderModelFiles;
using reorder_model_testing::SwapPreferringBias;
using reorder_model_testing::WriteBiasOnlyReorderModel;
using reorder_model_testing::WriteReorderModel;

SortReorderingOptions OptionsFor(const std::string& model) {
  return {{"model_data_address", SimplePtoa(model.data())},
          {"model_data_size", std::to_string(model.size())}};
}

// The ordering and text a reorderer gives `words`.
struct Reordered {
  std::string text;
  std::vector<std::vector<int>> orders;
  std::vector<double> scores;
};

Reordered ReorderWords(const SortReordering& reorderer,
                       const std::vector<absl::string_view>& words) {
  Reordered result;
  result.orders = {{9}};
  result.scores = {9.0};
  result.text = reorderer.Reorder(1, words, &result.orders, &result.scores);
  return result;
}

TEST(SortReorderingTest, SwapPreferringNetworkReverses) {
  for (const auto& quant_types :
       std::vector<std::vector<QuantizationType>>{{NONE}, {UINT8, UINT4}}) {
    const std::string model =
        WriteBiasOnlyReorderModel(SwapPreferringBias(), quant_types);
    const SortReordering reorderer(OptionsFor(model));
    ASSERT_TRUE(reorderer.is_valid());
    const Reordered none = ReorderWords(reorderer, {});
    EXPECT_EQ(none.text, "");
    EXPECT_THAT(none.orders, ElementsAre(IsEmpty()));
    EXPECT_THAT(none.scores, ElementsAre(0.0));
    const Reordered one = ReorderWords(reorderer, {"a"});
    EXPECT_EQ(one.text, "a");
    EXPECT_THAT(one.orders, ElementsAre(ElementsAre(0)));
    const Reordered two = ReorderWords(reorderer, {"a", "b"});
    EXPECT_EQ(two.text, "b a");
    EXPECT_THAT(two.orders, ElementsAre(ElementsAre(1, 0)));
    EXPECT_THAT(two.scores, ElementsAre(0.0));
    const Reordered three = ReorderWords(reorderer, {"a", "b", "c"});
    EXPECT_EQ(three.text, "c b a");
    EXPECT_THAT(three.orders, ElementsAre(ElementsAre(2, 1, 0)));
    // More orders asked for: still the one.
    std::vector<std::vector<int>> orders;
    std::vector<double> scores;
    EXPECT_EQ(reorderer.Reorder(3, {"a", "b", "c"}, &orders, &scores), "c b a");
    EXPECT_THAT(orders, ElementsAre(ElementsAre(2, 1, 0)));
    EXPECT_THAT(scores, ElementsAre(0.0));
  }
}

TEST(SortReorderingTest, TiesTakeTheLowerActionAndRefusedOnesAreSkipped) {
  // Shift and append tie above swap: with shifts refused once the input is
  // empty, append keeps the source order.
  const std::string ties = WriteBiasOnlyReorderModel({1.0f, 0.0f, 1.0f});
  const SortReordering tied(OptionsFor(ties));
  ASSERT_TRUE(tied.is_valid());
  EXPECT_EQ(ReorderWords(tied, {"a", "b", "c"}).text, "a b c");
  // Only shift scores: refused when the input is empty, append next.
  const std::string shift = WriteBiasOnlyReorderModel({5.0f, -1.0f, 0.0f});
  const SortReordering shifting(OptionsFor(shift));
  EXPECT_EQ(ReorderWords(shifting, {"a", "b", "c"}).text, "a b c");
}

TEST(SortReorderingTest, NoAllowedActionKeepsTheSourceOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::string model = WriteBiasOnlyReorderModel({0.0f, -inf, -inf});
  const SortReordering reorderer(OptionsFor(model));
  ASSERT_TRUE(reorderer.is_valid());
  absl::CaptureLogSink capture;
  const Reordered result = ReorderWords(reorderer, {"a", "b", "c"});
  EXPECT_EQ(result.text, "a b c");
  EXPECT_THAT(result.orders, ElementsAre(ElementsAre(0, 1, 2)));
  EXPECT_THAT(capture.Lines(), ::testing::Not(IsEmpty()));
}

TEST(SortReorderingTest, BadModelsAndOptionsGiveTheIdentityOrder) {
  ReorderModelFiles no_network;
  no_network.parameters = ParserParameters("stack.hashed-word", 1);
  ReorderModelFiles bad_network = no_network;
  bad_network.network = "\xff\xff\xff";
  ReorderModelFiles missing_tags = no_network;
  missing_tags.parameters = ParserParameters("stack.no-lexifuse-tag", 1);
  missing_tags.network =
      BiasOnlyNetwork(SwapPreferringBias(), 1, 16).SerializeAsString();
  ReorderModelFiles few_dims = no_network;
  few_dims.parameters = ParserParameters("stack.hashed-word;stack.hashed-word", 1);
  few_dims.network = missing_tags.network;
  ReorderModelFiles small_embedding = no_network;
  small_embedding.parameters = ParserParameters("stack.hashed-word", 1, 1000);
  small_embedding.network = missing_tags.network;
  const std::string models[] = {
      WriteReorderModel(no_network),   WriteReorderModel(bad_network),
      WriteReorderModel(missing_tags), WriteReorderModel(few_dims),
      WriteReorderModel(small_embedding), "not an image"};
  for (const std::string& model : models) {
    const SortReordering reorderer(OptionsFor(model));
    EXPECT_FALSE(reorderer.is_valid());
    EXPECT_TRUE(reorderer.options_status().ok());
    absl::CaptureLogSink capture;
    const Reordered result = ReorderWords(reorderer, {"a", "b"});
    EXPECT_EQ(result.text, "a b");
    EXPECT_THAT(result.orders, ElementsAre(ElementsAre(0, 1)));
    EXPECT_THAT(result.scores, ElementsAre(0.0));
    EXPECT_THAT(capture.Lines(), IsEmpty()) << "nothing logged per call";
  }
}

TEST(SortReorderingTest, OptionErrorsAreStatuses) {
  const std::string model = WriteBiasOnlyReorderModel(SwapPreferringBias());
  const std::string address = SimplePtoa(model.data());
  struct Case {
    SortReorderingOptions options;
    const char* message;
  };
  const Case cases[] = {
      {{{"model_data_size", "5"}}, "No model_data_address"},
      {{{"model_data_address", "0x0"}, {"model_data_size", "5"}},
       "No model_data_address"},
      {{{"model_data_address", address}}, "Missing / incorrect model_data_size: 0"},
      {{{"model_data_address", "zz"}},
       "Unable to parse model_data_address from \"zz\""},
      {{{"model_data_address", address}, {"model_data_size", "-1"}},
       "Unable to parse model_data_size from \"-1\""},
      {{{"colour", "red"}, {"model_data_address", address}},
       "Unknown option: colour"},
  };
  for (const Case& test : cases) {
    const SortReordering reorderer(test.options);
    EXPECT_FALSE(reorderer.is_valid());
    EXPECT_EQ(reorderer.options_status().code(),
              absl::StatusCode::kInvalidArgument);
    EXPECT_EQ(reorderer.options_status().message(), test.message);
    EXPECT_EQ(ReorderWords(reorderer, {"a", "b"}).text, "a b");
  }
  // The last value of a repeated option counts.
  SortReorderingOptions repeated = OptionsFor(model);
  repeated.insert(repeated.begin(), {"model_data_size", "0"});
  EXPECT_TRUE(SortReordering(repeated).is_valid());
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
