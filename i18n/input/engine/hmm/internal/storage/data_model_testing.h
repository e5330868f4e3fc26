// Small data models registered for tests and fuzz targets of the data-model
// registry and the data manager (library linked whole).
//
// TestDataModel ("TestDataModel", aliases "TestDataModelAlias" and the
// 128-byte kTestDataModelLongAlias) stores a uint32 length and that many
// payload bytes, read in place; it loads only from a memory chunk.
// FileTestDataModel ("FileTestDataModel") loads only from a file that
// exists. ScriptedRawLstmModel ("ScriptedRawLstmModel") loads from any
// chunk and answers what its test scripts, recording what it was asked.
// LoadedLstmData holds the data and settings an LSTM model loads from.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_TESTING_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/raw_lstm_model_interface.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace data_model_testing {

inline constexpr char kTestDataModelAlias[] = "TestDataModelAlias";
// The longest name a name header may carry.
inline constexpr char kTestDataModelLongAlias[] =
    "TestDataModelLongAlias012345678901234567890123456789012345678901234567"
    "8901234567890123456789012345678901234567890123456789012345";
static_assert(sizeof(kTestDataModelLongAlias) == 129, "128 bytes of name");

class TestDataModel : public DataModelInterface {
 public:
  static constexpr char kClassName[] = "TestDataModel";

  TestDataModel();
  // For writing stored forms.
  explicit TestDataModel(absl::string_view payload);

  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

  // A view into the chunk loaded from.
  absl::string_view payload() const;
  const std::string& load_option() const { return load_option_; }

  std::string GetClassName() const { return kClassName; }
  bool Persist(StoragePersisterInterface* persister) const;
  uint64_t GetSerializedSizeInBytes() const;

  // Models made empty and loads tried, over the process; tests compare
  // before and after.
  static int Constructions();
  static int LoadAttempts();

 private:
  MemoryChunk chunk_;
  std::string written_payload_;
  std::string load_option_;
};

class FileTestDataModel : public DataModelInterface {
 public:
  static constexpr char kClassName[] = "FileTestDataModel";

  // NOT_FOUND, naming the path, when no file is there.
  absl::Status LoadFromFile(const std::string& path,
                            const std::string& load_option) override;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A stand-in for the recurrent model that the system does not contain;
// tests reach the shared instance through the data manager to script it.
class ScriptedRawLstmModel : public RawLstmModelInterface {
 public:
  static constexpr char kClassName[] = "ScriptedRawLstmModel";

  // Keeps nothing of the chunk.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;

  // The scripted ids and scores, whatever the context.
  void Predict(const std::vector<uint32_t>& context_ids,
               std::vector<uint32_t>* ids, std::vector<float>* scores,
               int count) const override;
  // The scripted scores, or false when scripted to fail.
  bool EvaluateSequence(const std::vector<uint32_t>& ids,
                        std::vector<float>* scores) const override;

  void ScriptPrediction(std::vector<uint32_t> ids, std::vector<float> scores) {
    predicted_ids_ = std::move(ids);
    predicted_scores_ = std::move(scores);
  }
  void ScriptEvaluation(bool ok, std::vector<float> scores) {
    evaluation_ok_ = ok;
    evaluation_scores_ = std::move(scores);
  }

  int predict_calls() const { return predict_calls_; }
  int evaluate_calls() const { return evaluate_calls_; }
  // The ids of the last call of either kind, and the count asked for.
  const std::vector<uint32_t>& last_ids() const { return last_ids_; }
  int last_count() const { return last_count_; }

 private:
  std::vector<uint32_t> predicted_ids_;
  std::vector<float> predicted_scores_;
  bool evaluation_ok_ = true;
  std::vector<float> evaluation_scores_;
  mutable int predict_calls_ = 0;
  mutable int evaluate_calls_ = 0;
  mutable std::vector<uint32_t> last_ids_;
  mutable int last_count_ = 0;
};

// A data manager with a small vocabulary ("word" is id 6) and a
// ScriptedRawLstmModel, and a setting manager whose prediction and rerank
// LSTM settings of kLstmEngine and kLstmUser name them: an LSTM model made
// over the two and refreshed is loaded (Initialized()).
class LoadedLstmData {
 public:
  static constexpr char kLstmEngine[] = "engine";
  static constexpr char kLstmUser[] = "user";

  LoadedLstmData();
  LoadedLstmData(const LoadedLstmData&) = delete;
  LoadedLstmData& operator=(const LoadedLstmData&) = delete;

  DataManager* data_manager() { return &data_manager_; }
  SettingManager* setting_manager() { return &setting_manager_; }

 private:
  DataManager data_manager_;
  SettingManager setting_manager_;
};

// The stored form of a TestDataModel.
std::string TestDataModelBytes(absl::string_view payload);
// A name header for `name`, then `model_bytes`.
std::string WithNameHeader(absl::string_view name,
                           absl::string_view model_bytes);

}  // namespace data_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_TESTING_H_
