#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using data_model_testing::ScriptedRawLstmModel;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

constexpr char kLstmEngine[] = "engine";
constexpr char kLstmUser[] = "user";
constexpr uint32_t kLstmSentenceStart = 1;
constexpr uint32_t kLstmSentenceEnd = 2;
constexpr uint32_t kLstmUnknown = 3;

// "the" 42, "cat" 7, "sat" 12; special ids 0 to 5 in their slots, unless
// the sentence start is left unset.
std::string LstmVocabularyBytes(bool with_sentence_start) {
  WordIDTable table;
  for (int slot = 0; slot < 6; ++slot) {
    if (slot == WordIDTable::kSentenceStartId && !with_sentence_start) continue;
    table.SetSpecialWordID(static_cast<WordIDTable::SpecialWordIDType>(slot),
                           slot);
  }
  EXPECT_TRUE(table.SetWordsWithID({{"the", 42}, {"cat", 7}, {"sat", 12}}));
  return StoredBytes(table);
}

DataInfo DataOfClass(const std::string& class_name, const std::string& bytes) {
  DataInfo info(proto::SPECIFIED_TYPE_NAME, ChunkOfBytes(bytes));
  info.type_name = class_name;
  return info;
}

std::string PredictionSetting(const std::string& vocabulary,
                              const std::string& model) {
  proto::PredictionLstmModelDataSetting setting;
  setting.set_vocabulary_data_id(vocabulary);
  setting.set_model_data_id(model);
  setting.set_min_lstm_context_words(2);
  setting.set_min_prediction_score(-5.5f);
  return setting.SerializeAsString();
}

class LstmModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_manager_.EnrollData(
        "vocabulary", DataInfo(proto::WORD_ID_TABLE_DATA,
                               ChunkOfBytes(LstmVocabularyBytes(true)))));
    ASSERT_TRUE(data_manager_.EnrollData(
        "raw", DataOfClass(ScriptedRawLstmModel::kClassName, "scripted")));
    raw_.reset(data_manager_.RefAndGetDataModel("raw"));
    ASSERT_NE(raw_, nullptr);
    scripted_ = dynamic_cast<ScriptedRawLstmModel*>(raw_->get());
    ASSERT_NE(scripted_, nullptr);
  }

  void FollowSetting(const std::string& setting) {
    ASSERT_TRUE(setting_manager_.EnrollSetting(
        kLstmEngine, kLstmUser, proto::PREDICTION_LSTM_MODEL_DATA_SETTING,
        setting));
  }

  // A prediction model refreshed once over `setting`.
  std::unique_ptr<PredictionLstmModel> RefreshedModel(
      const std::string& setting) {
    FollowSetting(setting);
    std::unique_ptr<PredictionLstmModel> model(new PredictionLstmModel(
        &data_manager_, &setting_manager_, kLstmEngine, kLstmUser));
    EXPECT_TRUE(model->RefreshData());
    return model;
  }

  DataManager data_manager_;
  SettingManager setting_manager_;
  refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>> raw_;
  ScriptedRawLstmModel* scripted_ = nullptr;
};

TEST_F(LstmModelTest, PredictsTheWordsOfOrdinaryIdsWithTheirScores) {
  const std::unique_ptr<PredictionLstmModel> model =
      RefreshedModel(PredictionSetting("vocabulary", "raw"));
  ASSERT_TRUE(model->Initialized());
  EXPECT_EQ(model->min_lstm_context_words(), 2);
  EXPECT_EQ(model->min_prediction_score(), -5.5f);

  // The sentence end is skipped, and its score with it.
  scripted_->ScriptPrediction({kLstmSentenceEnd, 42, 7}, {-1.0f, -2.0f, -3.0f});
  std::vector<std::string> words = {"old"};
  std::vector<float> scores = {9.0f};
  model->Predict({"the", "dog"}, &words, &scores, 5);
  EXPECT_THAT(words, ElementsAre("the", "cat"));
  EXPECT_THAT(scores, ElementsAre(-2.0f, -3.0f));
  EXPECT_THAT(scripted_->last_ids(),
              ElementsAre(kLstmSentenceStart, 42, kLstmUnknown));
  EXPECT_EQ(scripted_->last_count(), 5);
}

TEST_F(LstmModelTest, PredictionStopsAtAnIdWithoutWordOrScore) {
  const std::unique_ptr<PredictionLstmModel> model =
      RefreshedModel(PredictionSetting("vocabulary", "raw"));
  const struct {
    std::vector<uint32_t> ids;
    std::vector<float> scores;
    std::string logged;
  } kCases[] = {
      {{42, 99, 7},
       {-1.0f, -2.0f, -3.0f},
       "Getting the word string for ID 99failed"},
      // A raw model that scores fewer ids than it predicts.
      {{42, 7}, {-1.0f}, "The raw lstm model predicted 2 ids with 1 scores"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.logged);
    scripted_->ScriptPrediction(c.ids, c.scores);
    absl::CaptureLogSink capture;
    std::vector<std::string> words;
    std::vector<float> scores;
    model->Predict({}, &words, &scores, 3);
    EXPECT_THAT(words, ElementsAre("the"));
    EXPECT_THAT(scores, ElementsAre(-1.0f));
    EXPECT_THAT(capture.Messages(), Contains(c.logged));
  }
}

TEST_F(LstmModelTest, EvaluatesSequencesOfWords) {
  const std::unique_ptr<PredictionLstmModel> model =
      RefreshedModel(PredictionSetting("vocabulary", "raw"));
  scripted_->ScriptEvaluation(true, {-0.5f, -1.25f, -2.0f});
  EXPECT_THAT(model->EvaluateSequence({}), Pair(0.0f, false));
  EXPECT_EQ(scripted_->evaluate_calls(), 0);

  EXPECT_THAT(model->EvaluateSequence({"cat", "sat"}), Pair(-3.75f, true));
  EXPECT_THAT(scripted_->last_ids(), ElementsAre(kLstmSentenceStart, 7, 12));

  scripted_->ScriptEvaluation(false, {-1.0f});
  EXPECT_THAT(model->EvaluateSequence({"cat"}), Pair(0.0f, false));
}

TEST_F(LstmModelTest, MissingOrWrongDataLeavesTheModelUninitialized) {
  BloomFilterBlacklist blacklist;
  blacklist.InitializeWithFilters(
      std::unique_ptr<ExistenceFilter>(new ExistenceFilter),
      std::unique_ptr<ExistenceFilter>(new ExistenceFilter),
      std::unique_ptr<ExistenceFilter>(new ExistenceFilter),
      std::unique_ptr<ExistenceFilter>(new ExistenceFilter));
  ASSERT_TRUE(data_manager_.EnrollData(
      "blacklist",
      DataOfClass("BloomFilterBlacklist", StoredBytes(blacklist))));
  ASSERT_TRUE(data_manager_.EnrollData(
      "no sentence start", DataInfo(proto::WORD_ID_TABLE_DATA,
                                    ChunkOfBytes(LstmVocabularyBytes(false)))));
  // No class of the system reads the recurrent model's own data types.
  ASSERT_TRUE(data_manager_.EnrollData(
      "lstm data", DataInfo(proto::LSTM_MODEL_DATA, ChunkOfBytes("weights"))));
  const struct {
    std::string setting;
    std::string logged;
    std::string not_logged;
  } kCases[] = {
      {PredictionSetting("blacklist", "raw"), "Loading lstm vocabulary failed",
       "Loading raw lstm model failed"},
      {PredictionSetting("absent", "raw"), "Loading lstm vocabulary failed",
       "Loading raw lstm model failed"},
      // The raw model is not even fetched.
      {PredictionSetting("no sentence start", "absent"),
       "Could not find special tokens in lstm vocabulary",
       "Loading raw lstm model failed"},
      {PredictionSetting("vocabulary", "blacklist"),
       "Loading raw lstm model failed", "Loading lstm vocabulary failed"},
      {PredictionSetting("vocabulary", "vocabulary"),
       "Loading raw lstm model failed", "Loading lstm vocabulary failed"},
      {PredictionSetting("vocabulary", "lstm data"),
       "Loading raw lstm model failed", "Loading lstm vocabulary failed"},
      {"\xFF", "Parsing setting str failed", "Loading raw lstm model failed"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.logged);
    absl::CaptureLogSink capture;
    const std::unique_ptr<PredictionLstmModel> model =
        RefreshedModel(c.setting);
    EXPECT_FALSE(model->Initialized());
    EXPECT_THAT(capture.Messages(), Contains(c.logged));
    EXPECT_THAT(capture.Messages(), Not(Contains(c.not_logged)));

    std::vector<std::string> words = {"kept"};
    std::vector<float> scores = {1.0f};
    model->Predict({"the"}, &words, &scores, 3);
    EXPECT_THAT(words, ElementsAre("kept"));
    EXPECT_THAT(scores, ElementsAre(1.0f));
    EXPECT_THAT(model->EvaluateSequence({"the"}), Pair(0.0f, false));
  }
  EXPECT_EQ(scripted_->predict_calls(), 0);
  EXPECT_EQ(scripted_->evaluate_calls(), 0);
}

TEST_F(LstmModelTest, ReloadsWhenDataIsWithdrawnOrTheSettingChanges) {
  const std::unique_ptr<PredictionLstmModel> model =
      RefreshedModel(PredictionSetting("vocabulary", "raw"));
  ASSERT_TRUE(model->Initialized());
  EXPECT_FALSE(model->RefreshData());

  ASSERT_TRUE(data_manager_.WithdrawData("vocabulary"));
  {
    absl::CaptureLogSink capture;
    EXPECT_TRUE(model->RefreshData());
    EXPECT_THAT(capture.Messages(), Contains("Loading lstm vocabulary failed"));
  }
  EXPECT_FALSE(model->Initialized());

  // Missing data is tried again at every refresh.
  ASSERT_TRUE(data_manager_.EnrollData(
      "vocabulary", DataInfo(proto::WORD_ID_TABLE_DATA,
                             ChunkOfBytes(LstmVocabularyBytes(true)))));
  EXPECT_TRUE(model->RefreshData());
  EXPECT_TRUE(model->Initialized());
  EXPECT_FALSE(model->RefreshData());

  // A setting naming another raw model.
  ASSERT_TRUE(data_manager_.EnrollData(
      "other raw", DataOfClass(ScriptedRawLstmModel::kClassName, "other")));
  FollowSetting(PredictionSetting("vocabulary", "other raw"));
  EXPECT_TRUE(model->RefreshData());
  EXPECT_TRUE(model->Initialized());
  std::vector<std::string> words;
  std::vector<float> scores;
  model->Predict({}, &words, &scores, 1);
  EXPECT_EQ(scripted_->predict_calls(), 0);
  EXPECT_FALSE(model->RefreshData());

  // A withdrawn setting reads as empty and names no data.
  ASSERT_TRUE(setting_manager_.WithdrawSetting(
      kLstmEngine, kLstmUser, proto::PREDICTION_LSTM_MODEL_DATA_SETTING));
  EXPECT_TRUE(model->RefreshData());
  EXPECT_FALSE(model->Initialized());
}

TEST_F(LstmModelTest, RerankModelFollowsItsOwnSetting) {
  proto::RerankLstmModelDataSetting setting;
  setting.set_vocabulary_data_id("vocabulary");
  setting.set_model_data_id("raw");
  ASSERT_TRUE(setting_manager_.EnrollSetting(
      kLstmEngine, kDefaultUserId, proto::RERANK_LSTM_MODEL_DATA_SETTING,
      setting.SerializeAsString()));
  // A prediction setting is not the rerank model's.
  FollowSetting(PredictionSetting("absent", "absent"));
  RerankLstmModel model(&data_manager_, &setting_manager_, kLstmEngine,
                        kLstmUser);
  EXPECT_TRUE(model.RefreshData());
  EXPECT_TRUE(model.Initialized());
  EXPECT_EQ(model.min_lstm_context_words(), 0);
  EXPECT_EQ(model.min_prediction_score(), 0.0f);
  scripted_->ScriptEvaluation(true, {-1.0f, -1.0f});
  EXPECT_THAT(model.EvaluateSequence({"the"}), Pair(-2.0f, true));
}

TEST_F(LstmModelTest, BaseModelReadsNoSetting) {
  FollowSetting(PredictionSetting("vocabulary", "raw"));
  const proto::SettingType types[] = {
      proto::PREDICTION_LSTM_MODEL_DATA_SETTING};
  LstmModel model(&data_manager_, &setting_manager_, kLstmEngine, kLstmUser,
                  types, 1);
  absl::CaptureLogSink capture;
  EXPECT_TRUE(model.RefreshData());
  EXPECT_THAT(capture.Messages(), Contains("Parsing setting str failed"));
  capture.Clear();
  EXPECT_TRUE(model.RefreshData());
  EXPECT_THAT(capture.Messages(), ElementsAre("Not implemented"));
  EXPECT_FALSE(model.Initialized());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
