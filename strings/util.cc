#include "strings/util.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_replace.h"
#include "strings/memutil.h"
#include "strings/strtoint.h"

namespace {

bool IsSpace(char c) { return absl::ascii_isspace(static_cast<unsigned char>(c)); }
bool IsAlnum(char c) { return absl::ascii_isalnum(static_cast<unsigned char>(c)); }
char Lower(char c) { return absl::ascii_tolower(static_cast<unsigned char>(c)); }

// Compares n bytes ignoring ASCII case; both must have them.
bool CaseEqual(const char* a, const char* b, size_t n) {
  return VANTRx_strings::memcasecmp(a, b, n) == 0;
}

}  // namespace

void VANTRx_StringReplace(absl::string_view s, absl::string_view oldsub,
                          absl::string_view newsub, bool replace_all,
                          std::string* res) {
  if (oldsub.empty()) {
    res->append(s.data(), s.size());
    return;
  }
  size_t start = 0;
  while (true) {
    const size_t pos = s.find(oldsub, start);
    if (pos == absl::string_view::npos) break;
    res->append(s.data() + start, pos - start);
    res->append(newsub.data(), newsub.size());
    start = pos + oldsub.size();
    if (!replace_all) break;
  }
  res->append(s.data() + start, s.size() - start);
}

std::string VANTRx_StringReplace(absl::string_view s, absl::string_view oldsub,
                                 absl::string_view newsub, bool replace_all) {
  std::string result;
  VANTRx_StringReplace(s, oldsub, newsub, replace_all, &result);
  return result;
}

namespace VANTRx_strings {

std::string GlobalReplaceSubstrings(
    absl::string_view s,
    std::initializer_list<std::pair<absl::string_view, absl::string_view>>
        replacements) {
  return absl::StrReplaceAll(s, replacements);
}

int32_t ParseInt32Prefix(absl::string_view text, size_t* consumed, int base) {
  const std::string copy(text);
  char* end = nullptr;
  const int32_t value = strto32_adapter(copy.c_str(), &end, base);
  if (consumed != nullptr) *consumed = static_cast<size_t>(end - copy.c_str());
  return value;
}

int64_t ParseInt64Prefix(absl::string_view text, size_t* consumed, int base) {
  const std::string copy(text);
  char* end = nullptr;
  const int64_t value = strtoll(copy.c_str(), &end, base);
  if (consumed != nullptr) *consumed = static_cast<size_t>(end - copy.c_str());
  return value;
}

bool StripTrailingNewline(std::string* s) {
  if (s->empty() || s->back() != '\n') return false;
  s->pop_back();
  if (!s->empty() && s->back() == '\r') s->pop_back();
  return true;
}

void StripBrackets(char left, char right, std::string* s) {
  size_t start = 0;
  while ((start = s->find(left, start)) != std::string::npos) {
    const size_t end = s->find(right, start + 1);
    if (end == std::string::npos) return;
    s->erase(start, end - start + 1);
  }
}

void StripCurlyBraces(std::string* s) { StripBrackets('{', '}', s); }

void StripMarkupTags(std::string* s) {
  size_t start = 0;
  while ((start = s->find('<', start)) != std::string::npos) {
    const size_t end = s->find('>', start + 1);
    s->erase(start, end == std::string::npos ? std::string::npos : end - start + 1);
  }
}

std::string OutputWithMarkupTagsStripped(const std::string& s) {
  std::string result(s);
  StripMarkupTags(&result);
  return result;
}

size_t TrimStringLeft(absl::string_view* s, absl::string_view chars) {
  size_t n = 0;
  while (n < s->size() && chars.find((*s)[n]) != absl::string_view::npos) ++n;
  s->remove_prefix(n);
  return n;
}

size_t TrimStringRight(absl::string_view* s, absl::string_view chars) {
  size_t n = 0;
  while (n < s->size() &&
         chars.find((*s)[s->size() - 1 - n]) != absl::string_view::npos) {
    ++n;
  }
  s->remove_suffix(n);
  return n;
}

size_t TrimStringLeft(std::string* s, absl::string_view chars) {
  absl::string_view view(*s);
  const size_t n = TrimStringLeft(&view, chars);
  s->erase(0, n);
  return n;
}

size_t TrimStringRight(std::string* s, absl::string_view chars) {
  absl::string_view view(*s);
  const size_t n = TrimStringRight(&view, chars);
  s->resize(s->size() - n);
  return n;
}

int strrm(char* s, char c) {
  const int len = memrm(s, static_cast<int>(strlen(s)), c);
  s[len] = '\0';
  return len;
}

int memrm(char* p, int len, char c) {
  char* const end = std::remove(p, p + len, c);
  return static_cast<int>(end - p);
}

int strrmm(char* s, const char* chars) {
  char* out = s;
  for (const char* in = s; *in != '\0'; ++in) {
    if (strchr(chars, *in) == nullptr) *out++ = *in;
  }
  *out = '\0';
  return static_cast<int>(out - s);
}

int strrmm(std::string* s, const std::string& chars) {
  if (!s->empty() && !chars.empty()) {
    s->erase(std::remove_if(s->begin(), s->end(),
                            [&chars](char c) {
                              return chars.find(c) != std::string::npos;
                            }),
             s->end());
  }
  return static_cast<int>(s->size());
}

int StripDupCharacters(std::string* s, char c, int start) {
  const size_t from = static_cast<size_t>(std::max(start, 0));
  if (from >= s->size()) return 0;
  size_t out = from;
  for (size_t in = from; in < s->size(); ++in) {
    if ((*s)[in] == c && out > from && (*s)[out - 1] == c) continue;
    (*s)[out++] = (*s)[in];
  }
  const int removed = static_cast<int>(s->size() - out);
  s->resize(out);
  return removed;
}

void TrimRunsInString(std::string* s, absl::string_view chars) {
  if (chars.empty()) return;
  TrimStringLeft(s, chars);
  TrimStringRight(s, chars);
  std::string result;
  result.reserve(s->size());
  bool in_run = false;
  for (const char c : *s) {
    if (chars.find(c) == absl::string_view::npos) {
      result.push_back(c);
      in_run = false;
    } else if (!in_run) {
      result.push_back(chars[0]);
      in_run = true;
    }
  }
  s->swap(result);
}

void RemoveNullsInString(std::string* s) {
  s->erase(std::remove(s->begin(), s->end(), '\0'), s->end());
}

bool IsPrint(absl::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return c >= 0x20 && c <= 0x7E; });
}

absl::string_view ScanForFirstWord(absl::string_view input) {
  size_t start = 0;
  while (start < input.size() && IsSpace(input[start])) ++start;
  size_t end = start;
  while (end < input.size() && !IsSpace(input[end])) ++end;
  return input.substr(start, end - start);
}

absl::string_view FindEol(absl::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') return s.substr(i, 1);
    if (s[i] == '\r') {
      return s.substr(i, i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1);
    }
  }
  return s.substr(s.size());
}

bool ContainsWhitespace(absl::string_view s) {
  return std::any_of(s.begin(), s.end(), IsSpace);
}

}  // namespace VANTRx_strings

const char* strnstr(const char* haystack, const char* needle, size_t n) {
  const size_t needle_len = strlen(needle);
  if (needle_len == 0) return haystack;
  const size_t hay_len = strnlen(haystack, n);
  if (needle_len > hay_len) return nullptr;
  return VANTRx_strings::memmatch(haystack, hay_len, needle, needle_len);
}

const char* strnprefix(const char* s, int n, const char* prefix, int plen) {
  if (plen > n || memcmp(s, prefix, plen) != 0) return nullptr;
  return s + plen;
}

const char* strncaseprefix(const char* s, int n, const char* prefix, int plen) {
  if (plen > n || !CaseEqual(s, prefix, plen)) return nullptr;
  return s + plen;
}

const char* strcasesuffix(const char* s, const char* suffix) {
  return strncasesuffix(s, static_cast<int>(strlen(s)), suffix,
                        static_cast<int>(strlen(suffix)));
}

const char* strnsuffix(const char* s, int n, const char* suffix, int slen) {
  if (slen > n || memcmp(s + n - slen, suffix, slen) != 0) return nullptr;
  return s + n - slen;
}

const char* strncasesuffix(const char* s, int n, const char* suffix, int slen) {
  if (slen > n || !CaseEqual(s + n - slen, suffix, slen)) return nullptr;
  return s + n - slen;
}

const char* strchrnth(const char* s, char c, int n) {
  if (s == nullptr) return nullptr;
  if (n <= 0) return s;
  const char* p = s;
  for (int i = 0; i < n; ++i) {
    p = strchr(i == 0 ? p : p + 1, c);
    if (p == nullptr) return nullptr;
  }
  return p;
}

const char* AdjustedLastPos(const char* s, char c, int n) {
  if (s == nullptr) return nullptr;
  const char* nth = n > 0 ? strchrnth(s, c, n) : nullptr;
  return nth != nullptr ? nth : strrchr(s, c);
}

bool IsAscii(const char* p, int len) {
  for (int i = 0; i < len; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  return true;
}

const char* gstrcasestr(const char* haystack, const char* needle) {
  const size_t needle_len = strlen(needle);
  for (const char* p = haystack;; ++p) {
    if (strncasecmp(p, needle, needle_len) == 0) return p;
    if (*p == '\0') return nullptr;
  }
}

const char* gstrncasestr(const char* haystack, const char* needle, size_t n) {
  const size_t needle_len = strlen(needle);
  if (needle_len == 0) return haystack;
  const size_t hay_len = strnlen(haystack, n);
  if (needle_len > hay_len) return nullptr;
  return VANTRx_strings::int_memmatch<false>(haystack, hay_len, needle,
                                             needle_len);
}

const char* gstrncasestr_split(const char* haystack, const char* prefix, char c,
                               const char* suffix, size_t n) {
  const size_t prefix_len = prefix == nullptr ? 0 : strlen(prefix);
  const size_t suffix_len = suffix == nullptr ? 0 : strlen(suffix);
  if (prefix_len + suffix_len >= n) return nullptr;
  // The search also ends at the haystack's terminator.
  const size_t len = strnlen(haystack, n);
  // `c` may stand at positions prefix_len .. len - suffix_len - 1.
  for (size_t i = prefix_len; i + suffix_len < len; ++i) {
    if (haystack[i] != c) continue;
    if (CaseEqual(haystack + i + 1, suffix == nullptr ? "" : suffix, suffix_len) &&
        CaseEqual(haystack + i - prefix_len, prefix == nullptr ? "" : prefix,
                  prefix_len)) {
      return haystack + i - prefix_len;
    }
  }
  return nullptr;
}

const char* strcasestr_alnum(const char* haystack, const char* needle) {
  const char* first = needle;
  while (*first != '\0' && !IsAlnum(*first)) ++first;
  if (*first == '\0') return haystack;
  for (const char* start = haystack; *start != '\0'; ++start) {
    if (!IsAlnum(*start)) continue;
    const char* h = start;
    const char* p = first;
    while (true) {
      while (*p != '\0' && !IsAlnum(*p)) ++p;
      if (*p == '\0') return start;
      while (*h != '\0' && !IsAlnum(*h)) ++h;
      if (*h == '\0') return nullptr;  // no later start can match either
      if (Lower(*h) != Lower(*p)) break;
      ++h;
      ++p;
    }
  }
  return nullptr;
}

int CountSubstring(absl::string_view text, absl::string_view substring) {
  CHECK_GT(substring.length(), 0);
  int count = 0;
  for (size_t pos = text.find(substring); pos != absl::string_view::npos;
       pos = text.find(substring, pos + 1)) {
    ++count;
  }
  return count;
}

const char* strstr_delimited(const char* haystack, const char* needle, char d) {
  if (haystack == nullptr || needle == nullptr) return nullptr;
  const size_t needle_len = strlen(needle);
  if (needle_len == 0) return haystack;
  for (const char* field = haystack;;) {
    const char* end = strchr(field, d);
    const size_t len = end == nullptr ? strlen(field) : static_cast<size_t>(end - field);
    if (len == needle_len && memcmp(field, needle, len) == 0) return field;
    if (end == nullptr) return nullptr;
    field = end + 1;
  }
}

char* gstrsep(char** stringp, const char* delim) {
  char* token = *stringp;
  if (token == nullptr) return nullptr;
  char* end = token + strcspn(token, delim);
  if (*end == '\0') {
    *stringp = nullptr;
  } else {
    *end = '\0';
    *stringp = end + 1;
  }
  return token;
}

char* strdup_with_new(const char* s) {
  return s == nullptr ? nullptr : strndup_with_new(s, strlen(s));
}

char* strndup_with_new(const char* s, size_t n) {
  if (s == nullptr) return nullptr;
  const size_t len = strnlen(s, n);
  char* copy = new char[n + 1];
  memcpy(copy, s, len);
  copy[len] = '\0';
  return copy;
}

const char* ScanForFirstWord(const char* the_string, const char** end_ptr) {
  CHECK(end_ptr != nullptr) << "Precondition violated";
  if (the_string == nullptr) return nullptr;
  const char* start = the_string;
  while (IsSpace(*start)) ++start;
  if (*start == '\0') return nullptr;
  const char* end = start;
  while (*end != '\0' && !IsSpace(*end)) ++end;
  *end_ptr = end;
  return start;
}

const char* AdvanceIdentifier(const char* s) {
  if (!(absl::ascii_isalpha(static_cast<unsigned char>(*s)) || *s == '_')) {
    return nullptr;
  }
  ++s;
  while (IsAlnum(*s) || *s == '_') ++s;
  return s;
}

bool IsIdentifier(const char* s) {
  const char* end = AdvanceIdentifier(s);
  return end != nullptr && *end == '\0';
}

bool AdvanceIdentifier(absl::string_view* s) {
  if (s->empty() ||
      !(absl::ascii_isalpha(static_cast<unsigned char>(s->front())) || s->front() == '_')) {
    return false;
  }
  size_t n = 1;
  while (n < s->size() && (IsAlnum((*s)[n]) || (*s)[n] == '_')) ++n;
  s->remove_prefix(n);
  return true;
}

bool IsIdentifier(absl::string_view s) {
  return AdvanceIdentifier(&s) && s.empty();
}

void UniformInsertString(std::string* s, int interval, const char* sep) {
  const size_t sep_len = strlen(sep);
  if (interval <= 0 || sep_len == 0 || s->size() <= static_cast<size_t>(interval)) {
    return;
  }
  const size_t step = static_cast<size_t>(interval);
  std::string result;
  result.reserve(s->size() + (s->size() - 1) / step * sep_len);
  for (size_t i = 0; i < s->size(); i += step) {
    if (i > 0) result.append(sep, sep_len);
    result.append(*s, i, step);
  }
  s->swap(result);
}

size_t FindNth(absl::string_view s, char c, int n) {
  if (n <= 0) return absl::string_view::npos;
  size_t pos = absl::string_view::npos;
  for (int i = 0; i < n; ++i) {
    pos = s.find(c, pos == absl::string_view::npos ? 0 : pos + 1);
    if (pos == absl::string_view::npos) return pos;
  }
  return pos;
}

size_t ReverseFindNth(absl::string_view s, char c, int n) {
  if (n <= 0) return absl::string_view::npos;
  size_t end = s.size();
  for (int i = 0; i < n; ++i) {
    if (end == 0) return absl::string_view::npos;
    const size_t pos = s.rfind(c, end - 1);
    if (pos == absl::string_view::npos) return pos;
    end = pos;
  }
  return end;
}

bool OnlyWhitespace(absl::string_view s) {
  return std::all_of(s.begin(), s.end(), IsSpace);
}

void PrefixSuccessor(std::string* s) {
  while (!s->empty() && static_cast<unsigned char>(s->back()) == 0xFF) {
    s->pop_back();
  }
  if (!s->empty()) s->back() = static_cast<char>(s->back() + 1);
}

std::string ImmediateSuccessor(absl::string_view s) {
  std::string result(s);
  result.push_back('\0');
  return result;
}

void FindShortestSeparator(absl::string_view start, absl::string_view limit,
                           std::string* separator) {
  const size_t common = std::min(start.size(), limit.size());
  size_t diff = 0;
  while (diff < common && start[diff] == limit[diff]) ++diff;
  separator->assign(start.data(), start.size());
  if (diff >= common || diff + 1 >= start.size()) return;
  const unsigned char byte = static_cast<unsigned char>(start[diff]);
  if (byte == 0xFF) return;
  std::string candidate(start.substr(0, diff));
  candidate.push_back(static_cast<char>(byte + 1));
  if (absl::string_view(candidate) < limit) separator->swap(candidate);
}

int SafeSnprintf(char* str, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(str, size, format, args);
  va_end(args);
  if (n < 0 || static_cast<size_t>(n) >= size) return 0;
  return n;
}

bool GetlineFromStdioFile(FILE* file, std::string* str, char delim) {
  str->clear();
  while (true) {
    const int c = getc(file);
    if (c == EOF) return false;
    if (c == static_cast<unsigned char>(delim)) return true;
    str->push_back(static_cast<char>(c));
  }
}
