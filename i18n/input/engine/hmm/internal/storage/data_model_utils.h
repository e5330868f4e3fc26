// Creating data models by class name: from a memory chunk, from a chunk
// that starts with the class name's header, or from a file. Every helper
// returns a new loaded model owned by the caller, or null.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_UTILS_H_

#include <cstddef>
#include <string>

#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace storage_utils {

// `*consumed` (when not null) receives the bytes the model occupies.
DataModelInterface* CreateModelFromMemoryChunkByName(
    const MemoryChunk& chunk, const std::string& name,
    const std::string& load_option, size_t* consumed);

// The chunk starts with a name header: a uint32 length of at most 128, that
// many 7-bit bytes of class name, zero padding to a multiple of 8; the model
// follows. `*consumed` counts the header too.
DataModelInterface* CreateModelWithNameHeader(const MemoryChunk& chunk,
                                              const std::string& load_option,
                                              size_t* consumed);

// For classes that load from a file themselves; others are logged.
DataModelInterface* CreateModelFromFileByName(const std::string& name,
                                              const std::string& path,
                                              const std::string& load_option);

}  // namespace storage_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_UTILS_H_
