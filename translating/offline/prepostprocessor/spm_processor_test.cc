#include "translating/offline/prepostprocessor/spm_processor.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_join.h"
#include "file/path/path.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/sentencepiece/sentencepiece_testing.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/mt/embedded/string_file_handle.h"

namespace translating {
namespace offline {
namespace prepostprocessor {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::util::testing::IsOk;
using ::util::testing::StatusIs;
using ::wordferry::device::mt::embedded::StringFileHandle;

// Trained at build time by spm_train from testdata/spm_corpus.txt.
constexpr char kModelDir[] = LW_TEST_SPM_MODEL_DIR;
constexpr char kModelFile[] = "tiny_spm.model";
constexpr int kVocabSize = LW_TEST_SPM_VOCAB_SIZE;

std::string ReadModel() {
  std::ifstream in(file::JoinPath(kModelDir, kModelFile), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

SentencePieceModelParams Params(const std::string& model_file = kModelFile) {
  SentencePieceModelParams params;
  params.set_model_file(model_file);
  return params;
}

class SpmProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_SENTENCEPIECE();
    absl::StatusOr<std::unique_ptr<SpmProcessor>> spm =
        SpmProcessor::Create(Params(), StringFileHandle::Create(ReadModel()));
    ASSERT_THAT(spm, IsOk());
    spm_ = std::move(*spm);
  }

  std::unique_ptr<SpmProcessor> spm_;
};

TEST_F(SpmProcessorTest, EveryEncodingEndsWithTheEndOfSentence) {
  absl::StatusOr<SpmProcessor::EncodeOutput> empty = spm_->Encode("");
  ASSERT_THAT(empty, IsOk());
  EXPECT_THAT(empty->pieces, ElementsAre(""));
  EXPECT_THAT(empty->ids, ElementsAre(spm_->EosId()));

  const std::string text = "hello small world";
  absl::StatusOr<SpmProcessor::EncodeOutput> encoded = spm_->Encode(text);
  ASSERT_THAT(encoded, IsOk());
  ASSERT_EQ(encoded->pieces.size(), encoded->ids.size());
  ASSERT_GT(encoded->ids.size(), 3u);
  EXPECT_EQ(encoded->ids.back(), spm_->EosId());
  EXPECT_EQ(encoded->pieces.back(), "");
  // Surfaces are spans of the input, not pieces with the "▁" marker.
  EXPECT_EQ(absl::StrJoin(encoded->pieces, ""), text);
}

TEST_F(SpmProcessorTest, DecodesOneTextPerPiece) {
  absl::StatusOr<SpmProcessor::EncodeOutput> encoded = spm_->Encode("hello");
  ASSERT_THAT(encoded, IsOk());
  std::vector<int> ids(encoded->ids.begin(), encoded->ids.end() - 1);
  ids.push_back(0);  // the unknown piece of the trained model
  absl::StatusOr<std::vector<std::string>> decoded = spm_->Decode(ids);
  ASSERT_THAT(decoded, IsOk());
  ASSERT_EQ(decoded->size(), ids.size());
  EXPECT_EQ(decoded->back(), "<unk>");
  decoded->pop_back();
  EXPECT_EQ(absl::StrJoin(*decoded, ""), "hello");

  EXPECT_THAT(spm_->Decode({}), util::testing::IsOkAndHolds(IsEmpty()));
  EXPECT_THAT(spm_->Decode({3, kVocabSize}),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Invalid id: " + std::to_string(kVocabSize)));
  EXPECT_THAT(spm_->Decode({-1}), Not(IsOk()));
}

TEST_F(SpmProcessorTest, ReloadsFromTheSameHandle) {
  ASSERT_THAT(spm_->Load(), IsOk());
  EXPECT_THAT(spm_->Encode("world"), IsOk());
}

TEST(SpmProcessorCreateTest, BadModelsAndFilesFail) {
  absl::StatusOr<std::unique_ptr<SpmProcessor>> not_a_model =
      SpmProcessor::Create(Params(), StringFileHandle::Create("not a model"));
  if (platform::sentencepiece::kSentencePieceAvailable) {
    // SentencePiece's own error, code and message.
    EXPECT_THAT(not_a_model, StatusIs(absl::StatusCode::kInternal,
                                      HasSubstr("ParseFromArray")));
  }
  EXPECT_THAT(not_a_model, Not(IsOk()));
  EXPECT_THAT(SpmProcessor::Create(Params(), std::shared_ptr<const SpmProcessor::FileHandle>()),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(SpmProcessor::Create(Params("absent.model"), kModelDir),
              Not(IsOk()));
  for (const char* name : {"/etc/m.pb", "../m.pb"}) {
    EXPECT_THAT(SpmProcessor::Create(Params(name), kModelDir),
                StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr(name)));
  }
}

TEST(SpmProcessorCreateTest, DirectoryForm) {
  SKIP_WITHOUT_SENTENCEPIECE();
  absl::StatusOr<std::unique_ptr<SpmProcessor>> spm =
      SpmProcessor::Create(Params(), kModelDir);
  ASSERT_THAT(spm, IsOk());
  EXPECT_THAT((*spm)->Encode("hello"), IsOk());
}

}  // namespace
}  // namespace prepostprocessor
}  // namespace offline
}  // namespace translating
