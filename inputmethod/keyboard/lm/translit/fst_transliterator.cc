#include "inputmethod/keyboard/lm/translit/fst_transliterator.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <utility>

#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "i18n/utf8/encodingutils.h"
#include "i18n/utf8/strutil.h"
#include "inputmethod/keyboard/lm/translit/translit_util.h"
#include "inputmethod/keyboard/lm/translit/vector_fst_reader.h"

namespace nlp_fst_grammar {
namespace {

using fst::kNoStateId;
using fst::StdArc;
using fst::StdVectorFst;
using keyboard::transliteration::AddEndOfWord;
using keyboard::transliteration::AddPaths;
using keyboard::transliteration::BuildStringFst;
using keyboard::transliteration::GetUTF8Code;
using keyboard::transliteration::RemoveEndOfWord;
using keyboard::transliteration::String2UTFVector;
using Weight = StdArc::Weight;

// Composition with connection and the default filter.
StdVectorFst ComposeConnected(const StdVectorFst& a, const StdVectorFst& b) {
  StdVectorFst result;
  fst::Compose(a, b, &result);
  return result;
}

StdVectorFst ShortestPaths(const StdVectorFst& machine, int n, bool unique) {
  StdVectorFst result;
  fst::ShortestPath(machine, &result, n, unique, /*first_path=*/false,
                    Weight::Zero(), kNoStateId, fst::kShortestDelta);
  return result;
}

void RemoveEpsilons(StdVectorFst* machine,
                    Weight threshold = Weight::Zero()) {
  fst::RmEpsilon(machine, /*connect=*/true, threshold, kNoStateId,
                 fst::kShortestDelta);
}

StdVectorFst Determinized(const StdVectorFst& machine) {
  StdVectorFst result;
  fst::Determinize(machine, &result);
  return result;
}

void Minimize(StdVectorFst* machine) {
  fst::Minimize(machine, static_cast<StdVectorFst*>(nullptr),
                fst::kShortestDelta, /*allow_nondet=*/false);
}

// Projects on the input side (when asked), then removes epsilons, pruning
// to `threshold` above the best when it is positive. With several threads
// the pruning runs first, as its own step.
void ProjectRmEpsPrune(double threshold, bool project, StdVectorFst* machine,
                       int threads) {
  if (project) fst::Project(machine, fst::ProjectType::INPUT);
  if (threads < 2) {
    RemoveEpsilons(machine, threshold > 0 ? Weight(threshold) : Weight::Zero());
    return;
  }
  if (threshold > 0) {
    fst::Prune(machine, Weight(threshold), kNoStateId, fst::kDelta);
  }
  RemoveEpsilons(machine);
}

// The cost of the best path; `path`, when given, receives that path.
double CalcShortestScore(const StdVectorFst& machine, StdVectorFst* path) {
  if (machine.NumStates() == 0) {
    if (path != nullptr) *path = machine;
    return 0;
  }
  StdVectorFst local_shortest_path = ShortestPaths(machine, 1, false);
  RemoveEpsilons(&local_shortest_path);
  double score = 0;
  auto st = local_shortest_path.Start();
  if (st != kNoStateId) {
    while (local_shortest_path.NumArcs(st) > 0) {
      CHECK_EQ(local_shortest_path.NumArcs(st), 1);
      const StdArc& arc =
          fst::ArcIterator<StdVectorFst>(local_shortest_path, st).Value();
      score += arc.weight.Value();
      st = arc.nextstate;
    }
    score += local_shortest_path.Final(st).Value();
  }
  if (path != nullptr) *path = std::move(local_shortest_path);
  return score;
}

// A linear acceptor of `labels`.
StdVectorFst MakeUnkString(const std::vector<int>& labels) {
  StdVectorFst machine;
  auto state = machine.AddState();
  machine.SetStart(state);
  for (int label : labels) {
    const auto next = machine.AddState();
    machine.AddArc(state, StdArc(label, label, Weight::One(), next));
    state = next;
  }
  machine.SetFinal(state, Weight::One());
  return machine;
}

// One path drawn by the machine's weights, read as negative log
// probabilities once pushed towards the start.
StdVectorFst GetRandPath(const StdVectorFst& machine) {
  StdVectorFst path;
  if (machine.Start() == kNoStateId) return path;
  fst::VectorFst<fst::LogArc> log_machine;
  fst::ArcMap(machine, &log_machine, fst::StdToLogMapper());
  fst::Push(&log_machine, fst::REWEIGHT_TO_INITIAL, fst::kDelta,
            /*remove_total_weight=*/true);
  StdVectorFst pushed;
  fst::ArcMap(log_machine, &pushed, fst::LogToStdMapper());
  using Selector = fst::LogProbArcSelector<StdArc>;
  const Selector selector{std::random_device{}()};
  const int32_t max_length = std::numeric_limits<int32_t>::max();
  StdVectorFst samples;
  fst::RandGen(pushed, &samples,
               fst::RandGenOptions<Selector>(selector, max_length, 10,
                                             /*weighted=*/false,
                                             /*remove_total_weight=*/false));
  RemoveEpsilons(&samples);
  fst::RandGen(samples, &path,
               fst::RandGenOptions<Selector>(selector, max_length, 1,
                                             /*weighted=*/false,
                                             /*remove_total_weight=*/false));
  return path;
}

std::string LabelText(int label) {
  char buffer[4];
  return std::string(buffer, EncodingUtils::EncodeAsUTF8Char(label, buffer));
}

// Calls `emit`(labels, cost) for each path of the acyclic `machine`, depth
// first in arc order; costs add up in single precision.
template <typename Emit>
void ForEachPath(const StdVectorFst& machine, Emit emit) {
  if (machine.Start() == kNoStateId) return;
  std::vector<std::pair<StdArc::StateId, size_t>> stack;
  std::vector<int> labels;
  std::vector<float> costs = {0.0f};
  auto enter = [&](StdArc::StateId state) {
    const Weight final_weight = machine.Final(state);
    if (final_weight != Weight::Zero()) {
      emit(labels, costs.back() + final_weight.Value());
    }
    stack.emplace_back(state, 0);
  };
  enter(machine.Start());
  while (!stack.empty()) {
    auto& [state, next_arc] = stack.back();
    if (next_arc >= machine.NumArcs(state)) {
      stack.pop_back();
      if (!labels.empty()) {
        labels.pop_back();
        costs.pop_back();
      }
      continue;
    }
    fst::ArcIterator<StdVectorFst> it(machine, state);
    it.Seek(next_arc++);
    const StdArc& arc = it.Value();
    labels.push_back(arc.olabel);
    costs.push_back(costs.back() + arc.weight.Value());
    enter(arc.nextstate);
  }
}

}  // namespace

std::unique_ptr<FstTransliterator> FstTransliterator::Create(
    const std::string& path, bool invert, const std::string& eow_symbol,
    const std::string& oov_symbol, bool allow_word_split,
    bool pass_through_unknown) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  if (!file || !(bytes << file.rdbuf())) {
    LOG(ERROR) << "Cannot open FST file " << path;
    return nullptr;
  }
  std::unique_ptr<StdVectorFst> align_fst = ReadStdVectorFst(bytes.str(), path);
  if (align_fst == nullptr) return nullptr;
  if (invert) fst::Invert(align_fst.get());
  if (HasNegativeOutputEpsilonCycle(*align_fst)) {
    LOG(ERROR) << "Cannot use " << path
               << ": a cycle that reads nothing has a negative weight";
    return nullptr;
  }
  return Create(std::move(align_fst), eow_symbol, oov_symbol, allow_word_split,
                pass_through_unknown);
}

std::unique_ptr<FstTransliterator> FstTransliterator::Create(
    const std::string& path, const std::string& eow_symbol,
    const std::string& oov_symbol, bool allow_word_split,
    bool pass_through_unknown) {
  return Create(path, /*invert=*/false, eow_symbol, oov_symbol,
                allow_word_split, pass_through_unknown);
}

std::unique_ptr<FstTransliterator> FstTransliterator::Create(
    std::unique_ptr<StdVectorFst> align_fst, const std::string& eow_symbol,
    const std::string& oov_symbol, bool allow_word_split,
    bool pass_through_unknown) {
  return CreateWithWordlist(std::move(align_fst), nullptr, eow_symbol,
                            oov_symbol, allow_word_split,
                            pass_through_unknown);
}

std::unique_ptr<FstTransliterator> FstTransliterator::CreateWithWordlist(
    std::unique_ptr<StdVectorFst> align_fst,
    std::unique_ptr<StdVectorFst> wordlist_fst, const std::string& eow_symbol,
    const std::string& oov_symbol, bool allow_word_split,
    bool pass_through_unknown) {
  CHECK(align_fst != nullptr) << "align_fst";
  fst::ArcSort(align_fst.get(), fst::OLabelCompare<StdArc>());
  AddEndOfWord(eow_symbol, /*loop=*/false, /*optional=*/allow_word_split,
               align_fst.get());
  return std::make_unique<FstTransliterator>(
      std::move(align_fst), std::move(wordlist_fst), eow_symbol, oov_symbol,
      nullptr, allow_word_split, pass_through_unknown);
}

std::unique_ptr<FstTransliterator> FstTransliterator::CreateWithLanguageModel(
    std::unique_ptr<StdVectorFst> align_fst,
    std::unique_ptr<StdVectorFst> lm_fst, const std::string& eow_symbol,
    const std::string& oov_symbol, bool allow_word_split,
    bool pass_through_unknown) {
  CHECK(align_fst != nullptr) << "align_fst";
  CHECK(lm_fst != nullptr) << "lm_fst";
  std::unique_ptr<StdVectorFst> wordlist_fst;
  const fst::SymbolTable* words = lm_fst->OutputSymbols();
  if (words != nullptr && words->NumSymbols() > 0) {
    wordlist_fst = MakeWordlistFst(
        *words, /*labelled=*/lm_fst->InputSymbols() != nullptr, eow_symbol);
  }
  AddEndOfWord(eow_symbol, /*loop=*/allow_word_split,
               /*optional=*/allow_word_split, align_fst.get());
  fst::ArcSort(align_fst.get(), fst::OLabelCompare<StdArc>());
  return std::make_unique<FstTransliterator>(
      std::move(align_fst), std::move(wordlist_fst), eow_symbol, oov_symbol,
      std::move(lm_fst), allow_word_split, pass_through_unknown);
}

namespace {

// Any sequence of the words (each already closed by the end-of-word
// symbol); with one label per word, the labels map to the words.
std::unique_ptr<StdVectorFst> MakeOptimizedWordlistFst(
    const std::vector<std::string>& words, const std::vector<int>& labels) {
  StdVectorFst cycles;
  cycles.SetStart(cycles.AddState());
  cycles.SetFinal(cycles.Start(), Weight::One());
  const bool labelled = labels.size() == words.size();
  for (size_t i = 0; i < words.size(); ++i) {
    if (labelled) {
      AddPaths(words[i], "", 0.0, &cycles, labels[i]);
    } else {
      AddPaths(words[i], words[i], 0.0, &cycles, 0);
    }
  }
  // Determinize on the characters.
  if (labelled) fst::Invert(&cycles);
  auto result = std::make_unique<StdVectorFst>(Determinized(cycles));
  Minimize(result.get());
  if (labelled) fst::Invert(result.get());
  fst::ArcSort(result.get(), fst::OLabelCompare<StdArc>());
  return result;
}

// False, with the warning, for a word holding the end-of-word symbol.
bool CanAddToWordlist(const std::string& word, const std::string& eow_symbol) {
  if (word.find(eow_symbol) == std::string::npos) return true;
  LOG(WARNING) << "cannot add '" << word << "' to wordlist because it"
               << "contains the end-of-word character " << eow_symbol << ".";
  return false;
}

}  // namespace

std::unique_ptr<StdVectorFst> FstTransliterator::MakeWordlistFst(
    const fst::SymbolTable& symbols, bool labelled,
    const std::string& eow_symbol) {
  GetUTF8Code(eow_symbol);
  std::vector<std::string> words;
  std::vector<int> labels;
  for (size_t i = 0; i < symbols.NumSymbols(); ++i) {
    const int64_t key = symbols.GetNthKey(i);
    if (key < 1) continue;
    const std::string word = symbols.Find(key);
    if (!CanAddToWordlist(word, eow_symbol)) continue;
    words.push_back(word + eow_symbol);
    if (labelled) labels.push_back(static_cast<int>(key));
  }
  return MakeOptimizedWordlistFst(words, labels);
}

std::unique_ptr<StdVectorFst> FstTransliterator::MakeWordlistFst(
    const absl::flat_hash_set<std::string>& words,
    const std::string& eow_symbol) {
  GetUTF8Code(eow_symbol);
  std::vector<std::string> closed_words;
  for (const std::string& word : words) {
    if (CanAddToWordlist(word, eow_symbol)) {
      closed_words.push_back(word + eow_symbol);
    }
  }
  return MakeOptimizedWordlistFst(closed_words, {});
}

FstTransliterator::FstTransliterator(
    std::unique_ptr<StdVectorFst> align_fst,
    std::unique_ptr<StdVectorFst> wordlist_fst, absl::string_view eow_symbol,
    absl::string_view oov_symbol, std::unique_ptr<StdVectorFst> lm_fst,
    bool allow_word_split, bool pass_through_unknown)
    : align_fst_(std::move(align_fst)),
      wordlist_fst_(std::move(wordlist_fst)),
      lm_fst_(std::move(lm_fst)),
      eow_symbol_(eow_symbol),
      oov_symbol_(oov_symbol),
      pass_through_unknown_(pass_through_unknown),
      allow_word_split_(allow_word_split) {
  CHECK(align_fst_ != nullptr) << "align_fst";
  GetUTF8Code(eow_symbol_);
  if (lm_fst_ == nullptr && wordlist_fst_ != nullptr) {
    PruneUnneededWordlistEntries();
  }
  if (!oov_symbol_.empty() && lm_fst_ != nullptr) {
    if (const fst::SymbolTable* inputs = lm_fst_->InputSymbols()) {
      const int64_t key = inputs->Find(oov_symbol_);
      if (key != fst::kNoSymbol) oov_labels_ = {static_cast<int>(key)};
    } else {
      oov_labels_ = String2UTFVector(oov_symbol_ + eow_symbol_, false);
    }
  }
}

FstTransliterator::~FstTransliterator() = default;

void FstTransliterator::PruneUnneededWordlistEntries() {
  std::vector<int> producible;
  for (fst::StateIterator<StdVectorFst> states(*align_fst_); !states.Done();
       states.Next()) {
    for (fst::ArcIterator<StdVectorFst> arcs(*align_fst_, states.Value());
         !arcs.Done(); arcs.Next()) {
      if (arcs.Value().ilabel > 0) producible.push_back(arcs.Value().ilabel);
    }
  }
  std::sort(producible.begin(), producible.end());
  producible.erase(std::unique(producible.begin(), producible.end()),
                   producible.end());
  StdVectorFst loops;
  const auto state = loops.AddState();
  loops.SetStart(state);
  loops.SetFinal(state, Weight::One());
  for (int label : producible) {
    loops.AddArc(state, StdArc(label, label, Weight::One(), state));
  }
  fst::ArcSort(&loops, fst::ILabelCompare<StdArc>());
  StdVectorFst pruned = ComposeConnected(*wordlist_fst_, loops);
  fst::Connect(&pruned);
  Minimize(&pruned);
  fst::ArcSort(&pruned, fst::OLabelCompare<StdArc>());
  *wordlist_fst_ = std::move(pruned);
}

bool FstTransliterator::TransliterateString(const std::string& text,
                                            WeightedTransliteration* result,
                                            double prune_threshold,
                                            int per_word_nbest,
                                            int threads) const {
  std::vector<WeightedTransliteration> best = TransliterateStringNBest(
      text, 1, true, prune_threshold, per_word_nbest, threads);
  if (best.empty()) return false;
  *result = std::move(best.front());
  return true;
}

bool FstTransliterator::TransliterateString(absl::string_view text,
                                            WeightedTransliteration* result,
                                            double prune_threshold) const {
  return TransliterateString(std::string(text), result, prune_threshold,
                             /*per_word_nbest=*/-1, /*threads=*/1);
}

bool FstTransliterator::TransliterateString(
    absl::string_view text, WeightedTransliteration* result) const {
  return TransliterateString(text, result, /*prune_threshold=*/0.0);
}

WeightedTransliteration FstTransliterator::TransliterateStringWithDefault(
    const std::string& text, const std::string& default_text,
    double prune_threshold, int per_word_nbest, int threads) const {
  std::vector<WeightedTransliteration> best = TransliterateStringNBest(
      text, 1, true, prune_threshold, per_word_nbest, threads);
  if (best.empty()) {
    return {default_text, std::numeric_limits<double>::max()};
  }
  return std::move(best.front());
}

StdVectorFst FstTransliterator::WordLattice(const std::string& word,
                                            double x, int k,
                                            int threads) const {
  const std::string closed_word = word + eow_symbol_;
  StdVectorFst lattice =
      ComposeConnected(*align_fst_, BuildStringFst(closed_word));
  if (wordlist_fst_ != nullptr && lattice.NumStates() > 0) {
    fst::ArcSort(&lattice, fst::ILabelCompare<StdArc>());
    bool found = false;
    double best = 0;
    double beam = x;
    if (x > 0) {
      StdVectorFst best_path;
      best = CalcShortestScore(lattice, &best_path);
      if (ComposeConnected(*wordlist_fst_, best_path).NumStates() > 0) {
        found = true;
      } else {
        StdVectorFst candidates = ShortestPaths(lattice, 10, false);
        fst::ArcSort(&candidates, fst::ILabelCompare<StdArc>());
        candidates = ComposeConnected(*wordlist_fst_, candidates);
        if (candidates.NumStates() > 0) {
          found = true;
          beam = CalcShortestScore(candidates, nullptr) - best + x;
        } else {
          beam = 1.5 * x;
        }
      }
    }
    ProjectRmEpsPrune(beam, true, &lattice, threads);
    lattice = ComposeConnected(*wordlist_fst_, lattice);
    if (!found) {
      const double beam_end = best + beam;
      double reach, wide_beam;
      if (lattice.NumStates() == 0) {
        reach = beam_end + x;
        wide_beam = 4 * x;
      } else {
        reach = CalcShortestScore(lattice, nullptr) + x;
        wide_beam = reach - best;
      }
      if (reach - beam_end >= 0.5) {
        lattice = ComposeConnected(*align_fst_, BuildStringFst(closed_word));
        ProjectRmEpsPrune(wide_beam, true, &lattice, threads);
        fst::ArcSort(&lattice, fst::ILabelCompare<StdArc>());
        lattice = ComposeConnected(*wordlist_fst_, lattice);
      }
    }
  }
  ProjectRmEpsPrune(x, true, &lattice, threads);
  if (k > 0) {
    if (lm_fst_ != nullptr) lattice = Determinized(lattice);
    StdVectorFst best_k = ShortestPaths(lattice, k, true);
    RemoveEpsilons(&best_k);
    lattice = Determinized(best_k);
    Minimize(&lattice);
  }
  if (lattice.NumStates() == 0) {
    if (!oov_labels_.empty()) {
      lattice = MakeUnkString(oov_labels_);
    } else if (pass_through_unknown_) {
      lattice = MakeUnkString(String2UTFVector(closed_word, false));
    }
  } else if (lm_fst_ != nullptr && k <= 0) {
    lattice = Determinized(lattice);
    Minimize(&lattice);
  }
  return lattice;
}

std::string FstTransliterator::PathText(
    const std::vector<int>& labels,
    const std::vector<absl::string_view>& input_words) const {
  if (lm_fst_ == nullptr) {
    std::string text;
    for (int label : labels) {
      if (label != 0) text += LabelText(label);
    }
    return absl::StrJoin(
        absl::StrSplit(text, eow_symbol_, absl::SkipEmpty()), " ");
  }
  const fst::SymbolTable* words = lm_fst_->OutputSymbols();
  std::string text;
  for (int label : labels) {
    if (label == 0) continue;
    if (!text.empty()) text += ' ';
    if (words != nullptr) text += words->Find(label);
  }
  std::vector<absl::string_view> translit_words = absl::StrSplit(
      text, UTF8StringUtils::UTF8WhitespaceDelimiter(), absl::SkipEmpty());
  if (!allow_word_split_) {
    CHECK_EQ(translit_words.size(), input_words.size());
  }
  // An unknown word beyond the input words (only with word splitting)
  // stays as the unknown-word symbol.
  for (size_t i = 0; i < translit_words.size() && i < input_words.size();
       ++i) {
    if (!oov_symbol_.empty() && translit_words[i] == oov_symbol_) {
      translit_words[i] = input_words[i];
    }
  }
  return absl::StrJoin(translit_words, " ");
}

std::vector<WeightedTransliteration>
FstTransliterator::TransliterateStringNBest(const std::string& text, int n,
                                            bool unique,
                                            double prune_threshold,
                                            int per_word_nbest,
                                            int threads) const {
  std::vector<WeightedTransliteration> results;
  if (text.find(eow_symbol_) != std::string::npos) {
    LOG(WARNING) << "cannot transliterate: input [" << text
                 << "] because it contains the end-of-word character "
                 << eow_symbol_ << ".";
    return results;
  }
  const std::vector<absl::string_view> input_words = absl::StrSplit(
      text, UTF8StringUtils::UTF8WhitespaceDelimiter(), absl::SkipEmpty());
  if (input_words.empty()) return results;
  StdVectorFst sentence;
  for (size_t i = 0; i < input_words.size(); ++i) {
    StdVectorFst lattice = WordLattice(std::string(input_words[i]),
                                       prune_threshold, per_word_nbest,
                                       threads);
    // A word without a lattice leaves the sentence without a path.
    if (lattice.NumStates() == 0) return results;
    if (i == 0) {
      sentence = std::move(lattice);
    } else {
      fst::Concat(&sentence, lattice);
    }
  }
  RemoveEpsilons(&sentence);
  const bool distinct = unique && n > 1;
  StdVectorFst best;
  if (lm_fst_ == nullptr) {
    best = ShortestPaths(sentence, n, distinct);
  } else {
    fst::ArcSort(&sentence, fst::OLabelCompare<StdArc>());
    best = ShortestPaths(ComposeConnected(sentence, *lm_fst_), n, distinct);
  }
  if (prune_threshold > 0 && best.Start() != kNoStateId &&
      best.NumArcs(best.Start()) >= 2) {
    ProjectRmEpsPrune(prune_threshold, false, &best, threads);
  }
  ForEachPath(best, [&](const std::vector<int>& labels, float cost) {
    results.push_back({PathText(labels, input_words), cost});
  });
  return results;
}

bool FstTransliterator::RandomTransliteration(
    const std::string& text, std::string* output,
    const std::string& default_text) const {
  const StdVectorFst lattice =
      ComposeConnected(*align_fst_, BuildStringFst(text + eow_symbol_));
  StdVectorFst path = GetRandPath(lattice);
  ProjectRmEpsPrune(-1, true, &path, 1);
  return CreateTranslitString(text, path, /*alignment=*/false, output,
                              default_text);
}

bool FstTransliterator::TransliterateToAlignment(
    const std::string& text, std::string* output,
    const std::string& default_text, TransliterationType path_type) const {
  const StdVectorFst lattice =
      ComposeConnected(*align_fst_, BuildStringFst(text + eow_symbol_));
  StdVectorFst path;
  switch (path_type) {
    case kShortestPath:
      path = ShortestPaths(lattice, 1, false);
      break;
    case kRandomPath:
      path = GetRandPath(lattice);
      break;
    default:
      LOG(ERROR) << "path_type not recognized";
      return false;
  }
  return CreateTranslitString(text, path, /*alignment=*/true, output,
                              default_text);
}

bool FstTransliterator::CreateTranslitString(
    const std::string& text, const StdVectorFst& translit, bool alignment,
    std::string* output, const std::string& default_text) const {
  if (translit.Start() == kNoStateId) {
    if (default_text.empty()) return false;
    *output = alignment ? text + ";" + default_text : default_text;
    return true;
  }
  for (auto curr_state = translit.Start(); translit.NumArcs(curr_state) > 0;) {
    CHECK_EQ(translit.NumArcs(curr_state), 1);
    const StdArc& arc =
        fst::ArcIterator<StdVectorFst>(translit, curr_state).Value();
    if (arc.ilabel != 0 || arc.olabel != 0) {
      if (alignment) {
        if (!output->empty()) *output += ' ';
        *output += arc.olabel == 0 ? "#" : LabelText(arc.olabel);
        *output += ';';
      }
      *output += arc.ilabel == 0 ? "#" : LabelText(arc.ilabel);
    }
    curr_state = arc.nextstate;
  }
  RemoveEndOfWord(alignment ? 4 : 1, output);
  return true;
}

}  // namespace nlp_fst_grammar
