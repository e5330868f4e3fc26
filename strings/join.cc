#include "strings/join.h"

#include <memory>

#include "absl/log/check.h"
#include "absl/strings/ascii.h"
#include "strings/escaping.h"

namespace VANTRx_strings {
namespace {

constexpr char kCheckSource[] = "strings/join";

bool NeedsQuotes(const std::string& col, char delimiter) {
  if (col.empty()) return false;
  if (col.find(delimiter) != std::string::npos ||
      col.find('"') != std::string::npos) {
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
    const long buffer_size = 2 * static_cast<long>(col.size()) + 3;
    std::unique_ptr<char[]> buffer(new char[buffer_size]);
    const long escaped = EscapeStrForCSV(col.c_str(), buffer.get(), buffer_size);
    CHECK_GE(escaped, 0).AtLocation(kCheckSource, __LINE__);
    CHECK_LT(escaped, buffer_size).AtLocation(kCheckSource, __LINE__);
    line.push_back('"');
    line.append(buffer.get(), escaped);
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
