// The maker of a text's reading (textreading.h): ReadText tokenizes the
// text through the record and runs each word class's decision over it in
// one order (names/, numbers/, states/: name_reading.h, number_reading.h,
// state_reading.h), and installs what the record leaves to the package:
// the kinds of its sentences (kinds/sentence_kinds.h), decided on the
// first call of sentences(), and how a noun is written (NounNumberOf).
// Callers that make readings include it: the engine's entry, the answer
// check's reading of the answer, the label path's reading of a label
// alone.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADER_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADER_H_

#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "translating/native_app/dictionary/kinds/sentence_kinds.h"
#include "translating/native_app/dictionary/textreading.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// Reads `text` of `language` ("en" or "de"). `kept` are the spans the caller
// keeps, in any order; they may overlap (the outermost wins). `state` is the
// loaded package whose senses tell a verb from a noun; null reads by shape
// alone. `opens_commands`, where given, names more verbs; `reads_label`,
// where given, tells command labels from noun labels (English rules
// command_label and noun_label).
TextReading ReadText(const MergedDictState* state, absl::string_view text,
                     absl::string_view language, std::vector<KeptSpan> kept,
                     const OpensCommandsTest& opens_commands = nullptr,
                     const ReadsLabelTest& reads_label = nullptr);

// The reading of the part of `whole`'s text at bytes [begin, end) with
// `kept`, the spans the part keeps (offsets in the part): what ReadText of
// the part gives, made from the record's tokens, with the part's own first
// word, capitals, sentences and kinds. `state` is the package `whole` was
// read with; the part's kinds are decided as the whole's are. None where
// the record cannot hold the part as its own reading would: a token of the
// whole crosses its bounds ("a,b" in "a,b,c") or the part keeps other
// spans than the whole keeps there. Cheaper than reading the part: the
// text is neither split nor its shapes looked up again.
absl::optional<TextReading> ReadPart(const MergedDictState* state, const TextReading& whole,
                                     size_t begin, size_t end, std::vector<KeptSpan> kept);

// Each blank-separated word's ordinal as the text's record reads it, 0 for
// a word that is none or only a part of one: `reading` (the record of the
// text the label was cut from, or null) where it holds the words, else a
// reading of the text alone. The label path reads ordinals by it, as the
// sentence path reads them off the record.
std::vector<uint64_t> LabelOrdinals(const TextReading* reading, absl::string_view text,
                                    absl::string_view language);

// Whether a text is a phrase looked up, whose reading would hold nothing to
// check or decide: at most three words of small ASCII letters (an
// apostrophe or hyphen inside), none a number in words and no "or" that
// may join two states ("good morning", "thanks a lot").
bool HoldsNothingToRead(absl::string_view text, absl::string_view language);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_TEXTREADER_H_
