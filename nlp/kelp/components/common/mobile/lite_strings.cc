#include "nlp/kelp/components/common/mobile/lite_strings.h"

#include <climits>
#include <cstdlib>

namespace nlp_kelp {
namespace mobile {

bool LiteAtoi(const char* text, int* value) {
  if (text == nullptr) return false;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 0);
  if (parsed < INT_MIN || parsed > INT_MAX) return false;
  *value = static_cast<int>(parsed);
  return end != text && OnlyWhitespaces(end);
}

bool LiteAtof(const char* text, float* value) {
  if (text == nullptr) return false;
  char* end = nullptr;
  *value = std::strtof(text, &end);
  return end != text && OnlyWhitespaces(end);
}

bool OnlyWhitespaces(const char* text) {
  if (text == nullptr) return false;
  for (; *text != '\0'; ++text) {
    if (!IsAsciiWhitespace(static_cast<unsigned char>(*text))) return false;
  }
  return true;
}

std::vector<StringPiece> LiteStrSplit(StringPiece text, char delimiter) {
  std::vector<StringPiece> pieces;
  if (text.empty()) return pieces;
  const char* start = text.data();
  const char* const end = text.data() + text.size();
  for (const char* p = start; p != end; ++p) {
    if (*p == delimiter) {
      pieces.emplace_back(start, p - start);
      start = p + 1;
    }
  }
  pieces.emplace_back(start, end - start);
  return pieces;
}

}  // namespace mobile
}  // namespace nlp_kelp
