#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <queue>
#include <tuple>
#include <utility>

#include "absl/flags/flag.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/cjk/ja/i18n_yomira/base/number_util.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"
#include "i18n/cjk/ja/i18n_yomira/converter/connector.h"
#include "i18n/cjk/ja/i18n_yomira/converter/lattice.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_impl.h"

ABSL_FLAG(int32_t, japanese_tokenizer_max_input_byte_length, 2048,
          "The longest text in bytes that the Japanese tokenizer parses.");

namespace i18n_yomira {
namespace tokenizer {
namespace {

using LatticeNode = ::i18n_yomira::Node;

constexpr int kConnectorCacheSize = 1024;
constexpr uint16_t kRangeListEnd = 0xFFFF;
// Rules of the data set's rule-id table that the tokenizer reads.
constexpr size_t kUnknownRule = 1;
constexpr size_t kNumberRule = 4;
constexpr size_t kKanjiNumberRule = 11;
constexpr size_t kCounterSuffixRule = 27;
// The range lists of words after the sentence start and of counter
// suffixes.
constexpr size_t kSentenceStartRangeList = 0;
constexpr size_t kCounterSuffixRangeList = 27;
constexpr char kUndefinedPos[] = "不定,*,*,*,*,*,*,*";
constexpr char kUnknownPos[] = "UNKNOWN,*,*,*,*,*,*,*";
constexpr char kCounterSuffixPosPrefix[] = "名詞,接尾,助数詞,*,*,*,*,";

// Lattice positions are 16-bit.
constexpr size_t kMaxLatticeText = 0xFFFF;
// The dictionary encodes the whole text it is given: bounding it keeps a
// parse linear in the text. No word is this long.
constexpr size_t kMaxWordBytes = 256;

// At most kMaxWordBytes bytes of `text`, cut at a character start.
absl::string_view LookupWindow(absl::string_view text) {
  if (text.size() <= kMaxWordBytes) return text;
  size_t end = 0;
  while (true) {
    const size_t next =
        end + std::max<size_t>(Util::OneCharLen(text.data() + end), 1);
    if (next > kMaxWordBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

// Words that begin with a kanji number but are not numbers.
constexpr const char* kKanjiNumberExceptions[] = {
    "三重", "千葉", "三輪", "千歳", "八千代", "八戸", "一つ", "二つ",
    "三つ", "四つ", "五つ", "六つ", "七つ",   "八つ", "九つ"};

// The byte length of the character at `pos`, never past `limit`.
size_t CharLength(absl::string_view text, size_t pos, size_t limit) {
  const size_t length = Util::OneCharLen(text.data() + pos);
  return std::min(std::max<size_t>(length, 1), limit - pos);
}

bool IsConstraintBegin(JapaneseTokenizer::Impl::ConstraintSlice constraints,
                       size_t pos) {
  for (const SegmentationConstraint& constraint : constraints) {
    if (constraint.begin == pos) return true;
  }
  return false;
}

// Collects the dictionary words at one position into a list linked by
// bnext, the last delivered first; words that would end at a no-boundary
// position are skipped.
class NodeListBuilder : public Dictionary::Callback {
 public:
  NodeListBuilder(size_t start,
                  JapaneseTokenizer::Impl::ConstraintSlice constraints,
                  Lattice* lattice)
      : start_(start), constraints_(constraints), lattice_(lattice) {}

  ResultType OnKey(absl::string_view key) override {
    return IsConstraintBegin(constraints_, start_ + key.size())
               ? TRAVERSE_SKIP_KEY
               : TRAVERSE_CONTINUE;
  }
  ResultType OnToken(absl::string_view key,
                     const dictionary::Token& token) override {
    LatticeNode* node = lattice_->NewNode();
    node->lid = token.lid;
    node->rid = token.rid;
    node->wcost = token.cost;
    node->key = std::string(key);
    node->value = token.value;
    node->bnext = result_;
    result_ = node;
    return TRAVERSE_CONTINUE;
  }

  LatticeNode* result() const { return result_; }

 private:
  const size_t start_;
  const JapaneseTokenizer::Impl::ConstraintSlice constraints_;
  Lattice* const lattice_;
  LatticeNode* result_ = nullptr;
};

}  // namespace

void RemoveAccentInfo(absl::string_view value, std::string* out) {
  out->clear();
  for (absl::string_view part : absl::StrSplit(value, '|')) {
    const size_t accent = part.rfind('_');
    out->append(part.data(),
                accent == absl::string_view::npos ? part.size() : accent);
  }
}

std::string RemoveAccentInfo(absl::string_view value) {
  std::string out;
  RemoveAccentInfo(value, &out);
  return out;
}

void SplitNodes(const std::vector<Node>& in, std::vector<Node>* out) {
  out->clear();
  for (const Node& node : in) {
    std::vector<std::string> parts = absl::StrSplit(node.reading, '|');
    if (parts.size() == 1) {
      out->push_back(node);
      continue;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      Node part;
      part.surface = i == 0 ? node.surface : "*";
      part.reading = std::move(parts[i]);
      const bool last = i + 1 == parts.size();
      part.left_pos = last ? node.right_pos : node.left_pos;
      part.right_pos = part.left_pos;
      out->push_back(std::move(part));
    }
  }
}

// ---------------------------------------------------------------------------
// Loading.

JapaneseTokenizer::Impl::Impl() = default;
JapaneseTokenizer::Impl::~Impl() = default;

bool JapaneseTokenizer::Impl::InitFromFile(const std::string& file_name,
                                           std::unique_ptr<Codec> codec) {
  if (!mmap_.Open(file_name, "r")) {
    LOG(ERROR) << "Failed to open the model file by mmap. Please ensure that "
                  "your model file is on local disk. Model path: "
               << file_name;
    return false;
  }
  return InitFromBuffer(mmap_.begin(), mmap_.size(), std::move(codec));
}

bool JapaneseTokenizer::Impl::InitFromBuffer(const char* bytes, size_t size,
                                             std::unique_ptr<Codec> codec) {
  allocated_data_set_ = std::make_unique<AllocatedDataSet>();
  EmbeddedDataSet data_set;
  // The tables are read in place as 32-bit words.
  const bool aligned = reinterpret_cast<uintptr_t>(bytes) % 4 == 0;
  if (!aligned ||
      !DeserializeEmbeddedDataSet(absl::string_view(bytes, size),
                                  allocated_data_set_.get(), &data_set)) {
    LOG(ERROR) << "Model data is broken or has an unexpected format. "
                  "Possibly, the provided data is old and incompatible with "
                  "the current tokenizer version.";
    return false;
  }
  return InitFromEmbeddedDataSet(data_set, std::move(codec));
}

bool JapaneseTokenizer::Impl::InitFromEmbeddedDataSet(
    const EmbeddedDataSet& data_set, std::unique_ptr<Codec> codec) {
  codec_ = std::move(codec);
  if (codec_ == nullptr) {
    LOG(ERROR) << "Failed to allocate codec.";
    return false;
  }
  if (data_set.dictionary_data.size() >
          static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
      !dictionary_.Init(
          codec_.get(), data_set.dictionary_data.data(),
          static_cast<int32_t>(data_set.dictionary_data.size()))) {
    LOG(ERROR) << "Failed to initialize dictionary.";
    return false;
  }
  absl::StatusOr<std::unique_ptr<Connector>> connector =
      Connector::Create(data_set.connection_data.data(),
                        data_set.connection_data.size(), kConnectorCacheSize);
  if (!connector.ok()) {
    LOG(ERROR) << "Failed to allocate connector. " << connector.status();
    return false;
  }
  connector_ = *std::move(connector);

  // The rule table must reach every rule read here (it ends at 0xFFFF).
  std::vector<uint16_t> rule_ids;
  for (const uint16_t* id = data_set.rule_ids;
       id != nullptr && *id != kRangeListEnd; ++id) {
    rule_ids.push_back(*id);
  }
  if (rule_ids.size() <= kCounterSuffixRule) {
    LOG(ERROR) << "The data set has " << rule_ids.size()
               << " part-of-speech rules; " << kCounterSuffixRule + 1
               << " are needed.";
    return false;
  }

  pos_strings_.clear();
  for (const char* pos : data_set.pos_strings) {
    pos_strings_.push_back(pos == nullptr ? absl::string_view() : pos);
  }
  pos_ranges_.clear();
  for (const POSMatcher::Range* const* list = data_set.pos_ranges;
       list != nullptr && *list != nullptr; ++list) {
    pos_ranges_.push_back(*list);
  }
  number_id_ = rule_ids[kNumberRule];
  kanji_number_id_ = rule_ids[kKanjiNumberRule];
  unit_ids_ = {{"万", rule_ids[5]}, {"京", rule_ids[6]}, {"億", rule_ids[7]},
               {"兆", rule_ids[8]}, {"千", rule_ids[9]}, {"百", rule_ids[10]}};
  counter_suffix_id_ = rule_ids[kCounterSuffixRule];
  unknown_id_ = rule_ids[kUnknownRule];
  counter_suffix_pronunciation_types_ =
      EmbeddedMap<absl::string_view, absl::string_view>(
          data_set.counter_suffix_pronunciation_types);
  kanji_number_parser_ = std::make_unique<KanjiNumberParser>(data_set);
  return true;
}

bool JapaneseTokenizer::Impl::InRangeList(size_t list, uint16_t id) const {
  if (list >= pos_ranges_.size()) return false;
  for (const POSMatcher::Range* range = pos_ranges_[list];
       range->lower != kRangeListEnd; ++range) {
    if (range->lower <= id && id <= range->upper) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Lattice building.

void JapaneseTokenizer::Impl::MakeLattice(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints,
    Lattice* lattice) const {
  if (!lattice->SetKey(text)) return;
  auto slice = [&constraints](size_t first, size_t last) {
    return ConstraintSlice(constraints.data() + first, last - first);
  };
  size_t start = 0;
  size_t first = 0;
  for (size_t i = 0; i < constraints.size(); ++i) {
    const SegmentationConstraint& constraint = constraints[i];
    // Out-of-order or out-of-text constraints never move backwards.
    const size_t begin =
        std::max(start, std::min(constraint.begin, text.size()));
    if (constraint.type == SegmentationConstraint::CONSTRAINT_READING) {
      const size_t end =
          begin + std::min(constraint.length, text.size() - begin);
      MakeSubLattice(text, start, begin, slice(first, i), lattice);
      // An empty span has no reading to give.
      if (end > begin) {
        MakeSubLatticeForReading(text, begin, end, constraint.reading, lattice);
      }
      start = end;
      first = i + 1;
    } else if (constraint.type == SegmentationConstraint::CONSTRAINT_BOUNDARY) {
      MakeSubLattice(text, start, begin, slice(first, i), lattice);
      start = begin;
      first = i + 1;
    }
  }
  MakeSubLattice(text, start, text.size(), slice(first, constraints.size()),
                 lattice);
}

void JapaneseTokenizer::Impl::MakeSubLattice(absl::string_view text,
                                             size_t begin, size_t end,
                                             ConstraintSlice constraints,
                                             Lattice* lattice) const {
  InsertDictionaryNodes(text, begin, end, constraints, lattice);
  InsertGenerativeKanjiNumberNodes(text, begin, end, constraints, lattice);
}

void JapaneseTokenizer::Impl::MakeSubLatticeForReading(
    absl::string_view text, size_t begin, size_t end, absl::string_view reading,
    Lattice* lattice) const {
  InsertNodesForReading(text, begin, end, reading, lattice);
  FindBestPathForReading(begin, end, reading, lattice);
}

LatticeNode* JapaneseTokenizer::Impl::NewUnknownWordNode(
    absl::string_view text, size_t pos, size_t end, ConstraintSlice constraints,
    Lattice* lattice) const {
  size_t length = CharLength(text, pos, end);
  while (pos + length < end && IsConstraintBegin(constraints, pos + length)) {
    length += CharLength(text, pos + length, end);
  }
  LatticeNode* node = lattice->NewNode();
  node->key = std::string(text.substr(pos, length));
  node->value = node->key;
  node->wcost = kUnknownWordCost;
  // A space between two numbers joins them.
  const LatticeNode* before = lattice->end_nodes(pos);
  if (node->key == " " && before != nullptr && before->enext == nullptr &&
      before->rid == number_id_) {
    node->lid = node->rid = number_id_;
  }
  if (NumberUtil::IsArabicNumber(node->key)) {
    node->lid = node->rid = number_id_;
  }
  return node;
}

void JapaneseTokenizer::Impl::InsertDictionaryNodes(absl::string_view text,
                                                    size_t begin, size_t end,
                                                    ConstraintSlice constraints,
                                                    Lattice* lattice) const {
  end = std::min(end, text.size());
  for (size_t pos = begin; pos < end; ++pos) {
    if (lattice->end_nodes(pos) == nullptr) continue;
    if (pos != 0 && IsConstraintBegin(constraints, pos)) continue;
    const absl::string_view rest = text.substr(pos, end - pos);

    size_t run = 0;
    while (run < rest.size()) {
      size_t length = 0;
      const char32 c = Util::UTF8ToUCS4(rest.data() + run,
                                        rest.data() + rest.size(), &length);
      if (length == 0 || Util::GetScriptType(c) != Util::SCRIPT_KATAKANA ||
          c == 0x30FB || (c == 0x30FC && run == 0)) {
        break;
      }
      run += length;
    }
    LatticeNode* katakana = nullptr;
    if (run > 0) {
      katakana = lattice->NewNode();
      katakana->key = std::string(rest.substr(0, run));
      Util::KatakanaToHiragana(katakana->key, &katakana->value);
      katakana->wcost = kUnknownWordCost;
      katakana->lid = katakana->rid = unknown_id_;
    }

    NodeListBuilder builder(pos, constraints, lattice);
    dictionary_.LookupPrefix(LookupWindow(rest), &builder);
    LatticeNode* words = builder.result();
    if (words == nullptr) {
      words = NewUnknownWordNode(text, pos, end, constraints, lattice);
    }
    if (katakana != nullptr) lattice->Insert(pos, katakana);
    lattice->Insert(pos, words);
  }
}

void JapaneseTokenizer::Impl::InsertGenerativeKanjiNumberNodes(
    absl::string_view text, size_t begin, size_t end,
    ConstraintSlice constraints, Lattice* lattice) const {
  end = std::min(end, text.size());
  size_t pos = begin;
  std::vector<KanjiNumberParser::Part> parts;
  while (pos < end) {
    const size_t char_length = CharLength(text, pos, end);
    if (lattice->end_nodes(pos) == nullptr ||
        (pos != 0 && IsConstraintBegin(constraints, pos))) {
      pos += char_length;
      continue;
    }
    const absl::string_view rest = text.substr(pos, end - pos);
    parts.clear();
    bool has_counter_suffix = false;
    if (!kanji_number_parser_->Parse(rest, &parts, &has_counter_suffix) ||
        parts.empty()) {
      pos += char_length;
      continue;
    }
    const bool is_exception = std::any_of(
        std::begin(kKanjiNumberExceptions), std::end(kKanjiNumberExceptions),
        [rest](const char* word) { return absl::StartsWith(rest, word); });
    if (is_exception) {
      pos += std::max(parts[0].first.size(), char_length);
      continue;
    }
    const size_t number_begin = pos;
    LatticeNode* previous = nullptr;
    for (const KanjiNumberParser::Part& part : parts) {
      if (part.first.empty() || pos + part.first.size() > end) break;
      LatticeNode* node = lattice->NewNode();
      node->key = std::string(part.first);
      node->value = std::string(part.second);
      node->wcost = previous == nullptr ? kFirstKanjiNumberPartCost : 0;
      AssignKanjiNumberPosId(node);
      lattice->Insert(pos, node);
      if (previous != nullptr) {
        node->forced_prev = previous;
        previous->forced_next = node;
      }
      previous = node;
      pos += part.first.size();
    }
    if (has_counter_suffix && previous != nullptr) {
      previous->lid = previous->rid = counter_suffix_id_;
    }
    if (pos == number_begin) pos += char_length;
  }
}

void JapaneseTokenizer::Impl::AssignKanjiNumberPosId(LatticeNode* node) const {
  auto it = unit_ids_.find(node->key);
  node->lid = node->rid = it != unit_ids_.end() ? it->second : kanji_number_id_;
}

void JapaneseTokenizer::Impl::InsertNodesForReading(absl::string_view text,
                                                    size_t begin, size_t end,
                                                    absl::string_view reading,
                                                    Lattice* lattice) const {
  end = std::min(end, text.size());
  LatticeNode* fallback = lattice->NewNode();
  fallback->key = std::string(text.substr(begin, end - begin));
  fallback->value = std::string(reading);
  fallback->lid = fallback->rid = unknown_id_;
  fallback->wcost = kReadingFallbackCost;
  lattice->Insert(begin, fallback);

  std::string plain;
  for (size_t pos = begin; pos < end; ++pos) {
    NodeListBuilder builder(pos, ConstraintSlice(), lattice);
    dictionary_.LookupPrefix(LookupWindow(text.substr(pos, end - pos)),
                             &builder);
    LatticeNode* kept = nullptr;
    LatticeNode* last = nullptr;
    for (LatticeNode* node = builder.result(); node != nullptr;) {
      LatticeNode* next = node->bnext;
      RemoveAccentInfo(node->value, &plain);
      if (absl::StrContains(reading, plain)) {
        node->bnext = nullptr;
        (last == nullptr ? kept : last->bnext) = node;
        last = node;
      }
      node = next;
    }
    if (kept != nullptr) lattice->Insert(pos, kept);
  }
}

void JapaneseTokenizer::Impl::FindBestPathForReading(size_t begin, size_t end,
                                                     absl::string_view reading,
                                                     Lattice* lattice) const {
  using State = std::pair<const LatticeNode*, size_t>;
  struct Record {
    int64_t cost;
    bool has_previous;
    State previous;
  };
  std::map<State, Record> records;
  // (cost, -reading position, order of queueing, state): cheapest first,
  // then the furthest into the reading.
  using Entry = std::tuple<int64_t, int64_t, uint64_t, State>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  uint64_t order = 0;
  auto offer = [&](const State& state, int64_t cost, const State* previous) {
    auto it = records.find(state);
    if (it != records.end() && it->second.cost <= cost) return;
    records[state] = Record{cost, previous != nullptr,
                            previous != nullptr ? *previous : State()};
    queue.emplace(cost, -static_cast<int64_t>(state.second), order++, state);
  };

  std::string plain;
  for (const LatticeNode* node = lattice->begin_nodes(begin); node != nullptr;
       node = node->bnext) {
    RemoveAccentInfo(node->value, &plain);
    if (absl::StartsWith(reading, plain)) {
      offer(State(node, plain.size()), node->wcost, nullptr);
    }
  }
  while (!queue.empty()) {
    const auto [cost, negative_position, unused_order, state] = queue.top();
    queue.pop();
    if (records[state].cost < cost) continue;
    const LatticeNode* node = state.first;
    // Nodes from `end` on lie after the span.
    if (node->end_pos >= end) continue;
    for (const LatticeNode* next = lattice->begin_nodes(node->end_pos);
         next != nullptr; next = next->bnext) {
      RemoveAccentInfo(next->value, &plain);
      if (!plain.empty() &&
          reading.substr(std::min(state.second, reading.size()))
                  .substr(0, plain.size()) != plain) {
        continue;
      }
      offer(State(next, state.second + plain.size()),
            cost + GetTransitionCost(node->rid, next->lid) + next->wcost,
            &state);
    }
  }

  const LatticeNode* last = nullptr;
  int64_t best = 0;
  for (const LatticeNode* node = lattice->end_nodes(end); node != nullptr;
       node = node->enext) {
    auto it = records.find(State(node, reading.size()));
    if (it == records.end()) continue;
    if (last == nullptr || it->second.cost < best) {
      last = node;
      best = it->second.cost;
    }
  }
  if (last == nullptr) return;
  // The lattice owns the nodes; the search only saw them as const.
  State state(last, reading.size());
  while (records[state].has_previous) {
    const State previous = records[state].previous;
    auto* node = const_cast<LatticeNode*>(state.first);
    auto* before = const_cast<LatticeNode*>(previous.first);
    node->forced_prev = before;
    before->forced_next = node;
    state = previous;
  }
  for (LatticeNode* node = lattice->begin_nodes(end); node != nullptr;
       node = node->bnext) {
    node->forced_prev = const_cast<LatticeNode*>(last);
  }
}

int JapaneseTokenizer::Impl::GetTransitionCost(int rid, int lid) const {
  int cost = connector_->GetTransitionCost(static_cast<uint16_t>(rid),
                                           static_cast<uint16_t>(lid));
  if (rid == 0 &&
      InRangeList(kSentenceStartRangeList, static_cast<uint16_t>(lid))) {
    cost += kSentenceStartPenalty;
  }
  return cost;
}

void JapaneseTokenizer::Impl::Viterbi(Lattice* lattice) const {
  const size_t size = lattice->key().size();
  for (size_t pos = 0; pos <= size; ++pos) {
    for (LatticeNode* node = lattice->begin_nodes(pos); node != nullptr;
         node = node->bnext) {
      if (node->forced_prev != nullptr) {
        node->cost = node->forced_prev->cost;
        continue;
      }
      int64_t best = std::numeric_limits<int32_t>::max();
      for (const LatticeNode* left = lattice->end_nodes(pos); left != nullptr;
           left = left->enext) {
        if (left->forced_next != nullptr) continue;
        best = std::min<int64_t>(best,
                                 static_cast<int64_t>(left->cost) +
                                     GetTransitionCost(left->rid, node->lid));
      }
      node->cost = static_cast<int32_t>(
          node->wcost +
          std::min<int64_t>(best, int64_t{kMaxPathCost} - node->wcost));
    }
  }
}

// ---------------------------------------------------------------------------
// Parsing and output.

bool JapaneseTokenizer::Impl::Parse(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints,
    std::vector<Node>* out) const {
  if (text.empty()) {
    LOG(ERROR) << "Input is empty";
    return false;
  }
  std::unique_ptr<BestPathIterator> iterator = ParseNBest(text, constraints);
  if (iterator == nullptr || iterator->Done()) return false;
  iterator->Get(out);
  return true;
}

std::unique_ptr<BestPathIterator> JapaneseTokenizer::Impl::ParseNBest(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints) const {
  auto iterator = std::make_unique<BestPathIterator>(this);
  if (!iterator->Init(text, constraints)) return nullptr;
  return iterator;
}

TokenType JapaneseTokenizer::Impl::GetNodeType(const LatticeNode& node) const {
  if (node.lid == number_id_ && node.rid == number_id_) return TOKEN_NUMBER;
  if (node.wcost == kUnknownWordCost) {
    return node.value == " " || node.value == "　" ? TOKEN_KNOWN
                                                   : TOKEN_UNKNOWN;
  }
  if (node.wcost == kReadingFallbackCost && node.lid == unknown_id_ &&
      node.rid == unknown_id_) {
    return TOKEN_UNKNOWN;
  }
  return TOKEN_KNOWN;
}

void JapaneseTokenizer::Impl::PrintPosStrings(const LatticeNode& node,
                                              std::string* left,
                                              std::string* right) const {
  if (node.lid >= pos_strings_.size() || node.rid >= pos_strings_.size()) {
    return;
  }
  if (GetNodeType(node) == TOKEN_UNKNOWN) {
    *left = *right = kUnknownPos;
    return;
  }
  if (InRangeList(kCounterSuffixRangeList, node.lid) &&
      InRangeList(kCounterSuffixRangeList, node.rid)) {
    const std::string key =
        absl::StrCat(node.key, "\t", RemoveAccentInfo(node.value));
    const auto* entry = counter_suffix_pronunciation_types_.find(key);
    if (entry != counter_suffix_pronunciation_types_.end()) {
      *left = *right = absl::StrCat(kCounterSuffixPosPrefix, entry->value);
    } else {
      *left = std::string(pos_strings_[node.lid]);
      *right = std::string(pos_strings_[node.rid]);
    }
    return;
  }
  *left = node.lid == 0 ? kUndefinedPos : std::string(pos_strings_[node.lid]);
  *right = node.rid == 0 ? kUndefinedPos : std::string(pos_strings_[node.rid]);
}

// ---------------------------------------------------------------------------
// The best-path iterator: a backward A* search whose estimate is the exact
// forward cost.

class BestPathIterator::Impl {
 public:
  explicit Impl(const JapaneseTokenizer::Impl* tokenizer)
      : tokenizer_(tokenizer) {}

  bool Init(absl::string_view text,
            const std::vector<SegmentationConstraint>& constraints);
  bool Done() const { return current_ == nullptr && agenda_.empty(); }
  void Get(std::vector<Node>* out) const;
  void Next();
  int cost() const { return current_->g; }

 private:
  struct AstarNode {
    const AstarNode* back;
    const LatticeNode* node;
    size_t begin_pos;
    int32_t g;  // from the start of `node` to the end of the text
    int32_t f;  // of the whole path
  };
  struct OrderByEstimatedCostGreater {
    bool operator()(const AstarNode* a, const AstarNode* b) const {
      return a->f > b->f;
    }
  };

  void Push(const AstarNode* back, const LatticeNode* node, int64_t g,
            int64_t f);

  const JapaneseTokenizer::Impl* const tokenizer_;
  Lattice lattice_;
  std::vector<SegmentationConstraint> constraints_;
  std::priority_queue<const AstarNode*, std::vector<const AstarNode*>,
                      OrderByEstimatedCostGreater>
      agenda_;
  std::vector<std::unique_ptr<AstarNode>> store_;
  const AstarNode* current_ = nullptr;
};

bool BestPathIterator::Impl::Init(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints) {
  if (text.empty()) {
    LOG(ERROR) << "Input is empty";
    return false;
  }
  const int32_t limit =
      absl::GetFlag(FLAGS_japanese_tokenizer_max_input_byte_length);
  if (text.size() > kMaxLatticeText ||
      text.size() > static_cast<size_t>(std::max(limit, 0))) {
    LOG(WARNING) << "Input is too long";
    return false;
  }
  constraints_ = constraints;
  tokenizer_->MakeLattice(text, constraints_, &lattice_);
  tokenizer_->Viterbi(&lattice_);
  store_.reserve(256);
  const LatticeNode* eos = lattice_.eos_nodes();
  Push(nullptr, eos, eos->wcost, eos->cost);
  Next();
  return true;
}

void BestPathIterator::Impl::Push(const AstarNode* back,
                                  const LatticeNode* node, int64_t g,
                                  int64_t f) {
  store_.push_back(std::make_unique<AstarNode>(
      AstarNode{back, node, node->begin_pos,
                static_cast<int32_t>(std::min<int64_t>(g, kMaxPathCost)),
                static_cast<int32_t>(std::min<int64_t>(f, kMaxPathCost))}));
  agenda_.push(store_.back().get());
}

void BestPathIterator::Impl::Next() {
  while (!agenda_.empty()) {
    const AstarNode* top = agenda_.top();
    agenda_.pop();
    const LatticeNode* node = top->node;
    if (node->node_type == LatticeNode::NODE_BOS) {
      current_ = top;
      return;
    }
    if (node->forced_prev != nullptr) {
      // No transition cost inside a forced chain.
      Push(top, node->forced_prev, int64_t{top->g} + node->forced_prev->wcost,
           top->f);
      continue;
    }
    for (const LatticeNode* left = lattice_.end_nodes(top->begin_pos);
         left != nullptr; left = left->enext) {
      if (left->forced_next != nullptr) continue;
      const int64_t cost =
          int64_t{top->g} + tokenizer_->GetTransitionCost(left->rid, node->lid);
      Push(top, left, cost + left->wcost, cost + left->cost);
    }
  }
  current_ = nullptr;
}

void BestPathIterator::Impl::Get(std::vector<Node>* out) const {
  out->clear();
  absl::string_view previous_surface;
  TokenType previous_class = TOKEN_KNOWN;
  size_t position = 0;
  for (const AstarNode* a = current_->back; a != nullptr && a->back != nullptr;
       a = a->back) {
    const LatticeNode& node = *a->node;
    const TokenType type = tokenizer_->GetNodeType(node);
    bool merge = type == previous_class &&
                 (type == TOKEN_UNKNOWN || type == TOKEN_NUMBER);
    if (merge) {
      for (const SegmentationConstraint& constraint : constraints_) {
        if (constraint.type == SegmentationConstraint::CONSTRAINT_BOUNDARY &&
            constraint.begin == position) {
          merge = false;
        }
      }
    }
    // "fooBar" stays two words.
    if (merge && !previous_surface.empty() && !node.key.empty() &&
        absl::ascii_islower(previous_surface.back()) &&
        absl::ascii_isupper(node.key.front())) {
      merge = false;
    }
    if (merge && !out->empty()) {
      out->back().surface += node.key;
      out->back().reading += node.value;
    } else {
      Node segment;
      tokenizer_->PrintPosStrings(node, &segment.left_pos, &segment.right_pos);
      segment.surface = node.key;
      segment.reading = node.value;
      out->push_back(std::move(segment));
    }
    previous_surface = node.key;
    position += node.key.size();
    previous_class = type;
  }
}

BestPathIterator::BestPathIterator(const JapaneseTokenizer::Impl* tokenizer)
    : impl_(std::make_unique<Impl>(tokenizer)) {}
BestPathIterator::~BestPathIterator() = default;

bool BestPathIterator::Init(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints) {
  return impl_->Init(text, constraints);
}
bool BestPathIterator::Done() const { return impl_->Done(); }
void BestPathIterator::Get(std::vector<Node>* out) const { impl_->Get(out); }
void BestPathIterator::Next() { impl_->Next(); }
int BestPathIterator::cost() const { return impl_->cost(); }

// ---------------------------------------------------------------------------
// The tokenizer.

JapaneseTokenizer::JapaneseTokenizer() : impl_(std::make_unique<Impl>()) {}
JapaneseTokenizer::~JapaneseTokenizer() = default;

bool JapaneseTokenizer::Init(const EmbeddedDataSet& data_set,
                             std::unique_ptr<Codec> codec) {
  impl_ = std::make_unique<Impl>();
  if (impl_->InitFromEmbeddedDataSet(data_set, std::move(codec))) return true;
  LOG(ERROR) << "Failed to initialize tokenizer from EmbeddedDataSet.";
  return false;
}

bool JapaneseTokenizer::Init(const char* image, size_t size,
                             std::unique_ptr<Codec> codec) {
  impl_ = std::make_unique<Impl>();
  if (impl_->InitFromBuffer(image, size, std::move(codec))) return true;
  LOG(ERROR) << "Failed to initialize tokenizer from binary image.";
  return false;
}

bool JapaneseTokenizer::Init(const std::string& file_name,
                             std::unique_ptr<Codec> codec) {
  impl_ = std::make_unique<Impl>();
  if (impl_->InitFromFile(file_name, std::move(codec))) return true;
  LOG(ERROR) << "Failed to initialize tokenizer from dataset file.";
  return false;
}

absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> JapaneseTokenizer::Create(
    const EmbeddedDataSet& data_set, std::unique_ptr<Codec> codec) {
  auto tokenizer = std::make_unique<JapaneseTokenizer>();
  if (!tokenizer->Init(data_set, std::move(codec))) {
    return absl::InvalidArgumentError("EmbeddedDataSet is broken.");
  }
  return tokenizer;
}

absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> JapaneseTokenizer::Create(
    const char* image, size_t size, std::unique_ptr<Codec> codec) {
  auto tokenizer = std::make_unique<JapaneseTokenizer>();
  if (!tokenizer->Init(image, size, std::move(codec))) {
    return absl::InvalidArgumentError(
        absl::StrCat("Serialized binary image is broken: size = ", size));
  }
  return tokenizer;
}

absl::StatusOr<std::unique_ptr<JapaneseTokenizer>> JapaneseTokenizer::Create(
    const std::string& file_name, std::unique_ptr<Codec> codec) {
  auto tokenizer = std::make_unique<JapaneseTokenizer>();
  if (!tokenizer->Init(file_name, std::move(codec))) {
    return absl::InvalidArgumentError(
        absl::StrCat("Dataset file is broken: filename = ", file_name));
  }
  return tokenizer;
}

bool JapaneseTokenizer::Parse(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints,
    std::vector<Node>* out) const {
  return impl_->Parse(text, constraints, out);
}

std::unique_ptr<BestPathIterator> JapaneseTokenizer::ParseNBest(
    absl::string_view text,
    const std::vector<SegmentationConstraint>& constraints) const {
  return impl_->ParseNBest(text, constraints);
}

}  // namespace tokenizer
}  // namespace i18n_yomira
