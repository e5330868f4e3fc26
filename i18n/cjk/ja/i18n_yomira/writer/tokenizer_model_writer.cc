#include "i18n/cjk/ja/i18n_yomira/writer/tokenizer_model_writer.h"

#include "i18n/cjk/ja/i18n_yomira/writer/connection_writer.h"

namespace i18n_yomira {
namespace writer {

absl::StatusOr<std::string> WriteTokenizerModel(
    const TokenizerModelContents& contents) {
  EmbeddedDataSetContents data_set = contents.tables;
  absl::StatusOr<std::string> dictionary =
      WriteReverseDictionary(contents.entries, contents.frequent_pos);
  if (!dictionary.ok()) return dictionary.status();
  data_set.dictionary = *std::move(dictionary);
  absl::StatusOr<std::string> connection = WriteConnectionImage(
      contents.connection, contents.default_costs, contents.resolution);
  if (!connection.ok()) return connection.status();
  data_set.connection = *std::move(connection);
  return WriteEmbeddedDataSet(data_set);
}

}  // namespace writer
}  // namespace i18n_yomira
