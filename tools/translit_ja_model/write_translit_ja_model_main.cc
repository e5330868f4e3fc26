// Writes the Japanese transliteration model from mecab-ipadic's sources:
//   write_translit_ja_model <ipadic directory> <output model.data>
#include <cstdio>
#include <fstream>

#include "absl/status/status.h"
#include "tools/translit_ja_model/translit_ja_model.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <ipadic directory> <model.data>\n",
                 argv[0]);
    return 2;
  }
  auto fail = [](const absl::Status& status) {
    std::fprintf(stderr, "%s\n", status.ToString().c_str());
    return 1;
  };
  auto sources = tools::translit_ja_model::ReadIpadicSources(argv[1]);
  if (!sources.ok()) return fail(sources.status());
  auto model = tools::translit_ja_model::BuildModel(*sources);
  if (!model.ok()) return fail(model.status());
  auto blob = i18n_yomira::writer::WriteTokenizerModel(*model);
  if (!blob.ok()) return fail(blob.status());
  std::ofstream out(argv[2], std::ios::binary);
  out.write(blob->data(), static_cast<std::streamsize>(blob->size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
