#include "webutil/url/tld.h"

#include <atomic>
#include <cstdint>

#include "absl/log/check.h"
#include "base/once.h"
#include "strings/intern_table.h"
#include "webutil/url/hostname.h"
#include "webutil/url/idn.h"
#include "webutil/url/known_tlds.h"

namespace webutil_url {
namespace {

std::atomic<uint32_t> known_tlds_once{0};
VANTRx_strings::InternTable* known_tlds = nullptr;  // never freed

void InitKnownTLDs() {
  CHECK(known_tlds == nullptr);
  known_tlds = new VANTRx_strings::InternTable;
  for (size_t i = 0; i < kNumKnownTLDs; ++i) {
    known_tlds->InternStringPiece(kKnownTLDs[i]);
  }
}

}  // namespace

bool IsTLD(absl::string_view label) {
  if (known_tlds_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&known_tlds_once, &InitKnownTLDs);
  }
  return known_tlds->FindStringPiece(label).data() != nullptr;
}

std::string ExtractTLD(absl::string_view host) {
  // A bare IPv6 address is not cut at its colons.
  host = host.substr(0, HostName::PortSeparatorOrHostEnd(host));
  std::string ascii;
  if (!ToASCII(host, &ascii)) return std::string();
  absl::string_view name = ascii;
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  const size_t dot = name.rfind('.');
  const absl::string_view label =
      dot == absl::string_view::npos ? name : name.substr(dot + 1);
  return IsTLD(label) ? std::string(label) : std::string();
}

}  // namespace webutil_url
