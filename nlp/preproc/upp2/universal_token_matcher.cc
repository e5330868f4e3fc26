#include "nlp/preproc/upp2/universal_token_matcher.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "nlp/components/component_utilities.h"
#include "nlp/corvin/nlp/languages.h"
#include "i18n/utf8/encodingutils.h"
#include "util/hash/hash.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/rune.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::i18n::languages::Language;
using ::i18n::languages::UNKNOWN_LANGUAGE;

uint64_t Fingerprint(absl::string_view text) {
  return FingerprintInterleavedImplementation(text.data(), text.size());
}

// The matching forms of the ASCII characters.
struct AsciiForms {
  std::array<std::string, 0x80> forms;
  // Whether every form is one byte: an ASCII token's form is then as long
  // as the token, and its ends are the forms of the token's ends.
  bool all_single_bytes = true;
};

const AsciiForms& AsciiMatchForms() {
  static const auto* const ascii = [] {
    auto* ascii = new AsciiForms;
    for (int c = 0; c < 0x80; ++c) {
      std::string& form = ascii->forms[c];
      form = NormalizeUTF8::NormalizeForMatch(
          absl::string_view(std::string(1, static_cast<char>(c))));
      ascii->all_single_bytes &= form.size() == 1;
    }
    return ascii;
  }();
  return *ascii;
}

bool IsAscii(absl::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
}

// ASCII text normalises for matching one character at a time (the tests
// check it for every pair): most tokens then need no normaliser call.
std::string MatchForm(absl::string_view token) {
  if (!IsAscii(token)) return NormalizeUTF8::NormalizeForMatch(token);
  const std::array<std::string, 0x80>& forms = AsciiMatchForms().forms;
  std::string normal;
  normal.reserve(token.size());
  for (const char c : token) normal += forms[c];
  return normal;
}

uint64_t MatchKey(absl::string_view token) {
  return Fingerprint(MatchForm(token));
}

// MatchKey of an ASCII token. The form of most tokens looked up, built
// without a string.
uint64_t AsciiMatchKey(absl::string_view token) {
  const AsciiForms& ascii = AsciiMatchForms();
  char form[64];
  if (!ascii.all_single_bytes || token.size() > sizeof(form)) {
    return MatchKey(token);
  }
  for (size_t i = 0; i < token.size(); ++i) {
    form[i] = ascii.forms[token[i]][0];
  }
  return Fingerprint(absl::string_view(form, token.size()));
}

}  // namespace

UniversalTokenMatcher::UniversalTokenMatcher(absl::string_view list) {
  LoadFromString(list);
}

void UniversalTokenMatcher::LoadFromString(absl::string_view list) {
  entries_.clear();
  max_form_length_ = 0;
  form_first_bytes_.reset();
  form_last_bytes_.reset();
  for (absl::string_view line : absl::StrSplit(list, '\n', absl::SkipEmpty())) {
    if (line[0] == '#') continue;
    std::vector<absl::string_view> v =
        absl::StrSplit(line, absl::ByAnyChar(" \t"), absl::SkipEmpty());
    CHECK(v.size() >= 2) << "Could not parse '" << line << "'";
    Entry entry;
    CHECK(corvin_nlp::Languages::LanguageFromCodeOrName(v[0], &entry.language))
        << "Could not parse '" << v[0] << "'";
    entry.token = std::string(v[1]);
    if (v.size() > 2) {
      ComponentUtilities::OptionList options;
      const absl::Status status =
          ComponentUtilities::ParseOptionsString(v[2], &options);
      CHECK(status.ok()) << "Could not parse '" << line << "': " << status;
      for (const auto& [key, value] : options) {
        CHECK(key == "is_case_sensitive") << "Unknown option: " << key;
        CHECK(absl::SimpleAtob(value, &entry.is_case_sensitive))
            << "Could not parse '" << value << "'";
      }
    }
    const std::string form = MatchForm(entry.token);
    max_form_length_ = std::max(max_form_length_, form.size());
    if (!form.empty()) {
      form_first_bytes_.set(static_cast<unsigned char>(form.front()));
      form_last_bytes_.set(static_cast<unsigned char>(form.back()));
    }
    entries_[Fingerprint(form)].push_back(std::move(entry));
  }
  const AsciiForms& ascii = AsciiMatchForms();
  ascii_forms_are_bytes_ = ascii.all_single_bytes;
  ascii_may_start_.reset();
  ascii_may_end_.reset();
  if (!ascii_forms_are_bytes_) return;
  for (int c = 0; c < 0x80; ++c) {
    const unsigned char form = ascii.forms[c][0];
    ascii_may_start_[c] = form_first_bytes_.test(form);
    ascii_may_end_[c] = form_last_bytes_.test(form);
  }
}

bool UniversalTokenMatcher::HasToken(absl::string_view token) const {
  return FindToken(UNKNOWN_LANGUAGE, token);
}

bool UniversalTokenMatcher::HasLanguageToken(Language language,
                                             absl::string_view token) const {
  return FindToken(language, token);
}

bool UniversalTokenMatcher::CanBeListedAscii(absl::string_view token) const {
  if (ascii_forms_are_bytes_) {
    if (token.size() > max_form_length_) return false;
    if (token.empty()) return true;
    return ascii_may_start_[static_cast<unsigned char>(token.front())] &&
           ascii_may_end_[static_cast<unsigned char>(token.back())];
  }
  // Built in place: a form longer than every listed one is not looked up.
  const std::array<std::string, 0x80>& forms = AsciiMatchForms().forms;
  char form[kMaxShapedFormLength];
  size_t length = 0;
  for (const char c : token) {
    const std::string& piece = forms[c];
    if (length + piece.size() > max_form_length_) return false;
    piece.copy(form + length, piece.size());
    length += piece.size();
  }
  if (length == 0) return true;
  return form_first_bytes_.test(static_cast<unsigned char>(form[0])) &&
         form_last_bytes_.test(static_cast<unsigned char>(form[length - 1]));
}

bool UniversalTokenMatcher::CanBeListedByEnds(absl::string_view token) const {
  if (token.empty()) return true;
  // An inert first or last character stays where it is in the matching
  // form, bytes and all. Its byte is tested first: decoding and asking the
  // normaliser cost more.
  if (!form_first_bytes_.test(static_cast<unsigned char>(token.front()))) {
    int first;
    const int first_length =
        EncodingUtils::DecodeUTF8Char(token.data(), token.size(), &first);
    if (first_length > 0 && first != Runeerror &&
        NormalizeUTF8::IsInertForMatch(first)) {
      return false;
    }
  }
  if (form_last_bytes_.test(static_cast<unsigned char>(token.back()))) {
    return true;
  }
  size_t last_start = token.size() - 1;
  while (last_start > 0 && token.size() - last_start < 4 &&
         (static_cast<unsigned char>(token[last_start]) & 0xC0) == 0x80) {
    --last_start;
  }
  int last;
  const absl::string_view tail = token.substr(last_start);
  const int last_length =
      EncodingUtils::DecodeUTF8Char(tail.data(), tail.size(), &last);
  return !(last_length == static_cast<int>(tail.size()) &&
           last != Runeerror && NormalizeUTF8::IsInertForMatch(last));
}

bool UniversalTokenMatcher::FindToken(Language language,
                                      absl::string_view token) const {
  uint64_t key;
  if (IsAscii(token)) {
    if (max_form_length_ <= kMaxShapedFormLength &&
        !CanBeListedAscii(token)) {
      return false;
    }
    key = AsciiMatchKey(token);
  } else {
    if (!CanBeListedByEnds(token)) return false;
    key = MatchKey(token);
  }
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  for (const Entry& entry : it->second) {
    if (language != UNKNOWN_LANGUAGE && language != entry.language) continue;
    if (!entry.is_case_sensitive || entry.token == token) return true;
  }
  return false;
}

uint64_t UniversalTokenMatcher::GetFingerprint() const {
  return GetFingerprint(UNKNOWN_LANGUAGE);
}

uint64_t UniversalTokenMatcher::GetFingerprint(Language language) const {
  std::set<std::string> lines;
  for (const auto& [key, entries] : entries_) {
    for (const Entry& entry : entries) {
      if (language != UNKNOWN_LANGUAGE && language != entry.language) continue;
      lines.insert(entry.token + (entry.is_case_sensitive ? "\t1" : "\t0"));
    }
  }
  if (lines.empty()) return 0;
  return Fingerprint(absl::StrJoin(lines, "\n"));
}

}  // namespace universal_preprocessor
}  // namespace nlp
