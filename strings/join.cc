#include "strings/join.h"

#include "absl/log/check.h"
#include "absl/strings/ascii.h"

namespace VANTRx_strings {
namespace {

constexpr char kCheckSource[] = "strings/join";

// Quoted values are those the splitter would change: with the delimiter, a
// quote or blanks at either end, and those with NUL bytes, which a reader of
// C strings would cut.
bool NeedsQuotes(const std::string& col, char delimiter) {
  if (col.empty()) return false;
  if (col.find(delimiter) != std::string::npos ||
      col.find('"') != std::string::npos ||
      col.find('\0') != std::string::npos) {
    return true;
  }
  return absl::ascii_isspace(static_cast<unsigned char>(col.front())) ||
         absl::ascii_isspace(static_cast<unsigned char>(col.back()));
}

}  // namespace

void JoinCSVLineWithDelimiter(const std::vector<std::string>& cols,
                              char delimiter, std::string* output) {
  CHECK(output).AtLocation(kCheckSource, __LINE__);
  CHECK(output->empty()).AtLocation(kCheckSource, __LINE__);
  std::string line;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i > 0) line.push_back(delimiter);
    const std::string& col = cols[i];
    if (!NeedsQuotes(col, delimiter)) {
      line.append(col);
      continue;
    }
    // The whole value, NUL bytes included, with each quote doubled.
    line.push_back('"');
    for (char c : col) {
      if (c == '"') line.push_back('"');
      line.push_back(c);
    }
    line.push_back('"');
  }
  *output = std::move(line);
}

void JoinCSVLine(const std::vector<std::string>& cols, std::string* output) {
  JoinCSVLineWithDelimiter(cols, ',', output);
}

std::string JoinCSVLine(const std::vector<std::string>& cols) {
  std::string output;
  JoinCSVLine(cols, &output);
  return output;
}

}  // namespace VANTRx_strings
