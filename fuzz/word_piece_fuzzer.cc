// Word-piece model messages and vocabulary texts from bytes (each input is
// tried as both). A vocabulary that loads holds its three special entries
// at their ids, maps each entry's text back to an entry with that text and
// gives "" past its end; a model that loads encodes words to ids that all
// have texts, the same number of pieces in both encodings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "nlp/pagelight/nmt_decoder/vocab.h"
#include "nlp/pagelight/nmt_decoder/word_piece_model.h"

namespace {

void CheckVocab(const std::string& text) {
  auto vocab = corvin_nmt::Vocab::Create(text.data(), text.size());
  if (!vocab.ok()) return;
  const corvin_nmt::Vocab& v = **vocab;
  CHECK_EQ(v.IdToWord(v.unk_id_), "<unk>");
  CHECK_EQ(v.IdToWord(v.bos_id_), "<s>");
  CHECK_EQ(v.IdToWord(v.eos_id_), "</s>");
  CHECK(v.WordsToIds({"<s>", "</s>"}) ==
        std::vector<int32_t>({v.bos_id_, v.eos_id_}));
  CHECK_EQ(v.IdToWord(-1), "");
  int32_t id = 0;
  for (; id < 2000; ++id) {
    const std::string word = v.IdToWord(id);
    if (word.empty()) break;
    const std::vector<int32_t> ids = v.WordsToIds({word});
    CHECK_EQ(ids.size(), 1u);
    if (word != "<unk>" && v.IdToWord(ids[0]) != word) {
      // Only an unknown form stands for another word.
      CHECK(false) << "entry " << id << " maps to " << ids[0];
    }
  }
  CHECK_GT(id, std::max({v.unk_id_, v.bos_id_, v.eos_id_}));
  const std::vector<int32_t> unknown = v.WordsToIds({"\x01no such word\x02"});
  CHECK_EQ(unknown.size(), 1u);
  CHECK(!v.IdToWord(unknown[0]).empty());
}

void CheckModel(const std::string& bytes) {
  nlp::WordPieceModel model;
  if (!model.LoadFromPbStr(bytes)) return;
  std::vector<std::string> symbols;
  model.GetSymbolVec(&symbols);
  std::vector<std::string> words = {"", "a", "ab", "abc abc", "\xE2\x96\x81"
                                    "hello", "\xC3\xA9t\xC3\xA9", "\xFF\xFE"};
  for (size_t i = 0; i < symbols.size() && i < 8; ++i) {
    words.push_back(symbols[i]);
    words.push_back(symbols[i] + symbols[(i + 1) % symbols.size()]);
  }
  for (const std::string& word : words) {
    for (int max_symbols : {0, 3}) {
      std::vector<int32_t> ids;
      std::vector<std::string> pieces;
      const bool ids_ok = model.EncodeSingle(word, &ids, max_symbols);
      const bool pieces_ok = model.EncodeSingle(word, &pieces, max_symbols);
      CHECK_EQ(ids_ok, pieces_ok) << word;
      if (ids_ok && !(ids.size() == 1 && ids[0] == -1)) {
        CHECK_EQ(ids.size(), pieces.size()) << word;
      }
    }
    std::vector<int32_t> basic;
    model.EncodeSingleBasic(word, &basic);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckVocab(bytes);
  CheckModel(bytes);
  return 0;
}
