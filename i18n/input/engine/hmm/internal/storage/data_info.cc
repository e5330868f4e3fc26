#include "i18n/input/engine/hmm/internal/storage/data_info.h"

#include <string>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_creator_interface.h"
#include "i18n/input/engine/hmm/internal/storage/registerer_model_factory.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

DataInfo::DataInfo()
    : data_type(proto::UNKNOWN_DATA_TYPE), file_type(EMPTY_DATA) {}

DataInfo::DataInfo(proto::DataType data_type, const std::string& data_path)
    : DataInfo(data_type, data_path, MMAP_FILE) {}

DataInfo::DataInfo(proto::DataType data_type, const std::string& data_path,
                   FileType file_type)
    : data_type(data_type), file_type(file_type), data_path(data_path) {}

DataInfo::DataInfo(const std::string& type_name, const std::string& data_path)
    : DataInfo(type_name, data_path, MMAP_FILE) {}

DataInfo::DataInfo(const std::string& type_name, const std::string& data_path,
                   FileType file_type)
    : data_type(proto::SPECIFIED_TYPE_NAME),
      type_name(type_name),
      file_type(file_type),
      data_path(data_path) {}

DataInfo::DataInfo(proto::DataType data_type, int fd, int offset, int length)
    : data_type(data_type),
      file_type(MMAP_FILE),
      fd(fd),
      offset(offset),
      length(length) {}

DataInfo::DataInfo(proto::DataType data_type, const MemoryChunk& memory_chunk)
    : data_type(data_type),
      file_type(MEMORY_CHUNK_DATA),
      memory_chunk(memory_chunk) {}

bool DataInfo::IsValid() const {
  if (data_type == proto::SPECIFIED_TYPE_NAME) {
    if (!engine::storage_utils::DataModelFactory::IsValidTypeName(
            type_name)) {
      LOG(ERROR) << "Invalid data type: " << type_name;
      return false;
    }
  } else if (data_type == proto::UNKNOWN_DATA_TYPE) {
    LOG(ERROR) << "Invalid data type.";
    return false;
  }
  if (!creator_type_name.empty() &&
      !util_registration::internal::GetRegistry<
           DataModelCreatorInterfaceRegisterer::Creator>()
           ->Contains(creator_type_name)) {
    LOG(ERROR) << "Invalid data model creator type: " << creator_type_name;
    return false;
  }
  if (!data_path.empty()) {
    if (file_type != MMAP_FILE && file_type != NON_MMAP_FILE) {
      LOG(ERROR) << "File type must be either MMAP_FILE or NON_MMAP_FILE.";
      return false;
    }
    if (fd != -1) {
      LOG(ERROR) << "Should not specify both file_path and fd.";
      return false;
    }
    if (file_type == NON_MMAP_FILE) {
      LOG(ERROR) << "NON_MMAP_FILE is only supported for server use.";
      return false;
    }
    return true;
  }
  if (fd == -1) return true;
  if (fd < 0) return false;
  if (offset < 0 || length <= 0) {
    LOG(ERROR) << "Invalid offset " << offset << " or length " << length;
    return false;
  }
  return true;
}

std::string DataInfo::DebugString() const {
  return absl::StrCat(
      absl::StrFormat("Data info %p", static_cast<const void*>(this)),
      "\n  data_type: ", static_cast<int>(data_type),
      "\n  type_name: ", type_name,
      "\n  creator_type_name: ", creator_type_name,
      "\n  file_type: ", static_cast<int>(file_type),
      "\n  data_path: ", data_path, "\n  fd: ", fd, " offset: ", offset,
      " length: ", length, "\n  memory chunk size: ", memory_chunk.GetSize());
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
