#include "translating/native_app/dictionary/labels/state_labels.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/labels/label_entries_internal.h"
#include "translating/native_app/dictionary/labels/label_text.h"
#include "translating/native_app/dictionary/labels/labels_internal.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "unicode/locid.h"
#include "unicode/unistr.h"

namespace translating::native_app::mergeddict {
namespace label_wording_internal {
namespace {

// The words that say a state, "on" or "off", in each language.
struct StateWord {
  absl::string_view language;
  absl::string_view word;
  bool on;
};
constexpr StateWord kStateWords[] = {{"en", "on", true},
                                     {"en", "off", false},
                                     {"de", "ein", true},
                                     {"de", "an", true},
                                     {"de", "aus", false}};

const StateWord* StateWordOf(bool german, absl::string_view lower) {
  for (const StateWord& state : kStateWords) {
    if ((state.language == "de") == german && state.word == lower) {
      return &state;
    }
  }
  return nullptr;
}

// A state's word in the target language: as a label or a field's value
// ("Ein", "Aus") and after a noun, where German says "an" ("Bluetooth an").
absl::string_view StateWordInto(bool german, bool on, bool after_noun) {
  if (!german) return on ? "on" : "off";
  if (!on) return "aus";
  return after_noun ? "an" : "ein";
}

// Whether a word is written in capitals ("ON", "WLAN").
bool InCapitals(absl::string_view word) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
  icu::UnicodeString upper = text;
  upper.toUpper(icu::Locale::getRoot());
  return text.countChar32() >= 2 && upper == text && Lower(word) != word;
}

// Whether the word before a state names the thing that is on or off: a
// noun of the entries or the dictionary, or a name. A German one is
// capitalised, as nouns and names are, and neither a command's verb
// ("Drucken an" is "Print to") nor a word the dictionary reads as a verb or
// adjective alone; an English name is a capitalised word the package does
// not know.
bool NamesAThing(const Entries& entries, bool german, absl::string_view word) {
  if (IsStandInShaped(word)) return true;
  if (german && !StartsWithCapital(word)) return false;
  const std::string lower = Lower(word);
  if (entries.Verb(lower).has_value()) return false;
  if (entries.HasNoun(german, word) || entries.HasNoun(german, lower)) {
    return true;
  }
  const std::string parts =
      entries.PartsOfSpeech(word) + entries.PartsOfSpeech(lower);
  if (parts.find('n') != std::string::npos) return true;
  if (german) return parts.empty();
  return StartsWithCapital(word) && entries.Answer(word).empty() &&
         entries.Answer(lower).empty();
}

}  // namespace

bool JoinsAVerbBefore(const Entries& entries, bool german,
                      const std::vector<absl::string_view>& words_before,
                      absl::string_view particle) {
  const std::string lower = Lower(particle);
  auto joins = [&](absl::string_view word, const std::string& key) {
    const std::string answer = entries.Answer(key);
    return !answer.empty() &&
           (german || IsGermanVerbOfParticle(answer, lower) ||
            absl::EndsWith(Lower(word), "ing") ||
            absl::EndsWith(Lower(word), "ed"));
  };
  return std::any_of(
      words_before.begin(), words_before.end(), [&](absl::string_view word) {
        return joins(word, absl::StrCat(word, " ", lower)) ||
               joins(word, absl::StrCat(Lower(word), " ", lower));
      });
}

}  // namespace label_wording_internal

absl::optional<StateLabel> ParseStateLabel(const LabelEntries& package_entries,
                                           absl::string_view source_language,
                                           absl::string_view text) {
  namespace internal = label_wording_internal;
  const bool german = internal::IsGerman(source_language);
  if (!german && !internal::IsEnglish(source_language)) return absl::nullopt;
  const size_t last = text.find_last_of(" :");
  const absl::string_view word =
      last == absl::string_view::npos ? text : text.substr(last + 1);
  // Most texts end in no state, as their first alternative tells before
  // any list is made; a word of ASCII takes ASCII's small letters, which
  // are ICU's, without ICU.
  const absl::string_view first = word.substr(0, word.find('/'));
  const bool ascii = std::none_of(first.begin(), first.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
  const std::string lower_first =
      ascii ? absl::AsciiStrToLower(first) : internal::Lower(first);
  if (internal::StateWordOf(german, lower_first) == nullptr) return absl::nullopt;
  // Both states written together ("an/aus", "ON/OFF") are each a state.
  const std::vector<absl::string_view> alternatives = absl::StrSplit(word, '/');
  std::vector<const internal::StateWord*> found;
  for (absl::string_view alternative : alternatives) {
    if (!internal::IsLabelWord(alternative)) return absl::nullopt;
    found.push_back(internal::StateWordOf(german, internal::Lower(alternative)));
    if (found.back() == nullptr) return absl::nullopt;
  }
  // Each alternative in the target language, cased as the source's ("ON":
  // "EIN"; with a capital where the source has one and `keep_case`, or
  // always where `capitalised`), joined as written.
  auto states_into = [&](bool after_noun, bool keep_case, bool capitalised) {
    std::vector<std::string> states;
    for (size_t k = 0; k < alternatives.size(); ++k) {
      const absl::string_view target =
          internal::StateWordInto(!german, found[k]->on, after_noun);
      if (internal::InCapitals(alternatives[k])) {
        states.push_back(internal::InCapitalsOf(target));
      } else if (capitalised || (keep_case && internal::StartsWithCapital(
                                                  alternatives[k]))) {
        states.push_back(internal::Capitalised(target));
      } else {
        states.emplace_back(target);
      }
    }
    return absl::StrJoin(states, "/");
  };
  StateLabel label;
  if (last == absl::string_view::npos) {
    // A label of its own.
    label.state = states_into(false, /*keep_case=*/true, false);
    return label;
  }
  const size_t colon = text.find_last_not_of(' ', last);
  if (colon != absl::string_view::npos && text[colon] == ':') {
    // After a colon, a field's value: a label of its own, which opens
    // with a capital.
    label.rest = std::string(absl::StripTrailingAsciiWhitespace(
        text.substr(0, colon)));
    label.separator = std::string(text.substr(colon, last + 1 - colon));
    label.after_colon = true;
    label.state = states_into(false, /*keep_case=*/true, /*capitalised=*/true);
    return label;
  }
  // After a noun, in a label whose words hold no verb that the particle
  // belongs to ("Turn Bluetooth on", "Schalte das Licht an").
  const absl::string_view rest = text.substr(0, last);
  if (!IsLabelText(rest, source_language)) return absl::nullopt;
  const internal::Entries entries(package_entries);
  std::vector<absl::string_view> words = absl::StrSplit(rest, ' ');
  // A German switch's position after "auf" ("Schalter auf AUS"): "to" and
  // the state as a field's value.
  if (german && words.size() >= 2 && internal::Lower(words.back()) == "auf") {
    words.pop_back();
    const absl::string_view before = rest.substr(0, rest.size() - 4);
    if (!IsLabelText(before, source_language) ||
        !internal::NamesAThing(entries, german, words.back())) {
      return absl::nullopt;
    }
    label.rest = std::string(before);
    label.separator = " to ";
    label.state = states_into(false, /*keep_case=*/true, false);
    return label;
  }
  if (!internal::NamesAThing(entries, german, words.back())) {
    return absl::nullopt;
  }
  for (absl::string_view alternative : alternatives) {
    if (internal::JoinsAVerbBefore(entries, german, words, alternative)) {
      return absl::nullopt;
    }
  }
  label.rest = std::string(rest);
  label.separator = " ";
  // German writes the state after a noun in lower case ("Bluetooth an").
  label.state = states_into(true, /*keep_case=*/german, false);
  return label;
}

absl::optional<StateLabel> FindStateLabel(const MergedDictState& state,
                                          absl::string_view text) {
  return ParseStateLabel(label_wording_internal::PackageLabelEntries(state),
                         state.src_lang, text);
}

}  // namespace translating::native_app::mergeddict
