#include "util/os/core/image_info.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "absl/debugging/internal/examine_stack.h"
#include "absl/debugging/leak_check.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "base/build_data.h"
#include "base/quillon_initializer.h"

namespace util_os_core {
namespace {

// Our own placeholder host; only the path and query key are fixed.
constexpr char kSymbolizeUrlPrefix[] = "https://symbolize.invalid/r/?trace=";

std::atomic<const BuildIdRecord* const*> build_id_records{nullptr};

char* CopyText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void Write(void (*writer)(const char*, void*), void* writer_arg,
           const char* text) {
  writer(text, writer_arg);
}

void AppendToString(const char* text, void* arg) {
  static_cast<std::string*>(arg)->append(text);
}

bool AnyPcIn(void* const* stack, int depth, uintptr_t start, size_t size) {
  for (int i = 0; i < depth; ++i) {
    const uintptr_t pc = reinterpret_cast<uintptr_t>(stack[i]);
    if (pc >= start && pc - start < size) return true;
  }
  return false;
}

void InitializeImageInfo() {
  if (getenv("TEST_TMPDIR") == nullptr &&
      VANTRx_BuildData::TimestampAsInt() != 0) {
    absl::debugging_internal::RegisterDebugStackTraceHook(
        &DumpSymbolizeURLWithNewline);
  }
  std::vector<ImageInfo> images;
  GetImageInfo(&images);
  image_info_internal::PublishBuildIds(images);
}

}  // namespace

bool GetImageInfo(std::vector<ImageInfo>* images) {
  LOG(INFO) << "GetImageInfo not implemented.";
  return false;
}

SegmentMapping GetSegmentMapping(const ImageInfo& image,
                                 const internal::ElfSegmentInfo& segment) {
  LOG(INFO) << "GetSegmentMapping not implemented.";
  return SegmentMapping();
}

void DumpSymbolizeURL(void* const* stack, int depth,
                      void (*writer)(const char*, void*), void* writer_arg) {
  Write(writer, writer_arg, kSymbolizeUrlPrefix);
  char piece[64];
  for (int i = 0; i < depth; ++i) {
    uintptr_t pc = reinterpret_cast<uintptr_t>(stack[i]);
    // Return addresses point after their call instruction.
    if (i > 0 && pc != 0) --pc;
    absl::SNPrintF(piece, sizeof(piece), "%x%s", pc,
                   i + 1 < depth ? "," : "");
    Write(writer, writer_arg, piece);
  }
  Write(writer, writer_arg, "&map=");
  const BuildIdRecord* const* records =
      build_id_records.load(std::memory_order_acquire);
  if (records == nullptr) return;
  const char* separator = "";
  for (; *records != nullptr; ++records) {
    const BuildIdRecord& record = **records;
    if (!AnyPcIn(stack, depth, record.start_address, record.size)) continue;
    Write(writer, writer_arg, separator);
    Write(writer, writer_arg, record.build_id);
    absl::SNPrintF(piece, sizeof(piece), ":%x-%x", record.start_address,
                   record.start_address + record.size);
    Write(writer, writer_arg, piece);
    if (record.offset != 0) {
      absl::SNPrintF(piece, sizeof(piece), "@%x", record.offset);
      Write(writer, writer_arg, piece);
    }
    separator = ",";
  }
}

void DumpSymbolizeURLWithNewline(void* const* stack, int depth,
                                 void (*writer)(const char*, void*),
                                 void* writer_arg) {
  DumpSymbolizeURL(stack, depth, writer, writer_arg);
  writer("\n", writer_arg);
}

std::string GetSymbolizeURL(const void* const* stack, int depth) {
  CHECK(stack != nullptr);
  CHECK(depth >= 0);
  std::string url;
  DumpSymbolizeURL(const_cast<void* const*>(stack), depth, &AppendToString,
                   &url);
  return url;
}

const BuildIdRecord* const* SignalSafeInitialLinkerBuildIDs() {
  return build_id_records.load(std::memory_order_acquire);
}

namespace image_info_internal {

void PublishBuildIds(const std::vector<ImageInfo>& images) {
  // Published once per call and never freed: signal handlers may read it.
  auto** records =
      absl::IgnoreLeak(new const BuildIdRecord*[images.size() + 1]);
  for (size_t i = 0; i < images.size(); ++i) {
    records[i] = new BuildIdRecord{
        CopyText(images[i].path), CopyText(images[i].build_id),
        images[i].start_address, images[i].size, images[i].offset};
  }
  records[images.size()] = nullptr;
  build_id_records.store(records, std::memory_order_release);
}

}  // namespace image_info_internal

}  // namespace util_os_core

REGISTER_MODULE_INITIALIZER(util_os_core_image_info_initializer,
                            util_os_core::InitializeImageInfo());
