// Writes bilingual dictionary files ("BD00"): both tries built with marisa and
// both directions' tables. BuildDictionaryContents gives the parts of a file,
// which tests may alter before SerializeDictionary writes them.
#ifndef TOOLS_BILINGUAL_DICTIONARY_DICTIONARY_WRITER_H_
#define TOOLS_BILINGUAL_DICTIONARY_DICTIONARY_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating {
namespace offline {
namespace dictionary {

// One translation: X phrase, Y phrase and an nlp_lex::PartOfSpeech value.
struct DictionaryEntry {
  std::string x_phrase;
  std::string y_phrase;
  int part_of_speech = 0;
};

// One direction's table: runs indexed by source key id.
struct MappingVectors {
  std::vector<uint32_t> starts;
  std::vector<uint8_t> counts;
  std::vector<int32_t> phrase_encodings;
  std::vector<uint8_t> parts_of_speech;
};

// The fields of a dictionary file; an absent field is not written.
struct DictionaryContents {
  absl::optional<std::string> x_lang_code;
  absl::optional<std::string> y_lang_code;
  absl::optional<std::string> build_date;
  absl::optional<std::string> x_trie;  // marisa trie images
  absl::optional<std::string> y_trie;
  absl::optional<MappingVectors> x_to_y;
  absl::optional<MappingVectors> y_to_x;
};

// Tries over the distinct phrases of each language; each direction's runs in
// the order in which their source phrases first appear, entries in input
// order. A phrase with more than 255 entries is INVALID_ARGUMENT.
absl::StatusOr<DictionaryContents> BuildDictionaryContents(
    absl::string_view x_lang_code, absl::string_view y_lang_code,
    absl::string_view build_date, const std::vector<DictionaryEntry>& entries);

// The file bytes, with identifier "BD00" and trie images aligned to 8 bytes.
std::string SerializeDictionary(const DictionaryContents& contents);

// Lines "X phrase<TAB>Y phrase<TAB>part-of-speech name" ("NOUN", ...); empty
// lines are skipped.
absl::StatusOr<std::vector<DictionaryEntry>> ParseDictionaryLines(
    absl::string_view text);

}  // namespace dictionary
}  // namespace offline
}  // namespace translating

#endif  // TOOLS_BILINGUAL_DICTIONARY_DICTIONARY_WRITER_H_
