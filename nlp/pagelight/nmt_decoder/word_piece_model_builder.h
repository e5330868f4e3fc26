// Builds small word-piece model messages for tests. Symbols get ids in the
// order they are added, so earlier merges win over later ones.
//
//   nlp::WordPieceModelBuilder model;
//   model.Basics({"▁", "▅", "a", "b"});
//   model.Merge("a", "b");                         // "ab"
//   wpm.LoadFromPbStr(model.Serialized());
#ifndef NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_MODEL_BUILDER_H_
#define NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_MODEL_BUILDER_H_

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "nlp/pagelight/nmt_decoder/word_piece_model.pb.h"

namespace nlp {

class WordPieceModelBuilder {
 public:
  WordPieceModelBuilder() {
    pb_.set_spare_number(0);
    pb_.set_basic_delimiters("");
  }

  // A symbol with the given id (the next free id when -1); with `basic`, the
  // text is also a basic string.
  int32_t Symbol(const std::string& text, int32_t id = -1, bool basic = true) {
    if (id < 0) id = next_id_;
    if (id >= next_id_) next_id_ = id + 1;
    auto& symbol = (*pb_.mutable_symbol_set())[id];
    symbol.set_str(text);
    symbol.set_i64(id);
    if (basic) (*pb_.mutable_string_symbol_map())[text] = id;
    ids_[text] = id;
    return id;
  }
  void Basics(std::initializer_list<const char*> texts) {
    for (const char* text : texts) Symbol(text);
  }
  // A new symbol left + right (merged id as given, or the next free id),
  // and the merge that makes it.
  int32_t Merge(const std::string& left, const std::string& right,
                int32_t merged = -1) {
    merged = Symbol(left + right, merged, /*basic=*/false);
    MergeIds(ids_.at(left), ids_.at(right), merged);
    return merged;
  }
  void MergeIds(int32_t left, int32_t right, int32_t merged) {
    auto* entry = pb_.add_symbol_pair_set();
    entry->mutable_i32i32_pair()->set_i32_1(left);
    entry->mutable_i32i32_pair()->set_i32_2(right);
    entry->set_i32(merged);
  }
  int32_t Id(const std::string& text) const { return ids_.at(text); }

  WordPieceModelPB& pb() { return pb_; }
  std::string Serialized() const { return pb_.SerializeAsString(); }

 private:
  WordPieceModelPB pb_;
  std::map<std::string, int32_t> ids_;
  int32_t next_id_ = 0;
};

}  // namespace nlp

#endif  // NLP_PAGELIGHT_NMT_DECODER_WORD_PIECE_MODEL_BUILDER_H_
