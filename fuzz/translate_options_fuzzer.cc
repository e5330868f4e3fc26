// lingoweave-translate's command line from untrusted bytes (arguments
// separated by NUL): parsing never fails without a message, and accepted
// options survive printing and parsing again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/translate/translate_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args =
      size == 0 ? std::vector<std::string>{}
                : absl::StrSplit(text, absl::ByChar('\0'));
  using lingoweave::examples::ParseTranslateOptions;
  using lingoweave::examples::TranslateOptionsToArgs;
  auto options = ParseTranslateOptions(args);
  if (!options.ok()) {
    CHECK(!options.status().message().empty());
    return 0;
  }
  const std::vector<std::string> printed = TranslateOptionsToArgs(*options);
  auto again = ParseTranslateOptions(printed);
  CHECK(again.ok()) << again.status() << " for " << absl::StrJoin(printed, " ");
  CHECK(TranslateOptionsToArgs(*again) == printed)
      << absl::StrJoin(printed, " ");
  return 0;
}
