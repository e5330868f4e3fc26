// What the token encodings share: stepping through UTF-8 text one character
// at a time, and their stored form of a language followed by single bytes,
// each item padded to 8 bytes.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_ENCODING_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_ENCODING_UTILS_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {

class MemoryChunk;
class StoragePersisterInterface;

namespace hmm {
namespace token_encoding_utils {

// Decodes the multi-byte character at `*position` and moves past it. False,
// with the position unchanged, for ill-formed or cut-off UTF-8 and for
// U+FFFD itself.
bool ReadUTF8Character(absl::string_view text, size_t* position,
                       int32_t* code_point);

void AppendUTF8Character(int32_t code_point, std::string* text);

// Reads the language and then `count` single bytes from the start of the
// chunk. Returns the offset past the last item's padding, which need not be
// present; 0 when an item's own bytes are not all in the chunk.
uint64_t LoadLanguageAndBytes(const MemoryChunk& chunk, int32_t* language,
                              char* bytes, int count);
bool PersistLanguageAndBytes(int32_t language, const char* bytes, int count,
                             StoragePersisterInterface* persister);
// What PersistLanguageAndBytes writes.
constexpr uint64_t LanguageAndBytesSize(int count) { return 8 * (1 + count); }

}  // namespace token_encoding_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_ENCODING_UTILS_H_
