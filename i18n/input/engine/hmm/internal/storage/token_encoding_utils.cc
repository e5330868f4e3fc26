#include "i18n/input/engine/hmm/internal/storage/token_encoding_utils.h"

#include <algorithm>

#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace token_encoding_utils {

namespace {
constexpr uint64_t kTokenEncodingAlignment = 8;
}  // namespace

bool ReadUTF8Character(absl::string_view text, size_t* position,
                       int32_t* code_point) {
  if (*position >= text.size()) return false;
  // charntorune never looks past the length it is given.
  const int length =
      static_cast<int>(std::min<size_t>(text.size() - *position, UTFmax));
  Rune rune = Runeerror;
  const int used = charntorune(&rune, text.data() + *position, length);
  if (used <= 0 || rune == Runeerror) return false;
  *position += used;
  *code_point = rune;
  return true;
}

void AppendUTF8Character(int32_t code_point, std::string* text) {
  char buffer[UTFmax];
  const Rune rune = code_point;
  text->append(buffer, runetochar(buffer, &rune));
}

uint64_t LoadLanguageAndBytes(const MemoryChunk& chunk, int32_t* language,
                              char* bytes, int count) {
  const char* base = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  if (!buffer_utils::ReadFromPtrAligned(base, size, sizeof(*language),
                                        kTokenEncodingAlignment, &position,
                                        language)) {
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (!buffer_utils::ReadFromPtrAligned(
            base, size, 1, kTokenEncodingAlignment, &position, &bytes[i])) {
      return 0;
    }
  }
  return position;
}

bool PersistLanguageAndBytes(int32_t language, const char* bytes, int count,
                             StoragePersisterInterface* persister) {
  if (persister == nullptr ||
      !buffer_utils::PersistAligned(&language, sizeof(language),
                                    kTokenEncodingAlignment, persister)) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!buffer_utils::PersistAligned(&bytes[i], 1, kTokenEncodingAlignment,
                                      persister)) {
      return false;
    }
  }
  return true;
}

}  // namespace token_encoding_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
