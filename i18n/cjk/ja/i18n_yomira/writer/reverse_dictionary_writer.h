// A writer of reverse dictionaries (surface-form keys, reading values) in
// the dictionary container, with the reverse dictionary codec. Test and
// tool code.
#ifndef I18N_CJK_JA_I18N_YOMIRA_WRITER_REVERSE_DICTIONARY_WRITER_H_
#define I18N_CJK_JA_I18N_YOMIRA_WRITER_REVERSE_DICTIONARY_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/statusor.h"

namespace i18n_yomira {
namespace writer {

struct ReverseDictionaryEntry {
  std::string key;    // surface form
  std::string value;  // reading
  int32_t cost = 0;
  uint16_t lid = 0;
  uint16_t rid = 0;
  int accent = -1;  // 0 ... 7, or -1 for none
  bool small_cost = false;
};

// The container image. A key's tokens keep the entries' order; a POS pair
// listed in `frequent_pos` ((lid << 16) | rid) is stored by its index.
absl::StatusOr<std::string> WriteReverseDictionary(
    const std::vector<ReverseDictionaryEntry>& entries,
    const std::vector<uint32_t>& frequent_pos);

}  // namespace writer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_WRITER_REVERSE_DICTIONARY_WRITER_H_
