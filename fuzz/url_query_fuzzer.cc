// URL queries from untrusted bytes: the decoded and raw splits stay inside
// the query, every key and value is NUL-terminated, and the raw list
// rebuilt into the query splits again to the same list (with and without
// keep_empty_query_components); edits, meta expansion and the static
// splitter with other separators never crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_input.h"
#include "webutil/url/url.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs Copy(const URL::QueryComponentList& list) {
  Pairs pairs;
  for (const auto& component : list) {
    CHECK(component.first != nullptr);
    pairs.emplace_back(component.first,
                       component.second == nullptr
                           ? std::string("\x01null")
                           : std::string(component.second));
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  UrlOptions options = UrlOptions::FromFlags();
  options.keep_empty_query_components = mode & 1;
  const absl::string_view key = in.Until('\n');
  const absl::string_view value = in.Until('\n');
  const std::string query(in.TakeRest());

  URL url("http://h/", options);
  url.set_query_full(query);
  const size_t query_size = url.query_size();
  for (const auto& component : url.QueryComponents()) {
    CHECK(std::strlen(component.first) <= query_size);
    CHECK(component.second != nullptr);
    CHECK(std::strlen(component.second) <= query_size);
  }
  url.GetLastQueryComponent(key);
  url.GetIntQueryComponentDefault(key, 1);
  url.GetUint64QueryComponentDefault(key, 1);
  url.GetDoubleQueryComponentDefault(key, 1);
  url.GetBoolQueryComponentDefault(key, true);

  // Rebuilt from the raw list, the query splits into the same list.
  const Pairs raw = Copy(url.RawQueryComponents());
  URL rebuilt(url);
  rebuilt.ReassembleFromRawQueryComponents(rebuilt.RawQueryComponents());
  CHECK(Copy(rebuilt.RawQueryComponents()) == raw)
      << "'" << url.query() << "' -> '" << rebuilt.query() << "'";
  const std::string once(rebuilt.query_piece());
  rebuilt.DeleteNthQueryComponent("\x02", 0);  // no such key: rebuilds
  CHECK(rebuilt.query_piece() == once);

  // A key of letters and digits is stored as it is.
  bool plain_key = !key.empty();
  for (char c : key) plain_key &= absl::ascii_isalnum(static_cast<unsigned char>(c));
  switch ((mode >> 1) & 7) {
    case 0:
      url.SetNthQueryComponent(key, mode >> 4, value);
      CHECK(!plain_key || url.GetOccurrencesOfRawQueryComponent(key) > 0);
      break;
    case 1:
      url.AddQueryComponentEscaped(key, value);
      break;
    case 2:
      url.DeleteAllQueryComponents(key);
      CHECK(!plain_key || url.GetOccurrencesOfRawQueryComponent(key) == 0);
      break;
    case 3:
      url.SetQueryComponentEscaped(key, value);
      break;
    case 4:
      url.QueryComponentsHandleMeta();
      for (const auto& component : url.QueryComponents()) {
        CHECK(component.first != nullptr && component.second != nullptr);
      }
      break;
    default: {
      const char separator = key.empty() ? '&' : key[0] & 0x7F;
      const char kv_separator = value.empty() ? '\0' : value[0] & 0x7F;
      std::string text = query;
      URL::QueryComponentList list;
      URL::QueryComponents(&text[0], static_cast<int>(text.size()) + 1,
                           text.c_str(), &list, separator, kv_separator,
                           mode & 16, mode & 32);
      for (const auto& component : list) {
        CHECK(component.first >= text.data() &&
              component.first <= text.data() + text.size());
      }
      break;
    }
  }
  url.QueryComponents();
  url.RawQueryComponents();
  CHECK(url.query()[url.query_size()] == '\0');
  return 0;
}
