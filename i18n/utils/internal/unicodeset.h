// A UnicodeProperty over a frozen ICU set, so that code written against the
// property interface can use ICU set patterns and ICU's fast UTF-8 spans:
//
//   const i18n_utils::UnicodeSet lao("[[:Lao:]&[:L:]]");
//   int n = lao.Span(text.data(), text.size());
//
// The named sets below are built on first use and never destroyed. A set is
// immutable once built and may be read from any thread.
#ifndef I18N_UTILS_INTERNAL_UNICODESET_H_
#define I18N_UTILS_INTERNAL_UNICODESET_H_

#include <initializer_list>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "unicode/uniset.h"
#include "unicode/unistr.h"
#include "util/utf8/internal/unicodeproperty.h"
#include "util/utf8/internal/utf8statetable.h"

namespace i18n_utils {

class UnicodeSet : public UnicodeProperty {
 public:
  // An ICU set pattern, NUL-terminated UTF-16 or UTF-8. A pattern that ICU
  // rejects gives an empty set; the error is logged.
  explicit UnicodeSet(const char16_t* pattern);
  explicit UnicodeSet(absl::string_view pattern);
  explicit UnicodeSet(const icu::UnicodeSet& set);
  // The characters to which a property machine gives a nonzero value.
  explicit UnicodeSet(const UTF8StateMachineObj& table);
  explicit UnicodeSet(const UTF8StateMachineObj_2& table);
  UnicodeSet(UnicodeSet&& other);

  using UnicodeProperty::HoldsFor;
  using UnicodeProperty::Span;
  using UnicodeProperty::SpanNot;
  bool HoldsFor(int code_point) const override;
  // Byte counts; ill-formed UTF-8 counts as U+FFFD.
  int Span(const char* p, int len) const override;
  int BackSpan(const char* p, int len) const override;
  int SpanNot(const char* p, int len) const override;

  // Every character of the properties, which may be UnicodeSets,
  // CharProperties or UTF8StateTableProperties. InvalidArgument for a null
  // pointer or a property of another kind.
  static absl::StatusOr<UnicodeSet> UnionOf(
      std::initializer_list<const UnicodeProperty*> props);

 private:
  void InitSet(const icu::UnicodeString& pattern);

  icu::UnicodeSet set_;
};

// The classes of UnicodeProps, from the same tables.
const UnicodeSet* Whitespace();
const UnicodeSet* HorizWhitespace();
const UnicodeSet* ChineseLetter();
const UnicodeSet* JapaneseLetter();
const UnicodeSet* KoreanLetter();
const UnicodeSet* CJKLetter();
const UnicodeSet* KoreanSyllable();
const UnicodeSet* ThaiLetter();
const UnicodeSet* Letter();
const UnicodeSet* Upper();
const UnicodeSet* Lower();
const UnicodeSet* Title();

// Interchange-valid characters: no C0 controls but TAB, LF, FF and CR, no
// DEL or C1 controls, surrogates or noncharacters.
const UnicodeSet* InterchangeValid();
// Decimal digits of every script ([:Nd:]).
const UnicodeSet* Digit();
// Letters, marks and numbers of a script.
const UnicodeSet* CyrillicLetter();
const UnicodeSet* KhmerLetter();
const UnicodeSet* LaoLetter();
const UnicodeSet* MyanmarLetter();
// By Script_Extensions: also the characters Arabic shares with others.
const UnicodeSet* ArabicLetter();
// With the tsheg marks U+0F0B and U+0F0C, which join syllables.
const UnicodeSet* TibetanLetter();

}  // namespace i18n_utils

#endif  // I18N_UTILS_INTERNAL_UNICODESET_H_
