// What the sentence readers, the labels and the kept names ask of the word
// lookup: the numbers of words, their candidates and senses, and where a
// word stands (its letters: lookupletters.h). The lookup and the decoder
// are in mergeddicttrans.cc.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WORDLOOKUP_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WORDLOOKUP_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/lookupletters.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

namespace translating::native_app::mergeddict {

// The cost the phrase table gives a whole-input entry.
inline constexpr float kWholeInputCost = -999999.0f;

// The number of a source word by its internal form (the package's
// encoding), 0 for none.
uint32_t LookupSrc(const MergedDictState& state, absl::string_view key);

// The most internal characters a source word of the package has: no longer
// key is ever found.
size_t LongestSourceWord(const MergedDictState& state);

// The number of a word of a text (UTF-8): LookupSrc of its internal form,
// and 0 where that finds one of the package's internal words
// (IsInternalSourceWord), however the text spells it.
uint32_t LookupSrcTextWord(const MergedDictState& state,
                           absl::string_view word);

uint32_t LookupTargUTF8(const MergedDictState& state, absl::string_view text);

int AppendAllTrans(const MergedDictState& state,
                   const std::vector<uint32_t>& src, int start,
                   std::vector<uint32_t>* out);

// Adds to the table the candidates of every key among the source words
// (DoTranslateSrcnumVec), under the keys' spellings
// (AppendTargetVecToPhrases).
void TextTranslatePiece(const MergedDictState& state,
                        const std::vector<uint32_t>& src, PhraseTable* table);

// Options whose target text is empty are left out: a source word with no
// other option is then copied through by the decoder.
void AppendTargetVecToPhrases(const MergedDictState& state,
                              const std::vector<uint32_t>& src,
                              const std::vector<uint32_t>& vec,
                              PhraseTable* table);

// The whole-input entry of the merged dictionary for the text's words (split
// at blanks and tabs): the first option of the whole input costing exactly
// the no-cost mark.
bool GetSTT(const MergedDictState& state, absl::string_view text,
            std::string* translation);

// Part of speech to target phrase, in lookup order within a part of speech.
using Lexicon = std::multimap<std::string, std::string>;
// The senses of source word number `word` by part of speech ("verb",
// "noun", ...; "" where the package gives none); nothing for a number below
// 2 or a word without senses. With `traditional` the phrases are converted
// to traditional Chinese script (the state must hold a converter).
void LexiconOfSourceWord(const MergedDictState& state, uint32_t word,
                         Lexicon* lexicon, bool traditional = false);

// Whether source word `number` has a noun sense (LexiconOfSourceWord):
// one filed as a noun or, into German, one written with a capital.
bool HasNounSense(const MergedDictState& state, uint32_t number);

// Whether token i opens a sentence: only tokens without letters (quotes,
// brackets, dashes) stand between it and the start of the text or the mark
// that ends the sentence before.
bool OpensSentence(const std::vector<std::string>& tokens, size_t i,
                   bool text_opens_sentence);

// The parts of speech of a source word's senses as letters: 'v' verb, 'a'
// adjective, 'n' noun.
std::string PartsOfSpeechOf(const MergedDictState& state, uint32_t number);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WORDLOOKUP_H_
