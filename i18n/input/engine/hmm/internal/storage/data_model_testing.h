// Small data models registered for tests and fuzz targets of the data-model
// registry and the data manager (library linked whole).
//
// TestDataModel ("TestDataModel", aliases "TestDataModelAlias" and the
// 128-byte kTestDataModelLongAlias) stores a uint32 length and that many
// payload bytes, read in place; it loads only from a memory chunk.
// FileTestDataModel ("FileTestDataModel") loads only from a file that
// exists.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_TESTING_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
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
