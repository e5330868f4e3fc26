// Outside texts of the process-wide exported variables: the value of
// --static_exported_variables and a supervisor's task state counts. The
// first byte picks the reader; every name, key and value read is a piece
// of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "stats/io/internal/expvar_global.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  lw_fuzz::FuzzInput input(data, size);
  const bool flag_text = input.Bool();
  const absl::string_view text = input.Rest();
  if (flag_text) {
    size_t read = 0;
    for (const auto& [name, value] :
         expvar_global_internal::ParseStaticExportedVariables(text)) {
      CHECK(!name.empty() && !value.empty());
      // Items are consumed in order: name, "=", value, an optional comma.
      const std::string item = name + "=" + value;
      CHECK(absl::StartsWith(text.substr(read), item)) << text;
      read += item.size();
      if (read < text.size() && text[read] == ',') ++read;
      CHECK(!absl::StrContains(value, ','));
    }
  } else {
    size_t pieces = 0;
    for (const auto& [state, count] :
         expvar_global_internal::SplitTaskStateCounts(text)) {
      CHECK(absl::StrContains(text, state));
      CHECK(absl::StrContains(text, count));
      CHECK(!absl::StrContains(state, ':') && !absl::StrContains(state, ' '));
      ++pieces;
    }
    const size_t blanks = std::count(text.begin(), text.end(), ' ');
    CHECK_EQ(pieces, text.empty() ? 0 : blanks + 1);
  }
  return 0;
}
