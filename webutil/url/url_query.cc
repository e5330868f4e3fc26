// The query of a URL as (key, value) lists: decoded for reading, raw for
// editing, and the splitter behind both.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/str_cat.h"
#include "strings/numbers.h"
#include "strings/strtoint.h"
#include "webutil/url/url.h"
#include "webutil/url/url_internal.h"

namespace {

// Codes of the split selectors.
enum SplitCode : uint8_t {
  kSplitByte = 0,
  kSplitComponent = 1,
  kSplitKeyValue = 2,
  kSplitPlus = 3,
  kSplitPercent = 4,
  kSplitEnd = 5,
};

using Selector = std::array<uint8_t, 256>;

constexpr Selector MakeSelector(char separator, char kv_separator,
                                bool plus_is_space, bool unescape) {
  Selector table{};
  table[0] = kSplitEnd;
  if (plus_is_space) table['+'] = kSplitPlus;
  if (unescape) table['%'] = kSplitPercent;
  table[static_cast<unsigned char>(separator)] = kSplitComponent;
  if (kv_separator != '\0') {
    table[static_cast<unsigned char>(kv_separator)] = kSplitKeyValue;
  }
  return table;
}

constexpr Selector kDefaultJumpSelector = MakeSelector('&', '=', true, true);
constexpr Selector kRawJumpSelector = MakeSelector('&', '=', false, false);

constexpr char kEmptyValue[] = "";

bool KeyIs(const char* component_key, absl::string_view key) {
  return absl::string_view(component_key) == key;
}

// The first value of `key` as a number read by `convert`, which must use
// all of it; else `default_value`.
template <typename T, typename Convert>
T ConvertValue(const char* value, T default_value, Convert convert) {
  if (value == nullptr || *value == '\0') return default_value;
  char* end = nullptr;
  const T result = convert(value, &end);
  return end != nullptr && *end == '\0' ? result : default_value;
}

}  // namespace

// ---- Splitting.

void URL::QueryComponentsOpt(char* out, int length, const char* text,
                             QueryComponentList* list, const uint8_t* selector,
                             KeepEmpty mode) {
  list->reserve(list->size() + 16);
  if (length <= 0) return;
  const bool drop_empty = mode == kDropEmptyComponents;
  const int last = length - 1;  // the terminating byte is not examined
  char* o = out;
  const char* key = o;
  const char* value = drop_empty ? kEmptyValue : nullptr;
  int component_start = 0;
  bool has_value = false;

  auto end_component = [&](int at) {
    if (!(drop_empty && at == component_start)) list->emplace_back(key, value);
    *o++ = '\0';
  };

  int i = 0;
  for (; i < last; ++i) {
    const char c = text[i];
    switch (selector[static_cast<unsigned char>(c)]) {
      case kSplitComponent:
        end_component(i);
        key = o;
        value = drop_empty ? kEmptyValue : nullptr;
        component_start = i + 1;
        has_value = false;
        break;
      case kSplitKeyValue:
        if (has_value) {
          *o++ = c;
        } else {
          has_value = true;
          *o++ = '\0';
          value = o;
        }
        break;
      case kSplitPlus:
        *o++ = ' ';
        break;
      case kSplitPercent: {
        const int high = i + 2 < last
                             ? webutil_url::internal::HexValue(text[i + 1])
                             : -1;
        const int low =
            high >= 0 ? webutil_url::internal::HexValue(text[i + 2]) : -1;
        if (low >= 0 && (high | low) != 0) {
          *o++ = static_cast<char>(high * 16 + low);
          i += 2;
        } else {
          *o++ = '%';
        }
        break;
      }
      case kSplitEnd:
        goto done;
      default:
        *o++ = c;
        break;
    }
  }
done:
  if (!(drop_empty && i == component_start)) list->emplace_back(key, value);
  *o = '\0';
}

URL::QueryComponentList* URL::QueryComponents(char* out, int length,
                                              const char* text,
                                              QueryComponentList* list,
                                              char separator,
                                              char kv_separator,
                                              bool plus_is_space,
                                              bool unescape) {
  const Selector selector =
      MakeSelector(separator, kv_separator, plus_is_space, unescape);
  QueryComponentsOpt(out, length, text, list, selector.data(),
                     kDropEmptyComponents);
  return list;
}

// ---- The cached lists.

char* URL::CopyQueryToScratch(QueryScratch* scratch) const {
  absl::string_view query = query_piece();
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  const size_t needed = std::max(query.size() + 1, query_.capacity);
  if (scratch->capacity < needed) {
    scratch->data.reset(new char[needed]);
    scratch->capacity = needed;
  }
  std::memcpy(scratch->data.get(), query.data(), query.size());
  scratch->data[query.size()] = '\0';
  return scratch->data.get();
}

const URL::QueryComponentList& URL::DecodedComponentsLocked() const {
  if (decoded_query_components_ == nullptr) {
    decoded_query_components_ = std::make_unique<QueryComponentList>();
    if (query_.size > 1) {
      char* text = CopyQueryToScratch(&decoded_query_scratch_);
      const int length = static_cast<int>(std::strlen(text)) + 1;
      QueryComponentsOpt(text, length, text, decoded_query_components_.get(),
                         kDefaultJumpSelector.data(), kDropEmptyComponents);
    }
  }
  return *decoded_query_components_;
}

const URL::QueryComponentList& URL::RawComponentsLocked() const {
  if (raw_query_components_ == nullptr) {
    raw_query_components_ = std::make_unique<QueryComponentList>();
    const KeepEmpty mode = keep_empty_query_components_
                               ? kKeepEmptyComponents
                               : kDropEmptyComponents;
    if (query_.size > (mode == kKeepEmptyComponents ? 0u : 1u)) {
      char* text = CopyQueryToScratch(&raw_query_scratch_);
      // The query's own length: it may hold an escaped NUL only as "%00".
      const int length = static_cast<int>(std::strlen(text)) + 1;
      QueryComponentsOpt(text, length, text, raw_query_components_.get(),
                         kRawJumpSelector.data(), mode);
    }
  }
  return *raw_query_components_;
}

const URL::QueryComponentList& URL::QueryComponents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return DecodedComponentsLocked();
}

const URL::QueryComponentList& URL::RawQueryComponents() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return RawComponentsLocked();
}

// ---- Reads.

const char* URL::NthValue(const QueryComponentList& list,
                          absl::string_view key, int n) {
  if (n < 0) return nullptr;
  for (const auto& component : list) {
    if (KeyIs(component.first, key) && n-- == 0) return component.second;
  }
  return nullptr;
}

const char* URL::GetQueryComponent(absl::string_view key) const {
  return NthValue(QueryComponents(), key, 0);
}

const char* URL::GetNthQueryComponent(absl::string_view key, int n) const {
  return NthValue(QueryComponents(), key, n);
}

const char* URL::GetNthRawQueryComponent(absl::string_view key, int n) const {
  return NthValue(RawQueryComponents(), key, n);
}

const char* URL::GetLastQueryComponent(absl::string_view key) const {
  const QueryComponentList& list = QueryComponents();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (KeyIs(it->first, key)) return it->second;
  }
  return nullptr;
}

const char* URL::GetQueryComponentDefault(absl::string_view key,
                                          const char* default_value) const {
  for (const auto& component : QueryComponents()) {
    if (KeyIs(component.first, key)) return component.second;
  }
  return default_value;
}

int URL::GetOccurrencesOfQueryComponent(absl::string_view key) const {
  int count = 0;
  for (const auto& component : QueryComponents()) {
    count += KeyIs(component.first, key);
  }
  return count;
}

int URL::GetOccurrencesOfRawQueryComponent(absl::string_view key) const {
  int count = 0;
  for (const auto& component : RawQueryComponents()) {
    count += KeyIs(component.first, key);
  }
  return count;
}

int32_t URL::GetIntQueryComponentDefault(absl::string_view key,
                                         int32_t default_value) const {
  return ConvertValue(GetQueryComponent(key), default_value,
                      [](const char* s, char** end) {
                        return strto32_adapter(s, end, 10);
                      });
}

int32_t URL::GetIntRawQueryComponentDefault(absl::string_view key,
                                            int32_t default_value) const {
  return ConvertValue(GetNthRawQueryComponent(key, 0), default_value,
                      [](const char* s, char** end) {
                        return strto32_adapter(s, end, 10);
                      });
}

int64_t URL::GetInt64QueryComponentDefault(absl::string_view key,
                                           int64_t default_value) const {
  return ConvertValue(GetQueryComponent(key), default_value,
                      [](const char* s, char** end) -> int64_t {
                        return std::strtoll(s, end, 10);
                      });
}

uint64_t URL::GetUint64QueryComponentDefault(absl::string_view key,
                                             uint64_t default_value) const {
  return ConvertValue(GetQueryComponent(key), default_value,
                      [](const char* s, char** end) -> uint64_t {
                        return std::strtoull(s, end, 0);
                      });
}

float URL::GetFloatQueryComponentDefault(absl::string_view key,
                                         float default_value) const {
  return ConvertValue(GetQueryComponent(key), default_value,
                      [](const char* s, char** end) {
                        return static_cast<float>(std::strtod(s, end));
                      });
}

double URL::GetDoubleQueryComponentDefault(absl::string_view key,
                                           double default_value) const {
  return ConvertValue(GetQueryComponent(key), default_value,
                      [](const char* s, char** end) {
                        return static_cast<double>(std::strtold(s, end));
                      });
}

bool URL::GetBoolQueryComponentDefault(absl::string_view key,
                                       bool default_value) const {
  const char* value = GetQueryComponent(key);
  if (value == nullptr || *value == '\0') return default_value;
  if (std::strcmp(value, "on") == 0) return true;
  return VANTRx_strings::ParseLeadingBoolValue(value, default_value);
}

// ---- Edits.

template <typename Edit>
void URL::EditQuery(Edit edit) {
  std::lock_guard<std::mutex> lock(mutex_);
  QueryViews views;
  for (const auto& component : RawComponentsLocked()) {
    views.emplace_back(component.first,
                       component.second == nullptr
                           ? absl::string_view()
                           : absl::string_view(component.second));
  }
  edit(&views);
  std::string text;
  for (const auto& view : views) {
    text.push_back(text.empty() ? '?' : '&');
    text.append(view.first.data(), view.first.size());
    if (view.second.data() != nullptr || !keep_empty_query_components_) {
      text.push_back('=');
      text.append(view.second.data(), view.second.size());
    }
  }
  ResetQueryComponentsLocked();
  SetComponent(text, 0, query_map_, &query_);
  MarkParsedIfStored(!text.empty());
}

void URL::AddQueryComponent(absl::string_view key, absl::string_view value) {
  // A present value, even when empty.
  if (value.data() == nullptr) value = kEmptyValue;
  EditQuery([&](QueryViews* views) { views->emplace_back(key, value); });
}

void URL::AddQueryComponentEscaped(absl::string_view key,
                                   absl::string_view value) {
  AddQueryComponent(key, webutil_url::EscapeString(value));
}

void URL::AddIntQueryComponent(absl::string_view key, int32_t value) {
  AddQueryComponent(key, absl::StrCat(value));
}

void URL::SetNthQueryComponent(absl::string_view key, int n,
                               absl::string_view value) {
  if (value.data() == nullptr) value = kEmptyValue;
  EditQuery([&](QueryViews* views) {
    int seen = 0;
    for (auto& view : *views) {
      if (view.first == key && seen++ == n) {
        view.second = value;
        return;
      }
    }
    views->emplace_back(key, value);
  });
}

void URL::SetQueryComponent(absl::string_view key, absl::string_view value) {
  SetNthQueryComponent(key, 0, value);
}

void URL::SetNthQueryComponentEscaped(absl::string_view key, int n,
                                      absl::string_view value) {
  SetNthQueryComponent(key, n, webutil_url::EscapeString(value));
}

void URL::SetQueryComponentEscaped(absl::string_view key,
                                   absl::string_view value) {
  SetNthQueryComponentEscaped(key, 0, value);
}

void URL::SetIntQueryComponent(absl::string_view key, int32_t value) {
  SetQueryComponent(key, absl::StrCat(value));
}

void URL::SetInt64QueryComponent(absl::string_view key, int64_t value) {
  SetQueryComponent(key, absl::StrCat(value));
}

void URL::SetUint64QueryComponent(absl::string_view key, uint64_t value) {
  SetQueryComponent(key, absl::StrCat(value));
}

bool URL::DeleteNthQueryComponent(absl::string_view key, int n) {
  bool deleted = false;
  EditQuery([&](QueryViews* views) {
    int seen = 0;
    for (auto it = views->begin(); it != views->end(); ++it) {
      if (it->first == key && seen++ == n) {
        views->erase(it);
        deleted = true;
        return;
      }
    }
  });
  return deleted;
}

bool URL::DeleteQueryComponent(absl::string_view key) {
  return DeleteNthQueryComponent(key, 0);
}

int URL::DeleteAllQueryComponents(absl::string_view key) {
  int deleted = 0;
  EditQuery([&](QueryViews* views) {
    const size_t before = views->size();
    views->erase(std::remove_if(views->begin(), views->end(),
                                [&](const auto& view) {
                                  return view.first == key;
                                }),
                 views->end());
    deleted = static_cast<int>(before - views->size());
  });
  return deleted;
}

void URL::ReassembleFromRawQueryComponents(
    const QueryComponentList& components) {
  // Views first: `components` may be this URL's own raw list.
  QueryViews replacement;
  for (const auto& component : components) {
    replacement.emplace_back(
        component.first == nullptr ? absl::string_view(kEmptyValue)
                                   : absl::string_view(component.first),
        component.second == nullptr ? absl::string_view()
                                    : absl::string_view(component.second));
  }
  EditQuery([&](QueryViews* views) { *views = std::move(replacement); });
}

void URL::QueryComponentsHandleMeta() {
  std::lock_guard<std::mutex> lock(mutex_);
  DecodedComponentsLocked();
  // A run repeats only for a new non-empty "meta" value; each run decodes
  // the values once more, and a split value is shorter than its "meta=",
  // so the expansion ends.
  bool again = true;
  while (again) {
    again = false;
    bool has_meta = false;
    for (const auto& component : *decoded_query_components_) {
      has_meta |= KeyIs(component.first, "meta");
    }
    if (!has_meta) return;
    QueryComponentList expanded;
    for (const auto& component : *decoded_query_components_) {
      if (!KeyIs(component.first, "meta") || component.second == nullptr ||
          *component.second == '\0') {
        expanded.push_back(component);
        continue;
      }
      // The value lies in the scratch copy: split it in place.
      char* value = const_cast<char*>(component.second);
      const size_t first_new = expanded.size();
      QueryComponentsOpt(value, static_cast<int>(std::strlen(value)) + 1, value,
                         &expanded, kDefaultJumpSelector.data(),
                         kDropEmptyComponents);
      for (size_t i = first_new; i < expanded.size(); ++i) {
        again |= KeyIs(expanded[i].first, "meta") &&
                 expanded[i].second != nullptr && *expanded[i].second != '\0';
      }
    }
    *decoded_query_components_ = std::move(expanded);
  }
}
