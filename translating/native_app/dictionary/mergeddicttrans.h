// Reading a sentence out of a merged dictionary: the forgiving word lookup
// (case and accent variants share hash classes, a cost picks the closest),
// source sentences to word numbers, and the assembly of phrase candidates
// from the translation, phrase and n-gram records.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/mergeddictstate.h"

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

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_MERGEDDICTTRANS_H_
