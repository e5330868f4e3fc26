// Quantities in source sentences: a number and the symbol of its unit
// ("3 m", "500g", "2,5 kg", "120 km/h"). Symbols read the same in every
// language, so they pass through a translation as written instead of being
// looked up as words ("m" is no "mark", "h" no "B").
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTUNITS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTUNITS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace translating::native_app::mergeddict {

// Digits, with . , : / - + % ' among them ("2", "2,5", "1.000", "10:30").
bool IsNumberToken(absl::string_view token);

// A word that holds digits and is no number: a name, version or code ("v2",
// "MP3", "x86_64", "H2O", "4K"), which no dictionary sense keeps ("v2" is
// no "sichere Abhebegeschwindigkeit"). An English ordinal ("1st", "23rd")
// is a number, which the packages write in the target's form ("1.").
bool IsWordWithDigits(absl::string_view token);

// A unit symbol from a closed, case-sensitive table: SI symbols with their
// usual prefixes ("m", "km", "µm", "kWh", "hPa", "kΩ"), common symbols
// outside SI ("h", "min", "l", "ha", "MB", "KiB", "Mbit", "mph", "ft", "in",
// "°C", "%"), a symbol raised to a power ("m²", "cm³") and two symbols
// joined by "/" ("km/h", "kg/m³"). "M", "am" and "pm" are none.
bool IsUnitSymbol(absl::string_view text);

// Whether the text holds a small letter: a text without one is written in
// capitals, where a word of capitals is a word.
bool HoldsSmallLetter(absl::string_view text);

// Whether `word`, right after a number or what stands for one, is the
// symbol of its unit: a symbol of the table, or capitals ("-2.5 EV",
// "-14 LUFS") in a text not written in capitals ("2 DOGS" of "I HAVE 2
// DOGS" is a word).
bool IsUnitAfterNumber(absl::string_view word, bool text_in_capitals);

// Whether tokens[i] is part of a quantity and is to be copied as written: a
// number with a unit glued on ("3m", "2.5kg", "120km/h"), a unit symbol right
// after a number token ("3 m", "-2.5 EV"), or a "/" and the symbol after it
// that continue such a unit ("120 km / h"); or a symbol alone in
// parentheses or brackets after a label ("Delay ( min ) :"). "in" after a number is the inch only
// where no word or number follows it or after feet: "5 in." and
// "5 ft 10 in tall" are lengths, "2 in the car" a preposition. Cheap for
// tokens that follow no number.
bool IsUnitOfQuantity(const std::vector<std::string>& tokens, size_t i);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTUNITS_H_
