#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace data_model_testing {
namespace {

std::atomic<int> test_data_model_constructions{0};
std::atomic<int> test_data_model_load_attempts{0};

const auto kTestDataModelRegistration = RegisterDataModel<TestDataModel>(
    TestDataModel::kClassName,
    {kTestDataModelAlias, kTestDataModelLongAlias}, __FILE__);
const auto kFileTestDataModelRegistration =
    RegisterDataModel<FileTestDataModel>(FileTestDataModel::kClassName, {},
                                         __FILE__);
const auto kScriptedRawLstmModelRegistration =
    RegisterDataModel<ScriptedRawLstmModel>(ScriptedRawLstmModel::kClassName,
                                            {}, __FILE__);

}  // namespace

TestDataModel::TestDataModel() {
  test_data_model_constructions.fetch_add(1, std::memory_order_relaxed);
}

TestDataModel::TestDataModel(absl::string_view payload)
    : written_payload_(payload) {}

absl::StatusOr<size_t> TestDataModel::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  test_data_model_load_attempts.fetch_add(1, std::memory_order_relaxed);
  uint32_t length = 0;
  if (chunk.GetSize() < sizeof(length)) {
    return absl::InternalError(
        "[TestDataModel] chunk doesn't have enough data.");
  }
  std::memcpy(&length, chunk.GetConstBasePointer(), sizeof(length));
  if (chunk.GetSize() - sizeof(length) < length) {
    return absl::InternalError("[TestDataModel] payload goes past the chunk.");
  }
  chunk_ = chunk.GetSubChunk(sizeof(length), length);
  load_option_ = load_option;
  return sizeof(length) + length;
}

absl::string_view TestDataModel::payload() const {
  return absl::string_view(chunk_.GetConstBasePointer(), chunk_.GetSize());
}

bool TestDataModel::Persist(StoragePersisterInterface* persister) const {
  const uint32_t length = static_cast<uint32_t>(written_payload_.size());
  return persister->Append(&length, sizeof(length)) &&
         persister->Append(written_payload_.data(), written_payload_.size());
}

uint64_t TestDataModel::GetSerializedSizeInBytes() const {
  return sizeof(uint32_t) + written_payload_.size();
}

int TestDataModel::Constructions() {
  return test_data_model_constructions.load(std::memory_order_relaxed);
}

int TestDataModel::LoadAttempts() {
  return test_data_model_load_attempts.load(std::memory_order_relaxed);
}

absl::Status FileTestDataModel::LoadFromFile(const std::string& path,
                                             const std::string& load_option) {
  if (access(path.c_str(), F_OK) != 0) {
    return absl::NotFoundError(absl::StrCat("no file at ", path));
  }
  path_ = path;
  return absl::OkStatus();
}

absl::StatusOr<size_t> ScriptedRawLstmModel::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  return chunk.GetSize();
}

void ScriptedRawLstmModel::Predict(const std::vector<uint32_t>& context_ids,
                                   std::vector<uint32_t>* ids,
                                   std::vector<float>* scores,
                                   int count) const {
  ++predict_calls_;
  last_ids_ = context_ids;
  last_count_ = count;
  *ids = predicted_ids_;
  *scores = predicted_scores_;
}

bool ScriptedRawLstmModel::EvaluateSequence(const std::vector<uint32_t>& ids,
                                            std::vector<float>* scores) const {
  ++evaluate_calls_;
  last_ids_ = ids;
  if (!evaluation_ok_) return false;
  *scores = evaluation_scores_;
  return true;
}

std::string TestDataModelBytes(absl::string_view payload) {
  return engine_testing::StoredBytes(TestDataModel(payload));
}

std::string WithNameHeader(absl::string_view name,
                           absl::string_view model_bytes) {
  MemoryChunk header;
  MemoryChunkStoragePersister persister(&header);
  buffer_utils::PersistStringAligned(name, 8, &persister);
  return absl::StrCat(storage_testing::BytesOfChunk(header), model_bytes);
}

LoadedLstmData::LoadedLstmData() {
  WordIDTable vocabulary;
  for (int slot = 0; slot < 6; ++slot) {
    vocabulary.SetSpecialWordID(
        static_cast<WordIDTable::SpecialWordIDType>(slot), slot);
  }
  vocabulary.SetWordsWithID({{"word", 6}});
  data_manager_.EnrollData(
      "vocabulary", DataInfo(proto::WORD_ID_TABLE_DATA,
                             storage_testing::ChunkOfBytes(
                                 storage_testing::StoredBytes(vocabulary))));
  DataInfo raw(proto::SPECIFIED_TYPE_NAME,
               storage_testing::ChunkOfBytes("scripted"));
  raw.type_name = ScriptedRawLstmModel::kClassName;
  data_manager_.EnrollData("raw", raw);
  proto::PredictionLstmModelDataSetting prediction;
  prediction.set_vocabulary_data_id("vocabulary");
  prediction.set_model_data_id("raw");
  setting_manager_.EnrollSetting(kLstmEngine, kLstmUser,
                                 proto::PREDICTION_LSTM_MODEL_DATA_SETTING,
                                 prediction.SerializeAsString());
  proto::RerankLstmModelDataSetting rerank;
  rerank.set_vocabulary_data_id("vocabulary");
  rerank.set_model_data_id("raw");
  setting_manager_.EnrollSetting(kLstmEngine, kLstmUser,
                                 proto::RERANK_LSTM_MODEL_DATA_SETTING,
                                 rerank.SerializeAsString());
}

}  // namespace data_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
