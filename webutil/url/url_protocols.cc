#include <cstring>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "webutil/url/url.h"

namespace webutil_url {

// The lookup walks this order; "http" is checked first on its own.
const ProtocolFlags protocol_flags[kNumProtocols] = {
    {0x01CE, 80, "http"},        {0x01CE, 443, "https"},
    {0x01CE, 0, ""},             {0x01CF, 21, "ftp"},
    {0x004F, 22, "sftp"},        {0x0020, 0, "mailto"},
    {0x0020, 0, "javascript"},   {0x008E, 70, "gopher"},
    {0x000E, 119, "nntp"},       {0x00AE, 210, "wais"},
    {0x001E, 0, "file"},         {0x000E, 0, "nfs"},
    {0x018F, 0, "smb"},          {0x000E, 0, "unc"},
    {0x01CE, 0, "shttp"},        {0x014E, 191, "prospero"},
    {0x002D, 23, "telnet"},      {0x0120, 0, "news"},
    {0x01CE, 0, "feed"},         {0x012C, 563, "snews"},
    {0x0160, 0, "hdl"},          {0x010C, 0, "quillondb"},
    {0x01CC, 554, "rtsp"},       {0x008C, 1935, "rtmp"},
    {0x008C, 443, "rtmps"},      {0x001C, 0, "x-raw-image"},
    {0x0184, 0, "tarsier-app"},  {0x0184, 0, "ios-app"},
    {0x018C, 0, "app"},          {0x0020, 0, nullptr},
};

namespace {

constexpr int kUnregistered = kNumProtocols - 1;

// The built-in names as views, so a lookup compares lengths first.
const absl::string_view* BuiltinNames() {
  static const auto* const names = [] {
    auto* views = new absl::string_view[kUnregistered];
    for (int i = 0; i < kUnregistered; ++i) views[i] = protocol_flags[i].name;
    return views;
  }();
  return names;
}

struct CustomProtocol {
  ProtocolFlags record;
  absl::string_view name;
};

// Records are never freed, so their pointers stay valid for the process.
struct CustomProtocols {
  absl::Mutex mutex;
  std::vector<const CustomProtocol*> records ABSL_GUARDED_BY(mutex);
};

CustomProtocols& Custom() {
  static auto* const custom = new CustomProtocols;
  return *custom;
}

}  // namespace
}  // namespace webutil_url

const webutil_url::ProtocolFlags* URL::FindProtocolInfo(
    absl::string_view name) {
  using webutil_url::protocol_flags;
  if (name == "http") return &protocol_flags[0];
  const absl::string_view* names = webutil_url::BuiltinNames();
  for (int i = 1; i < webutil_url::kUnregistered; ++i) {
    if (names[i] == name) return &protocol_flags[i];
  }
  webutil_url::CustomProtocols& custom = webutil_url::Custom();
  absl::ReaderMutexLock lock(&custom.mutex);
  for (const webutil_url::CustomProtocol* entry : custom.records) {
    if (entry->name == name) return &entry->record;
  }
  return &protocol_flags[webutil_url::kUnregistered];
}

void URL::RegisterCustomProtocol(const webutil_url::ProtocolFlags& record) {
  auto* entry = new webutil_url::CustomProtocol{
      record, record.name == nullptr ? absl::string_view()
                                     : absl::string_view(record.name)};
  webutil_url::CustomProtocols& custom = webutil_url::Custom();
  absl::WriterMutexLock lock(&custom.mutex);
  custom.records.push_back(entry);
}
