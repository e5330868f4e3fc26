// The sentence readers: rules that read one sentence before the decoder
// decodes it and rewrite its phrase table, so that a word reads as what its
// place in the sentence makes it (a state, a verb's particle, a participle,
// a counted noun, a command) and not as another sense of its spelling. Each
// family of readers is a file of this folder; ReadSentence runs them in
// their one order.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READERS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READERS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

// The sense of a past participle in lower case ("saved": "gespeichert"),
// as the package's entries give it: the catalogues' passives ("_pas_")
// first, then their labels, then the dictionaries' participles ("_ptc_":
// "synced": "synchronisiert"), these only where `dictionaries` is true.
// Empty where no entry knows it.
std::vector<std::string> ParticipleSense(const MergedDictState& state,
                                         absl::string_view participle,
                                         absl::string_view source_language,
                                         bool dictionaries);

namespace readers {

// One sentence as the readers read it. `tokens` are the stored spellings
// the table is keyed by, `written` the tokens as the text writes them,
// `numbers` their word numbers (0 for no word) and `names` whether each is
// a personal name. A reader changes the table's candidates, or gives a
// token of `input` a spelling of its own with candidates of its own;
// `respelt` records each new spelling with the one it replaced, so that a
// token the decoder copies through is written as it came. `reading` is the
// record of the request's text (textreading.h), null where none was
// made; `in_record` gives each token's place in it, -1 where it has none.
struct SentenceReading {
  const MergedDictState& state;
  const std::vector<std::string>& tokens;
  const std::vector<std::string>& written;
  const std::vector<uint32_t>& numbers;
  const std::vector<bool>& names;
  std::vector<std::pair<int, std::string>>* input;
  PhraseTable* table;
  std::vector<std::pair<std::string, std::string>>* respelt;
  const TextReading* reading = nullptr;
  const std::vector<int>* in_record = nullptr;

  // The record's token of token i, or null.
  const TextToken* RecordToken(size_t i) const {
    if (reading == nullptr || in_record == nullptr || i >= in_record->size() ||
        (*in_record)[i] < 0) {
      return nullptr;
    }
    return &reading->tokens()[(*in_record)[i]];
  }
  // The record's sentence of token i, or null.
  const TextSentence* RecordSentence(size_t i) const {
    const TextToken* token = RecordToken(i);
    return token == nullptr ? nullptr : &reading->SentenceOf((*in_record)[i]);
  }
  // Whether the record reads token i as the verb of a command that "and"
  // or "und" joins to another (TextSentence::joined_verbs).
  bool IsJoinedCommandVerb(size_t i) const {
    const TextSentence* sentence = RecordSentence(i);
    return sentence != nullptr && sentence->kind == SentenceKind::kCommand &&
           std::find(sentence->joined_verbs.begin(), sentence->joined_verbs.end(),
                     (*in_record)[i]) != sentence->joined_verbs.end();
  }
  // Whether the record reads token i as a cardinal number (in words or
  // digits).
  bool IsCount(size_t i) const {
    const TextToken* token = RecordToken(i);
    return token != nullptr && token->number.has_value() &&
           token->number->kind == NumberKind::kCardinal;
  }
};

// Runs the readers in their order; word by word, only those that read a
// word apart from the sentence (titles before names, kept tokens).
void ReadSentence(const SentenceReading& sentence, bool word_by_word);

// Whether an English word stands where a count of more than one
// counts it: right after the count ("2 pictures", "all pictures") or after
// the count and an adjective ("2 new pictures").
bool IsCountedPlural(const MergedDictState& state,
                     const std::vector<std::string>& tokens,
                     const std::vector<uint32_t>& numbers, size_t i);

// The decoder's own steps of names and emphasis (names_and_emphasis.cc):
// on the preprocessor's tokens before the readers, and on the decoded
// entries after them.

// An English word of small letters joined by hyphens is one word
// ("built-in", "drag-and-drop"): the preprocessor's parts are joined back
// into one token, so that no key takes one part with a word outside it
// ("in camera" of "built-in camera"). Number words stay parts.
void JoinHyphenedEnglishWords(OfflineDecoderBase::SourceTokens* source);

// A word written in capitals amid small letters is written so for weight
// ("Do NOT touch", "WARNING: ..."; an acronym is a kept name by now): its
// translation is written in capitals too. A word standing alone, that is:
// capitals joined to other text ("Prozess-ID", "kB,KB") are a part of it;
// and an acronym the package translates ("QA", "API") is no emphasis.
void KeepEmphasisInCapitals(const MergedDictState& state,
                            const OfflineDecoderBase::SourceTokens& source,
                            std::vector<TranslationEntry>* entries);

}  // namespace readers
}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_READERS_READERS_H_
