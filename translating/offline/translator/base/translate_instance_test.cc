#include "translating/offline/translator/base/translate_instance.h"

#include <string>

#include "gtest/gtest.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {
namespace {

TEST(TranslateInstanceTest, OnlyRawQuery) {
  TranslateInstance instance;
  instance.raw_query = "x";
  EXPECT_EQ(instance.DebugString(),
            "Query (raw): x\nTranslation (before postprocess): ");
}

TEST(TranslateInstanceTest, EveryStageInOrder) {
  TranslateInstance instance;
  instance.raw_query = "I like apple.";
  instance.preprocessor_output_tokens = {"i", "apple"};
  instance.tokenizer_output_tokens = {"_i", "_apple"};
  instance.tokenizer_output_ids = {4, 17, 2};
  instance.tokenizer_output_offsets = {0, 1};  // not rendered
  instance.model_output_ids = {8, -1};
  instance.model_output_attention_prob = {{0.5f}};  // not rendered
  instance.model_output_tokens = {"_me", "_manzana"};
  instance.detokenizer_output_tokens = {"me", "manzana"};
  instance.detokenizer_output_alignment_prob = {{0.9f, 0.1f},
                                                {0.125f, 1.0f / 3}};
  instance.rapid_response_output_tokens = {"me", "Apple"};
  instance.rapid_response_output_alignment_prob = {{0.9f, 0.1f}};
  instance.translation_before_postprocess = "me Apple";
  EXPECT_EQ(instance.DebugString(),
            "Query (raw): I like apple.\n"
            "Query (after preprocess): i apple\n"
            "Query (after tokenizer): _i _apple\n"
            "Query ids (after tokenizer): 4 17 2\n"
            "Translation ids: 8 -1\n"
            "Translation (raw): _me _manzana\n"
            "Translation (after detokenizer): me manzana\n"
            "Alignment probability:\n"
            "\tme\tmanzana\n"
            "i\t0.9\t0.1\n"
            "apple\t0.125\t0.333333\n"
            "Translation (after rapid response): me Apple\n"
            "Alignment probability (after rapid response):\n"
            "\tme\tApple\n"
            "i\t0.9\t0.1\n"
            "Translation (before postprocess): me Apple");
}

TEST(TranslateInstanceTest, AlignmentWithoutColumnsKeepsRowLabels) {
  TranslateInstance instance;
  instance.preprocessor_output_tokens = {"a", "b"};
  instance.detokenizer_output_alignment_prob = {{}, {}};
  EXPECT_EQ(instance.DebugString(),
            "Query (raw): \n"
            "Query (after preprocess): a b\n"
            "Alignment probability:\n"
            "\t\n"
            "a\t\n"
            "b\t\n"
            "Translation (before postprocess): ");
}

TEST(TranslateInstanceTest, RapidResponseHeaderWithEmptyMatrix) {
  TranslateInstance instance;
  instance.rapid_response_output_tokens = {"x", "y"};
  EXPECT_EQ(instance.DebugString(),
            "Query (raw): \n"
            "Translation (after rapid response): x y\n"
            "Alignment probability (after rapid response):\n"
            "\tx\ty\n"
            "Translation (before postprocess): ");
}

TEST(TranslateInstanceTest, RowsBeyondSourceTokensRenderWithEmptyLabel) {
  TranslateInstance instance;
  instance.preprocessor_output_tokens = {"a"};
  instance.detokenizer_output_tokens = {"x"};
  instance.detokenizer_output_alignment_prob = {{1}, {0}};
  EXPECT_EQ(instance.DebugString(),
            "Query (raw): \n"
            "Query (after preprocess): a\n"
            "Translation (after detokenizer): x\n"
            "Alignment probability:\n"
            "\tx\n"
            "a\t1\n"
            "\t0\n"
            "Translation (before postprocess): ");
}

TEST(TranslationResultTest, WithoutInstances) {
  TranslationResult result;
  result.source_language = "en";
  result.target_language = "de";
  EXPECT_EQ(result.DebugString(),
            "\nSource language: en, target language: de\n\nFull translation: \n");
}

TEST(TranslationResultTest, InstancesFollowTheHeader) {
  TranslationResult result;
  result.source_language = "de";
  result.target_language = "en-US";
  result.full_translation = "Hi. Bye.";
  result.translate_instances.resize(2);
  result.translate_instances[0].raw_query = "Hallo.";
  result.translate_instances[0].translation_before_postprocess = "Hi .";
  result.translate_instances[1].raw_query = "Tschüss.";
  EXPECT_EQ(result.DebugString(),
            "\nSource language: de, target language: en-US\n"
            "\nFull translation: Hi. Bye.\n"
            "Translate Instance: \n"
            "Query (raw): Hallo.\n"
            "Translation (before postprocess): Hi ."
            "Translate Instance: \n"
            "Query (raw): Tschüss.\n"
            "Translation (before postprocess): ");
}

}  // namespace
}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating
