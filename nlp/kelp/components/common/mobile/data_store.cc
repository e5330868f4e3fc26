#include "nlp/kelp/components/common/mobile/data_store.h"

#include "absl/log/log.h"

namespace nlp_kelp {
namespace mobile {
namespace memory_image {

DataStore::DataStore(absl::string_view bytes)
    : reader_(bytes.data(), bytes.size()) {
  if (!reader_.is_valid()) {
    LOG(ERROR) << "Unable to successfully initialize DataStore.";
  }
}

DataBlobView DataStore::GetData(const std::string& key) const {
  if (!reader_.is_valid()) {
    LOG(ERROR) << "DataStore::GetData(" << key << ")"
               << " called on invalid "
               << "DataStore; will return empty data chunk";
    return DataBlobView();
  }
  const auto& entries = reader_.trimmed_proto().entries();
  const auto it = entries.find(key);
  if (it == entries.end()) {
    LOG(ERROR) << "Unknown key: " << key << "; will return empty data chunk";
    return DataBlobView();
  }
  if (it->second.data_case() != DataStoreEntryBytes::kBlobIndex) {
    LOG(ERROR) << "DataStoreEntryBytes with no blob_index; "
               << "will return empty data chunk.";
    return DataBlobView();
  }
  return reader_.data_blob_view(it->second.blob_index());
}

}  // namespace memory_image
}  // namespace mobile
}  // namespace nlp_kelp
