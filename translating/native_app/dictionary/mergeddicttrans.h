// Reading a sentence out of a merged dictionary: the forgiving word lookup
// (case and accent variants share hash classes, a cost picks the closest),
// source sentences to word numbers, the assembly of phrase candidates from
// the translation, phrase and n-gram records, and the paths built on them:
// single terms, phrase-based sentences and transliterations.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/wordlookup.h"

class ThreadPool;
namespace translit::api {
class TranslitModel;
}  // namespace translit::api

namespace translating::offline::service {
class ExecutionInfo;
}  // namespace translating::offline::service

namespace translating::native_app::mergeddict {

class TextReading;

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
// Whether source word `number` is one of the package's internal words, the
// marker words of its label entries (IsLabelEntryMarker): no word of a
// text, so that no text reaches those entries as a whole-input answer.
bool IsInternalSourceWord(const MergedDictState& state, uint32_t number);
uint32_t LookupTarg(const MergedDictState& state, absl::string_view key);
// IsPassThroughToken and ConvertSourceToInternal: wordlookup.h.
// The target reference of a source number, or 0.
uint32_t GetTransTarget(const MergedDictState& state, uint32_t number);
// 0 without transliteration data or for an index past the table.
uint32_t LookupTranslit(const MergedDictState& state, uint32_t number);
std::string TranslitToUTF8(const MergedDictState& state, uint32_t number);

// Target vectors hold options as [(start << 16) | length, cost code, n,
// n target numbers]. A reference to number 0 is no translation and adds
// no option.
bool AppendTerminalTarg(const MergedDictState& state,
                        const std::vector<uint32_t>& src, int start,
                        int length, uint32_t ref, std::vector<uint32_t>* out);
uint32_t BinarySearchNgram(const uint32_t* data, uint32_t pos, uint32_t count,
                           uint32_t key_width, uint32_t value_width,
                           uint32_t key);
bool AppendNextTrans(const MergedDictState& state,
                     const std::vector<uint32_t>& src, int depth, int start,
                     int length, uint32_t ref, std::vector<uint32_t>* out);
void DoTranslateSrcnumVec(const MergedDictState& state,
                          const std::vector<uint32_t>& src,
                          std::vector<uint32_t>* out);


// Single terms. The bilingual dictionary keeps them under this part of
// speech.
inline constexpr char kSTTPartofSpeech[] = "human_quality";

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

// Source words that the phrase path copied through untranslated, in
// sentence order, one list per sentence (indexed like the sentences).
using UntranslatedWords = std::vector<std::vector<std::string>>;

void DoTranslate(const MergedDictState& state, PagelightDecoder* decoder,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers,
                 std::vector<TranslationEntry>* translation, bool flag);
// One decode of the tokens. A token the decoder copied through comes out as
// written (not in the dictionary's spelling) and, unless it is a
// pass-through token or has no letter or digit, is added to `untranslated`
// when given.
std::vector<TranslationEntry> DoTranslateStringVecAndGetTranslationEntries(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& tokens,
    std::vector<std::string>* untranslated = nullptr);
// A stretch of more than this many tokens is decoded in pieces of at most
// this many, so that the cost of a long sentence grows linearly with its
// length.
inline constexpr size_t kMaxDecodedTokens = 64;
// The tokens decoded piece by piece (see kMaxDecodedTokens; a piece ends
// after a comma, semicolon, colon or dash when one is in its second half),
// the pieces' targets joined by single blanks.
std::string DoTranslateStringVec(const MergedDictState& state,
                                 PagelightDecoder* decoder,
                                 const std::vector<std::string>& tokens,
                                 std::vector<std::string>* untranslated = nullptr);
// A sentence's translation word by word for post-processing: what the
// decoder copied through keeps the source's characters and, beside the
// source text it touched, the source's spacing.
using TranslatedPieces = std::vector<OfflineDecoderBase::TranslationPiece>;
// `output` gets the targets joined by single blanks, `pieces` (when given)
// the same words with the source's text and spacing where they hold.
void TranslateOneSentencePB(const MergedDictState& state,
                            PagelightDecoder* decoder,
                            absl::string_view sentence, std::string* output,
                            std::vector<std::string>* untranslated = nullptr,
                            TranslatedPieces* pieces = nullptr,
                            const TextReading* reading = nullptr);
// The indexed sentences one after another with one decoder. `untranslated`
// and `pieces`, when given, are indexed like the sentences.
void TranslateSentencesPB(const MergedDictState& state,
                          PagelightDecoder* decoder,
                          const std::vector<absl::string_view>& sentences,
                          const std::vector<int>& indices,
                          std::vector<std::string>* outputs,
                          UntranslatedWords* untranslated = nullptr,
                          std::vector<TranslatedPieces>* pieces = nullptr,
                          const TextReading* reading = nullptr);
// With the state's first decoder, or a fresh one for this call.
void TranslateSentencesPBOneDecoder(
    const MergedDictState& state, bool create_decoders,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs,
    UntranslatedWords* untranslated = nullptr,
    std::vector<TranslatedPieces>* pieces = nullptr, const TextReading* reading = nullptr);
// Contiguous slices of the indices, one per decoder, on the option's pool.
void TranslateSentencesPBMultDecoders(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs,
    UntranslatedWords* untranslated = nullptr,
    std::vector<TranslatedPieces>* pieces = nullptr, const TextReading* reading = nullptr);
// The path's entry: decodes the indexed sentences, then post-processes them
// (OfflineDecoderBase::PostprocessPieces: what was copied through keeps the
// source's characters and spacing). The outputs (and `untranslated`, when
// given) are indexed like the sentences and sized by the caller.
void TranslateSentencesPB(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess,
    UntranslatedWords* untranslated = nullptr, const TextReading* reading = nullptr);

// Neural sentences. Both paths fill the outputs (indexed like the sentences,
// sized by the caller) at the given indices only, with one model call for
// all of them. The recurrent decoder's path falls back to the preprocessed
// source for an empty or malformed decoder output.
void TranslateSentencesWNMTV1(
    const MergedDictState& state, ThreadPool* pool,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess);
// A translator failure, or a result count other than the sentence count,
// leaves the selected sentences empty and is returned.
absl::Status TranslateSentencesWNMTV2(
    const MergedDictState& state,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess);

// The reserved sentence answered with the package's build stamp.
inline constexpr char kTimestampQuery[] = "wvkelonafujhic";

// Sends every sentence to the single-term, label (only where `whole_texts`
// says the sentences are whole texts, not runs cut from a longer text),
// phrase-based or a neural path and records the path in its execution info. Sentences that no path of the
// state can take stay empty without a source and give FAILED_PRECONDITION;
// a failed neural call is returned after the other paths ran.
absl::Status TranslateSentences(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess,
    std::vector<translating::offline::service::ExecutionInfo>*
        execution_infos,
    bool whole_texts = true, const TextReading* reading = nullptr);



// Translates one text: script conversion for Chinese, sentence splitting,
// dispatch, joining, transliterations and, for one-word input, the lexicon.
// Without `whole_text` the text is a run cut from a longer text: no
// sentence of it is read as a label.
// Nothing happens without a translation pointer. OK also for an empty text;
// INVALID_ARGUMENT for text that is not structurally valid UTF-8 (empty
// translation); INTERNAL for a state that is no valid dictionary (the text
// is echoed); otherwise the dispatch's status, with the translations of the
// other sentences kept.
absl::Status DoTranslate(const MergedDictState& state, bool create_decoders,
                         absl::string_view source_code,
                         absl::string_view target_code,
                         const std::string& text, bool split,
                         std::string* source_transliteration,
                         std::string* translation,
                         std::string* target_transliteration,
                         translating::offline::service::ExecutionInfo* info,
                         Lexicon* lexicon, bool whole_text = true,
                         const TextReading* reading = nullptr);
// Translates a list of texts into *outputs, one per text. A text that is
// not structurally valid UTF-8 gets an empty output and the call returns
// INVALID_ARGUMENT naming the first such index; the others are translated.
absl::Status DoTranslate(const MergedDictState& state,
                         const DecoderWorkerOption& option,
                         absl::string_view source_code,
                         absl::string_view target_code, bool split,
                         const std::vector<absl::string_view>& texts,
                         std::vector<std::string>* outputs);

// "_pos_noun_" gives "noun", "_pos_unknown_pos_" the empty string; other
// words lose their trailing underscores.
std::string StripPos(const std::string& word);
// The default translation value of an n-gram record, 0 without a record.
uint32_t GetNgramDefault(const GenericSegment* segment, uint32_t target);

// Numeric translations of one source, for diagnostic dumps.
struct NumericTrans {
  struct Candidate {
    std::vector<uint32_t> raw_trg;
    float offline_cost = 0;
  };
  std::string src_lang;
  std::string trg_lang;
  std::vector<uint32_t> raw_src;
  std::vector<Candidate> candidates;

  // One line per candidate, the source part only on the first.
  void PrintNumeric(FILE* file) const;
  // All candidates on one line, separated by " || ".
  void PrintNumericOneLine(FILE* file) const;
};
// The label is not printed.
void DumpNumericTransVec(FILE* file, absl::string_view label,
                         const std::vector<NumericTrans>& list);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_
