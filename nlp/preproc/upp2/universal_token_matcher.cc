#include "nlp/preproc/upp2/universal_token_matcher.h"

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
#include "util/hash/hash.h"
#include "util/utf8/internal/normalizeutf8.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::i18n::languages::Language;
using ::i18n::languages::UNKNOWN_LANGUAGE;

uint64_t Fingerprint(absl::string_view text) {
  return FingerprintInterleavedImplementation(text.data(), text.size());
}

// ASCII text normalises for matching one character at a time (the tests
// check it for every pair): most tokens then need no normaliser call.
uint64_t MatchKey(absl::string_view token) {
  static const auto* const kAsciiForms = [] {
    auto* forms = new std::array<std::string, 0x80>;
    for (int c = 0; c < 0x80; ++c) {
      (*forms)[c] = NormalizeUTF8::NormalizeForMatch(
          absl::string_view(std::string(1, static_cast<char>(c))));
    }
    return forms;
  }();
  std::string normal;
  normal.reserve(token.size());
  for (const char c : token) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return Fingerprint(NormalizeUTF8::NormalizeForMatch(token));
    }
    normal += (*kAsciiForms)[c];
  }
  return Fingerprint(normal);
}

}  // namespace

UniversalTokenMatcher::UniversalTokenMatcher(absl::string_view list) {
  LoadFromString(list);
}

void UniversalTokenMatcher::LoadFromString(absl::string_view list) {
  entries_.clear();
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
    entries_[MatchKey(entry.token)].push_back(std::move(entry));
  }
}

bool UniversalTokenMatcher::HasToken(absl::string_view token) const {
  return FindToken(UNKNOWN_LANGUAGE, token);
}

bool UniversalTokenMatcher::HasLanguageToken(Language language,
                                             absl::string_view token) const {
  return FindToken(language, token);
}

bool UniversalTokenMatcher::FindToken(Language language,
                                      absl::string_view token) const {
  const auto it = entries_.find(MatchKey(token));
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
