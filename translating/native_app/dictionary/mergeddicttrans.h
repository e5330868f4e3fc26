// Reading a sentence out of a merged dictionary: the forgiving word lookup
// (case and accent variants share hash classes, a cost picks the closest),
// source sentences to word numbers, the assembly of phrase candidates from
// the translation, phrase and n-gram records, and the paths built on them:
// single terms, phrase-based sentences and transliterations.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

class ThreadPool;
namespace translit::api {
class TranslitModel;
}  // namespace translit::api

namespace translating::native_app::mergeddict {

// Compares the hash classes of n code units: -1, 0 or 1.
int MemCmpWithHashNearby(const EncodingSegment& enc, const uint8_t* a,
                         const uint8_t* b, uint32_t n);
bool AllCaps(const EncodingSegment& enc, const uint8_t* s, int n);
bool TitleCase(const EncodingSegment& enc, const uint8_t* s, int n);
// Bits: 1 case after the first letter, 2 case of the first, 4 accent,
// 8 letter. Lower is closer.
int MatchCost(const EncodingSegment& enc, const uint8_t* query,
              const uint8_t* stored, int n);
void DumpCmp(FILE* file, int i, const uint8_t* a, const uint8_t* b, int n,
             int value);

// The closest stored word of the query's length in a word segment, or 0.
// *caps is 1 when the query was in title case and 2 in capitals, for an
// inexact match; 0 otherwise.
uint32_t LookupEncodedNearby(const MergedDictState& state,
                             absl::string_view query,
                             const GenericSegment* segment,
                             const EncodingSegment& enc, int* caps);
bool IsWordSegment(const GenericSegment* segment);
bool IsWordSegment(const GenericSegmentAnchor* anchor);
bool IsPhraseSegment(const GenericSegmentAnchor* anchor);
uint32_t LookupSrc(const MergedDictState& state, absl::string_view key);
uint32_t LookupTarg(const MergedDictState& state, absl::string_view key);
uint32_t LookupTargUTF8(const MergedDictState& state, absl::string_view text);
// One output element per token: the stored spelling or the token itself,
// and the word number or 0.
void ConvertSourceToInternal(const MergedDictState& state,
                             const std::vector<std::string>& tokens,
                             std::vector<std::string>* internal_tokens,
                             std::vector<uint32_t>* internal_ids);
// The target reference of a source number, or 0.
uint32_t GetTransTarget(const MergedDictState& state, uint32_t number);
// 0 without transliteration data or for an index past the table.
uint32_t LookupTranslit(const MergedDictState& state, uint32_t number);
std::string TranslitToUTF8(const MergedDictState& state, uint32_t number);

// Target vectors hold options as [(start << 16) | length, cost code, n,
// n target numbers].
bool AppendTerminalTarg(const MergedDictState& state,
                        const std::vector<uint32_t>& src, int start,
                        int length, uint32_t ref, std::vector<uint32_t>* out);
uint32_t BinarySearchNgram(const uint32_t* data, uint32_t pos, uint32_t count,
                           uint32_t key_width, uint32_t value_width,
                           uint32_t key);
bool AppendNextTrans(const MergedDictState& state,
                     const std::vector<uint32_t>& src, int depth, int start,
                     int length, uint32_t ref, std::vector<uint32_t>* out);
int AppendAllTrans(const MergedDictState& state,
                   const std::vector<uint32_t>& src, int start,
                   std::vector<uint32_t>* out);
void DoTranslateSrcnumVec(const MergedDictState& state,
                          const std::vector<uint32_t>& src,
                          std::vector<uint32_t>* out);
void AppendTargetVecToPhrases(const MergedDictState& state,
                              const std::vector<uint32_t>& src,
                              const std::vector<uint32_t>& vec,
                              PhraseTable* table);
void TextTranslatePiece(const MergedDictState& state,
                        const std::vector<uint32_t>& src, PhraseTable* table);


// Single terms. The bilingual dictionary keeps them under this part of
// speech.
inline constexpr char kSTTPartofSpeech[] = "human_quality";

// The whole-input entry of the merged dictionary for the text's words (split
// at blanks and tabs): the first option of the whole input costing exactly
// the no-cost mark.
bool GetSTT(const MergedDictState& state, absl::string_view text,
            std::string* translation);
// Answers a short sentence from the override rules, else the bilingual
// dictionary, else (without a bilingual dictionary) the merged dictionary's
// whole-input entries; the answer is post-processed for the target language.
// Both outputs must be given; a miss leaves them unchanged.
bool TranslateOneSentenceSTT(const MergedDictState& state,
                             absl::string_view sentence,
                             std::string* translation_before_postprocess,
                             std::string* translation_after_postprocess);

// Transliterations. Words of the text (cut at blanks and ASCII punctuation
// other than the apostrophe and grave accent) that have a transliteration
// in the target side's tables, joined by blanks.
std::string GetTransliteration(const MergedDictState& state,
                               const std::string& text);
// Appends each text's transliteration, blank-separated (a blank also for a
// text without one once the output holds text); nothing unless the language
// is written without spaces or the state has transliteration tables.
void TransliterateWithPhrases(const MergedDictState& state,
                              absl::string_view language_code,
                              const std::vector<std::string>& texts,
                              std::string* output);
// Appends each word's model transliteration, blank-separated.
void TransliterateWithTranslitModel(translit::api::TranslitModel* model,
                                    absl::Span<const std::string> words,
                                    std::string* output);

// Phrase-based sentences.
class DecoderWorkerOption {
 public:
  // num_pbmt_decoders below 1 is a programming error.
  DecoderWorkerOption(ThreadPool* pool, bool create_decoders,
                      int num_pbmt_decoders);

  // Without a pool 1; otherwise the wanted number (at most the state's four
  // decoders unless fresh ones are built) and no more than the sentences.
  int GetNumPBMTDecoders(int num_sentences) const;

  ThreadPool* pool_;
  bool create_decoders_;
  int num_pbmt_decoders_;
};

void DoTranslate(const MergedDictState& state, PagelightDecoder* decoder,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers,
                 std::vector<TranslationEntry>* translation, bool flag);
std::vector<TranslationEntry> DoTranslateStringVecAndGetTranslationEntries(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& tokens);
// The entries' targets joined by single blanks.
std::string DoTranslateStringVec(const MergedDictState& state,
                                 PagelightDecoder* decoder,
                                 const std::vector<std::string>& tokens);
void TranslateOneSentencePB(const MergedDictState& state,
                            PagelightDecoder* decoder,
                            absl::string_view sentence, std::string* output);
// The indexed sentences one after another with one decoder.
void TranslateSentencesPB(const MergedDictState& state,
                          PagelightDecoder* decoder,
                          const std::vector<absl::string_view>& sentences,
                          const std::vector<int>& indices,
                          std::vector<std::string>* outputs);
// With the state's first decoder, or a fresh one for this call.
void TranslateSentencesPBOneDecoder(
    const MergedDictState& state, bool create_decoders,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs);
// Contiguous slices of the indices, one per decoder, on the option's pool.
void TranslateSentencesPBMultDecoders(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs);
// The path's entry: decodes the indexed sentences, then post-processes them.
// The outputs are indexed like the sentences and sized by the caller.
void TranslateSentencesPB(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_
