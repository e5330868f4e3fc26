// Named character properties: thirty fixed sets of code points used by
// tokenisers and segmenters (sentence and expression punctuation, quotes,
// currency and token-affix symbols, sub- and superscripts, separators,
// digits, katakana, bidirectional format codes).
//
// Each property is a process-wide singleton built on first use and never
// destroyed, reachable three ways:
//   is_digit(0x37), is_digit(text, len)     first character of UTF-8 text
//   digit_char_property()                   the singleton
//   CharProperty::Lookup("digit")           by name, through the registry
// Composed properties are built from others by name, so every property is
// registered at start-up: link this library whole.
#ifndef I18N_UTF8_CHAR_PROPERTIES_H_
#define I18N_UTF8_CHAR_PROPERTIES_H_

#include <string>

#include "absl/container/btree_set.h"
#include "util/utf8/internal/unicodeproperty.h"

class CharProperty : public EnumeratedUnicodeProperty {
 public:
  // `name` must outlive the property. `spec` is a list of code points in
  // which the four elements -1, lower, upper, -2 stand for lower..upper.
  CharProperty(const char* name, const int* spec, int count);
  CharProperty(const char* name, void (*init)(CharProperty*));
  ~CharProperty() override;

  // An invalid code point or range is fatal: only built-in tables get here.
  void AddCharSpec(const int* spec, int count);
  void AddChar(int c);
  // Nothing when upper < lower.
  void AddCharRange(int lower, int upper);
  // Every value 0..255 for which pred holds (C library classification).
  void AddAsciiPredicate(int (*pred)(int));
  // Every member of the property registered as `other`; fatal when there
  // is none.
  void AddCharProperty(const char* other);

  // The registered property `name`; null (logged) when there is none.
  static const CharProperty* Lookup(const char* name);

  // The smallest member above c (the smallest of all for c < 0), or -1.
  int NextElementAfter(int c) const;
  const char* name() const { return name_; }

  // A code point as messages show it: "'a'", "0x00E9", "0x1F600", "-1".
  static std::string UnicodeToString(int c);

 private:
  absl::btree_set<int> members_;
  const char* name_;
};

// What the registry creates by name: a wrapper handing out one property's
// singleton. Each wrapper is used once and deleted; the property is not.
class CharPropertyWrapper {
 public:
  virtual ~CharPropertyWrapper() = default;
  virtual const CharProperty* GetCharProperty() = 0;
};

// The accessor and the predicates of one property. The predicates are false
// for negative values, surrogates and values above U+10FFFF, and for text
// that is empty or not structurally valid UTF-8 as a whole; text predicates
// test the first character only.
#define LW_DECLARE_CHAR_PROPERTY(name)               \
  const CharProperty* name##_char_property();        \
  bool is_##name(int c);                             \
  bool is_##name(const char* s, int len)

LW_DECLARE_CHAR_PROPERTY(start_sentence_punc);
LW_DECLARE_CHAR_PROPERTY(end_sentence_punc);
LW_DECLARE_CHAR_PROPERTY(open_expr_punc);
LW_DECLARE_CHAR_PROPERTY(close_expr_punc);
LW_DECLARE_CHAR_PROPERTY(open_quote);
LW_DECLARE_CHAR_PROPERTY(close_quote);
LW_DECLARE_CHAR_PROPERTY(open_punc);
LW_DECLARE_CHAR_PROPERTY(close_punc);
LW_DECLARE_CHAR_PROPERTY(leading_sentence_punc);
LW_DECLARE_CHAR_PROPERTY(trailing_sentence_punc);
LW_DECLARE_CHAR_PROPERTY(currency_symbol);
LW_DECLARE_CHAR_PROPERTY(open_bookquote);
LW_DECLARE_CHAR_PROPERTY(close_bookquote);
LW_DECLARE_CHAR_PROPERTY(noncurrency_token_prefix_symbol);
LW_DECLARE_CHAR_PROPERTY(token_prefix_symbol);
LW_DECLARE_CHAR_PROPERTY(token_suffix_symbol);
LW_DECLARE_CHAR_PROPERTY(subscript_symbol);
LW_DECLARE_CHAR_PROPERTY(superscript_symbol);
LW_DECLARE_CHAR_PROPERTY(connector_punc);
LW_DECLARE_CHAR_PROPERTY(dash_punc);
LW_DECLARE_CHAR_PROPERTY(other_punc);
LW_DECLARE_CHAR_PROPERTY(punctuation);
LW_DECLARE_CHAR_PROPERTY(line_separator);
LW_DECLARE_CHAR_PROPERTY(paragraph_separator);
LW_DECLARE_CHAR_PROPERTY(space_separator);
LW_DECLARE_CHAR_PROPERTY(separator);
LW_DECLARE_CHAR_PROPERTY(digit);
LW_DECLARE_CHAR_PROPERTY(katakana);
LW_DECLARE_CHAR_PROPERTY(directional_formatting_code);
LW_DECLARE_CHAR_PROPERTY(punctuation_or_symbol);

#undef LW_DECLARE_CHAR_PROPERTY

// The builders of the composed properties.
void init_open_punc_char_property(CharProperty* p);
void init_close_punc_char_property(CharProperty* p);
void init_leading_sentence_punc_char_property(CharProperty* p);
void init_trailing_sentence_punc_char_property(CharProperty* p);
void init_token_prefix_symbol_char_property(CharProperty* p);
void init_punctuation_char_property(CharProperty* p);
void init_separator_char_property(CharProperty* p);
void init_punctuation_or_symbol_char_property(CharProperty* p);

#endif  // I18N_UTF8_CHAR_PROPERTIES_H_
