// Untrusted text through the C-escape and backslash unescapers and the CSV
// splitter. The first byte picks a delimiter and a special character, the
// rest is the text.
//  - CUnescapeForNullTerminatedString: the string and array forms agree
//    (also in place), the array form stays inside the source's length, the
//    result holds no NUL the source lacks, and CEscape'd NUL-free text comes
//    back unchanged.
//  - UnescapeCEscapeSequences never lengthens and works in place;
//    UnescapeCEscapeString gives the same bytes.
//  - BackslashUnescape undoes BackslashEscape on text without backslashes;
//    BackslashUnescapedFind names the special character or npos.
//  - SplitCSVLineWithDelimiter: columns lie in the line, agree with the
//    string form, and without quotes are the delimiter's pieces with blanks
//    (other than the delimiter) trimmed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_split.h"
#include "fuzz/fuzz_input.h"
#include "strings/escaping.h"
#include "strings/join.h"
#include "strings/split.h"

namespace s = VANTRx_strings;

namespace {

void CheckCUnescape(const std::string& text) {
  std::string out, error;
  const bool ok = s::CUnescapeForNullTerminatedString(text, &out, &error);
  std::vector<char> buffer(text.size() + 1, '\x7f');
  long len = -1;
  std::string error2;
  CHECK_EQ(s::CUnescapeForNullTerminatedString(text, buffer.data(), &len,
                                               &error2),
           ok);
  CHECK_EQ(buffer[text.size()], '\x7f');  // nothing past source.size()
  std::string in_place = text;
  long len2 = -1;
  CHECK_EQ(s::CUnescapeForNullTerminatedString(in_place, &in_place[0], &len2,
                                               nullptr),
           ok);
  if (!ok) return;
  CHECK_GE(len, 0);
  CHECK_LE(static_cast<size_t>(len), text.size());
  CHECK_EQ(std::string(buffer.data(), len), out);
  CHECK_EQ(len2, len);
  CHECK_EQ(in_place.substr(0, len2), out);
  CHECK_LE(std::count(out.begin(), out.end(), '\0'),
           std::count(text.begin(), text.end(), '\0'));
}

void CheckCEscapeRoundTrip(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  std::string escaped;
  s::CEscapeAndAppend(text, &escaped);
  CHECK_EQ(escaped, absl::CEscape(text));
  std::string back;
  CHECK(s::CUnescapeForNullTerminatedString(escaped, &back, nullptr));
  CHECK(back == text);
}

void CheckUnescapeSequences(const std::string& text) {
  const std::string c_text(text.c_str());  // up to the first NUL
  std::vector<char> buffer(c_text.size() + 1, '\x7f');
  const long len = s::UnescapeCEscapeSequences(c_text.c_str(), buffer.data());
  CHECK_GE(len, 0);
  CHECK_LE(static_cast<size_t>(len), c_text.size());
  CHECK_EQ(buffer[len], '\0');
  std::string in_place = c_text;
  CHECK_EQ(s::UnescapeCEscapeSequences(&in_place[0], &in_place[0]), len);
  CHECK_EQ(in_place.substr(0, len), std::string(buffer.data(), len));
  std::string dest;
  CHECK_EQ(s::UnescapeCEscapeString(text, &dest), len);
  CHECK_EQ(dest, std::string(buffer.data(), len));
}

void CheckBackslash(const std::string& text, unsigned char special) {
  const size_t found = s::BackslashUnescapedFind(text, special);
  if (found != std::string::npos) {
    CHECK_LT(found, text.size());
    CHECK_EQ(static_cast<unsigned char>(text[found]), special);
  }
  std::string unescaped;
  s::BackslashUnescape(text, special, &unescaped);
  CHECK_LE(unescaped.size(), text.size());
  std::string plain = text;
  plain.erase(std::remove(plain.begin(), plain.end(), '\\'), plain.end());
  std::string escaped;
  s::BackslashEscape(plain, special, &escaped);
  CHECK_EQ(escaped.size(), plain.size() + std::count(plain.begin(), plain.end(),
                                                     static_cast<char>(special)));
  std::string back;
  s::BackslashUnescape(escaped, special, &back);
  CHECK(back == plain);
  if (special != '\\') {
    CHECK_EQ(s::BackslashUnescapedFind(escaped, special), std::string::npos);
  }
}

void CheckCsv(const std::string& text, char delimiter) {
  std::string line(text.c_str());  // up to the first NUL
  const std::string original = line;
  std::vector<char*> cols;
  s::SplitCSVLineWithDelimiter(&line[0], delimiter, &cols);
  const char* begin = line.data();
  const char* end = line.data() + line.size();
  for (const char* col : cols) {
    CHECK(col >= begin && col <= end);
    CHECK_LE(std::strlen(col), static_cast<size_t>(end - col));
  }
  std::vector<std::string> strings;
  s::SplitCSVLineWithDelimiterForStrings(text, delimiter, &strings);
  if (text.find('\0') == std::string::npos) {
    CHECK_EQ(strings.size(), cols.size());
    for (size_t i = 0; i < cols.size(); ++i) CHECK_EQ(strings[i], cols[i]);
  }
  if (delimiter == ',') {
    // Columns, NUL bytes and all, survive joining and splitting again.
    std::vector<std::string> again;
    s::SplitCSVLineWithDelimiterForStrings(s::JoinCSVLine(strings), ',', &again);
    if (strings.size() == 1 && strings[0].empty()) strings.clear();
    CHECK(again == strings);
  }
  if (original.empty()) {
    CHECK(cols.empty());
    return;
  }
  if (delimiter == ',' && original.find('"') != std::string::npos) return;
  std::vector<std::string> pieces = absl::StrSplit(original, delimiter);
  CHECK_EQ(pieces.size(), cols.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string& piece = pieces[i];
    auto blank = [delimiter](char c) {
      return c != delimiter && absl::ascii_isspace(static_cast<unsigned char>(c));
    };
    size_t a = 0, b = piece.size();
    while (a < b && blank(piece[a])) ++a;
    while (b > a && blank(piece[b - 1])) --b;
    CHECK_EQ(piece.substr(a, b - a), std::string(cols[i])) << "column " << i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  static const char kDelimiters[] = {',', ';', '\t', '|', ' '};
  static const unsigned char kSpecials[] = {',', '\\', '"', '$', ' ', 0xC3};
  const uint8_t pick = input.Byte();
  const char delimiter = kDelimiters[pick % sizeof(kDelimiters)];
  const unsigned char special = kSpecials[(pick / 8) % sizeof(kSpecials)];
  const std::string text(input.TakeRest());
  CheckCUnescape(text);
  CheckCEscapeRoundTrip(text);
  CheckUnescapeSequences(text);
  CheckBackslash(text, special);
  CheckCsv(text, delimiter);
  return 0;
}
