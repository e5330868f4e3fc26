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

// Tokens that read the same in every language and are never looked up:
// numbers (digits, with . , : / - + % ' among them), words with digits
// ("v2", "MP3", not the ordinal "3rd") and the kept words of keptwords.h
// (addresses, paths, file names, identifiers, key combinations, joined
// names). They pass through a translation as they are.
bool IsPassThroughToken(absl::string_view token);
// One output element per token: the stored spelling or the token itself,
// and the word number or 0 (always 0 for a pass-through token and for a
// unit after a number, see mergeddictunits.h). Look-ups
// keep case where it separates words; a capitalised word that opens a
// sentence is looked up as the lower-case word first. A token read as a
// personal name gets number 0 and, when `names` is given, true there: in
// English a capitalised word inside the sentence without an entry in
// capitals of its own; in German one after a title or after a given name,
// a listed given name, or one with entries only in lower case; in any
// language a listed name that is no entry. `text_opens_sentence` says
// whether the first token starts a sentence.
void ConvertSourceToInternal(const MergedDictState& state,
                             const std::vector<std::string>& tokens,
                             std::vector<std::string>* internal_tokens,
                             std::vector<uint32_t>* internal_ids,
                             std::vector<bool>* names = nullptr,
                             bool text_opens_sentence = true);
// The parts of speech of a source word's senses as letters: 'v' verb, 'a'
// adjective, 'n' noun.
std::string PartsOfSpeechOf(const MergedDictState& state, uint32_t number);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WORDLOOKUP_H_
