#include "translating/native_app/dictionary/labels/label_entries.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"
#include "translating/native_app/dictionary/lookupcache.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/wordlookup.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {
namespace {

// An entry of one plain word, `tag` after it or not: whether it is there.
absl::optional<bool> ReadWordAndTag(const std::vector<std::string>& words,
                                    absl::string_view tag) {
  if (words.empty() || words.size() > 2 || !IsPlainWord(words[0]) ||
      (words.size() == 2 && words[1] != tag)) {
    return absl::nullopt;
  }
  return words.size() == 2;
}

}  // namespace

bool IsPlainWord(absl::string_view word) {
  return !word.empty() && word.front() != '_';
}

absl::optional<Gender> GenderOfTag(absl::string_view tag) {
  if (tag == "_m_") return kMasculine;
  if (tag == "_f_") return kFeminine;
  if (tag == "_n_") return kNeuter;
  if (tag == "_p_") return kPluralGender;
  return absl::nullopt;
}

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool AtMostCharacters(absl::string_view text, size_t limit) {
  if (text.size() <= limit) return true;
  if (text.size() / 4 > limit) return false;  // a character has 4 bytes at most
  size_t count = 0;
  for (const char c : text) {
    if (!IsContinuationByte(c) && ++count > limit) return false;
  }
  return true;
}

size_t CharactersBefore(absl::string_view text, size_t end, size_t count) {
  size_t at = end;
  for (size_t k = 0; k < count && at > 0; ++k) {
    --at;
    while (at > 0 && IsContinuationByte(text[at])) --at;
  }
  return at;
}

absl::optional<VerbEntry> ReadVerb(const std::vector<std::string>& words) {
  VerbEntry entry;
  std::string* into = &entry.verb;
  bool gerund_tag = false;
  for (const std::string& word : words) {
    if (IsPlainWord(word)) {
      if (into == nullptr) return absl::nullopt;
      if (!into->empty()) into->push_back(' ');
      *into += word;
    } else if (word == kCommand && !entry.opens_commands) {
      entry.opens_commands = true;
      into = nullptr;
    } else if (word == kGerund && !gerund_tag) {
      gerund_tag = true;
      into = &entry.gerund;
    } else {
      return absl::nullopt;
    }
  }
  if (entry.verb.empty() || (gerund_tag && entry.gerund.empty())) {
    return absl::nullopt;
  }
  return entry;
}

absl::optional<GermanNoun> ReadGermanNoun(
    const std::vector<std::string>& words) {
  if (words.size() != 4) return absl::nullopt;
  const absl::optional<Gender> gender = GenderOfTag(words[0]);
  if (!gender.has_value() || !IsPlainWord(words[1]) ||
      !IsPlainWord(words[2]) || !IsPlainWord(words[3])) {
    return absl::nullopt;
  }
  GermanNoun noun;
  noun.gender = *gender;
  noun.form = words[1];
  noun.modifier = words[2];
  noun.head = words[3];
  return noun;
}

absl::optional<EnglishNoun> ReadEnglishNoun(
    const std::vector<std::string>& words) {
  if (words.empty()) return absl::nullopt;
  const absl::optional<Gender> gender = GenderOfTag(words[0]);
  if (!gender.has_value()) return absl::nullopt;
  EnglishNoun noun;
  noun.gender = *gender;
  size_t at = 1;
  while (at < words.size() && IsPlainWord(words[at])) {
    noun.singular.push_back(words[at++]);
  }
  if (noun.singular.empty()) return absl::nullopt;
  if (at == words.size()) return noun;
  if (words[at] != kPlural) return absl::nullopt;
  for (++at; at < words.size(); ++at) {
    if (!IsPlainWord(words[at])) return absl::nullopt;
    noun.plural.push_back(words[at]);
  }
  if (noun.plural.empty()) return absl::nullopt;
  return noun;
}

absl::optional<GermanAdjective> ReadGermanAdjective(
    const std::vector<std::string>& words) {
  GermanAdjective adjective;
  size_t at = 0;
  if (!words.empty() && words[0] == kUninflected) {
    adjective.uninflected = true;
    at = 1;
    if (at < words.size() && words[at] == kFronted) {
      adjective.fronted = true;
      ++at;
    }
    if (words.size() != at + 1 || !IsPlainWord(words[at])) {
      return absl::nullopt;
    }
    adjective.bare = words[at];
    return adjective;
  }
  if (!words.empty() && words[0] == kAttributive) {
    adjective.attributive = true;
    at = 1;
  }
  if (words.size() != at + 6 ||
      !std::all_of(words.begin() + at, words.end(),
                   [](const std::string& word) { return IsPlainWord(word); })) {
    return absl::nullopt;
  }
  adjective.bare = words[at];
  for (int k = 0; k < 5; ++k) adjective.forms[k] = words[at + 1 + k];
  return adjective;
}

absl::optional<EnglishAdjective> ReadEnglishAdjective(
    const std::vector<std::string>& words) {
  const absl::optional<bool> back = ReadWordAndTag(words, kBack);
  if (!back.has_value()) return absl::nullopt;
  return EnglishAdjective{words[0], *back};
}

absl::optional<PrepositionEntry> ReadPreposition(
    const std::vector<std::string>& words) {
  const absl::optional<bool> accusative = ReadWordAndTag(words, kAccusativeTag);
  if (!accusative.has_value()) return absl::nullopt;
  return PrepositionEntry{words[0], *accusative};
}

bool PackageLabelEntries::Present() const { return Number(kNoun) != 0; }

std::vector<std::string> PackageLabelEntries::Find(absl::string_view marker,
                                                   absl::string_view word) const {
  if (state_.lookup_cache == nullptr) return Look(marker, word);
  return state_.lookup_cache->LabelEntry(marker, word, [&] { return Look(marker, word); });
}

std::vector<std::string> PackageLabelEntries::Look(absl::string_view marker,
                                                   absl::string_view word) const {
  std::vector<uint32_t> key = {Number(marker)};
  for (absl::string_view part : absl::StrSplit(word, ' ')) {
    key.push_back(Number(part));
  }
  if (std::find(key.begin(), key.end(), 0u) != key.end()) return {};
  std::vector<uint32_t> options;
  AppendAllTrans(state_, key, 0, &options);
  // Options are [(start << 16) | length, cost code, n, n targets].
  for (size_t at = 0; at + 3 <= options.size();) {
    const uint32_t header = options[at];
    const uint32_t code = options[at + 1];
    const uint32_t count = options[at + 2];
    if (count > options.size() - at - 3) break;
    if (header == key.size() && code == kNoCost) {
      std::vector<std::string> answer;
      for (uint32_t k = 0; k < count; ++k) {
        answer.push_back(TargNumToUTF8(state_, options[at + 3 + k]));
      }
      return answer;
    }
    at += 3 + count;
  }
  return {};
}

std::string PackageLabelEntries::Answer(absl::string_view word) const {
  std::string answer;
  if (!GetSTT(state_, word, &answer)) return "";
  return answer;
}

std::vector<std::string> PackageLabelEntries::Senses(absl::string_view word,
                                                     absl::string_view part) const {
  std::vector<std::string> of_part;
  const uint32_t number = Number(word);
  if (number == 0) return of_part;
  Lexicon senses;
  LexiconOfSourceWord(state_, number, &senses);
  const auto [first, last] = senses.equal_range(std::string(part));
  for (auto it = first; it != last; ++it) of_part.push_back(it->second);
  return of_part;
}

std::string PackageLabelEntries::PartsOfSpeech(absl::string_view word) const {
  std::string parts;
  const uint32_t number = Number(word);
  if (number == 0) return parts;
  Lexicon senses;
  LexiconOfSourceWord(state_, number, &senses);
  for (const char* part : {"verb", "adjective", "noun"}) {
    if (senses.count(part) != 0) parts.push_back(part[0]);
  }
  return parts;
}

size_t PackageLabelEntries::LongestWord() const { return LongestSourceWord(state_); }

uint32_t PackageLabelEntries::Number(absl::string_view word) const {
  if (state_.src_encoding == nullptr || word.empty()) return 0;
  return LookupSrc(state_, UTF8ToInternal(*state_.src_encoding, word));
}

}  // namespace label_wording_internal

std::vector<std::string> FindLabelEntry(const MergedDictState& state,
                                        absl::string_view marker,
                                        absl::string_view word) {
  return label_wording_internal::PackageLabelEntries(state).Find(marker, word);
}

}  // namespace translating::native_app::mergeddict
