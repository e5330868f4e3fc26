#include "strings/split.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "strings/strtoint.h"

namespace VANTRx_strings {
namespace {

// Shared body of the typed token splitters: `convert(text, &end)`.
template <typename T, typename Convert>
bool SplitOneToken(const char** source, const char* delim, T* value,
                   Convert convert) {
  if (*source == nullptr) return false;
  char* end = nullptr;
  *value = convert(*source, &end);
  if (end == *source) return false;
  if (*end == '\0') {
    *source = nullptr;
    return true;
  }
  if (strchr(delim, *end) == nullptr) return false;
  *source = end + 1;
  return true;
}

template <typename T>
T ClampTo(long v) {
  if (v < std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
  if (v > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
  return static_cast<T>(v);
}

// Appends whitespace-separated values read by `read(text, &end)`.
template <typename T, typename Read>
const char* SplitLeadingValues(const char* text, std::vector<T>* values,
                               Read read) {
  while (true) {
    char* end = nullptr;
    const T value = read(text, &end);
    if (end == text) return text;
    values->push_back(value);
    text = end;
    if (!absl::ascii_isspace(static_cast<unsigned char>(*text))) return text;
  }
}

}  // namespace

std::string SplitOneStringToken(const char** source, const char* delim) {
  if (*source == nullptr) return std::string();
  const char* start = *source;
  const char* found = delim[0] != '\0' && delim[1] == '\0'
                          ? strchr(start, delim[0])
                          : strpbrk(start, delim);
  if (found == nullptr) {
    *source = nullptr;
    return std::string(start);
  }
  *source = found + 1;
  return std::string(start, found - start);
}

bool SplitOneIntToken(const char** source, const char* delim, int* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strto32_adapter(s, end, 0);
  });
}

bool SplitOneInt32Token(const char** source, const char* delim, int32_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strto32_adapter(s, end, 0);
  });
}

bool SplitOneUint32Token(const char** source, const char* delim, uint32_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strtou32_adapter(s, end, 0);
  });
}

bool SplitOneInt64Token(const char** source, const char* delim, int64_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return static_cast<int64_t>(strtoll(s, end, 0));
  });
}

bool SplitOneUint64Token(const char** source, const char* delim, uint64_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return static_cast<uint64_t>(strtoull(s, end, 0));
  });
}

bool SplitOneDoubleToken(const char** source, const char* delim, double* value) {
  return SplitOneToken(source, delim, value,
                       [](const char* s, char** end) { return strtod(s, end); });
}

bool SplitOneFloatToken(const char** source, const char* delim, float* value) {
  return SplitOneToken(source, delim, value,
                       [](const char* s, char** end) { return strtof(s, end); });
}

bool SplitOneDecimalIntToken(const char** source, const char* delim, int* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strto32_adapter(s, end, 10);
  });
}

bool SplitOneDecimalInt32Token(const char** source, const char* delim,
                               int32_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strto32_adapter(s, end, 10);
  });
}

bool SplitOneDecimalUint32Token(const char** source, const char* delim,
                                uint32_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strtou32_adapter(s, end, 10);
  });
}

bool SplitOneDecimalInt64Token(const char** source, const char* delim,
                               int64_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return static_cast<int64_t>(strtoll(s, end, 10));
  });
}

bool SplitOneDecimalUint64Token(const char** source, const char* delim,
                                uint64_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return static_cast<uint64_t>(strtoull(s, end, 10));
  });
}

bool SplitOneHexUint32Token(const char** source, const char* delim,
                            uint32_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return strtou32_adapter(s, end, 16);
  });
}

bool SplitOneHexUint64Token(const char** source, const char* delim,
                            uint64_t* value) {
  return SplitOneToken(source, delim, value, [](const char* s, char** end) {
    return static_cast<uint64_t>(strtoull(s, end, 16));
  });
}

bool SplitRange(absl::string_view text, int* from, int* to) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (absl::ascii_isspace(static_cast<unsigned char>(text[i]))) {
      text = text.substr(0, i);
      break;
    }
  }
  const size_t dash = text.find('-');
  if (dash == absl::string_view::npos) {
    if (text.empty()) return true;
    int value;
    if (!absl::SimpleAtoi(text, &value)) return false;
    *from = value;
    return true;
  }
  const absl::string_view first = text.substr(0, dash);
  const absl::string_view second = text.substr(dash + 1);
  int first_value = 0;
  int second_value = 0;
  if (!first.empty() && !absl::SimpleAtoi(first, &first_value)) return false;
  if (!second.empty() && !absl::SimpleAtoi(second, &second_value)) return false;
  if (!first.empty()) *from = first_value;
  if (!second.empty()) *to = second_value;
  return true;
}

const char* SplitLeadingDec32Values(const char* text,
                                    std::vector<int32_t>* values) {
  return SplitLeadingValues(text, values, [](const char* s, char** end) {
    return ClampTo<int32_t>(strtol(s, end, 10));
  });
}

const char* SplitLeadingDec64Values(const char* text,
                                    std::vector<int64_t>* values) {
  return SplitLeadingValues(text, values, [](const char* s, char** end) {
    return static_cast<int64_t>(strtoll(s, end, 10));
  });
}

bool DictionaryParse(
    absl::string_view text,
    absl::FunctionRef<void(absl::string_view key, absl::string_view value)>
        callback) {
  if (text.data() == nullptr) return true;
  for (const absl::string_view piece : absl::StrSplit(text, ',')) {
    const size_t colon = piece.find(':');
    if (colon == absl::string_view::npos ||
        piece.find(':', colon + 1) != absl::string_view::npos) {
      return false;
    }
    callback(piece.substr(0, colon), piece.substr(colon + 1));
  }
  return true;
}

bool DictionaryParse(absl::string_view text,
                     std::vector<std::pair<std::string, std::string>>* items) {
  return DictionaryParse(text, [items](absl::string_view key,
                                       absl::string_view value) {
    items->emplace_back(std::string(key), std::string(value));
  });
}

bool SplitStringIntoKeyValues(const std::string& line,
                              const std::string& key_value_delimiters,
                              const std::string& value_value_delimiters,
                              std::string* key, std::vector<std::string>* values) {
  key->clear();
  values->clear();
  const size_t key_end = line.find_first_of(key_value_delimiters);
  if (key_end == std::string::npos) {
    VLOG(1) << "cannot parse key from line: " << line;
    return false;
  }
  key->assign(line, 0, key_end);
  const size_t value_start = line.find_first_not_of(key_value_delimiters, key_end);
  if (value_start == std::string::npos) {
    VLOG(1) << "cannot parse value from line: " << line;
    return false;
  }
  const absl::string_view rest = absl::string_view(line).substr(value_start);
  if (value_value_delimiters.empty()) {
    values->emplace_back(rest);
    return true;
  }
  *values = absl::StrSplit(rest, absl::ByAnyChar(value_value_delimiters),
                           absl::SkipEmpty());
  if (values->empty()) {
    VLOG(1) << "cannot parse value from line: " << line;
    return false;
  }
  return true;
}

bool SplitStringIntoKeyValuePairs(
    const std::string& line, const std::string& key_value_delimiters,
    const std::string& key_value_pair_delimiters,
    std::vector<std::pair<std::string, std::string>>* kv_pairs) {
  kv_pairs->clear();
  std::vector<std::string> pieces;
  if (key_value_pair_delimiters.empty()) {
    pieces.push_back(line);
  } else {
    pieces = absl::StrSplit(line, absl::ByAnyChar(key_value_pair_delimiters),
                            absl::SkipEmpty());
  }
  bool success = true;
  std::string key;
  std::vector<std::string> values;
  for (const std::string& piece : pieces) {
    if (!SplitStringIntoKeyValues(piece, key_value_delimiters, "", &key, &values)) {
      success = false;
    }
    kv_pairs->emplace_back(key, values.empty() ? std::string() : values[0]);
  }
  return success;
}

}  // namespace VANTRx_strings
