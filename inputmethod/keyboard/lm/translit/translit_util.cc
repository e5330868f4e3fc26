#include "inputmethod/keyboard/lm/translit/translit_util.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/strutil.h"

int32_t lw_openfst_vlog_level = 0;

namespace {

// Models come from outside: a failed OpenFst operation marks its result with
// the error property instead of ending the process.
const bool kFstErrorsNotFatal = [] {
  FLAGS_fst_error_fatal = false;
  return true;
}();

}  // namespace

namespace keyboard {
namespace transliteration {
namespace {

using fst::StdArc;
using fst::StdVectorFst;
using Weight = StdArc::Weight;

// The byte length of each code point as the decoder counts it: a byte that
// does not start a valid sequence is one character.
std::vector<absl::string_view> CutIntoCodePoints(absl::string_view text) {
  std::vector<absl::string_view> pieces;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    int len = 0;
    EncodingUtils::IsBeginWithUTF8Char(p, end, &len);
    len = std::max(len, 1);
    pieces.emplace_back(p, len);
    p += len;
  }
  return pieces;
}

// The unit-cost edit transducer over the labels that occur.
StdVectorFst GetEditFst(const absl::flat_hash_set<int>& reference_labels,
                        const absl::flat_hash_set<int>& hypothesis_labels) {
  // Sorted, so that the machine does not depend on hash order.
  std::vector<int> xs(reference_labels.begin(), reference_labels.end());
  std::vector<int> ys(hypothesis_labels.begin(), hypothesis_labels.end());
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  StdVectorFst edit;
  const int state = edit.AddState();
  edit.SetStart(state);
  edit.SetFinal(state, Weight::One());
  for (int x : xs) edit.AddArc(state, StdArc(x, 0, 1.0, state));
  for (int x : xs) {
    for (int y : ys) {
      edit.AddArc(state, StdArc(x, y, x == y ? 0.0 : 1.0, state));
    }
  }
  for (int y : ys) edit.AddArc(state, StdArc(0, y, 1.0, state));
  fst::ArcSort(&edit, fst::ILabelCompare<StdArc>());
  return edit;
}

std::string CountEdits(const StdVectorFst& reference,
                       const StdVectorFst& hypothesis,
                       const StdVectorFst& edit) {
  StdVectorFst with_edits;
  fst::Compose(reference, edit, &with_edits);
  fst::ArcSort(&with_edits, fst::OLabelCompare<StdArc>());
  StdVectorFst aligned;
  fst::Compose(with_edits, hypothesis, &aligned);
  StdVectorFst edit_path;
  fst::ShortestPath(aligned, &edit_path, 1, false, false, Weight::Zero(),
                    fst::kNoStateId, fst::kShortestDelta);
  std::array<int, 4> counts = {reference.NumStates() - 1, 0, 0, 0};
  for (auto curr_state = edit_path.Start();
       curr_state != fst::kNoStateId && edit_path.NumArcs(curr_state) > 0;) {
    CHECK_EQ(edit_path.NumArcs(curr_state), 1);
    fst::ArcIterator<StdVectorFst> it(edit_path, curr_state);
    const StdArc& arc = it.Value();
    if (arc.ilabel != arc.olabel || arc.ilabel == 0) {
      CHECK(arc.ilabel != arc.olabel);
      if (arc.ilabel == 0) {
        ++counts[3];
      } else if (arc.olabel == 0) {
        ++counts[2];
      } else {
        ++counts[1];
      }
    }
    curr_state = arc.nextstate;
  }
  return absl::StrJoin(counts, " ");
}

}  // namespace

int GetUTF8Code(absl::string_view symbol) {
  std::vector<int> utf8_code;
  EncodingUtils::DecodeUTF8(symbol, &utf8_code);
  CHECK(utf8_code.size() == 1)
      << "Symbol " << symbol << " contains more than one unicode codepoint";
  return utf8_code[0];
}

int GetUTF8Code(char byte) { return GetUTF8Code(absl::string_view(&byte, 1)); }

std::vector<int> String2UTFVector(const std::string& text,
                                  bool append_epsilon) {
  std::vector<int> code_points;
  EncodingUtils::DecodeUTF8(text, &code_points);
  if (append_epsilon) code_points.push_back(0);
  return code_points;
}

void RemoveEndOfWord(int count, std::string* text) {
  const std::vector<absl::string_view> pieces = CutIntoCodePoints(*text);
  if (count <= 0) return;
  if (static_cast<size_t>(count) >= pieces.size()) {
    text->clear();
    return;
  }
  const absl::string_view last = pieces[pieces.size() - count - 1];
  text->resize(last.data() + last.size() - text->data());
}

void AddEndOfWord(const std::string& eow_symbol, bool loop, bool optional,
                  StdVectorFst* fst) {
  const int eow = GetUTF8Code(eow_symbol);
  const auto old_start = fst->Start();
  const auto first_new = fst->AddState();
  auto end_state = first_new;
  if (loop) {
    end_state = fst->AddState();
    const Weight start_final =
        old_start == fst::kNoStateId ? Weight::Zero() : fst->Final(old_start);
    for (auto state : {first_new, end_state}) {
      fst->SetFinal(state, start_final);
      if (old_start != fst::kNoStateId) {
        fst->AddArc(state, StdArc(0, 0, Weight::One(), old_start));
      }
    }
    fst->SetStart(first_new);
  }
  fst->SetFinal(end_state, Weight::One());
  for (int state = 0; state < first_new; ++state) {
    const Weight final_weight = fst->Final(state);
    if (final_weight == Weight::Zero()) continue;
    fst->AddArc(state, StdArc(eow, eow, final_weight, end_state));
    if (optional) fst->AddArc(state, StdArc(eow, 0, final_weight, end_state));
    fst->SetFinal(state, Weight::Zero());
  }
}

void AddPaths(const std::string& first, const std::string& second,
              double weight, bool append_epsilon, StdVectorFst* fst,
              int label) {
  std::vector<int> a = String2UTFVector(first, append_epsilon);
  std::vector<int> b;
  if (label >= 1) {
    if (a.empty()) return;  // Callers never do this; nothing to carry it.
    b.assign(a.size() - 1, 0);
    b.push_back(label);
  } else {
    b = String2UTFVector(second, append_epsilon);
    const size_t length = std::max(a.size(), b.size());
    a.resize(length, 0);
    b.resize(length, 0);
  }
  if (b.empty()) return;
  if (fst->Start() == fst::kNoStateId) fst->SetStart(fst->AddState());
  auto source = fst->Start();
  for (size_t i = 0; i < b.size(); ++i) {
    const auto target =
        i + 1 == b.size() ? fst->Start() : fst->AddState();
    fst->AddArc(source, StdArc(b[i], a[i], i == 0 ? weight : 0.0, target));
    source = target;
  }
}

void AddPaths(const std::string& first, const std::string& second,
              double weight, StdVectorFst* fst, int label) {
  AddPaths(first, second, weight, /*append_epsilon=*/false, fst, label);
}

StdVectorFst GetSymbolFst(absl::string_view text, fst::SymbolTable* symbols,
                          absl::flat_hash_set<int>* labels) {
  StdVectorFst machine;
  auto state = machine.AddState();
  machine.SetStart(state);
  const std::vector<absl::string_view> tokens = absl::StrSplit(
      text, UTF8StringUtils::UTF8WhitespaceDelimiter(), absl::SkipEmpty());
  std::vector<int> label_sequence;
  if (symbols != nullptr) {
    for (absl::string_view token : tokens) {
      label_sequence.push_back(
          static_cast<int>(symbols->AddSymbol(std::string(token))));
    }
  } else {
    EncodingUtils::DecodeUTF8(absl::StrJoin(tokens, ""), &label_sequence);
  }
  for (int label : label_sequence) {
    if (labels != nullptr) labels->insert(label);
    const auto next = machine.AddState();
    machine.AddArc(state, StdArc(label, label, Weight::One(), next));
    state = next;
  }
  machine.SetFinal(state, Weight::One());
  return machine;
}

StdVectorFst BuildStringFst(const std::string& text) {
  return GetSymbolFst(text, nullptr, nullptr);
}

std::string ShowErrors(absl::string_view reference,
                       absl::string_view hypothesis) {
  fst::SymbolTable symbols("<unspecified>");
  symbols.AddSymbol("<epsilon>");
  absl::flat_hash_set<int> reference_words, hypothesis_words;
  const StdVectorFst reference_word_fst =
      GetSymbolFst(reference, &symbols, &reference_words);
  const StdVectorFst hypothesis_word_fst =
      GetSymbolFst(hypothesis, &symbols, &hypothesis_words);
  absl::flat_hash_set<int> reference_chars, hypothesis_chars;
  const StdVectorFst reference_char_fst =
      GetSymbolFst(reference, nullptr, &reference_chars);
  const StdVectorFst hypothesis_char_fst =
      GetSymbolFst(hypothesis, nullptr, &hypothesis_chars);
  return absl::StrCat(
      CountEdits(reference_word_fst, hypothesis_word_fst,
                 GetEditFst(reference_words, hypothesis_words)),
      " ",
      CountEdits(reference_char_fst, hypothesis_char_fst,
                 GetEditFst(reference_chars, hypothesis_chars)));
}

}  // namespace transliteration
}  // namespace keyboard
