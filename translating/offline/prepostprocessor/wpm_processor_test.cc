#include "translating/offline/prepostprocessor/wpm_processor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model_builder.h"
#include "stashbox/file/test_backend.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"
#include "wordferry/device/ops/wpm_processor_params.pb.h"

namespace translating {
namespace offline {
namespace prepostprocessor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;
using ::wordferry::device::mt::embedded::StringFileHandle;
using ::wordferry::device::ops::WpmProcessorParams;

constexpr char kBow[] = "\xE2\x96\x81";  // ▁
constexpr char kUnk[] = "\xE2\x96\x85";  // ▅

std::string Bow(const std::string& text) { return kBow + text; }

std::string ModelBytes() {
  nlp::WordPieceModelBuilder model;
  model.Basics({kBow, kUnk, "h", "e", "l", "o", "c", "a", "b",
                "\xC3\xA9"});  // é
  model.Merge(kBow, "h");
  model.Merge(Bow("h"), "e");
  model.Merge(Bow("he"), "l");
  model.Merge("l", "o");
  model.Merge(kBow, "c");
  model.Merge(kBow, "\xC3\xA9");
  model.Merge(Bow("\xC3\xA9"), "c");
  model.Merge("o", "l");
  model.Merge("ol", "e");
  model.Merge(Bow("\xC3\xA9") + "c", "ole");
  return model.Serialized();
}

// Ids: <s> 0, </s> 1, <unk> 2, ▁ 3, ▁hel 4, lo 5, ▁c 6, a 7, b 8, ▁Hel 9,
// ▁wor 10, ld 11, ▁école 12.
const char kVocab[] =
    "<s>\n</s>\n<unk>\n\xE2\x96\x81\n\xE2\x96\x81hel\nlo\n\xE2\x96\x81" "c\n"
    "a\nb\n\xE2\x96\x81Hel\n\xE2\x96\x81wor\nld\n\xE2\x96\x81\xC3\xA9" "cole\n";

WpmProcessorParams WpmParams() {
  WpmProcessorParams params;
  params.set_model_file("m.pb");
  params.set_vocab_file("v.txt");
  return params;
}

WpmProcessor::FileMap Files(const std::string& model = ModelBytes(),
                            const std::string& vocab = kVocab) {
  return {{"m.pb", StringFileHandle::Create(model)},
          {"v.txt", StringFileHandle::Create(vocab)}};
}

class WpmProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_THAT(processor_.Load(WpmParams(), Files()), IsOk()); }

  std::vector<int32_t> Encode(const std::vector<std::string>& tokens,
                              std::vector<int32_t>* offsets = nullptr) {
    std::vector<int32_t> ids = {99};
    EXPECT_THAT(processor_.ConvertTokensToSequence(tokens, &ids, offsets),
                IsOk());
    return ids;
  }

  WpmProcessor processor_;
};

TEST_F(WpmProcessorTest, EncodesTokensWithOffsetsAndEndOfSentence) {
  std::vector<int32_t> offsets = {99};
  EXPECT_THAT(Encode({}, &offsets), ElementsAre(1));
  EXPECT_THAT(offsets, IsEmpty());

  // "</s>" alone becomes the empty word, which is ▁ alone.
  EXPECT_THAT(Encode({"hello", "</s>", "cab"}, &offsets),
              ElementsAre(4, 5, 3, 6, 7, 8, 1));
  EXPECT_THAT(offsets, ElementsAre(0, 2, 3));
}

TEST_F(WpmProcessorTest, TrimsSentenceMarksAndWhitespace) {
  EXPECT_THAT(Encode({"<s>"}), ElementsAre(3, 1));
  EXPECT_THAT(Encode({"<s>hello</s>"}), ElementsAre(4, 5, 1));
  EXPECT_THAT(Encode({" \t hello  "}), ElementsAre(4, 5, 1));
  // A leading "</s>" stays: its unknown characters join into the piece
  // "</s>", which is the end-of-sentence entry.
  EXPECT_THAT(Encode({"</s>a"}), ElementsAre(3, 1, 7, 1));
  EXPECT_THAT(Encode({"<s><s>a"}), ElementsAre(3, 0, 7, 1));
}

TEST_F(WpmProcessorTest, LowercaseStepAppliesBeforeEncoding) {
  // Without the step, the upper-case letters are unknown and join into one.
  EXPECT_THAT(Encode({"\xC3\x89" "COLE"}), ElementsAre(3, 2, 1));
  WpmProcessorParams params = WpmParams();
  params.add_normalization_steps(WpmProcessorParams::NONE);
  params.add_normalization_steps(WpmProcessorParams::LOWERCASE);
  ASSERT_THAT(processor_.Load(params, Files()), IsOk());
  EXPECT_THAT(Encode({"\xC3\x89" "COLE"}), ElementsAre(12, 1));
}

TEST_F(WpmProcessorTest, DecodesIdsIntoWords) {
  std::vector<std::string> tokens = {"stale"};
  std::vector<int32_t> starts = {99};
  const std::vector<int32_t> ids = {9, 5, 1, 10, 11};
  ASSERT_THAT(processor_.ConvertSequenceToTokens(ids, &tokens, &starts),
              IsOk());
  EXPECT_THAT(tokens, ElementsAre("Hello", "world"));
  EXPECT_THAT(starts, ElementsAre(0, 3));

  const struct {
    std::vector<int32_t> ids;
    std::vector<std::string> tokens;
    std::vector<int32_t> starts;
  } cases[] = {
      {{1, 1}, {}, {}},
      {{9, 999, -1, 5}, {"Hello"}, {0}},
      {{5, 10}, {"lo", "wor"}, {0, 1}},
      {{999, 11, 10}, {"ld", "wor"}, {0, 2}},
  };
  for (const auto& c : cases) {
    ASSERT_THAT(processor_.ConvertSequenceToTokens(c.ids, &tokens, &starts),
                IsOk());
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(starts, c.starts);
  }
}

TEST(WpmProcessorLoadTest, MapFormFailures) {
  WpmProcessor processor;
  WpmProcessor::FileMap files = Files();
  files.erase("v.txt");
  EXPECT_THAT(processor.Load(WpmParams(), files),
              StatusIs(absl::StatusCode::kNotFound,
                       "Failed to find file handle for the file: v.txt"));
  EXPECT_THAT(processor.Load(WpmParams(), WpmProcessor::FileMap()),
              StatusIs(absl::StatusCode::kNotFound,
                       "Failed to find file handle for the file: m.pb"));
  EXPECT_THAT(processor.Load(WpmParams(), Files("not a model")),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Failed to initialize WPM from memory region."));
  EXPECT_THAT(processor.Load(WpmParams(), Files(ModelBytes(), "<s>\n<unk>\n")),
              StatusIs(absl::StatusCode::kInvalidArgument, "-1 != eos_id_"));
}

TEST(WpmProcessorLoadTest, UnloadedProcessorRefusesToConvert) {
  WpmProcessor processor;
  std::vector<int32_t> ids;
  std::vector<std::string> tokens;
  EXPECT_THAT(processor.ConvertTokensToSequence({"a"}, &ids),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_THAT(processor.ConvertSequenceToTokens({1}, &tokens),
              StatusIs(absl::StatusCode::kFailedPrecondition));
}

class WpmProcessorDirectoryTest : public ::stashbox::testing::TempDirTest {};

TEST_F(WpmProcessorDirectoryTest, LoadsFilesBelowTheModelDirectory) {
  WriteFile("m.pb", ModelBytes());
  WriteFile("v.txt", kVocab);
  WpmProcessor processor;
  ASSERT_THAT(processor.Load(WpmParams(), dir_), IsOk());
  std::vector<int32_t> ids;
  ASSERT_THAT(processor.ConvertTokensToSequence({"hello"}, &ids), IsOk());
  EXPECT_THAT(ids, ElementsAre(4, 5, 1));

  WpmProcessorParams params = WpmParams();
  params.set_vocab_file("missing.txt");
  EXPECT_THAT(processor.Load(params, dir_), testing::Not(IsOk()));
  WriteFile("bad.pb", "not a model");
  params.set_model_file("bad.pb");
  EXPECT_THAT(processor.Load(params, dir_),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Failed to initialize WPM from file: " + PathOf("bad.pb")));
}

TEST_F(WpmProcessorDirectoryTest, RefusesNamesOutsideTheModelDirectory) {
  WpmProcessor processor;
  for (const char* name : {"/etc/m.pb", "../m.pb"}) {
    WpmProcessorParams params = WpmParams();
    params.set_model_file(name);
    EXPECT_THAT(processor.Load(params, dir_),
                StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(name)));
  }
}

}  // namespace
}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating
