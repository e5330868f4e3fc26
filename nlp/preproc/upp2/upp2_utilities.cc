// The script back-map and EmptyOrSpaceOnly. The URL and address tests of
// UPP2Utilities live in url_validation.cc and address_validation.cc.

#include "nlp/preproc/upp2/upp2_utilities.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "nlp/preproc/upp2/script_back_map.h"
#include "util/ztl/map_util.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

// Code points whose script value changed with Unicode 8.0, with the value
// the preprocessor's models were trained with. Only rows known to hold the
// old value are stored; every other code point goes by the block table of
// the script lookup.
constexpr char kScriptBackMapText[] =
    "\n"
    "# Script values of code points before Unicode 8.0, for the code points\n"
    "# whose value changed with it (script extensions, newly encoded\n"
    "# scripts). The universal preprocessor's models were trained with the\n"
    "# old values.\n"
    "#\n"
    "# Columns, separated by tabs: code point or range (hexadecimal, \"..\"\n"
    "# between the ends of a range), old script, new script (not read).\n"
    "0250..02b8\tCommon\tLatin\n"
    "0300..036f\tCommon\tInherited\n"
    "0374\t\tGreek\tCommon\n"
    "03e2..03ef\tGreek\tCoptic\n"
    "ffdd..ffdf\tKatakana\tCommon\n";

}  // namespace

absl::node_hash_map<int32_t, UnicodeScript> ParseScriptBackMap(
    absl::string_view table) {
  absl::node_hash_map<int32_t, UnicodeScript> m;
  for (absl::string_view line : absl::StrSplit(table, '\n')) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<absl::string_view> v =
        absl::StrSplit(line, '\t', absl::SkipEmpty());
    CHECK_EQ(3, v.size()) << "Could not parse '" << line << "'";
    const std::pair<absl::string_view, absl::string_view> p =
        absl::StrSplit(v[0], absl::MaxSplits("..", 1));
    int32_t from = 0;
    int32_t to = 0;
    CHECK(absl::SimpleHexAtoi(p.first, &from))
        << "Could not parse range: " << v[0];
    CHECK(absl::SimpleHexAtoi(p.second.empty() ? p.first : p.second, &to))
        << "Could not parse range: " << v[0];
    const UnicodeScript script =
        UnicodeScriptFromName(std::string(v[1]).c_str());
    // 64 bits, so that a range ending at the largest value terminates.
    for (int64_t key = from; key <= to; ++key) {
      VLOG(4) << absl::StrFormat("%04x\t%s\n", key, v[1]);
      ztl::InsertOrDie(&m, static_cast<int32_t>(key), script);
    }
  }
  return m;
}

absl::node_hash_map<int32_t, UnicodeScript> UPP2Utilities::GetScriptEnumMap() {
  return ParseScriptBackMap(kScriptBackMapText);
}

bool EmptyOrSpaceOnly(const char* text, int length) {
  for (int i = 0; i < length; ++i) {
    if (text[i] != ' ') return false;
  }
  return true;
}

}  // namespace universal_preprocessor
}  // namespace nlp
