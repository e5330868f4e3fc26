// What the data manager knows of one data item: the kind of model that reads
// it and where its bytes are (a file path, a descriptor window, or memory
// already in the process).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_INFO_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_INFO_H_

#include <cstdint>
#include <string>

#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

struct DataInfo {
  enum FileType : int32_t {
    MMAP_FILE = 0,
    NON_MMAP_FILE = 1,
    MEMORY_CHUNK_DATA = 2,
    EMPTY_DATA = 3,
  };

  DataInfo();
  DataInfo(proto::DataType data_type, const std::string& data_path);
  DataInfo(proto::DataType data_type, const std::string& data_path,
           FileType file_type);
  // Data of type SPECIFIED_TYPE_NAME read by the class `type_name`.
  DataInfo(const std::string& type_name, const std::string& data_path);
  DataInfo(const std::string& type_name, const std::string& data_path,
           FileType file_type);
  // `fd` stays the caller's; the data manager enrols a duplicate.
  DataInfo(proto::DataType data_type, int fd, int offset, int length);
  DataInfo(proto::DataType data_type, const MemoryChunk& memory_chunk);

  // Logs why when it is not.
  bool IsValid() const;
  std::string DebugString() const;

  proto::DataType data_type;
  std::string type_name;
  // Empty means "GenericDataModelCreator".
  std::string creator_type_name;
  FileType file_type;
  std::string data_path;
  int fd = -1;
  int offset = 0;
  int length = 0;
  MemoryChunk memory_chunk;
  // A serialized LoadOption, empty when there is none.
  std::string load_option;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_INFO_H_
