// Build-time generator of the conversion tables, from OpenCC's dictionaries
// dumped to text ("opencc_dict -f ocd2 -t text": key, tab, space-separated
// candidates).
//
//   gen_c2c_tables STCharacters.txt STPhrases.txt TSCharacters.txt
//       TSPhrases.txt OUTPUT_DIR
//
// Writes OUTPUT_DIR/{sc2tc,tc2sc}_{unigram,bigram}.bin, which the build
// embeds as the table c2c_dictionary.
//
// Character tables: the first candidate of every entry whose key and first
// candidate are single three-byte characters and differ. Pair tables: the
// two-character entries of three-byte characters whose first candidate
// keeps the length and differs from converting the characters one by one,
// so a pair may map to itself where the character table alone would
// convert one of its characters.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/cjk/c2c/char_bigram/c2c_021606_production/sorted_array_bt_writer.h"

namespace {

using Table = std::map<std::string, std::string>;

// Entries of the same key in another dictionary are not expected, but the
// first one wins.
bool ReadDictionary(const std::string& path,
                    std::vector<std::pair<std::string, std::string>>* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = absl::StrSplit(line, '\t');
    if (fields.size() != 2) continue;
    std::vector<std::string> candidates =
        absl::StrSplit(fields[1], ' ', absl::SkipEmpty());
    if (candidates.empty()) continue;
    out->emplace_back(fields[0], candidates[0]);
  }
  return true;
}

bool IsThreeByteChar(const std::string& s, size_t pos) {
  if (s.size() < pos + 3) return false;
  const auto lead = static_cast<unsigned char>(s[pos]);
  return (lead & 0xF0) == 0xE0 &&
         (static_cast<unsigned char>(s[pos + 1]) & 0xC0) == 0x80 &&
         (static_cast<unsigned char>(s[pos + 2]) & 0xC0) == 0x80;
}

bool IsCharOfThreeBytes(const std::string& s) {
  return s.size() == 3 && IsThreeByteChar(s, 0);
}

bool IsPairOfThreeByteChars(const std::string& s) {
  return s.size() == 6 && IsThreeByteChar(s, 0) && IsThreeByteChar(s, 3);
}

Table CharacterTable(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  Table table;
  for (const auto& [key, value] : entries) {
    if (IsCharOfThreeBytes(key) && IsCharOfThreeBytes(value) && key != value) {
      table.emplace(key, value);
    }
  }
  return table;
}

std::string ConvertByCharacter(const Table& characters, const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i += 3) {
    const std::string ch = s.substr(i, 3);
    auto it = characters.find(ch);
    out += it == characters.end() ? ch : it->second;
  }
  return out;
}

Table PairTable(const std::vector<std::pair<std::string, std::string>>& entries,
                const Table& characters) {
  Table table;
  for (const auto& [key, value] : entries) {
    if (IsPairOfThreeByteChars(key) && IsPairOfThreeByteChars(value) &&
        value != ConvertByCharacter(characters, key)) {
      table.emplace(key, value);
    }
  }
  return table;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), bytes.size());
  out.close();
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: " << argv[0]
              << " STCharacters.txt STPhrases.txt TSCharacters.txt"
                 " TSPhrases.txt OUTPUT_DIR\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> dictionaries[4];
  for (int i = 0; i < 4; ++i) {
    if (!ReadDictionary(argv[i + 1], &dictionaries[i])) return 1;
  }
  const std::string output_dir = argv[5];

  const Table sc2tc_unigram = CharacterTable(dictionaries[0]);
  Table sc2tc_bigram = PairTable(dictionaries[1], sc2tc_unigram);
  // 一丑 keeps its 丑 (ugly would be 醜), which the data does not list.
  sc2tc_bigram.emplace("一丑", "一丑");
  const Table tc2sc_unigram = CharacterTable(dictionaries[2]);
  const Table tc2sc_bigram = PairTable(dictionaries[3], tc2sc_unigram);

  const struct {
    const char* name;
    const char* file;
    const Table* table;
  } kTables[] = {
      {"Q_C2C.dic.sc2tc_unigram", "sc2tc_unigram", &sc2tc_unigram},
      {"Q_C2C.dic.sc2tc_bigram", "sc2tc_bigram", &sc2tc_bigram},
      {"Q_C2C.dic.tc2sc_unigram", "tc2sc_unigram", &tc2sc_unigram},
      {"Q_C2C.dic.tc2sc_bigram", "tc2sc_bigram", &tc2sc_bigram},
  };
  for (const auto& t : kTables) {
    absl::StatusOr<std::string> bytes = c2c_021606_production::WriteSortedArrayBT(
        std::vector<std::pair<std::string, std::string>>(t.table->begin(),
                                                         t.table->end()));
    if (!bytes.ok()) {
      std::cerr << t.name << ": " << bytes.status() << "\n";
      return 1;
    }
    if (!WriteFile(absl::StrCat(output_dir, "/", t.file, ".bin"), *bytes)) {
      return 1;
    }
  }
  return 0;
}
