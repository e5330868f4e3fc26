// Reader of memory images: a signature, a header message, a trimmed proto
// and aligned blobs in one block of bytes that the caller keeps alive. The
// block is checked once and its blobs are served in place, never copied.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_READER_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_READER_H_

#include <climits>
#include <cstdint>
#include <vector>

#include "nlp/kelp/components/common/mobile/memory_image.pb.h"
#include "nlp/kelp/components/common/mobile/memory_reader.h"

namespace nlp_kelp {
namespace mobile {

// The first bytes of every image, without a terminating zero.
inline constexpr char kMemoryImageSignature[] = "Memory image $5%1#o3-1x32";
inline constexpr int kMemoryImageSignatureSize =
    sizeof(kMemoryImageSignature) - 1;

class GeneralMemoryImageReader {
 public:
  // Reads the image at once; a null start counts as no bytes. The outcome is
  // is_valid(). An invalid reader serves no view.
  GeneralMemoryImageReader(const void* start, uint64_t num_bytes);
  virtual ~GeneralMemoryImageReader() = default;
  GeneralMemoryImageReader(const GeneralMemoryImageReader&) = delete;
  GeneralMemoryImageReader& operator=(const GeneralMemoryImageReader&) = delete;

  bool is_valid() const { return valid_; }
  const MemoryImageHeader& header() const { return header_; }
  DataBlobView trimmed_proto_view() const { return trimmed_proto_view_; }
  int num_data_blobs() const { return static_cast<int>(blob_views_.size()); }

  // The empty view, after an error, for an index outside the blobs.
  DataBlobView data_blob_view(int i) const;

 protected:
  void set_invalid() { valid_ = false; }

 private:
  bool ReadMemoryImage();

  const void* const start_;
  const uint64_t num_bytes_;
  MemoryImageHeader header_;
  DataBlobView trimmed_proto_view_;
  std::vector<DataBlobView> blob_views_;
  bool valid_ = false;
};

// The information line of a trimmed proto that does not parse.
void LogTrimmedProtoParseFailure();

// The image's trimmed proto parsed as a T.
template <typename T>
class MemoryImageReader : public GeneralMemoryImageReader {
 public:
  MemoryImageReader(const void* start, uint64_t num_bytes)
      : GeneralMemoryImageReader(start, num_bytes) {
    const DataBlobView view = trimmed_proto_view();
    if (view.size() > static_cast<uint64_t>(INT_MAX) ||
        !trimmed_proto_.ParseFromArray(view.data(),
                                       static_cast<int>(view.size()))) {
      LogTrimmedProtoParseFailure();
      set_invalid();
    }
  }

  const T& trimmed_proto() const { return trimmed_proto_; }

 private:
  T trimmed_proto_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_MEMORY_IMAGE_READER_H_
