// The Japanese transliteration model ("model.data") from the dictionary
// sources of Debian's mecab-ipadic (EUC-JP): every entry of the *.csv files
// becomes a reverse-dictionary word (surface -> hiragana reading), matrix.def
// the connection matrix and left-id.def the part-of-speech strings; the
// kanji-number tables are typed in here.
//
// Both cost tables are shifted by their smallest value so that they fit the
// model's unsigned fields. Adding a constant to every word and connection
// cost favours fewer, longer words, which suits a reading converter.
#ifndef TOOLS_TRANSLIT_JA_MODEL_TRANSLIT_JA_MODEL_H_
#define TOOLS_TRANSLIT_JA_MODEL_TRANSLIT_JA_MODEL_H_

#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/writer/tokenizer_model_writer.h"

namespace tools {
namespace translit_ja_model {

// The UTF-8 form of EUC-JP text.
absl::StatusOr<std::string> EucJpToUtf8(absl::string_view text);

// The model contents from the sources in `directory` (UTF-8 already): fails
// on a malformed line or a cost that the model cannot hold.
struct IpadicSources {
  std::vector<std::string> csv_files;  // contents of each *.csv
  std::string matrix_def;
  std::string left_id_def;
};
absl::StatusOr<i18n_yomira::writer::TokenizerModelContents> BuildModel(
    const IpadicSources& sources);

// Reads and converts the sources of the installed dictionary directory.
absl::StatusOr<IpadicSources> ReadIpadicSources(const std::string& directory);

}  // namespace translit_ja_model
}  // namespace tools

#endif  // TOOLS_TRANSLIT_JA_MODEL_TRANSLIT_JA_MODEL_H_
