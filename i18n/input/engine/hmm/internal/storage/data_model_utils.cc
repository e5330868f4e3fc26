#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace storage_utils {

DataModelInterface* CreateModelFromMemoryChunkByName(
    const MemoryChunk& chunk, const std::string& name,
    const std::string& load_option, size_t* consumed) {
  std::unique_ptr<DataModelInterface> model(
      engine::storage_utils::DataModelFactory::CreateByTypeName(name));
  if (model == nullptr) return nullptr;
  const absl::StatusOr<size_t> used =
      model->LoadFromMemoryChunk(chunk, load_option);
  if (!used.ok()) return nullptr;
  if (consumed != nullptr) *consumed = *used;
  return model.release();
}

DataModelInterface* CreateModelWithNameHeader(const MemoryChunk& chunk,
                                              const std::string& load_option,
                                              size_t* consumed) {
  uint64_t header_size = 0;
  std::string name;
  if (!buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), 8, &header_size,
          &name)) {
    return nullptr;
  }
  // An empty window when the header fills the chunk.
  const MemoryChunk model_chunk =
      chunk.GetSubChunk(header_size, chunk.GetSize() - header_size);
  size_t model_size = 0;
  DataModelInterface* const model = CreateModelFromMemoryChunkByName(
      model_chunk, name, load_option, &model_size);
  if (model != nullptr && consumed != nullptr) {
    *consumed = header_size + model_size;
  }
  return model;
}

DataModelInterface* CreateModelFromFileByName(const std::string& name,
                                              const std::string& path,
                                              const std::string& load_option) {
  std::unique_ptr<DataModelInterface> model(
      engine::storage_utils::DataModelFactory::CreateByTypeName(name));
  if (model == nullptr) return nullptr;
  const absl::Status status = model->LoadFromFile(path, load_option);
  if (status.ok()) return model.release();
  if (absl::IsUnimplemented(status) || absl::IsFailedPrecondition(status)) {
    LOG(ERROR) << "Reading file into memory chunk directly is not supported "
                  "on this platform";
  } else {
    LOG(ERROR) << "Create model " << name << " from " << path
               << " with LoadFromFile failed:\n"
               << status.message();
  }
  return nullptr;
}

}  // namespace storage_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
