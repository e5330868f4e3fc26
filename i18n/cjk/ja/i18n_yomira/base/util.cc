#include "i18n/cjk/ja/i18n_yomira/base/util.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "absl/log/log.h"
#include "i18n/cjk/ja/i18n_yomira/base/japanese_util_rule.h"

namespace i18n_yomira {
namespace {

using japanese_util_rule::DoubleArray;

struct CodePointRange {
  char32 first;
  char32 last;
};

bool InRanges(char32 c, const CodePointRange* ranges, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (c >= ranges[i].first && c <= ranges[i].last) return true;
  }
  return false;
}

template <size_t N>
bool InRanges(char32 c, const CodePointRange (&ranges)[N]) {
  return InRanges(c, ranges, N);
}

constexpr CodePointRange kNumber[] = {{0x30, 0x39}, {0xFF10, 0xFF19}};
constexpr CodePointRange kAlphabet[] = {
    {0x41, 0x5A}, {0x61, 0x7A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}};
constexpr CodePointRange kKanji[] = {
    {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xF900, 0xFAFF},
    {0x3005, 0x3005},   {0x20000, 0x2A6DF}, {0x2A700, 0x2B73F},
    {0x2B740, 0x2B81F}, {0x2F800, 0x2FA1F}};
constexpr CodePointRange kHiragana[] = {{0x3041, 0x309F},
                                        {0x1B001, 0x1B001}};
constexpr CodePointRange kKatakana[] = {{0x30A1, 0x30FF},
                                        {0x31F0, 0x31FF},
                                        {0xFF65, 0xFF9F},
                                        {0x1B000, 0x1B000}};
constexpr CodePointRange kEmoji[] = {
    {0x1F000, 0x1F0FF}, {0x1F100, 0x1F2FF}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F700, 0x1F77F}, {0x2300, 0x23F3},
    {0x2700, 0x27BF},   {0x26CE, 0x26CE},   {0xFE000, 0xFEEA0}};

// Sound marks and the prolonged sound mark, which take the script of the
// kana run they stand in.
bool IsKanaMark(char32 c) {
  return (c >= 0x3099 && c <= 0x309C) || (c >= 0x30FB && c <= 0x30FC);
}

// Replaces `output` by `input` with the longest key of the table at each
// position replaced by its output; bytes that start no key are copied a
// character at a time.
void ConvertUsingDoubleArray(const DoubleArray* da, const char* table,
                             absl::string_view input, std::string* output) {
  output->clear();
  const size_t size = input.size();
  size_t pos = 0;
  while (pos < size) {
    int32_t base = da[0].base;
    const char* result = nullptr;
    size_t matched = 0;
    for (size_t i = pos;; ++i) {
      const DoubleArray& terminal = da[base];
      if (terminal.check == static_cast<uint32_t>(base) && terminal.base < 0) {
        result = table + ~terminal.base;
        matched = i - pos;
      }
      if (i == size) break;
      const DoubleArray& child =
          da[base + static_cast<uint8_t>(input[i]) + 1];
      if (child.check != static_cast<uint32_t>(base)) break;
      base = child.base;
    }
    if (matched > 0) {
      const size_t length = std::strlen(result);
      output->append(result, length);
      const size_t give_back = static_cast<uint8_t>(result[length + 1]);
      pos += give_back < matched ? matched - give_back : matched;
    } else {
      const size_t length = std::min(Util::OneCharLen(input.data() + pos),
                                     size - pos);
      output->append(input.data() + pos, length);
      pos += length;
    }
  }
}

// Adds `delta` to the letters in `ranges`, character by character, up to
// the first byte that does not decode.
template <size_t N>
void ShiftLetters(const CodePointRange (&ranges)[N], int delta,
                  std::string* s) {
  size_t pos = 0;
  while (pos < s->size()) {
    size_t length = 0;
    const char32 c =
        Util::UTF8ToUCS4(s->data() + pos, s->data() + s->size(), &length);
    if (length == 0) return;
    if (InRanges(c, ranges)) {
      char buffer[7];
      const size_t written = Util::UCS4ToUTF8(c + delta, buffer);
      if (written != length) {
        LOG(ERROR) << "The generated size differs from the source.";
        return;
      }
      std::memcpy(&(*s)[pos], buffer, written);
    }
    pos += length;
  }
}

constexpr CodePointRange kUpperLetters[] = {{'A', 'Z'}, {0xFF21, 0xFF3A}};
constexpr CodePointRange kLowerLetters[] = {{'a', 'z'}, {0xFF41, 0xFF5A}};

bool IsAsciiWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace

bool Util::SplitFirstChar32(absl::string_view s, char32* first,
                            absl::string_view* rest) {
  char32 value = 0;
  size_t length = 0;
  char32 least = 0;
  if (!s.empty()) {
    const uint8_t lead = static_cast<uint8_t>(s[0]);
    if (lead < 0x80) {
      length = 1;
      value = lead;
    } else if (lead < 0xC0) {
      length = 0;
    } else if (lead < 0xE0) {
      length = 2;
      value = lead & 0x1F;
      least = 0x80;
    } else if (lead < 0xF0) {
      length = 3;
      value = lead & 0x0F;
      least = 0x800;
    } else if (lead < 0xF8) {
      length = 4;
      value = lead & 0x07;
      least = 0x10000;
    } else if (lead < 0xFC) {
      length = 5;
      value = lead & 0x03;
      least = 0x200000;
    } else if (lead < 0xFE) {
      length = 6;
      value = lead & 0x01;
      least = 0x4000000;
    }
  }
  bool ok = length > 0 && length <= s.size();
  for (size_t i = 1; ok && i < length; ++i) {
    const uint8_t byte = static_cast<uint8_t>(s[i]);
    ok = (byte & 0xC0) == 0x80;
    value = value << 6 | (byte & 0x3F);
  }
  ok = ok && value >= least;
  if (first != nullptr) *first = ok ? value : 0;
  if (rest != nullptr) {
    *rest = ok ? s.substr(length) : absl::string_view();
  }
  return ok;
}

bool Util::SplitLastChar32(absl::string_view s, absl::string_view* rest,
                           char32* last) {
  char32 value = 0;
  absl::string_view after;
  size_t start = s.empty() ? 0 : s.size() - 1;
  while (start > 0 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80) {
    --start;
  }
  const bool ok = !s.empty() &&
                  SplitFirstChar32(s.substr(start), &value, &after) &&
                  after.empty();
  if (last != nullptr) *last = ok ? value : 0;
  if (rest != nullptr) *rest = ok ? s.substr(0, start) : absl::string_view();
  return ok;
}

char32 Util::UTF8ToUCS4(const char* begin, const char* end, size_t* length) {
  char32 c = 0;
  absl::string_view rest;
  const absl::string_view s(begin, end - begin);
  if (!SplitFirstChar32(s, &c, &rest)) {
    *length = 0;
    return 0;
  }
  *length = s.size() - rest.size();
  return c;
}

size_t Util::UCS4ToUTF8(char32 c, char* output) {
  size_t length;
  if (c == 0) {
    length = 0;
  } else if (c < 0x80) {
    output[0] = static_cast<char>(c);
    length = 1;
  } else {
    uint8_t lead_mark;
    if (c < 0x800) {
      length = 2;
      lead_mark = 0xC0;
    } else if (c <= 0xFFFF) {
      length = 3;
      lead_mark = 0xE0;
    } else if (c <= 0x1FFFFF) {
      length = 4;
      lead_mark = 0xF0;
    } else if (c <= 0x3FFFFFF) {
      length = 5;
      lead_mark = 0xF8;
    } else {
      length = 6;
      lead_mark = 0xFC;
      c &= 0x7FFFFFFF;  // six bytes carry 31 bits
    }
    for (size_t i = length - 1; i > 0; --i) {
      output[i] = static_cast<char>(0x80 | (c & 0x3F));
      c >>= 6;
    }
    output[0] = static_cast<char>(lead_mark | c);
  }
  output[length] = '\0';
  return length;
}

void Util::UCS4ToUTF8(char32 c, std::string* output) {
  output->clear();
  UCS4ToUTF8Append(c, output);
}

void Util::UCS4ToUTF8Append(char32 c, std::string* output) {
  char buffer[7];
  output->append(buffer, UCS4ToUTF8(c, buffer));
}

size_t Util::OneCharLen(const char* p) {
  static constexpr uint8_t kLengths[16] = {1, 1, 1, 1, 1, 1, 1, 1,
                                           1, 1, 1, 1, 2, 2, 3, 4};
  return kLengths[static_cast<uint8_t>(*p) >> 4];
}

size_t Util::CharsLen(const char* p, size_t length) {
  size_t count = 0;
  for (size_t pos = 0; pos < length; pos += OneCharLen(p + pos)) ++count;
  return count;
}

void Util::SplitStringToUtf8Chars(absl::string_view s,
                                  std::vector<std::string>* output) {
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t length = std::min(OneCharLen(s.data() + pos), s.size() - pos);
    output->emplace_back(s.substr(pos, length));
    pos += length;
  }
}

Util::ScriptType Util::GetScriptType(char32 c) {
  if (InRanges(c, kNumber)) return SCRIPT_NUMBER;
  if (InRanges(c, kAlphabet)) return SCRIPT_ALPHABET;
  if (InRanges(c, kKanji)) return SCRIPT_KANJI;
  if (InRanges(c, kHiragana)) return SCRIPT_HIRAGANA;
  if (InRanges(c, kKatakana)) return SCRIPT_KATAKANA;
  if (InRanges(c, kEmoji)) return SCRIPT_EMOJI;
  return SCRIPT_UNKNOWN;
}

Util::ScriptType Util::GetScriptType(absl::string_view s) {
  ConstChar32Iterator it(s);
  bool has_script = false;
  ScriptType script = SCRIPT_UNKNOWN;
  for (; !it.Done(); it.Next()) {
    const char32 c = it.Get();
    ScriptType type = GetScriptType(c);
    if (IsKanaMark(c)) {
      if (!has_script) continue;  // leading marks have no run yet
      if (script == SCRIPT_KATAKANA || script == SCRIPT_HIRAGANA) {
        type = script;
      }
    }
    if (!has_script) {
      has_script = true;
      script = type;
    } else if (script == SCRIPT_NUMBER) {
      if (c != '.' && c != 0xFF0E && type != SCRIPT_NUMBER) {
        return SCRIPT_UNKNOWN;
      }
    } else if (type != script) {
      return SCRIPT_UNKNOWN;
    }
  }
  return has_script ? script : SCRIPT_UNKNOWN;
}

bool Util::IsScriptType(absl::string_view s, ScriptType type) {
  for (ConstChar32Iterator it(s); !it.Done(); it.Next()) {
    const char32 c = it.Get();
    if (GetScriptType(c) != type &&
        !(type == SCRIPT_HIRAGANA && c == 0x30FC)) {
      return false;
    }
  }
  return true;
}

bool Util::ContainsScriptType(absl::string_view s, ScriptType type) {
  for (ConstChar32Iterator it(s); !it.Done(); it.Next()) {
    if (GetScriptType(it.Get()) == type) return true;
  }
  return false;
}

void Util::KatakanaToHiragana(absl::string_view input, std::string* output) {
  ConvertUsingDoubleArray(japanese_util_rule::katakana_to_hiragana_da,
                          japanese_util_rule::katakana_to_hiragana_table,
                          input, output);
}

void Util::HiraganaToKatakana(absl::string_view input, std::string* output) {
  ConvertUsingDoubleArray(japanese_util_rule::hiragana_to_katakana_da,
                          japanese_util_rule::hiragana_to_katakana_table,
                          input, output);
}

void Util::HalfWidthAsciiToFullWidthAscii(absl::string_view input,
                                          std::string* output) {
  ConvertUsingDoubleArray(
      japanese_util_rule::halfwidthascii_to_fullwidthascii_da,
      japanese_util_rule::halfwidthascii_to_fullwidthascii_table, input,
      output);
}

void Util::FullWidthAsciiToHalfWidthAscii(absl::string_view input,
                                          std::string* output) {
  ConvertUsingDoubleArray(
      japanese_util_rule::fullwidthascii_to_halfwidthascii_da,
      japanese_util_rule::fullwidthascii_to_halfwidthascii_table, input,
      output);
}

void Util::HalfWidthKatakanaToFullWidthKatakana(absl::string_view input,
                                                std::string* output) {
  ConvertUsingDoubleArray(
      japanese_util_rule::halfwidthkatakana_to_fullwidthkatakana_da,
      japanese_util_rule::halfwidthkatakana_to_fullwidthkatakana_table, input,
      output);
}

void Util::FullWidthKatakanaToHalfWidthKatakana(absl::string_view input,
                                                std::string* output) {
  ConvertUsingDoubleArray(
      japanese_util_rule::fullwidthkatakana_to_halfwidthkatakana_da,
      japanese_util_rule::fullwidthkatakana_to_halfwidthkatakana_table, input,
      output);
}

void Util::NormalizeVoicedSoundMark(absl::string_view input,
                                    std::string* output) {
  ConvertUsingDoubleArray(japanese_util_rule::normalize_voiced_sound_da,
                          japanese_util_rule::normalize_voiced_sound_table,
                          input, output);
}

void Util::FullWidthToHalfWidth(absl::string_view input, std::string* output) {
  std::string ascii;
  FullWidthAsciiToHalfWidthAscii(input, &ascii);
  FullWidthKatakanaToHalfWidthKatakana(ascii, output);
}

void Util::HalfWidthToFullWidth(absl::string_view input, std::string* output) {
  std::string ascii;
  HalfWidthAsciiToFullWidthAscii(input, &ascii);
  HalfWidthKatakanaToFullWidthKatakana(ascii, output);
}

void Util::LowerString(std::string* s) { ShiftLetters(kUpperLetters, 0x20, s); }

void Util::UpperString(std::string* s) {
  ShiftLetters(kLowerLetters, -0x20, s);
}

void Util::CapitalizeString(std::string* s) {
  if (s->empty()) return;
  const size_t first_length = std::min(OneCharLen(s->data()), s->size());
  std::string first = s->substr(0, first_length);
  std::string rest = s->substr(first_length);
  UpperString(&first);
  LowerString(&rest);
  *s = first + rest;
}

bool Util::IsLowerAscii(absl::string_view s) {
  for (char c : s) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool Util::IsUpperAscii(absl::string_view s) {
  for (char c : s) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

void Util::SplitCSV(absl::string_view line, std::vector<std::string>* output) {
  output->clear();
  const size_t size = line.size();
  size_t pos = 0;
  while (pos < size) {
    while (pos < size && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    std::string value;
    if (pos < size && line[pos] == '"') {
      ++pos;
      while (pos < size) {
        if (line[pos] != '"') {
          value += line[pos++];
        } else if (pos + 1 < size && line[pos + 1] == '"') {
          value += '"';
          pos += 2;
        } else {
          ++pos;
          break;
        }
      }
      // Whatever follows the closing quote up to the comma is dropped.
      while (pos < size && line[pos] != ',') ++pos;
    } else {
      const size_t start = pos;
      while (pos < size && line[pos] != ',') ++pos;
      value.assign(line.data() + start, pos - start);
    }
    output->push_back(std::move(value));
    if (pos == size) break;
    if (pos == size - 1) output->emplace_back();  // a trailing comma
    ++pos;
  }
}

void Util::StripWhiteSpaces(absl::string_view s, std::string* output) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && IsAsciiWhiteSpace(s[begin])) ++begin;
  while (end > begin && IsAsciiWhiteSpace(s[end - 1])) --end;
  output->assign(s.data() + begin, end - begin);
}

void Util::Escape(absl::string_view s, std::string* output) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  output->clear();
  output->reserve(s.size() * 4);
  for (char c : s) {
    const uint8_t byte = static_cast<uint8_t>(c);
    output->append("\\x");
    output->push_back(kHex[byte >> 4]);
    output->push_back(kHex[byte & 0x0F]);
  }
}

std::string Util::Escape(absl::string_view s) {
  std::string output;
  Escape(s, &output);
  return output;
}

bool Util::ChopReturns(std::string* s) {
  const size_t original = s->size();
  while (!s->empty() && (s->back() == '\n' || s->back() == '\r')) {
    s->pop_back();
  }
  return s->size() != original;
}

int Util::Random(int n) {
  return static_cast<int>(static_cast<int64_t>(n) * std::rand() /
                          (int64_t{1} << 31));
}

void Util::SetRandomSeed(uint32_t seed) { std::srand(seed); }

void Util::GetRandomSequence(char* buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    buffer[i] = static_cast<char>(static_cast<int64_t>(std::rand()) * 256 /
                                  (int64_t{1} << 31));
  }
}

ConstChar32Iterator::ConstChar32Iterator(absl::string_view s) : rest_(s) {
  Next();
}

void ConstChar32Iterator::Next() {
  if (done_) return;
  done_ = !Util::SplitFirstChar32(rest_, &current_, &rest_);
}

}  // namespace i18n_yomira
