// Small string utilities of the toolkit: whole-text number parsing,
// splitting on one character and appending. White space, letters and digits
// are ASCII only.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_LITE_STRINGS_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_LITE_STRINGS_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace nlp_kelp {
namespace mobile {

// A view of bytes it does not own; the start may be null.
class StringPiece {
 public:
  StringPiece() = default;
  StringPiece(const char* data, size_t size) : data_(data), size_(size) {}
  StringPiece(const char* text)  // NOLINT: converts like a string
      : data_(text), size_(text == nullptr ? 0 : std::strlen(text)) {}
  StringPiece(const std::string& text)  // NOLINT
      : data_(text.data()), size_(text.size()) {}

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The empty text for a null start.
  std::string ToString() const {
    return data_ == nullptr ? std::string() : std::string(data_, size_);
  }
  operator std::string() const { return ToString(); }  // NOLINT

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

inline bool operator==(StringPiece a, StringPiece b) {
  return a.size() == b.size() &&
         (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}
inline bool operator!=(StringPiece a, StringPiece b) { return !(a == b); }

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool IsAsciiWhitespace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// `text` as a C long in automatic base (leading white space, optional sign,
// "0x" hexadecimal, leading-zero octal). False for null or when the number
// does not fit in an int. Otherwise stores it and returns whether something
// was consumed and only white space follows ("12abc" stores 12, false).
bool LiteAtoi(const char* text, int* value);
// The C library's float parse of `text`, always stored; true when something
// was consumed and only white space follows.
bool LiteAtof(const char* text, float* value);
// False for null; true when every character is white space.
bool OnlyWhitespaces(const char* text);

// Views into `text`: none for the empty text, otherwise n + 1 pieces for n
// delimiters, empty pieces included.
std::vector<StringPiece> LiteStrSplit(StringPiece text, char delimiter);

namespace lite_strings_internal {
inline void Append(std::string* out, const std::string& piece) {
  out->append(piece);
}
inline void Append(std::string* out, const char* piece) {
  if (piece != nullptr) out->append(piece);
}
}  // namespace lite_strings_internal

// Appends every piece (strings or C strings), left to right.
template <typename... Pieces>
void LiteStrAppend(std::string* out, const Pieces&... pieces) {
  (lite_strings_internal::Append(out, pieces), ...);
}

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_LITE_STRINGS_H_
