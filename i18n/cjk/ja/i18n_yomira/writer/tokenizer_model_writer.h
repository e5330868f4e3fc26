// A writer of whole tokenizer models ("model.data"): a reverse dictionary,
// a connection matrix and the tables of the embedded data set in one blob.
// Test and tool code.
#ifndef I18N_CJK_JA_I18N_YOMIRA_WRITER_TOKENIZER_MODEL_WRITER_H_
#define I18N_CJK_JA_I18N_YOMIRA_WRITER_TOKENIZER_MODEL_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/reverse_dictionary_writer.h"

namespace i18n_yomira {
namespace writer {

struct TokenizerModelContents {
  std::vector<ReverseDictionaryEntry> entries;
  std::vector<uint32_t> frequent_pos;  // (lid << 16) | rid
  // connection[rid][lid]: stored values, or kNoConnectionValue.
  std::vector<std::vector<int>> connection;
  std::vector<uint16_t> default_costs;  // one per rid
  uint16_t resolution = 1;
  // Everything but `dictionary` and `connection`, which are written from
  // the fields above.
  EmbeddedDataSetContents tables;
};

// The serialised data set; load it at a 4-byte aligned address.
absl::StatusOr<std::string> WriteTokenizerModel(
    const TokenizerModelContents& contents);

}  // namespace writer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_WRITER_TOKENIZER_MODEL_WRITER_H_
