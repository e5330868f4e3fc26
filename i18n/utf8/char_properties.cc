#include "i18n/utf8/char_properties.h"

#include <cctype>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "base/callback.h"
#include "util/registration/registerer.h"

namespace {

// The source file every property is registered from.
constexpr char kSourceFile[] = "i18n/utf8/char_properties";

using WrapperFactory = ResultCallback<CharPropertyWrapper*>;

// A Unicode scalar value: not negative, not a surrogate, at most U+10FFFF.
bool IsValidCodepoint(int c) {
  return (0 <= c && c < 0xD800) || (0xE000 <= c && c <= 0x10FFFF);
}

}  // namespace

CharProperty::CharProperty(const char* name, const int* spec, int count)
    : name_(name) {
  AddCharSpec(spec, count);
}

CharProperty::CharProperty(const char* name, void (*init)(CharProperty*))
    : name_(name) {
  init(this);
}

CharProperty::~CharProperty() = default;

void CharProperty::AddCharSpec(const int* spec, int count) {
  int i = 0;
  while (i < count) {
    if (i + 3 < count && spec[i] == -1 && spec[i + 3] == -2) {
      const int lower = spec[i + 1];
      const int upper = spec[i + 2];
      CHECK_LE(lower, upper) << ": invalid char range in " << name_ << ": ["
                             << UnicodeToString(lower) << ", "
                             << UnicodeToString(upper) << "]";
      AddCharRange(lower, upper);
      i += 4;
    } else {
      AddChar(spec[i]);
      ++i;
    }
  }
}

void CharProperty::AddChar(int c) {
  CHECK(IsValidCodepoint(c))
      << "Unicode in " << name_ << " out of range: " << UnicodeToString(c);
  if (members_.insert(c).second) AddOneChar(c);
}

void CharProperty::AddCharRange(int lower, int upper) {
  for (int c = lower; c <= upper; ++c) AddChar(c);
}

void CharProperty::AddAsciiPredicate(int (*pred)(int)) {
  for (int c = 0; c < 256; ++c) {
    if (pred(c) != 0) AddChar(c);
  }
}

void CharProperty::AddCharProperty(const char* other) {
  const CharProperty* prop = Lookup(other);
  CHECK(prop != nullptr) << ": unknown char property \"" << other << "\" in "
                         << name_;
  for (int c = prop->NextElementAfter(-1); c >= 0;
       c = prop->NextElementAfter(c)) {
    AddChar(c);
  }
}

const CharProperty* CharProperty::Lookup(const char* name) {
  const auto* aliases =
      util_registration::internal::GetAliasRegistry<CharPropertyWrapper>();
  if (!aliases->Contains(name)) {
    LOG(ERROR) << "Unknown CharProperty name: \"" << name << "\"";
    return nullptr;
  }
  const std::string& class_name = aliases->Lookup(name);
  const auto* registry =
      util_registration::internal::GetRegistry<WrapperFactory>();
  if (!registry->Contains(class_name)) {
    LOG(ERROR) << "Unknown CharPropertyWrapper subclass: \"" << class_name
               << "\"";
    return nullptr;
  }
  auto* factory =
      static_cast<WrapperFactory*>(registry->Lookup(class_name).object);
  CharPropertyWrapper* wrapper = factory->Run();
  if (wrapper == nullptr) {
    LOG(ERROR) << "CharPropertyWrapper not found for subclass: \""
               << class_name << "\"";
    return nullptr;
  }
  const CharProperty* property = wrapper->GetCharProperty();
  delete wrapper;
  return property;
}

int CharProperty::NextElementAfter(int c) const {
  auto it = members_.upper_bound(c);
  return it == members_.end() ? -1 : *it;
}

std::string CharProperty::UnicodeToString(int c) {
  if (c < 0) return absl::StrFormat("%d", c);
  if (c < 128) return absl::StrFormat("'%c'", c);
  if (c <= 0xFFFF) return absl::StrFormat("0x%04X", c);
  return absl::StrFormat("0x%X", c);
}

// The code-point lists. A group -1, lower, upper, -2 is a range.
namespace {

const int k_start_sentence_punc_unicodes[] = {0x00A1, 0x00BF};

const int k_end_sentence_punc_unicodes[] = {
    0x002E, 0x0021, 0x003F, 0x055C, 0x055E, 0x0589, 0x061F, 0x06D4,
    0x0700, 0x0701, 0x0702, -1,     0x0964, 0x0965, -2,     0x1362,
    0x1367, 0x1368, 0x104A, 0x104B, 0x166E, 0x17D4, 0x1803, 0x1809,
    0x1944, 0x1945, 0x203C, 0x203D, 0x2047, 0x2048, 0x2049, 0x3002,
    0x037E, 0xFE52, 0xFE56, 0xFE57, 0xFF01, 0xFF0E, 0xFF1F, 0xFF61,
    0x2026};

const int k_open_expr_punc_unicodes[] = {
    0x0028, 0x005B, 0x003C, 0x007B, 0x207D, 0x208D, 0x27E6, 0x27E8, 0x27EA,
    0x2983, 0x2985, 0x2987, 0x2989, 0x298B, 0x298D, 0x298F, 0x2991, 0x2993,
    0x2995, 0x2997, 0x29D8, 0x29DA, 0x29FC, 0x3008, 0x300A, 0x3010, 0x3014,
    0x3016, 0x3018, 0x301A, 0xFD3E, 0xFE59, 0xFE5B, 0xFF08, 0xFF3B, 0xFF5B};

const int k_close_expr_punc_unicodes[] = {
    0x0029, 0x005D, 0x003E, 0x007D, 0x207E, 0x208E, 0x27E7, 0x27E9, 0x27EB,
    0x2984, 0x2986, 0x2988, 0x298A, 0x298C, 0x298E, 0x2990, 0x2992, 0x2994,
    0x2996, 0x2998, 0x29D9, 0x29DB, 0x29FD, 0x3009, 0x300B, 0x3011, 0x3015,
    0x3017, 0x3019, 0x301B, 0xFD3F, 0xFE5A, 0xFE5C, 0xFF09, 0xFF3D, 0xFF5D};

const int k_open_quote_unicodes[] = {
    0x0022, 0x0027, 0x0060, 0xFF07, 0xFF02, 0x2018, 0x201C, 0x201B,
    0x201A, 0x201E, 0x201F, 0x2019, 0x201D, 0x2039, 0x00AB, 0x203A,
    0x00BB, 0x300C, 0xFE41, 0xFF62, 0x300E, 0xFE43, 0x301D};

const int k_close_quote_unicodes[] = {
    0x0027, 0x0022, 0x0060, 0xFF07, 0xFF02, 0x2019, 0x201D,
    0x2018, 0x201C, 0x203A, 0x00BB, 0x2039, 0x00AB, 0x300D,
    0xFE42, 0xFF63, 0x300F, 0xFE44, 0x301F, 0x301E};

const int k_currency_symbol_unicodes[] = {
    0x0024, 0x00A3, 0x00A4, 0x00A5, 0x0192, 0x09F2, 0x09F3, 0x0AF1, 0x0BF9,
    0x0E3F, 0x17DB, 0x20A0, 0x20A1, 0x20A2, 0x20A3, 0x20A4, 0x20A5, 0x20A6,
    0x20A7, 0x20A8, 0x20A9, 0x20AA, 0x20AB, 0x20AC, 0x20AD, 0x20AE, 0x20AF,
    0x20B0, 0x20B1, 0x2133, 0xFDFC, 0xFFE0, 0xFFE1, 0xFFE5, 0xFFE6};

const int k_open_bookquote_unicodes[] = {0x300A};
const int k_close_bookquote_unicodes[] = {0x300B};

const int k_noncurrency_token_prefix_symbol_unicodes[] = {0x0023, 0x2116};

const int k_token_suffix_symbol_unicodes[] = {
    0x0025, 0x066A, 0x2030, 0x2031, 0x00A2, 0x2125, 0x00AA, 0x00BA,
    0x00B0, 0x2109, 0x2103, 0x2126, 0x212A, 0x212B, 0x00A9, 0x2117,
    0x2122, 0x00AE, 0x2120, 0x2106, 0x2020, 0x2021};

const int k_subscript_symbol_unicodes[] = {
    0x2080, 0x2081, 0x2082, 0x2083, 0x2084, 0x2085, 0x2086, 0x2087,
    0x2088, 0x2089, 0x208A, 0x208B, 0x208C, 0x208D, 0x208E};

const int k_superscript_symbol_unicodes[] = {
    0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078,
    0x2079, 0x2071, 0x207A, 0x207B, 0x207C, 0x207D, 0x207E, 0x207F};

const int k_connector_punc_unicodes[] = {0x30FB, 0xFF65, 0x2040};

const int k_dash_punc_unicodes[] = {
    0x002D, 0x007E, 0x058A, 0x05BE, 0x1806, -1,     0x2010, 0x2015,
    -2,     0x2053, 0x207B, 0x208B, 0x2212, 0x301C, 0x3030, -1,
    0xFE31, 0xFE32, -2,     0xFE58, 0xFE63, 0xFF0D};

const int k_other_punc_unicodes[] = {
    0x002C, 0x003A, 0x003B, 0x00B7, 0x0387, 0x05C3, 0x060C, 0x061B,
    0x066B, 0x066C, -1,     0x0703, 0x070A, -2,     0x070C, 0x0E5A,
    0x0E5B, 0x0F08, -1,     0x0F0D, 0x0F12, -2,     0x1361, -1,
    0x1363, 0x1366, -2,     0x166D, -1,     0x16EB, 0x16ED, -2,
    -1,     0x17D5, 0x17D6, -2,     0x17DA, 0x1802, -1,     0x1804,
    0x1805, -2,     0x1808, 0x3001, -1,     0xFE50, 0xFE51, -2,
    -1,     0xFE54, 0xFE55, -2,     0xFF0C, -1,     0xFF0E, 0xFF0F,
    -2,     -1,     0xFF1A, 0xFF1B, -2,     0xFF64, 0x2016, -1,
    0x2032, 0x2034, -2,     0xFE61, 0xFE68, 0xFF3C};

const int k_line_separator_unicodes[] = {0x2028};
const int k_paragraph_separator_unicodes[] = {0x2029};

// U+E5E5 is a private-use character that some input methods type as a
// space.
const int k_space_separator_unicodes[] = {
    0x0020, 0x00A0, 0x1680, 0x180E, -1,     0x2000,
    0x200A, -2,     0x202F, 0x205F, 0x3000, 0xE5E5};

// ASCII, Arabic-Indic and Extended Arabic-Indic digits only.
const int k_digit_unicodes[] = {-1, 0x0030, 0x0039, -2, -1, 0x0660,
                                0x0669, -2, -1, 0x06F0, 0x06F9, -2};

const int k_katakana_unicodes[] = {0x3099, 0x309A, 0x309B, 0x309C,
                                   -1,     0x30A0, 0x30FF, -2,
                                   -1,     0xFF65, 0xFF9F, -2};

const int k_directional_formatting_code_unicodes[] = {
    0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E};

}  // namespace

// The composed properties.

void init_open_punc_char_property(CharProperty* p) {
  p->AddCharProperty("open_expr_punc");
  p->AddCharProperty("open_quote");
}

void init_close_punc_char_property(CharProperty* p) {
  p->AddCharProperty("close_expr_punc");
  p->AddCharProperty("close_quote");
}

void init_leading_sentence_punc_char_property(CharProperty* p) {
  p->AddCharProperty("open_punc");
  p->AddCharProperty("start_sentence_punc");
}

void init_trailing_sentence_punc_char_property(CharProperty* p) {
  p->AddCharProperty("close_punc");
  p->AddCharProperty("end_sentence_punc");
}

void init_token_prefix_symbol_char_property(CharProperty* p) {
  p->AddCharProperty("currency_symbol");
  p->AddCharProperty("noncurrency_token_prefix_symbol");
}

void init_punctuation_char_property(CharProperty* p) {
  p->AddCharProperty("open_punc");
  p->AddCharProperty("close_punc");
  p->AddCharProperty("leading_sentence_punc");
  p->AddCharProperty("trailing_sentence_punc");
  p->AddCharProperty("connector_punc");
  p->AddCharProperty("dash_punc");
  p->AddCharProperty("other_punc");
  p->AddAsciiPredicate(&ispunct);
}

void init_separator_char_property(CharProperty* p) {
  p->AddCharProperty("line_separator");
  p->AddCharProperty("paragraph_separator");
  p->AddCharProperty("space_separator");
  p->AddAsciiPredicate(&isspace);
}

void init_punctuation_or_symbol_char_property(CharProperty* p) {
  p->AddCharProperty("punctuation");
  p->AddCharProperty("subscript_symbol");
  p->AddCharProperty("superscript_symbol");
  p->AddCharProperty("token_prefix_symbol");
  p->AddCharProperty("token_suffix_symbol");
}

// The accessor, the predicates and the wrapper class of a property built
// from its list k_<name>_unicodes or by init_<name>_char_property.
#define LW_DEFINE_CHAR_PROPERTY_FUNCTIONS(name, ...)                       \
  const CharProperty* name##_char_property() {                             \
    static const CharProperty* const property =                            \
        new CharProperty(#name, __VA_ARGS__);                              \
    return property;                                                       \
  }                                                                        \
  bool is_##name(int c) { return name##_char_property()->HoldsFor(c); }    \
  bool is_##name(const char* s, int len) {                                 \
    return len > 0 &&                                                      \
           name##_char_property()->HoldsFor(absl::string_view(s, len));    \
  }                                                                        \
  class name##CharPropertyWrapper : public CharPropertyWrapper {           \
   public:                                                                 \
    const CharProperty* GetCharProperty() override {                       \
      return name##_char_property();                                       \
    }                                                                      \
  };

#define LW_DEFINE_LISTED_CHAR_PROPERTY(name)     \
  LW_DEFINE_CHAR_PROPERTY_FUNCTIONS(             \
      name, k_##name##_unicodes,                 \
      static_cast<int>(sizeof(k_##name##_unicodes) / sizeof(int)))

#define LW_DEFINE_COMPOSED_CHAR_PROPERTY(name) \
  LW_DEFINE_CHAR_PROPERTY_FUNCTIONS(name, &init_##name##_char_property)

LW_DEFINE_LISTED_CHAR_PROPERTY(start_sentence_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(end_sentence_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(open_expr_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(close_expr_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(open_quote)
LW_DEFINE_LISTED_CHAR_PROPERTY(close_quote)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(open_punc)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(close_punc)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(leading_sentence_punc)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(trailing_sentence_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(currency_symbol)
LW_DEFINE_LISTED_CHAR_PROPERTY(open_bookquote)
LW_DEFINE_LISTED_CHAR_PROPERTY(close_bookquote)
LW_DEFINE_LISTED_CHAR_PROPERTY(noncurrency_token_prefix_symbol)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(token_prefix_symbol)
LW_DEFINE_LISTED_CHAR_PROPERTY(token_suffix_symbol)
LW_DEFINE_LISTED_CHAR_PROPERTY(subscript_symbol)
LW_DEFINE_LISTED_CHAR_PROPERTY(superscript_symbol)
LW_DEFINE_LISTED_CHAR_PROPERTY(connector_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(dash_punc)
LW_DEFINE_LISTED_CHAR_PROPERTY(other_punc)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(punctuation)
LW_DEFINE_LISTED_CHAR_PROPERTY(line_separator)
LW_DEFINE_LISTED_CHAR_PROPERTY(paragraph_separator)
LW_DEFINE_LISTED_CHAR_PROPERTY(space_separator)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(separator)
LW_DEFINE_LISTED_CHAR_PROPERTY(digit)
LW_DEFINE_LISTED_CHAR_PROPERTY(katakana)
LW_DEFINE_LISTED_CHAR_PROPERTY(directional_formatting_code)
LW_DEFINE_COMPOSED_CHAR_PROPERTY(punctuation_or_symbol)

#undef LW_DEFINE_COMPOSED_CHAR_PROPERTY
#undef LW_DEFINE_LISTED_CHAR_PROPERTY
#undef LW_DEFINE_CHAR_PROPERTY_FUNCTIONS

namespace {

template <typename Wrapper>
CharPropertyWrapper* NewWrapper() {
  return new Wrapper;
}

// Registers the factory of `class_name` and the alias `name` for it.
void Register(const char* name, const char* class_name,
              WrapperFactory* factory) {
  if (!util_registration::internal::GetRegistry<WrapperFactory>()->Insert(
          class_name, factory, kSourceFile)) {
    delete factory;
  }
  util_registration::internal::GetAliasRegistry<CharPropertyWrapper>()
      ->Insert(name, class_name, kSourceFile);
}

#define LW_REGISTER_CHAR_PROPERTY(name)            \
  Register(#name, #name "CharPropertyWrapper",     \
           NewPermanentCallback(&NewWrapper<name##CharPropertyWrapper>))

const bool kRegistered = [] {
  LW_REGISTER_CHAR_PROPERTY(start_sentence_punc);
  LW_REGISTER_CHAR_PROPERTY(end_sentence_punc);
  LW_REGISTER_CHAR_PROPERTY(open_expr_punc);
  LW_REGISTER_CHAR_PROPERTY(close_expr_punc);
  LW_REGISTER_CHAR_PROPERTY(open_quote);
  LW_REGISTER_CHAR_PROPERTY(close_quote);
  LW_REGISTER_CHAR_PROPERTY(open_punc);
  LW_REGISTER_CHAR_PROPERTY(close_punc);
  LW_REGISTER_CHAR_PROPERTY(leading_sentence_punc);
  LW_REGISTER_CHAR_PROPERTY(trailing_sentence_punc);
  LW_REGISTER_CHAR_PROPERTY(currency_symbol);
  LW_REGISTER_CHAR_PROPERTY(open_bookquote);
  LW_REGISTER_CHAR_PROPERTY(close_bookquote);
  LW_REGISTER_CHAR_PROPERTY(noncurrency_token_prefix_symbol);
  LW_REGISTER_CHAR_PROPERTY(token_prefix_symbol);
  LW_REGISTER_CHAR_PROPERTY(token_suffix_symbol);
  LW_REGISTER_CHAR_PROPERTY(subscript_symbol);
  LW_REGISTER_CHAR_PROPERTY(superscript_symbol);
  LW_REGISTER_CHAR_PROPERTY(connector_punc);
  LW_REGISTER_CHAR_PROPERTY(dash_punc);
  LW_REGISTER_CHAR_PROPERTY(other_punc);
  LW_REGISTER_CHAR_PROPERTY(punctuation);
  LW_REGISTER_CHAR_PROPERTY(line_separator);
  LW_REGISTER_CHAR_PROPERTY(paragraph_separator);
  LW_REGISTER_CHAR_PROPERTY(space_separator);
  LW_REGISTER_CHAR_PROPERTY(separator);
  LW_REGISTER_CHAR_PROPERTY(digit);
  LW_REGISTER_CHAR_PROPERTY(katakana);
  LW_REGISTER_CHAR_PROPERTY(directional_formatting_code);
  LW_REGISTER_CHAR_PROPERTY(punctuation_or_symbol);
  return true;
}();

#undef LW_REGISTER_CHAR_PROPERTY

}  // namespace
