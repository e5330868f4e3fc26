#include "nlp/kelp/components/common/mobile/memory_image_reader.h"

#include <cstring>
#include <string>

#include "absl/log/log.h"
#include "absl/strings/string_view.h"

namespace nlp_kelp {
namespace mobile {

GeneralMemoryImageReader::GeneralMemoryImageReader(const void* start,
                                                   uint64_t num_bytes)
    : start_(start), num_bytes_(start == nullptr ? 0 : num_bytes) {
  valid_ = ReadMemoryImage();
  if (!valid_) {
    // Nothing read before the failure may be served.
    trimmed_proto_view_ = DataBlobView();
    blob_views_.clear();
  }
}

bool GeneralMemoryImageReader::ReadMemoryImage() {
  LowLevelMemReader reader(start_, num_bytes_);
  if (reader.GetNumAvailableBytes() < kMemoryImageSignatureSize) {
    LOG(ERROR) << "Not enough bytes to check signature";
    return false;
  }
  char signature[kMemoryImageSignatureSize];
  if (!reader.Read(signature, sizeof(signature))) {
    LOG(ERROR) << "Failed to advance past signature";
    return false;
  }
  const absl::string_view actual(signature, sizeof(signature));
  if (actual != kMemoryImageSignature) {
    LOG(ERROR) << "Different signature: actual \"" << actual
               << "\" != expected \"" << kMemoryImageSignature << "\"";
    return false;
  }

  std::string header_proto_str;
  if (!reader.ReadString(&header_proto_str)) {
    LOG(ERROR) << "Unable to read header_proto_str";
    return false;
  }
  if (!header_.ParseFromString(header_proto_str)) {
    LOG(ERROR) << "Unable to parse MemoryImageHeader";
    return false;
  }

  // Every supported host is little-endian; images are never converted.
  if (!header_.is_little_endian()) {
    LOG(ERROR) << "Memory image is big endian. "
               << "Local system is different and we don't currently support "
               << "conversion between the two.";
    return false;
  }

  if (!reader.ReadString(&trimmed_proto_view_)) {
    LOG(ERROR) << "Unable to read trimmed proto binary serialization";
    return false;
  }

  const int64_t alignment = header_.alignment();
  blob_views_.reserve(header_.blob_info_size());
  for (int i = 0; i < header_.blob_info_size(); ++i) {
    // An alignment below 1 cannot be met: pos is past the signature here.
    const int64_t remainder =
        alignment > 0 ? static_cast<int64_t>(reader.GetPos() % alignment) : 1;
    if (remainder != 0 &&
        (alignment <= 0 || !reader.Skip(alignment - remainder))) {
      LOG(ERROR) << "Unable to align for blob #i" << i;
      return false;
    }
    const uint64_t num_bytes = header_.blob_info(i).num_bytes();
    if (num_bytes > reader.GetNumAvailableBytes()) {
      LOG(ERROR) << "Not enough bytes for blob #i" << i;
      return false;
    }
    blob_views_.emplace_back(reader.current(), num_bytes);
    reader.Skip(num_bytes);
  }
  return true;
}

DataBlobView GeneralMemoryImageReader::data_blob_view(int i) const {
  if (i < 0 || i >= num_data_blobs()) {
    LOG(ERROR) << "Blob index " << i << " outside range [0, "
               << num_data_blobs() << "); will return empty data chunk";
    return DataBlobView();
  }
  return blob_views_[i];
}

void LogTrimmedProtoParseFailure() {
  LOG(INFO) << "Unable to parse the trimmed proto";
}

}  // namespace mobile
}  // namespace nlp_kelp
