// The loaded images of the process with their build ids, and the
// symbolisation link that turns return addresses into a stack trace on a
// symbolisation service. Listing images is not available on this platform,
// so the published list is empty.
#ifndef UTIL_OS_CORE_IMAGE_INFO_H_
#define UTIL_OS_CORE_IMAGE_INFO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace util_os_core {

struct ImageInfo {
  std::string path;
  std::string build_id;
  uintptr_t start_address = 0;
  size_t size = 0;
  uintptr_t offset = 0;
};

// A published copy of an ImageInfo, readable in a signal handler.
struct BuildIdRecord {
  const char* path;
  const char* build_id;
  uintptr_t start_address;
  size_t size;
  uintptr_t offset;
};

// Where a segment of an image lies in memory.
struct SegmentMapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  uintptr_t offset = 0;
};

namespace internal {
// A loadable segment as the image's program headers give it.
struct ElfSegmentInfo {
  uintptr_t virtual_address = 0;
  size_t memory_size = 0;
  uintptr_t file_offset = 0;
};
}  // namespace internal

// Not available: logs "GetImageInfo not implemented." and returns false,
// leaving `images` alone.
bool GetImageInfo(std::vector<ImageInfo>* images);
// Not available: logs "GetSegmentMapping not implemented." and returns an
// all-zero mapping.
SegmentMapping GetSegmentMapping(const ImageInfo& image,
                                 const internal::ElfSegmentInfo& segment);

// Writes the symbolisation link of `depth` return addresses in pieces
// through `writer`.
void DumpSymbolizeURL(void* const* stack, int depth,
                      void (*writer)(const char*, void*), void* writer_arg);
// The same followed by a newline.
void DumpSymbolizeURLWithNewline(void* const* stack, int depth,
                                 void (*writer)(const char*, void*),
                                 void* writer_arg);
// The link as a string; a null stack or a negative depth is fatal.
std::string GetSymbolizeURL(const void* const* stack, int depth);

// The published build-id records, ending with null; null before the module
// initialiser ran. Safe in a signal handler.
const BuildIdRecord* const* SignalSafeInitialLinkerBuildIDs();

namespace image_info_internal {
// Publishes records copied from `images` (what the module initialiser does
// with the images it lists).
void PublishBuildIds(const std::vector<ImageInfo>& images);
}  // namespace image_info_internal

}  // namespace util_os_core

#endif  // UTIL_OS_CORE_IMAGE_INFO_H_
