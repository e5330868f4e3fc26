// Writes a bilingual dictionary file from a word list.
//
//   write_bilingual_dictionary X_CODE Y_CODE BUILD_DATE WORDS.tsv OUT.bd
//
// WORDS.tsv holds UTF-8 lines "X phrase<TAB>Y phrase<TAB>PART_OF_SPEECH".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/bilingual_dictionary/dictionary_writer.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: " << argv[0]
              << " X_CODE Y_CODE BUILD_DATE WORDS.tsv OUT.bd\n";
    return 2;
  }
  std::ifstream in(argv[4], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[4] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  namespace dict = translating::offline::dictionary;
  absl::StatusOr<std::vector<dict::DictionaryEntry>> entries =
      dict::ParseDictionaryLines(text.str());
  if (!entries.ok()) {
    std::cerr << argv[4] << ": " << entries.status() << "\n";
    return 1;
  }
  absl::StatusOr<dict::DictionaryContents> contents =
      dict::BuildDictionaryContents(argv[1], argv[2], argv[3], *entries);
  if (!contents.ok()) {
    std::cerr << contents.status() << "\n";
    return 1;
  }
  const std::string bytes = dict::SerializeDictionary(*contents);
  std::ofstream out(argv[5], std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "cannot write " << argv[5] << "\n";
    return 1;
  }
  std::cout << entries->size() << " entries, " << bytes.size()
            << " bytes written to " << argv[5] << "\n";
  return 0;
}
