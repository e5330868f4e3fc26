#include "translating/native_app/dictionary/mergeddictunits.h"

#include <algorithm>
#include <initializer_list>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/strip.h"
#include "unicode/uchar.h"
#include "unicode/utf8.h"
#include "util/utf8/internal/unicodeprops.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr absl::string_view kMicroSign = "\u00B5";
constexpr absl::string_view kGreekMu = "\u03BC";

// A base symbol and the prefixes written with it. Prefixes are chosen per
// symbol, not combined freely: "a" + "m" would make "am", "p" + "m" "pm".
struct UnitFamily {
  absl::string_view base;
  std::initializer_list<absl::string_view> prefixes;
};

const absl::flat_hash_set<std::string>& UnitSymbols() {
  static const auto* const symbols = [] {
    const std::initializer_list<UnitFamily> families = {
        // Length, mass, time.
        {"m", {"k", "d", "c", "m", kMicroSign, kGreekMu, "n"}},
        {"g", {"k", "m", kMicroSign, kGreekMu, "n"}},
        {"t", {"k", "M", "G"}},
        {"s", {"m", kMicroSign, kGreekMu, "n"}},
        {"min", {}},
        {"h", {}},
        {"d", {}},
        // Electricity, energy, power, frequency, force, pressure.
        {"A", {"k", "m", kMicroSign, kGreekMu, "n"}},
        {"Ah", {"m"}},
        {"V", {"k", "M", "m", kMicroSign, kGreekMu}},
        {"VA", {"k", "M"}},
        {"W", {"k", "M", "G", "T", "m", kMicroSign, kGreekMu}},
        {"Wh", {"k", "M", "G", "T", "m"}},
        {"J", {"k", "M", "G", "m"}},
        {"cal", {"k"}},
        {"eV", {"k", "M", "G", "T"}},
        {"Hz", {"k", "M", "G", "T", "m"}},
        {"N", {"k", "M", "m"}},
        {"Nm", {}},
        {"Pa", {"h", "k", "M", "G"}},
        {"bar", {"m"}},
        {"\u03A9", {"k", "M", "m"}},  // Greek capital omega
        {"\u2126", {"k", "M", "m"}},  // ohm sign
        {"F", {"m", kMicroSign, kGreekMu, "n", "p"}},
        {"C", {}},
        {"T", {}},
        // Temperature, amount, light, radiation, sound.
        {"K", {}},
        {"\u00B0C", {}},
        {"\u00B0F", {}},
        {"\u2103", {}},
        {"\u2109", {}},
        {"\u00B0", {}},
        {"mol", {"k", "m", kMicroSign, kGreekMu, "n"}},
        {"cd", {}},
        {"lm", {}},
        {"lx", {}},
        {"Bq", {"k", "M", "G"}},
        {"Gy", {"m", kMicroSign, kGreekMu}},
        {"Sv", {"m", kMicroSign, kGreekMu}},
        {"dB", {}},
        // Volume and area.
        {"l", {"m", "c", "d", "h", kMicroSign, kGreekMu}},
        {"L", {"m", "c", "d", "h", kMicroSign, kGreekMu}},
        {"ha", {}},
        {"qm", {}},
        // Data and rates.
        {"B", {"k", "K", "M", "G", "T", "P", "E", "Z", "Y", "Ki", "Mi", "Gi", "Ti", "Pi", "Ei"}},
        {"bit", {"k", "K", "M", "G", "T", "Ki", "Mi", "Gi"}},
        {"bps", {"k", "M", "G"}},
        {"dpi", {}},
        {"ppi", {}},
        {"px", {}},
        {"pt", {}},
        {"rpm", {}},
        {"PS", {}},
        {"hp", {}},
        // Imperial and US units.
        {"mph", {}},
        {"ft", {}},
        {"in", {}},
        {"yd", {}},
        {"mi", {}},
        {"lb", {}},
        {"lbs", {}},
        {"oz", {}},
        {"gal", {}},
        // Parts of a hundred and of a thousand.
        {"%", {}},
        {"\u2030", {}},
    };
    auto* set = new absl::flat_hash_set<std::string>();
    for (const UnitFamily& family : families) {
      set->insert(std::string(family.base));
      for (absl::string_view prefix : family.prefixes) {
        set->insert(absl::StrCat(prefix, family.base));
      }
    }
    // Bits by a prefix's symbol and "b" ("Mb", "Gib"): never bytes, and
    // "b" alone is no symbol.
    for (absl::string_view prefix :
         {"k", "K", "M", "G", "T", "P", "E", "Z", "Y", "Ki", "Mi", "Gi", "Ti", "Pi", "Ei"}) {
      set->insert(absl::StrCat(prefix, "b"));
    }
    return set;
  }();
  return *symbols;
}

// A symbol of the table, raised to the second or third power or not.
bool IsPoweredSymbol(absl::string_view text) {
  if (!absl::ConsumeSuffix(&text, "\u00B2")) absl::ConsumeSuffix(&text, "\u00B3");
  return !text.empty() && UnitSymbols().contains(text);
}

// How many leading bytes of the token are a number: an optional sign, then
// digits with . , ' between them, ending in a digit.
size_t NumberPrefixLength(absl::string_view token) {
  size_t i = 0;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
  size_t end = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      end = i + 1;
    } else if (c != '.' && c != ',' && c != '\'') {
      break;
    }
  }
  return end;
}

// "3m", "2,5kg", "120km/h"; not "1990s" (a decade), "3rd" or "5G".
bool IsNumberWithGluedUnit(absl::string_view token) {
  const size_t number_length = NumberPrefixLength(token);
  if (number_length == 0 || number_length == token.size()) return false;
  const absl::string_view number = token.substr(0, number_length);
  const absl::string_view unit = token.substr(number_length);
  if (unit == "s" && number.size() == 4 && number.back() == '0' &&
      number.find_first_not_of("0123456789") == absl::string_view::npos) {
    return false;
  }
  return IsUnitSymbol(unit);
}

// Whether the token holds a letter or a digit (the letter class of the
// tables holds digits too).
bool HoldsWordCharacter(absl::string_view token) {
  const int size = static_cast<int>(token.size());
  return UnicodeProps::SpanUTF8NotLetter(token.data(), size) != size;
}

bool HoldsLetter(absl::string_view text) {
  for (int32_t at = 0; at < static_cast<int32_t>(text.size());) {
    UChar32 c;
    U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), c);
    if (c >= 0 && u_isalpha(c)) return true;
  }
  return false;
}

// How many tokens on each side of a symbol show the case the text is
// written in.
constexpr size_t kCaseWindow = 8;

// ASCII capitals, as many as a symbol has: "EV", "LUFS", "FPS".
constexpr size_t kMaxCapitalsSymbolLength = 5;
bool IsCapitalsSymbol(absl::string_view word) {
  return word.size() >= 2 && word.size() <= kMaxCapitalsSymbolLength &&
         std::all_of(word.begin(), word.end(), absl::ascii_isupper);
}

// tokens[i], a unit's symbol, right after the number tokens[i - 1].
// The preprocessor leaves a full stop on a capital that could be an initial
// ("230 V."): the symbol keeps it.
bool IsSymbolAfterNumber(const std::vector<std::string>& tokens, size_t i) {
  if (i == 0 || !IsNumberToken(tokens[i - 1])) return false;
  absl::string_view symbol = tokens[i];
  if (symbol.size() > 1 && symbol.back() == '.') symbol.remove_suffix(1);
  // The words around it say whether the text is written in capitals: one
  // of letters besides the symbol, and none in small letters. A number
  // and its symbol alone ("-2.5 EV" before a colon or in quotes) are a
  // quantity.
  const auto window_begin = tokens.begin() + (i > kCaseWindow ? i - kCaseWindow : 0);
  const auto window_end = tokens.begin() + std::min(tokens.size(), i + 1 + kCaseWindow);
  const auto symbol_at = tokens.begin() + i;
  const bool in_capitals =
      IsCapitalsSymbol(symbol) &&
      std::none_of(window_begin, window_end,
                   [](const std::string& token) { return HoldsSmallLetter(token); }) &&
      std::any_of(window_begin, window_end, [symbol_at](const std::string& token) {
        return &token != &*symbol_at && HoldsLetter(token);
      });
  if (!IsUnitAfterNumber(symbol, in_capitals)) return false;
  // "5 in." and "5 ft 10 in tall" are lengths; "2 in the car" keeps its
  // preposition.
  if (symbol == "in") {
    return i + 1 == tokens.size() || !HoldsWordCharacter(tokens[i + 1]) ||
           (i >= 2 && tokens[i - 2] == "ft");
  }
  return true;
}

// tokens[i], a symbol of the table, alone in parentheses or brackets after
// a label, as the label names the unit of its value: "Delay (min):",
// "Breite [cm]".
bool IsSymbolInBrackets(const std::vector<std::string>& tokens, size_t i) {
  return IsAloneInBracketsAfterWords(tokens, i) && IsUnitSymbol(tokens[i]);
}

// Whether tokens[i] is a whole unit of a quantity: glued to its number or
// right after it.
bool StartsQuantityUnit(const std::vector<std::string>& tokens, size_t i) {
  return IsNumberWithGluedUnit(tokens[i]) || IsSymbolAfterNumber(tokens, i);
}

}  // namespace

bool IsNumberToken(absl::string_view token) {
  static constexpr absl::string_view kInsideNumbers = ".,:/-+%'";
  bool digits = false;
  for (const char c : token) {
    if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (kInsideNumbers.find(c) == absl::string_view::npos) {
      return false;
    }
  }
  return digits;
}

bool IsWordWithDigits(absl::string_view token) {
  size_t digits = 0;
  bool other = false;
  for (const char c : token) {
    if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      ++digits;
    } else {
      other = true;
    }
  }
  if (digits == 0 || !other) return false;
  if (IsNumberToken(token)) return false;
  // Digits then the ordinal's two letters.
  if (token.size() == digits + 2 &&
      std::all_of(token.begin(), token.end() - 2, [](char c) {
        return absl::ascii_isdigit(static_cast<unsigned char>(c));
      })) {
    const std::string suffix = absl::AsciiStrToLower(token.substr(digits));
    return suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th";
  }
  return true;
}

bool HoldsSmallLetter(absl::string_view text) {
  for (int32_t at = 0; at < static_cast<int32_t>(text.size());) {
    UChar32 c;
    U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), c);
    if (c >= 0 && u_islower(c)) return true;
  }
  return false;
}

bool IsUnitAfterNumber(absl::string_view word, bool text_in_capitals) {
  return IsUnitSymbol(word) || (!text_in_capitals && IsCapitalsSymbol(word));
}

bool IsUnitSymbol(absl::string_view text) {
  const size_t slash = text.find('/');
  if (slash == absl::string_view::npos) return IsPoweredSymbol(text);
  return IsPoweredSymbol(text.substr(0, slash)) &&
         IsPoweredSymbol(text.substr(slash + 1));
}

bool IsAloneInBracketsAfterWords(const std::vector<std::string>& tokens, size_t i) {
  if (i < 2 || i + 1 >= tokens.size()) return false;
  return (tokens[i - 1] == "(" && tokens[i + 1] == ")") ||
         (tokens[i - 1] == "[" && tokens[i + 1] == "]");
}

bool IsKeyLetterInBrackets(const std::vector<std::string>& tokens, size_t i) {
  if (!IsAloneInBracketsAfterWords(tokens, i)) return false;
  const std::string& token = tokens[i];
  int32_t at = 0;
  UChar32 c;
  U8_NEXT(token.data(), at, static_cast<int32_t>(token.size()), c);
  return c >= 0 && static_cast<size_t>(at) == token.size() && u_isalpha(c);
}

bool IsUnitOfQuantity(const std::vector<std::string>& tokens, size_t i) {
  if (i >= tokens.size() || tokens[i].empty()) return false;
  if (StartsQuantityUnit(tokens, i) || IsSymbolInBrackets(tokens, i)) return true;
  // "km / h" as three tokens: the slash and the symbol after it continue a
  // unit without a slash of its own.
  const auto continued_at = [&tokens](size_t numerator) {
    return tokens[numerator].find('/') == std::string::npos &&
           StartsQuantityUnit(tokens, numerator);
  };
  if (tokens[i] == "/") {
    return i > 0 && i + 1 < tokens.size() && IsPoweredSymbol(tokens[i + 1]) &&
           continued_at(i - 1);
  }
  return i >= 2 && tokens[i - 1] == "/" && IsPoweredSymbol(tokens[i]) &&
         continued_at(i - 2);
}

}  // namespace translating::native_app::mergeddict
