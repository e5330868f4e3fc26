// Views of bytes held in memory and a forward cursor over them, for the
// readers of models that are used in place.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_MEMORY_READER_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_MEMORY_READER_H_

#include <cstdint>
#include <string>

namespace nlp_kelp {
namespace mobile {

// Bytes owned by someone else. The empty view has no start.
class DataBlobView {
 public:
  DataBlobView() = default;
  DataBlobView(const void* start, uint64_t size)
      : start_(start), size_(size) {}

  const void* data() const { return start_; }
  uint64_t size() const { return size_; }

 private:
  const void* start_ = nullptr;
  uint64_t size_ = 0;
};

// Reads a byte range front to back; never reads outside it.
class LowLevelMemReader {
 public:
  // A null start counts as no bytes.
  LowLevelMemReader(const void* start, uint64_t num_bytes)
      : current_(static_cast<const char*>(start)),
        num_available_bytes_(start == nullptr ? 0 : num_bytes) {}

  // Copies `num_bytes` bytes to `destination` and advances; false, with a
  // warning and without moving, when fewer are left.
  bool Read(void* destination, uint64_t num_bytes);

  // Advances by `num_bytes`; false, without moving, when fewer are left.
  bool Skip(uint64_t num_bytes);

  // A 4-byte length in host order, then that many bytes, which `view`
  // receives in place. When the bytes are missing the cursor stays after
  // the length.
  bool ReadString(DataBlobView* view);
  // The same, copying the bytes.
  bool ReadString(std::string* out);

  const char* current() const { return current_; }
  uint64_t GetNumAvailableBytes() const { return num_available_bytes_; }
  // Bytes consumed since the start.
  uint64_t GetPos() const { return pos_; }

 private:
  const char* current_;
  uint64_t num_available_bytes_;
  uint64_t pos_ = 0;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_MEMORY_READER_H_
