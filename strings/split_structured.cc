// Escaped and structured splitting, clipping, line wrapping and CSV line
// splitting (declared in strings/split.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "strings/split.h"

namespace VANTRx_strings {

const char kCutStr[] = "...";

namespace {

constexpr char kCheckSource[] = "strings/split";

bool IsAsciiSpace(char c) {
  return absl::ascii_isspace(static_cast<unsigned char>(c));
}

// Calls `emit(piece)` for each piece; `keep_empty` keeps empty pieces.
template <typename IsDelimiter, typename Emit>
void SplitWithEscaping(absl::string_view text, IsDelimiter delimiter_check,
                       bool keep_empty, Emit emit) {
  CHECK(!delimiter_check('\\')).AtLocation(kCheckSource, __LINE__)
      << "\\ is not allowed as a delimiter.";
  std::string piece;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (delimiter_check(static_cast<unsigned char>(c))) {
      if (keep_empty || !piece.empty()) emit(std::move(piece));
      piece.clear();
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        piece.push_back('\\');
        break;
      }
      const char next = text[i + 1];
      if (next != '\\' && !delimiter_check(static_cast<unsigned char>(next))) {
        piece.push_back('\\');
      }
      piece.push_back(next);
      ++i;
    } else {
      piece.push_back(c);
    }
  }
  if (keep_empty || !piece.empty()) emit(std::move(piece));
}

auto SingleDelimiter(unsigned char delim) {
  return [delim](unsigned char c) { return c == delim; };
}

auto DelimiterSet(const ztl::Charmap& delims) {
  return [&delims](unsigned char c) { return delims.contains(c); };
}

// Walks the structured line; `on_delimiter(pos)` ends a column at `pos`.
// Returns the offset of the error, or npos on success.
template <typename OnDelimiter>
size_t WalkStructuredLine(absl::string_view line, char delimiter,
                          const char* symbol_pairs, bool with_escapes,
                          OnDelimiter on_delimiter) {
  bool is_opening[256] = {};
  char closer_of[256] = {};
  bool is_closing[256] = {};
  for (const char* p = symbol_pairs; *p != '\0'; p += 2) {
    const unsigned char open = static_cast<unsigned char>(p[0]);
    const char close = p[1] != '\0' ? p[1] : p[0];
    is_opening[open] = true;
    closer_of[open] = close;
    is_closing[static_cast<unsigned char>(close)] = true;
    if (p[1] == '\0') break;
  }
  std::vector<char> expected;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const unsigned char b = static_cast<unsigned char>(c);
    if (with_escapes && c == '\\') {
      ++i;  // the next character is taken as it is
      continue;
    }
    if (c == delimiter && expected.empty()) {
      on_delimiter(i);
    } else if (!expected.empty() && c == expected.back()) {
      expected.pop_back();
    } else if (is_opening[b]) {
      expected.push_back(closer_of[b]);
    } else if (is_closing[b]) {
      return i;
    }
  }
  return expected.empty() ? absl::string_view::npos : line.size();
}

char* SplitStructuredInPlace(char* line, char delimiter,
                             const char* symbol_pairs, bool with_escapes,
                             std::vector<char*>* cols) {
  CHECK(cols != nullptr).AtLocation(kCheckSource, __LINE__);
  cols->push_back(line);
  const size_t error = WalkStructuredLine(
      absl::string_view(line, std::strlen(line)), delimiter, symbol_pairs,
      with_escapes, [line, cols](size_t pos) {
        line[pos] = '\0';
        cols->push_back(line + pos + 1);
      });
  return error == absl::string_view::npos ? nullptr : line + error;
}

bool SplitStructuredView(absl::string_view line, char delimiter,
                         const char* symbol_pairs, bool with_escapes,
                         std::vector<absl::string_view>* cols) {
  CHECK(cols != nullptr).AtLocation(kCheckSource, __LINE__);
  size_t column_start = 0;
  const size_t error = WalkStructuredLine(
      line, delimiter, symbol_pairs, with_escapes,
      [line, cols, &column_start](size_t pos) {
        cols->push_back(line.substr(column_start, pos - column_start));
        column_start = pos + 1;
      });
  // The last column runs to the end of the line, as a C string would.
  cols->push_back(line.substr(column_start));
  return error == absl::string_view::npos;
}

}  // namespace

void SplitStringWithEscaping(absl::string_view text, unsigned char delim,
                             std::vector<std::string>* result) {
  SplitWithEscaping(text, SingleDelimiter(delim), false,
                    [result](std::string p) { result->push_back(std::move(p)); });
}

void SplitStringWithEscaping(absl::string_view text,
                             const ztl::Charmap& delims,
                             std::vector<std::string>* result) {
  SplitWithEscaping(text, DelimiterSet(delims), false,
                    [result](std::string p) { result->push_back(std::move(p)); });
}

void SplitStringWithEscapingAllowEmpty(absl::string_view text,
                                       unsigned char delim,
                                       std::vector<std::string>* result) {
  SplitWithEscaping(text, SingleDelimiter(delim), true,
                    [result](std::string p) { result->push_back(std::move(p)); });
}

void SplitStringWithEscapingAllowEmpty(absl::string_view text,
                                       const ztl::Charmap& delims,
                                       std::vector<std::string>* result) {
  SplitWithEscaping(text, DelimiterSet(delims), true,
                    [result](std::string p) { result->push_back(std::move(p)); });
}

void SplitStringWithEscapingToSet(absl::string_view text, unsigned char delim,
                                  std::set<std::string>* result) {
  SplitWithEscaping(text, SingleDelimiter(delim), false,
                    [result](std::string p) { result->insert(std::move(p)); });
}

void SplitStringWithEscapingToSet(absl::string_view text,
                                  const ztl::Charmap& delims,
                                  std::set<std::string>* result) {
  SplitWithEscaping(text, DelimiterSet(delims), false,
                    [result](std::string p) { result->insert(std::move(p)); });
}

char* SplitStructuredLine(char* line, char delimiter, const char* symbol_pairs,
                          std::vector<char*>* cols) {
  return SplitStructuredInPlace(line, delimiter, symbol_pairs, false, cols);
}

bool SplitStructuredLine(absl::string_view line, char delimiter,
                         const char* symbol_pairs,
                         std::vector<absl::string_view>* cols) {
  return SplitStructuredView(line, delimiter, symbol_pairs, false, cols);
}

char* SplitStructuredLineWithEscapes(char* line, char delimiter,
                                     const char* symbol_pairs,
                                     std::vector<char*>* cols) {
  return SplitStructuredInPlace(line, delimiter, symbol_pairs, true, cols);
}

bool SplitStructuredLineWithEscapes(absl::string_view line, char delimiter,
                                    const char* symbol_pairs,
                                    std::vector<absl::string_view>* cols) {
  return SplitStructuredView(line, delimiter, symbol_pairs, true, cols);
}

long ClipStringHelper(const char* str, long max_len, bool use_ellipsis) {
  // A negative limit shows nothing rather than cutting before the text.
  if (max_len < 0) max_len = 0;
  const long n = (use_ellipsis && max_len > 3) ? max_len - 3 : max_len;
  if (max_len >= static_cast<long>(std::strlen(str))) return -1;
  const long low = n < 12 ? 0 : max_len - 12;
  long i = n;
  while (i > low && !IsAsciiSpace(str[i])) --i;
  return i > low ? i : n;
}

void ClipString(std::string* s, long max_len) {
  const long cut = ClipStringHelper(s->c_str(), max_len, true);
  if (cut < 0) return;
  s->resize(cut);
  if (max_len > 3) s->append(kCutStr);
}

void SplitStringToLines(const char* text, int width, int max_lines,
                        std::vector<std::string>* lines) {
  if (width < 1) return;
  const char* rest = text;
  for (int k = 0; max_lines < 1 || k < max_lines; ++k) {
    const bool last_allowed = k == max_lines - 1;
    const long cut = ClipStringHelper(rest, width, last_allowed);
    if (cut < 0) {
      lines->push_back(rest);
      return;
    }
    std::string line(rest, cut);
    if (width > 3 && last_allowed) line.append(kCutStr);
    lines->push_back(std::move(line));
    rest += cut;
  }
}

namespace {

// Splits [line, end) in place (`*end` must be writable) into the columns'
// values [first, second), each followed by a written NUL.
void SplitCSVColumns(char* line, char* const end, char delimiter,
                     std::vector<std::pair<char*, char*>>* cols) {
  if (line == end) return;
  auto is_blank = [delimiter](char c) {
    return c != delimiter && IsAsciiSpace(c);
  };
  char* p = line;
  while (true) {
    while (p < end && is_blank(*p)) ++p;
    char* value = p;
    char* value_end;
    char* column_end;
    if (delimiter == ',' && p < end && *p == '"') {
      // Quoted: unescape in place; an unterminated quote takes the rest.
      value = p + 1;
      char* read = p + 1;
      char* write = p + 1;
      while (read < end) {
        if (*read == '"') {
          if (read + 1 < end && read[1] == '"') {
            *write++ = '"';
            read += 2;
            continue;
          }
          ++read;
          break;
        }
        *write++ = *read++;
      }
      column_end = std::find(read, end, ',');
      value_end = write;
    } else {
      column_end = std::find(p, end, delimiter);
      value_end = column_end;
      while (value_end > value && is_blank(value_end[-1])) --value_end;
    }
    *value_end = '\0';
    cols->emplace_back(value, value_end);
    if (column_end == end) return;
    *column_end = '\0';
    if (column_end + 1 == end) {
      cols->emplace_back(end, end);
      return;
    }
    p = column_end + 1;
  }
}

}  // namespace

void SplitCSVLineWithDelimiter(char* line, char delimiter,
                               std::vector<char*>* cols) {
  std::vector<std::pair<char*, char*>> values;
  SplitCSVColumns(line, line + std::strlen(line), delimiter, &values);
  for (const auto& value : values) cols->push_back(value.first);
}

void SplitCSVLine(char* line, std::vector<char*>* cols) {
  SplitCSVLineWithDelimiter(line, ',', cols);
}

void SplitCSVLineWithDelimiterForStrings(const std::string& line,
                                         char delimiter,
                                         std::vector<std::string>* cols) {
  std::string copy = line;
  std::vector<std::pair<char*, char*>> values;
  SplitCSVColumns(&copy[0], &copy[0] + copy.size(), delimiter, &values);
  for (const auto& value : values) cols->emplace_back(value.first, value.second);
}

}  // namespace VANTRx_strings
