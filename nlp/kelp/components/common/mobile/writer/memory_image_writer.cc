#include "nlp/kelp/components/common/mobile/writer/memory_image_writer.h"

#include <cstdint>
#include <cstring>

#include "nlp/kelp/components/common/mobile/data_store.pb.h"
#include "nlp/kelp/components/common/mobile/in_memory_model_data.h"
#include "nlp/kelp/components/common/mobile/memory_image_reader.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"
#include "proto2/util/message_equality.h"

namespace nlp_kelp {
namespace mobile {
namespace writer {
namespace {

void AppendString(absl::string_view bytes, std::string* image) {
  const uint32_t size = bytes.size();
  image->append(reinterpret_cast<const char*>(&size), sizeof(size));
  image->append(bytes.data(), bytes.size());
}

}  // namespace

std::string SerializeDeterministically(
    const google::protobuf::MessageLite& message) {
  return proto2::util::DeterministicBytes(message);
}

std::string WriteMemoryImage(MemoryImageHeader header,
                             absl::string_view trimmed_proto,
                             const std::vector<std::string>& blobs) {
  header.clear_blob_info();
  for (const std::string& blob : blobs) {
    header.add_blob_info()->set_num_bytes(blob.size());
  }
  std::string image(kMemoryImageSignature, kMemoryImageSignatureSize);
  AppendString(SerializeDeterministically(header), &image);
  AppendString(trimmed_proto, &image);
  const int alignment = header.alignment();
  for (const std::string& blob : blobs) {
    if (alignment > 0 && image.size() % alignment != 0) {
      image.append(alignment - image.size() % alignment, '\0');
    }
    image.append(blob);
  }
  return image;
}

std::string WriteDataStore(const std::map<std::string, std::string>& entries,
                           int alignment) {
  memory_image::DataStoreProto store;
  std::vector<std::string> blobs;
  for (const auto& [key, bytes] : entries) {
    (*store.mutable_entries())[key].set_blob_index(blobs.size());
    blobs.push_back(bytes);
  }
  MemoryImageHeader header;
  header.set_alignment(alignment);
  return WriteMemoryImage(header, SerializeDeterministically(store), blobs);
}

std::string WriteInMemoryModel(const TaskSpec& spec,
                               const std::map<std::string, std::string>& files,
                               int alignment) {
  std::map<std::string, std::string> entries = files;
  entries[InMemoryModelData::kTaskSpecDataStoreEntryName] =
      spec.SerializePartialAsString();
  return WriteDataStore(entries, alignment);
}

}  // namespace writer
}  // namespace mobile
}  // namespace nlp_kelp
