#include "base/ktrace.h"

#include <atomic>
#include <cstdio>

#include "absl/base/internal/raw_logging.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"

namespace base {
namespace ktrace {
namespace internal {
bool rpc_add_ktrace_annotations = false;
}  // namespace internal

namespace {
// One bit per 16-bit name hash: set once the hash has been reported.
std::atomic<uint32_t> name_is_shown[65536 / 32];

void SetAllNameBits(uint32_t value) {
  for (std::atomic<uint32_t>& word : name_is_shown) {
    word.store(value, std::memory_order_relaxed);
  }
}
}  // namespace

}  // namespace ktrace
}  // namespace base

ABSL_FLAG(bool, rpc_add_ktrace_annotations, false, "")
    .OnUpdate([] {
      base::ktrace::internal::rpc_add_ktrace_annotations =
          absl::GetFlag(FLAGS_rpc_add_ktrace_annotations);
    });
ABSL_FLAG(bool, rpc_add_ktrace_clear_once, true, "");
ABSL_FLAG(bool, rpc_add_ktrace_set_once, false, "");
ABSL_RETIRED_FLAG(bool, tracer_debug_refcounts, false, "");

namespace base {
namespace ktrace {

uint32_t PackRpcidTo16(uint64_t id) { return id & 0xFFFF; }

uint32_t PackSizeTo16(uint32_t size) {
  if (size < 0x6000) return size;
  const int e = 31 - __builtin_clz(size);  // 14 to 31
  return e * 2048 + ((size >> (e - 3)) & 7) * 256 + (size & 255);
}

uint32_t UnPackSizeFrom16(uint32_t packed) {
  if (packed < 0x6000) return packed;
  return ((8 + ((packed >> 8) & 7)) << ((packed >> 11) - 3)) | (packed & 255);
}

uint32_t PackNameTo16(absl::string_view name) {
  uint16_t h = 0;
  for (unsigned char c : name) {
    h = static_cast<uint16_t>((h << 5) | (h >> 11)) ^ c;
  }
  if (absl::GetFlag(FLAGS_rpc_add_ktrace_clear_once)) {
    fputs("PackNameTo16=clear once\n", stderr);
    ABSL_INTERNAL_LOG(INFO, "PackNameTo16=clear once");
    SetAllNameBits(0);
    absl::SetFlag(&FLAGS_rpc_add_ktrace_clear_once, false);
  }
  if (absl::GetFlag(FLAGS_rpc_add_ktrace_set_once)) {
    fputs("PackNameTo16=set once\n", stderr);
    ABSL_INTERNAL_LOG(INFO, "PackNameTo16=set once");
    SetAllNameBits(~uint32_t{0});
    absl::SetFlag(&FLAGS_rpc_add_ktrace_set_once, false);
  }
  const uint32_t bit = uint32_t{1} << (h % 32);
  if ((name_is_shown[h / 32].fetch_or(bit, std::memory_order_relaxed) & bit) ==
      0) {
    fprintf(stderr, "PackNameTo16 %u;%.*s\n", h, static_cast<int>(name.size()),
            name.data());
    ABSL_INTERNAL_LOG(INFO, absl::StrCat("PackNameTo16 ", h, ";", name));
  }
  return h;
}

}  // namespace ktrace
}  // namespace base
