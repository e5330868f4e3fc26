// The usage-log directory is shared between processes: entry names and the
// "state" file are outside data. The input is read as a log-file name, a
// tier-directory name and a context-directory name, and as the bytes of a
// state file.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"

namespace {

// The tier rule said another way: some non-zero digit among the leading
// digits after an optional sign, or exactly "0".
bool IsTierName(absl::string_view name) {
  if (name == "0") return true;
  absl::string_view digits = name;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  for (char c : digits) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) break;
    if (c != '0') return true;
  }
  return false;
}

void CheckLogFileName(absl::string_view name) {
  absl::optional<int64_t> time = TQHLogFileCreationTimeFromName(name);
  if (!time.has_value()) return;
  CHECK_GE(*time, 0);
  absl::string_view base = name;
  if (absl::EndsWith(base, ".tmp")) base.remove_suffix(4);
  size_t dash = base.find('-');
  CHECK_NE(dash, absl::string_view::npos);
  // The digits may carry leading zeros; the rest is the UUID.
  CHECK_EQ(TQHLogFileName(*time, base.substr(dash + 1)),
           absl::StrCat(*time, "-", base.substr(dash + 1)));
}

// A name made by the writer's rule from the input reads back its time.
void CheckWrittenName(const uint8_t* data, size_t size) {
  if (size < 24) return;
  uint64_t bits = 0;
  std::memcpy(&bits, data, sizeof(bits));
  const int64_t time = static_cast<int64_t>(bits >> 1);
  const std::string uuid = absl::StrFormat(
      "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02x%02x-%02x%02x%02x%02x%02x%02x", data[8],
      data[9], data[10], data[11], data[12], data[13], data[14], data[15], data[16], data[17],
      data[18], data[19], data[20], data[21], data[22], data[23]);
  const std::string name = TQHLogFileName(time, uuid);
  CHECK(TQHLogFileCreationTimeFromName(name) == time) << name;
  CHECK(TQHLogFileCreationTimeFromName(name + ".tmp") == time) << name;
}

void CheckDirectoryNames(absl::string_view name) {
  if (name.find('/') == absl::string_view::npos) {
    CHECK_EQ(VANTRx_TQHTallyhubFileUtility::isQosTierDirectory(absl::StrCat("/root/", name)),
             IsTierName(name))
        << name;
  }
  absl::optional<int64_t> log_source = TQHLogSourceOfContextDirectoryName(name);
  if (log_source.has_value()) {
    CHECK_GT(*log_source, 0);
    CHECK_EQ(std::count(name.begin(), name.end(), '-'), 2);
  }
}

void CheckState(absl::string_view bytes) {
  tallyhub::ios::UploaderState state;
  if (!state.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return;
  std::map<int64_t, int64_t> overrides = TQHQosTierOverridesOfState(state);
  std::map<int64_t, int64_t> last;
  for (const auto& configuration : state.qos_tier().qos_tier_configuration()) {
    last[configuration.log_source()] = configuration.qos_tier();
  }
  CHECK(overrides == last);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  absl::string_view text(reinterpret_cast<const char*>(data), size);
  CheckLogFileName(text);
  CheckWrittenName(data, size);
  CheckDirectoryNames(text);
  CheckState(text);
  return 0;
}
