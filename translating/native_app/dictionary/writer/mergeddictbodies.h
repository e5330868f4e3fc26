// Bodies of the segment kinds, for tests and build tools: encodings, sorted
// word segments, translation values, phrase records in both layouts, n-gram
// records, transliteration segments, updates, decoder options, language
// models, model blobs and compound splitter models.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WRITER_MERGEDDICTBODIES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WRITER_MERGEDDICTBODIES_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictformat.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict::writer {

// A one-byte encoding of Latin-1: codes are the code points 0-255, ASCII is
// implicit and 0x80-0xFF are listed in the from-Unicode tables. Letters a-z
// take hash classes 1-26 whatever their case and accent; everything else
// has no class.
EncodingSegment LatinOneByteEncoding();
// A two-byte encoding over the given Unicode pages (code point >> 8),
// numbered 1 up in ascending order of the pages.
EncodingSegment TwoByteEncoding(std::vector<uint16_t> pages);
absl::StatusOr<Segment> EncodingBody(const EncodingSegment& encoding);

// A word segment (kinds 4-9) or a transliteration segment's records: one run
// per length from 1 to the longest word, words of a run sorted by hash class
// (one-byte encodings, stable) or bytes (two-byte), numbered from firstnum.
struct NumberedSegment {
  Segment segment;
  std::map<std::string, uint32_t> numbers;  // record bytes to number
  uint32_t nextnum = 0;
};
absl::StatusOr<NumberedSegment> WordBody(uint16_t kind, uint32_t firstnum,
                                         const EncodingSegment& encoding,
                                         std::vector<std::string> words);
// Transliteration records (UTF-8, byte order) and the number table at the
// offset stored in header word 40.
absl::StatusOr<NumberedSegment> TranslitBody(
    uint16_t kind, uint32_t firstnum, std::vector<std::string> texts,
    const std::vector<uint32_t>& number_table);

// target | (cost_code / 8) << 23.
uint32_t TargetReference(uint32_t target, uint32_t cost_code);
// One reference of w1 + w2 bits per source number from firstnum.
absl::StatusOr<Segment> TranslatesBody(uint16_t kind, uint32_t firstnum,
                                       const std::vector<uint32_t>& references,
                                       uint32_t w1, uint32_t w2);

struct PhraseOption {
  uint32_t delta_byte = 0;  // ignored for the first option
  std::vector<uint32_t> targets;
};
struct PhraseRecord {
  // Compact: one to four options of one to four words, counts in the run's
  // `ex` word. General: counts stored in w4 bits.
  bool compact = false;
  std::vector<PhraseOption> options;
  // Writes this `ex` word instead of the computed one (for broken records).
  uint32_t ex_override = 0;
};
struct PhraseWidths {
  uint32_t w1 = 16;  // word numbers
  uint32_t w3 = 8;   // delta costs
  uint32_t w4 = 4;   // general-form counts
};
// One run per record, records numbered from firstnum; the cost map at 48.
absl::StatusOr<Segment> PhrasesBody(uint16_t kind, uint32_t firstnum,
                                    const std::vector<PhraseRecord>& records,
                                    const PhraseWidths& widths,
                                    const CostMap& cost_map);
CostMap FloatCostMap(const float slopes[4], const float bases[4]);
CostMap IntegerCostMap(const uint16_t slopes[8], const uint16_t bases[8]);

struct NgramRecord {
  uint32_t default_reference = 0;
  // (source number, target reference), ascending keys.
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
};
// Record i sits at the number after record i-1's pairs; the numbers are
// stored in *numbers when given.
absl::StatusOr<Segment> NgramsBody(uint16_t kind, uint32_t firstnum,
                                   const std::vector<NgramRecord>& records,
                                   uint32_t w0, uint32_t w1, uint32_t w2,
                                   std::vector<uint32_t>* numbers);

// An update (kinds 28, 29) that turns the Translates segment `original`
// into `patched`: patched's header and bytes, its data words exclusive-or
// original's. Fails when patched is shorter than original or its data would
// run past its end.
absl::StatusOr<Segment> UpdateBody(uint16_t kind, const Segment& original,
                                   const Segment& patched);

// Decoder options (kinds 30, 31): "<byte count>:" and the serialised options
// at 32.
absl::StatusOr<Segment> DecoderOptionsBody(uint16_t kind,
                                           absl::string_view serialized,
                                           uint8_t version_major,
                                           uint8_t version_minor);

// A target language model (kinds 10, 11): the model at 32, padded to a
// multiple of 8 with `padding` more zero bytes. It must start 8-aligned in
// its file: finish the segment before it with Finish(8).
absl::StatusOr<Segment> LanguageModelBody(uint16_t kind,
                                          absl::string_view model,
                                          uint8_t version_major,
                                          uint8_t version_minor,
                                          uint32_t padding = 0);

// A model blob (kinds 34, 35, 38-47): blob_size at 32, the blob at 40; the
// length is a multiple of 8 so that a reorder model after it stays aligned.
absl::StatusOr<Segment> ModelBlobBody(uint16_t kind, absl::string_view blob);

// The compound splitter body text at 16 ("length=<n>:" and the model, or
// anything else for broken models), padded to at least 32 bytes. Fails when
// the text makes the words at 24 and 28, which the checks read as number
// range, descend.
absl::StatusOr<Segment> CompoundSplitterBody(uint16_t kind,
                                             absl::string_view body);
// "length=<size>:" and the model.
std::string CompoundSplitterText(absl::string_view model);

}  // namespace translating::native_app::mergeddict::writer

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WRITER_MERGEDDICTBODIES_H_
