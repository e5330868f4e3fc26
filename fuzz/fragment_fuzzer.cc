// URI fragment parameters read from untrusted text: a parsed fragment keeps
// the invariants Parse promises, survives a trip through its builders, and,
// when the text held no percent-escapes, prints as text that parses back to
// an equal fragment.
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "stashbox/file/fragment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view text(reinterpret_cast<const char*>(data), size);
  absl::StatusOr<stashbox::Fragment> fragment = stashbox::Fragment::Parse(text);
  if (!fragment.ok()) {
    CHECK(fragment.status().code() == absl::StatusCode::kInvalidArgument);
    return 0;
  }

  std::set<std::string> keys;
  for (const stashbox::Param& param : fragment->params()) {
    CHECK(keys.insert(param.key()).second) << "repeated key " << param.key();
    for (const stashbox::ParamValue& value : param.values()) {
      CHECK(!value.name().empty() || !value.sub_params().empty());
      std::set<std::string> sub_keys;
      for (const stashbox::SubParam& sub : value.sub_params()) {
        CHECK(!sub.first.empty());
        CHECK(sub_keys.insert(sub.first).second);
      }
      std::ostringstream printed;
      PrintTo(value, &printed);
    }
    CHECK(fragment->FindParam(param.key()).has_value());
  }

  CHECK(stashbox::Fragment::Builder(*fragment).Build() == *fragment);

  if (text.find('%') == absl::string_view::npos) {
    const std::string printed = fragment->ToString();
    absl::StatusOr<stashbox::Fragment> again =
        stashbox::Fragment::Parse(printed);
    CHECK(again.ok()) << printed << ": " << again.status();
    CHECK(*again == *fragment) << text << " printed as " << printed;
  }
  return 0;
}
