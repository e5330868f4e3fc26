// A memory image whose trimmed proto maps string keys to its blobs.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_DATA_STORE_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_DATA_STORE_H_

#include <string>

#include "absl/strings/string_view.h"
#include "nlp/kelp/components/common/mobile/data_store.pb.h"
#include "nlp/kelp/components/common/mobile/memory_image_reader.h"

namespace nlp_kelp {
namespace mobile {
namespace memory_image {

class DataStore {
 public:
  // `bytes` must outlive the store and every view it serves.
  explicit DataStore(absl::string_view bytes);

  bool is_valid() const { return reader_.is_valid(); }

  // The blob of entry `key`; the empty view, after an error, when the store
  // is invalid, the key unknown or the entry not a blob.
  DataBlobView GetData(const std::string& key) const;

 private:
  MemoryImageReader<DataStoreProto> reader_;
};

}  // namespace memory_image
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_DATA_STORE_H_
