#include "translating/native_app/dictionary/mergeddicttrans.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/inlined_vector.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/strip.h"
#include "absl/synchronization/blocking_counter.h"
#include "absl/types/optional.h"
#include "absl/types/span.h"
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/util/language_utils.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "nlp/preproc/upp2/upp2_utilities.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "thread/threadpool.h"
#include "translating/native_app/dictionary/kinds/kind_readers.h"
#include "translating/native_app/dictionary/names/name_readers.h"
#include "translating/native_app/dictionary/numbers/number_readers.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/unicodeprops.h"
#include "util/utf8/internal/unilib.h"
#include "translating/native_app/dictionary/answerretry.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/lookupcache.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/numberwords.h"
#include "translating/native_app/dictionary/sentencereaders.h"
#include "translating/native_app/dictionary/textreading.h"
#include "translating/native_app/dictionary/timephrases.h"
#include "translating/native_app/dictionary/wordshapes.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr uint32_t kTargetMask = 0x7FFFFF;

uint32_t CostCodeOf(uint32_t ref) { return (ref >> 20) & 0xFF8; }

const SideTable* SideTableOf(const GenericSegment* segment) {
  return reinterpret_cast<const SideTable*>(
      reinterpret_cast<const uint8_t*>(segment) + segment->sidetable_offset);
}

struct Widths {
  uint32_t w0, w1, w2, w3, w4, w5;
};

Widths WidthsOf(uint32_t word) {
  Widths w;
  UnpackBitWidths(word, &w.w0, &w.w1, &w.w2, &w.w3, &w.w4, &w.w5);
  return w;
}

bool IsTargetWordKind(uint16_t kind) {
  return kind == kSegSharedWordsLangA || kind == kSegSharedWordsLangB ||
         kind == kSegTargetOnlyWordsLangA || kind == kSegTargetOnlyWordsLangB;
}

// The cost of the next alternative after an unpacked delta.
uint32_t AddDelta(uint32_t cost, uint32_t delta) {
  return delta == kNoCost ? kNoCost : cost + delta;
}

// Appends one option of `count` targets, each read by `next()`, unless it
// is whole-input only and the span is partial; the targets are read either
// way. A 0 after the first target ends the list early.
template <typename Next>
void AppendOption(uint32_t header, uint32_t cost, bool partial, uint32_t count,
                  const Next& next, std::vector<uint32_t>* out) {
  const size_t at = out->size();
  out->insert(out->end(), {header, cost, 0});
  uint32_t n = 0;
  bool ended = false;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t target = next();
    if (ended || (k > 0 && target == 0)) {
      ended = true;
      continue;
    }
    out->push_back(target);
    ++n;
  }
  if (partial && cost == kNoCost) {
    out->resize(at);
  } else {
    (*out)[at + 2] = n;
  }
}

// Reads the options of phrase number t; false on a broken record.
bool AppendPhraseOptions(const GenericSegment* segment, uint32_t t,
                         uint32_t header, uint32_t cost, bool partial,
                         std::vector<uint32_t>* out) {
  GenericSegmentAnchor anchor;
  GenericSegToAnchor(segment, &anchor);
  const SideTableEntry* e = SeekToNum(anchor, t);
  if (e == nullptr) return false;
  const Widths w = WidthsOf(anchor.bit_widths);
  const uint32_t* block = anchor.data;
  const uint32_t bit_count = block[0];
  uint32_t pos = e->off + (t - e->num) * e->wid;
  const auto next_target = [&] { return GetFieldIncr(block, &pos, w.w1); };
  if (e->ex != 0) {
    const uint32_t options = e->ex >> 8;
    // The compact form holds one to four alternatives.
    if (options < 1 || options > 4) return false;
    uint32_t deltas[3] = {0, 0, 0};
    for (uint32_t j = 0; j + 1 < options; ++j) {
      deltas[j] = GetFieldIncr(block, &pos, w.w3);
    }
    for (uint32_t j = 0; j < options; ++j) {
      if (j > 0) cost = AddDelta(cost, UnpackDeltaCost(deltas[j - 1]));
      const uint32_t count = ((e->ex >> (2 * j)) & 3) + 1;
      AppendOption(header, cost, partial, count, next_target, out);
    }
    return true;
  }
  const uint64_t end = uint64_t{pos} + e->wid;
  bool first = true;
  while (pos < end) {
    const uint32_t before = pos;
    if (!first) cost = AddDelta(cost, UnpackDeltaCost(GetFieldIncr(block, &pos, w.w3)));
    const uint32_t count = GetFieldIncr(block, &pos, w.w4);
    // A count running past the record or the block is a broken record.
    if (uint64_t{pos} + uint64_t{count} * w.w1 > end ||
        uint64_t{pos} + uint64_t{count} * w.w1 > bit_count) {
      return false;
    }
    AppendOption(header, cost, partial, count, next_target, out);
    first = false;
    if (pos == before) break;  // widths of 0 would never move on
  }
  return true;
}

}  // namespace

int MemCmpWithHashNearby(const EncodingSegment& enc, const uint8_t* a,
                         const uint8_t* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const int ca = ToHashClamp(enc, a[i]);
    const int cb = ToHashClamp(enc, b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

bool AllCaps(const EncodingSegment& enc, const uint8_t* s, int n) {
  if (n < 2) return false;
  for (int i = 0; i < n; ++i) {
    if (ToUpper(enc, s[i]) != s[i]) return false;
  }
  return true;
}

bool TitleCase(const EncodingSegment& enc, const uint8_t* s, int n) {
  // The first character is a capital letter: "'s" and "1ab" are no titles.
  if (n < 1 || ToUpper(enc, s[0]) != s[0] || ToLower(enc, s[0]) == s[0]) {
    return false;
  }
  for (int i = 1; i < n; ++i) {
    if (ToLower(enc, s[i]) != s[i]) return false;
  }
  return true;
}

int MatchCost(const EncodingSegment& enc, const uint8_t* q, const uint8_t* s,
              int n) {
  int cost = 0;
  for (int i = 0; i < n; ++i) {
    const int lq = ToLower(enc, q[i]);
    const int ls = ToLower(enc, s[i]);
    if (ToUnaccented(enc, lq) != ToUnaccented(enc, ls)) {
      cost |= 8;
    } else if (lq != ls) {
      cost |= 4;
    } else if (q[i] != s[i]) {
      cost |= i == 0 ? 2 : 1;
    }
  }
  return cost;
}

void DumpCmp(FILE* file, int i, const uint8_t* a, const uint8_t* b, int n,
             int value) {
  std::fprintf(file, "  [%d] ", i);
  for (int k = 0; k < n; ++k) std::fprintf(file, "%02x ", a[k]);
  std::fprintf(file, " : ");
  for (int k = 0; k < n; ++k) std::fprintf(file, "%02x ", b[k]);
  std::fprintf(file, " = %d\n", value);
}

namespace {

// The closest stored word as LookupEncodedNearby finds it; *cost is its
// MatchCost (0 for the exact spelling).
uint32_t FindNearby(absl::string_view query, const GenericSegment* segment,
                    const EncodingSegment& enc, int* cost) {
  *cost = 0;
  const uint32_t n = static_cast<uint32_t>(query.size());
  if (n == 0) return 0;
  const SideTable* table = SideTableOf(segment);
  if (table->count < n) return 0;
  const SideTableEntry& e = table->entries()[n - 1];
  const SideTableEntry& next = table->entries()[n];  // the terminal entry at most
  if (e.wid != 8 * n) {
    LOG(ERROR) << absl::StrFormat(
        "LookupEncodedNearby FAIL. length = %d, sidetable entry[%d] = %d %d "
        "%d %d",
        n, n - 1, e.num, e.off, e.wid, e.ex);
    return 0;
  }
  // The run must lie inside the segment.
  if (next.off < e.off ||
      uint64_t{segment->data_offset} + next.off / 8 > segment->length) {
    return 0;
  }
  const uint32_t count = (next.off - e.off) / e.wid;
  const auto* records = reinterpret_cast<const uint8_t*>(segment) +
                        segment->data_offset + e.off / 8;
  const auto* q = reinterpret_cast<const uint8_t*>(query.data());
  auto record = [&](uint32_t j) { return records + uint64_t{n} * j; };

  uint32_t lo = 0;
  uint32_t hi = count;
  if (enc.charactersize == 2) {
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      const int c = std::memcmp(q, record(mid), n);
      if (c < 0) {
        hi = mid;
      } else if (c > 0) {
        lo = mid + 1;
      } else {
        return e.num + mid;
      }
    }
    return 0;
  }
  bool found = false;
  uint32_t m = 0;
  while (lo < hi) {
    m = (lo + hi) / 2;
    const int c = MemCmpWithHashNearby(enc, q, record(m), n);
    if (c < 0) {
      hi = m;
    } else if (c > 0) {
      lo = m + 1;
    } else {
      found = true;
      break;
    }
  }
  if (!found) return 0;
  uint32_t first = m;
  if (lo + hi >= 2) {
    while (first > 0 && MemCmpWithHashNearby(enc, q, record(first - 1), n) == 0) {
      --first;
    }
  }
  uint32_t last = m;
  while (last + 1 < count &&
         MemCmpWithHashNearby(enc, q, record(last + 1), n) == 0) {
    ++last;
  }
  // Case after the first letter separates words ("us" is not "US"); only a
  // query in capitals ("HOUSE") may find a word written otherwise.
  const bool capitals = AllCaps(enc, q, n);
  int best = 8;
  uint32_t chosen = first;
  for (uint32_t j = first; j <= last; ++j) {
    const int cost = MatchCost(enc, q, record(j), n);
    if ((cost & 1) != 0 && !capitals) continue;
    if (cost < best) {
      best = cost;
      chosen = j;
      if (cost == 0) return e.num + j;
    }
  }
  if (best == 8) return 0;
  *cost = best;
  return e.num + chosen;
}

}  // namespace

uint32_t LookupEncodedNearby(const MergedDictState& state,
                             absl::string_view query,
                             const GenericSegment* segment,
                             const EncodingSegment& enc, int* caps) {
  *caps = 0;
  int cost = 0;
  const uint32_t number = FindNearby(query, segment, enc, &cost);
  if (number == 0 || cost == 0) return number;
  const auto* q = reinterpret_cast<const uint8_t*>(query.data());
  const int n = static_cast<int>(query.size());
  if (AllCaps(enc, q, n)) {
    *caps = 2;
  } else if (TitleCase(enc, q, n)) {
    *caps = 1;
  }
  return number;
}

bool IsWordSegment(const GenericSegment* segment) {
  return segment->segment_type >= kSegSharedWordsLangA &&
         segment->segment_type <= kSegTargetOnlyWordsLangB;
}

bool IsWordSegment(const GenericSegmentAnchor* anchor) {
  return anchor != nullptr && anchor->segment != nullptr &&
         IsTargetWordKind(anchor->segment->segment_type);
}

bool IsPhraseSegment(const GenericSegmentAnchor* anchor) {
  return anchor != nullptr && anchor->segment != nullptr &&
         (anchor->segment->segment_type == kSegPhrasesLangA ||
          anchor->segment->segment_type == kSegPhrasesLangB);
}

namespace {

// The first word segment's closest word and its MatchCost.
uint32_t LookupInWithCost(const std::vector<const GenericSegment*>& segments,
                          const EncodingSegment* enc, absl::string_view key,
                          int* cost) {
  *cost = 0;
  if (key.empty() || enc == nullptr) return 0;
  for (const GenericSegment* segment : segments) {
    if (!IsWordSegment(segment)) continue;
    const uint32_t number = FindNearby(key, segment, *enc, cost);
    if (number != 0) return number;
  }
  return 0;
}

uint32_t LookupIn(const MergedDictState& state,
                  const std::vector<const GenericSegment*>& segments,
                  const EncodingSegment* enc, absl::string_view key) {
  int cost = 0;
  return LookupInWithCost(segments, enc, key, &cost);
}

}  // namespace

namespace {

// A source word's number and cost, remembered by the state's cache.
uint32_t LookupSrcWithCost(const MergedDictState& state, absl::string_view key, int* cost) {
  if (state.lookup_cache == nullptr || key.empty() || state.src_encoding == nullptr) {
    return LookupInWithCost(state.src_word_segments, state.src_encoding, key, cost);
  }
  const std::pair<uint32_t, int> found = state.lookup_cache->SourceWord(key, [&] {
    int found_cost = 0;
    const uint32_t number =
        LookupInWithCost(state.src_word_segments, state.src_encoding, key, &found_cost);
    return std::make_pair(number, found_cost);
  });
  *cost = found.second;
  return found.first;
}

}  // namespace

uint32_t LookupSrc(const MergedDictState& state, absl::string_view key) {
  int cost = 0;
  return LookupSrcWithCost(state, key, &cost);
}

uint32_t LookupSrcTextWord(const MergedDictState& state,
                           absl::string_view word) {
  if (state.src_encoding == nullptr || word.empty()) return 0;
  const uint32_t number =
      LookupSrc(state, UTF8ToInternal(*state.src_encoding, word));
  return IsInternalSourceWord(state, number) ? 0 : number;
}

bool IsInternalSourceWord(const MergedDictState& state, uint32_t number) {
  return number != 0 && IsLabelEntryMarker(SrcNumToUTF8(state, number));
}

size_t LongestSourceWord(const MergedDictState& state) {
  size_t longest = 0;
  for (const GenericSegment* segment : state.src_word_segments) {
    // A word segment's side table has an entry for each length up to the
    // longest (FindNearby).
    if (IsWordSegment(segment)) {
      longest = std::max<size_t>(longest, SideTableOf(segment)->count);
    }
  }
  return longest;
}

uint32_t LookupTarg(const MergedDictState& state, absl::string_view key) {
  return LookupIn(state, state.trg_segments, state.trg_encoding, key);
}

uint32_t LookupTargUTF8(const MergedDictState& state, absl::string_view text) {
  if (state.trg_encoding == nullptr) return 0;
  return LookupTarg(state, UTF8ToInternal(*state.trg_encoding, text));
}

bool IsPassThroughToken(absl::string_view token) {
  using ::nlp::universal_preprocessor::UPP2Utilities;
  if (IsNumberToken(token) || IsWordWithDigits(token) || IsKeptWord(token)) {
    return true;
  }
  // The preprocessor's own test of the addresses it keeps whole.
  const absl::string_view trailing =
      ::nlp::universal_preprocessor::UniversalPreprocessor2::kSymbolsTrailingURL;
  if (token.find('.') == absl::string_view::npos ||
      trailing.find(token.back()) != absl::string_view::npos) {
    return false;
  }
  return UPP2Utilities::IsValidUrl(token) ||
         UPP2Utilities::IsValidAddress(token);
}

namespace {

// Tokens copied as written, never looked up nor reported: pass-through
// tokens, the units of quantities ("3 m") and a label's key letter
// ("Mute (M)").
bool IsKeptAsWritten(const std::vector<std::string>& tokens, size_t i) {
  return IsPassThroughToken(tokens[i]) || IsUnitOfQuantity(tokens, i) ||
         IsKeyLetterInBrackets(tokens, i);
}

}  // namespace

bool HasLetter(absl::string_view token) {
  return UnicodeProps::SpanUTF8NotLetter(token.data(),
                                         static_cast<int>(token.size())) !=
         static_cast<int>(token.size());
}

// Whether token i opens a sentence: only tokens without letters (quotes,
// brackets, dashes) stand between it and the start of the text or the mark
// that ends the sentence before.
bool OpensSentence(const std::vector<std::string>& tokens, size_t i,
                   bool text_opens_sentence) {
  while (i > 0) {
    const std::string& before = tokens[--i];
    if (before == "." || before == "!" || before == "?" || before == ":" ||
        before == "\u2026") {
      return true;
    }
    // A quotation opens with a capital of its own: "Er sagte „Guten
    // Morgen“".
    if (IsQuotationMark(before)) return true;
    if (HasLetter(before)) return false;
  }
  return text_opens_sentence;
}

namespace {

// Whether a source word has a sentence candidate of its own, not only a
// whole-input answer or a place in longer keys.
bool HasOwnEntry(const MergedDictState& state, uint32_t number) {
  // A second word that no key continues with makes the span partial.
  const std::vector<uint32_t> src = {number, 0};
  std::vector<uint32_t> options;
  AppendAllTrans(state, src, 0, &options);
  return !options.empty();
}

}  // namespace

// The parts of speech of a source word's senses as letters: 'v' verb, 'a'
// adjective, 'n' noun.
std::string PartsOfSpeechOf(const MergedDictState& state, uint32_t number) {
  std::string parts;
  if (number == 0) return parts;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  for (const char* part : {"verb", "adjective", "noun"}) {
    if (senses.count(part) != 0) parts.push_back(part[0]);
  }
  return parts;
}

namespace {

// What the source words of a sentence are: each token's word number (0 for
// none) and whether it is a personal name, kept as written and never
// reported as untranslated.
//
// Besides the lists and titles, grammar tells a name: a capitalised word
// standing where a singular count noun would need a determiner (it opens the
// sentence or a quotation, or follows a verb or preposition, with no
// determiner, adjective or number before it) and followed by a verb or the
// end of its clause is a name ("Bauer kommt morgen", "mit Schneider
// gesprochen"); with a determiner it is the noun ("Der Bauer kommt"). After
// a form of "sein", "werden" or "bleiben" and after "als" a bare noun says
// what someone is ("Er ist Koch"). Since the rule cannot tell a count noun
// from a mass noun ("Zucker ist süß"), it keeps only listed names and,
// opening an English sentence, words of no entry.
class SourceWordReader {
 public:
  SourceWordReader(const MergedDictState& state,
                   const std::vector<std::string>& tokens,
                   bool text_opens_sentence)
      : state_(state),
        enc_(*state.src_encoding),
        tokens_(tokens),
        text_opens_sentence_(text_opens_sentence) {}

  // Reads token i; tokens before it are read already.
  uint32_t Read(size_t i, bool* name) {
    *name = false;
    const std::string& token = tokens_[i];
    const std::string internal = UTF8ToInternal(enc_, token);
    const auto* bytes = reinterpret_cast<const uint8_t*>(internal.data());
    const bool title =
        !internal.empty() && TitleCase(enc_, bytes, static_cast<int>(internal.size()));
    if (!title) return Lookup(internal);
    // The second side of a pair written together ("Visible/Hidden") or of
    // states joined by a word ("Enabled or Disabled") is capitalised as
    // its partner is, no name.
    const bool opening =
        OpensSentence(tokens_, i, text_opens_sentence_) ||
        (i >= 2 &&
         ((tokens_[i - 1] == "/" || tokens_[i - 1] == "|")
              ? AreSidesWrittenTogether(tokens_[i - 2], token, state_.src_lang)
              : (tokens_[i - 1] == "or" || tokens_[i - 1] == "oder") &&
                    IsStatePair(tokens_[i - 2], token, state_.src_lang)) &&
         OpensSentence(tokens_, i - 2, text_opens_sentence_));
    if (state_.src_lang == "de") return ReadGermanTitle(i, internal, opening, name);
    const bool listed = IsListedNameOfAnyLanguage(token);
    // "Grant said that ...", "Sue works here": a listed name that opens a
    // sentence before its verb; "Will you ...?", "Mark the box" stay words.
    if (opening && listed && BeforePredicate(i, /*listed=*/true)) {
      return KeepName(i, name);
    }
    int cost = 0;
    if (opening && IsListedName(state_.src_lang, NameKind::kGiven, token)) {
      // "Peter is here": a given name's own entry, where it has one.
      const uint32_t number = Lookup(internal, &cost);
      if (number != 0 && cost == 0 && HasOwnEntry(state_, number)) return number;
    }
    const uint32_t number =
        opening ? Lookup(LowerFirst(internal)) : Lookup(internal, &cost);
    const bool known = number != 0 && HasOwnEntry(state_, number);
    if (state_.src_lang == "en" && !opening) {
      // Inside an English sentence a capitalised word is a name unless it
      // is an entry in capitals of its own (days, languages, countries).
      *name = !known || (cost & 2) != 0;
    } else {
      // A word of no entry at all that opens a sentence before its verb
      // ("Xavier works here") is a name as well.
      *name = !known && (listed || (number == 0 &&
                                    BeforePredicate(i, /*listed=*/false)));
    }
    if (*name) last_name_ = i;
    return *name ? 0 : number;
  }

 private:
  // A capitalised German word: a name after a title, after a given name
  // that is a name, as a listed given name, or as a word that has entries
  // only in lower case (adjectives, verbs) inside the sentence; never right
  // after a determiner, where it is a noun. Listed names and words of no
  // entry are names where a bare singular noun cannot stand.
  uint32_t ReadGermanTitle(size_t i, const std::string& internal, bool opening,
                           bool* name) {
    const std::string& token = tokens_[i];
    const absl::string_view before =
        i > 0 ? absl::string_view(tokens_[i - 1]) : absl::string_view();
    const bool after_determiner = IsGermanDeterminer(before);
    const bool after_given_name =
        i > 0 && last_name_ == i - 1 && IsListedGivenName(before);
    if (IsGermanTitleBeforeName(before) || after_given_name ||
        (!after_determiner && IsListedName("de", NameKind::kGiven, token))) {
      return KeepName(i, name);
    }
    int cost = 0;
    const uint32_t number =
        opening ? Lookup(LowerFirst(internal)) : Lookup(internal, &cost);
    // Where a bare singular noun cannot stand, a listed name is one before
    // a verb or the clause's end and, inside the sentence, before any word
    // but a noun ("Ich gebe Koch das Buch"); a sentence may open with a
    // verb ("Mach das Fenster zu"). A capitalised word of no entry stays
    // reported: German writes every noun so, and most such words are
    // compounds the package lacks.
    const bool listed = IsListedNameOfAnyLanguage(token);
    if (listed && StandsBare(i, opening) &&
        (BeforePredicate(i, listed) || (!opening && BeforeLowerCase(i)))) {
      return KeepName(i, name);
    }
    if (number == 0 || !HasOwnEntry(state_, number)
            ? listed || JoinedToNoun(i)
            : (cost & 2) != 0 && !after_determiner) {
      return KeepName(i, name);
    }
    return number;
  }

  // Whether a hyphen joins token i to a noun the package holds, written
  // with its capital: a capitalised word of no entry before it is a name
  // ("Firefox-Lesezeichen", "Spotify-Konto"), not a compound's part.
  bool JoinedToNoun(size_t i) const {
    if (i + 2 >= tokens_.size() || tokens_[i + 1] != "-") return false;
    const std::string internal = UTF8ToInternal(enc_, tokens_[i + 2]);
    if (internal.empty()) return false;
    const auto first = static_cast<uint8_t>(internal[0]);
    if (ToUpper(enc_, first) != first || ToLower(enc_, first) == first) return false;
    return PartsOfSpeech(Lookup(internal)).find('n') != std::string::npos;
  }

  uint32_t KeepName(size_t i, bool* name) {
    *name = true;
    last_name_ = i;
    return 0;
  }

  // Whether a word follows token i and starts in lower case: in German no
  // noun.
  bool BeforeLowerCase(size_t i) const {
    if (i + 1 >= tokens_.size()) return false;
    const std::string internal = UTF8ToInternal(enc_, tokens_[i + 1]);
    if (internal.empty()) return false;
    const auto first = static_cast<uint8_t>(internal[0]);
    return ToLower(enc_, first) == first && ToUpper(enc_, first) != first;
  }

  // Whether nothing that makes token i a noun stands before it: it opens
  // the sentence, or follows a word that is no determiner, adjective,
  // number, noun, or verb that makes it a predicate.
  bool StandsBare(size_t i, bool opening) const {
    if (opening || i == 0) return true;
    const std::string& before = tokens_[i - 1];
    // After a count, in digits or words ("drei Zimmer"), it is the noun
    // counted.
    if (IsGermanDeterminer(before) || IsGermanPredicateLead(before) ||
        absl::ascii_isdigit(static_cast<unsigned char>(before[0])) ||
        ReadNumberWord(before, "de").has_value()) {
      return false;
    }
    if (!HasLetter(before)) return true;
    const std::string internal = UTF8ToInternal(enc_, before);
    const auto* bytes = reinterpret_cast<const uint8_t*>(internal.data());
    // A capitalised word before it is a noun or a name of its own.
    if (!internal.empty() &&
        ToUpper(enc_, bytes[0]) == bytes[0] && ToLower(enc_, bytes[0]) != bytes[0]) {
      return false;
    }
    const std::string parts = PartsOfSpeech(Lookup(internal));
    return parts.find('a') == std::string::npos || parts.find('v') != std::string::npos;
  }

  // Whether token i is followed by a verb, ends its clause or owns what
  // follows ("Android's settings"); for a listed name also before "and"
  // and "or".
  bool BeforePredicate(size_t i, bool listed) const {
    if (i + 1 >= tokens_.size()) return true;
    const std::string& next = tokens_[i + 1];
    if (EndsClauseMark(next) || next == "'s") return true;
    if (listed && (next == "and" || next == "or" || next == "und" || next == "oder")) {
      return true;
    }
    if (!HasLetter(next)) return false;
    const std::string internal = UTF8ToInternal(enc_, next);
    return PartsOfSpeech(Lookup(internal)).find('v') != std::string::npos;
  }

  std::string PartsOfSpeech(uint32_t number) const {
    return PartsOfSpeechOf(state_, number);
  }

  static bool IsListedGivenName(absl::string_view word) {
    for (absl::string_view language : ListedNameLanguages()) {
      if (IsListedName(language, NameKind::kGiven, word)) return true;
    }
    return false;
  }

  std::string LowerFirst(std::string internal) const {
    internal[0] = static_cast<char>(ToLower(enc_, static_cast<uint8_t>(internal[0])));
    return internal;
  }

  uint32_t Lookup(absl::string_view internal, int* cost = nullptr) const {
    int ignored = 0;
    return LookupSrcWithCost(state_, internal, cost != nullptr ? cost : &ignored);
  }

  const MergedDictState& state_;
  const EncodingSegment& enc_;
  const std::vector<std::string>& tokens_;
  const bool text_opens_sentence_;
  size_t last_name_ = static_cast<size_t>(-1);
};

}  // namespace

void ConvertSourceToInternal(const MergedDictState& state,
                             const std::vector<std::string>& tokens,
                             std::vector<std::string>* internal_tokens,
                             std::vector<uint32_t>* internal_ids,
                             std::vector<bool>* names,
                             bool text_opens_sentence) {
  CHECK(internal_tokens != nullptr);
  CHECK(internal_ids != nullptr);
  internal_tokens->clear();
  internal_ids->clear();
  if (names != nullptr) names->assign(tokens.size(), false);
  if (state.src_encoding == nullptr) {
    *internal_tokens = tokens;
    internal_ids->assign(tokens.size(), 0);
    return;
  }
  SourceWordReader reader(state, tokens, text_opens_sentence);
  bool previous_name = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    bool name = false;
    // A number is never a word of the dictionary ("2" is no "Folioformat").
    uint32_t number = 0;
    if (token == "'s" && (previous_name || (i > 0 && (IsStandInShaped(tokens[i - 1]) ||
                                                    IsKeptAsWritten(tokens, i - 1))))) {
      // A name's possessive ending goes with it ("Miller's"), and so does
      // a kept token's ("macOS's").
      name = true;
    } else if (HasLetter(token)) {
      if (!IsKeptAsWritten(tokens, i)) number = reader.Read(i, &name);
    } else if (!IsKeptAsWritten(tokens, i)) {
      number = LookupSrc(state, UTF8ToInternal(*state.src_encoding, token));
    }
    std::string spelling = number != 0 ? SrcNumToUTF8(state, number) : "";
    // The package's internal words are no words of a text, however the
    // text spells them ("_noun_", "_NOUN_").
    if (IsLabelEntryMarker(spelling)) {
      number = 0;
      name = false;
    }
    internal_tokens->push_back(number != 0 ? std::move(spelling) : token);
    internal_ids->push_back(number);
    if (names != nullptr) (*names)[i] = name;
    previous_name = name;
  }
}

uint32_t GetTransTarget(const MergedDictState& state, uint32_t number) {
  const GenericSegment* segment =
      FindContainingSegment(state.translates_segments, number);
  if (segment == nullptr) return 0;
  const Widths w = WidthsOf(segment->bit_widths);
  const uint32_t width = w.w1 + w.w2;
  const auto* block = reinterpret_cast<const uint32_t*>(
      reinterpret_cast<const uint8_t*>(segment) + segment->data_offset);
  return GetField(block, (number - segment->firstnum) * width, width);
}

uint32_t LookupTranslit(const MergedDictState& state, uint32_t number) {
  if (state.translit_segments.empty()) return 0;
  const GenericSegment* segment = state.translit_segments.front();
  const uint32_t table = LoadU32(segment, 40);
  if (uint64_t{table} + 4 * (uint64_t{number} + 1) > segment->length) return 0;
  return LoadU32(segment, uint64_t{table} + 4 * uint64_t{number});
}

std::string TranslitToUTF8(const MergedDictState& state, uint32_t number) {
  return WordNumToInternal(state.translit_segments, number);
}

bool AppendTerminalTarg(const MergedDictState& state,
                        const std::vector<uint32_t>& src, int start,
                        int length, uint32_t ref, std::vector<uint32_t>* out) {
  const bool partial =
      start != 0 || static_cast<size_t>(length) != src.size();
  const uint32_t t = ref & kTargetMask;
  const uint32_t cost = CostCodeOf(ref);
  const uint32_t header = (static_cast<uint32_t>(start) << 16) |
                          static_cast<uint32_t>(length);
  // Number 0 is no translation: an empty option of cost 0 would make the
  // word vanish from the sentence instead of being copied through.
  if (t == 0) return true;
  if (t == 1) {
    out->insert(out->end(), {header, cost, 1, t});
    return true;
  }
  const GenericSegment* segment = FindContainingSegment(state.trg_segments, t);
  if (segment == nullptr) {
    LOG(ERROR) << "FindContainingSegment(t" << t << ") failed";
    return false;
  }
  const uint16_t kind = segment->segment_type;
  if (IsTargetWordKind(kind)) {
    if (!(partial && cost == kNoCost)) out->insert(out->end(), {header, cost, 1, t});
    return true;
  }
  if (kind == kSegPhrasesLangA || kind == kSegPhrasesLangB) {
    return AppendPhraseOptions(segment, t, header, cost, partial, out);
  }
  LOG(ERROR) << "AppendTerminalTarg: neither a phrase nor a word " << cost
             << "." << t;
  return false;
}

uint32_t BinarySearchNgram(const uint32_t* data, uint32_t pos, uint32_t count,
                           uint32_t key_width, uint32_t value_width,
                           uint32_t key) {
  const uint32_t pair_width = key_width + value_width;
  uint32_t lo = 0;
  uint32_t hi = count;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    const uint32_t at = pos + mid * pair_width;
    const uint32_t stored = GetField(data, at, key_width);
    if (stored > key) {
      hi = mid;
    } else if (stored < key) {
      lo = mid + 1;
    } else {
      return GetField(data, at + key_width, value_width);
    }
  }
  return 0;
}

bool AppendNextTrans(const MergedDictState& state,
                     const std::vector<uint32_t>& src, int depth, int start,
                     int length, uint32_t ref, std::vector<uint32_t>* out) {
  // Each step follows the next source word to a longer n-gram; only the
  // first step's outcome is the result. A well-formed package never meets an
  // n-gram record twice on one walk, so a record met again is a cycle of a
  // damaged package, and the walk (at most one step per record) stops there.
  const int first_depth = depth;
  auto result = [&](bool value) { return depth == first_depth ? value : true; };
  absl::InlinedVector<uint32_t, 8> visited;
  while (true) {
    const uint32_t t = ref & kTargetMask;
    if (t <= 1) {
      if (depth == 0) {
        return result(AppendTerminalTarg(state, src, start, length, ref, out));
      }
      return result(false);
    }
    const GenericSegment* segment =
        FindContainingSegment(state.trg_segments, t);
    if (segment == nullptr) {
      LOG(ERROR) << "AppendNextTrans FindContainingSegment(t" << t
                 << ") failed";
      return result(false);
    }
    if (segment->segment_type != kSegNgramsLangA &&
        segment->segment_type != kSegNgramsLangB) {
      return result(AppendTerminalTarg(state, src, start, length, ref, out));
    }
    GenericSegmentAnchor anchor;
    GenericSegToAnchor(segment, &anchor);
    const SideTableEntry* e = SeekToNum(anchor, t);
    if (e == nullptr) return result(false);
    const Widths w = WidthsOf(anchor.bit_widths);
    uint32_t pos = e->off + (t - e->num) * e->wid;
    const uint32_t pairs = GetFieldIncr(anchor.data, &pos, w.w0);
    const uint32_t fallback = GetFieldIncr(anchor.data, &pos, w.w1 + w.w2);
    if (fallback >= 2 &&
        !AppendTerminalTarg(state, src, start, length, fallback, out)) {
      return result(false);
    }
    const size_t next = static_cast<size_t>(start) + length;
    if (next >= src.size()) return result(true);
    const uint32_t found = BinarySearchNgram(anchor.data, pos, pairs, w.w0,
                                             w.w1 + w.w2, src[next]);
    if (found == 0) return result(true);
    visited.push_back(t);
    if (std::find(visited.begin(), visited.end(), found & kTargetMask) !=
        visited.end()) {
      LOG_EVERY_N(WARNING, 1000)
          << "Skipped n-gram record " << (found & kTargetMask)
          << " met twice on one walk: the package is damaged";
      return result(true);
    }
    ++depth;
    ++length;
    ref = found;
  }
}

int AppendAllTrans(const MergedDictState& state,
                   const std::vector<uint32_t>& src, int start,
                   std::vector<uint32_t>* out) {
  if (start < 0 || static_cast<size_t>(start) >= src.size()) {
    LOG(ERROR) << "AppendAllTrans: start " << start << " is off the end";
    return 1;
  }
  AppendNextTrans(state, src, 0, start, 1, GetTransTarget(state, src[start]),
                  out);
  return 1;
}

void DoTranslateSrcnumVec(const MergedDictState& state,
                          const std::vector<uint32_t>& src,
                          std::vector<uint32_t>* out) {
  for (size_t i = 0; i < src.size();) {
    i += AppendAllTrans(state, src, static_cast<int>(i), out);
  }
}

namespace {

// One option of a target vector (AppendAllTrans): the span of the source
// it translates, its cost and its targets' numbers.
struct TargetOption {
  uint32_t start = 0;
  uint32_t length = 0;
  float cost = 0;
  absl::Span<const uint32_t> targets;
};

// Calls `visit` with each option of `vec`, in order; a count that runs
// past the vector ends the reading.
template <typename Visit>
void ForEachTargetOption(const MergedDictState& state, const std::vector<uint32_t>& vec,
                         const Visit& visit) {
  size_t i = 0;
  while (i + 3 <= vec.size()) {
    const uint32_t header = vec[i];
    const uint32_t code = vec[i + 1];
    const uint32_t n = vec[i + 2];
    if (n > vec.size() - i - 3) break;
    TargetOption option;
    option.start = header >> 16;
    option.length = header & 0xFFFF;
    // Without a cost map the code is the cost.
    option.cost = code == kNoCost ? -999999.0f : static_cast<float>(code);
    if (state.cost_map != nullptr) option.cost = CostFloat(*state.cost_map, code);
    option.targets = absl::MakeConstSpan(vec).subspan(i + 3, n);
    visit(option);
    i += 3 + n;
  }
}

// The words of a source and of its options' targets in UTF-8, each
// converted once however many options hold it.
class OptionWords {
 public:
  // `vec` holds the options whose targets are asked: the map of their
  // words is sized once for all of them, not grown step by step.
  OptionWords(const MergedDictState& state, const std::vector<uint32_t>& src,
              const std::vector<uint32_t>& vec)
      : state_(state), src_(src), source_(src.size()), converted_(src.size(), false) {
    size_t targets = 0;
    ForEachTargetOption(state, vec,
                        [&](const TargetOption& option) { targets += option.targets.size(); });
    targets_.reserve(targets);
  }

  // The option's source words, joined by blanks.
  std::string Source(const TargetOption& option) {
    std::string source;
    for (uint32_t k = option.start; k < option.start + option.length && k < src_.size(); ++k) {
      if (k > option.start) source.push_back(' ');
      source += SourceWord(k);
    }
    return source;
  }

  // The option's targets joined by blanks (the number 1 stands for its
  // first source word); none where the option would drop its source words
  // from the sentence: an empty target, or the source word first.
  absl::optional<std::string> Target(const TargetOption& option, std::string* written) {
    std::string& target = *written;
    target.clear();
    bool identity_first = false;
    for (size_t j = 0; j < option.targets.size(); ++j) {
      const uint32_t number = option.targets[j];
      if (j > 0) target.push_back(' ');
      if (number == 1) {
        identity_first = j == 0;
        if (option.start < src_.size()) target += SourceWord(option.start);
      } else {
        auto known = targets_.find(number);
        if (known == targets_.end()) {
          known = targets_.emplace(number, TargNumToUTF8(state_, number, 0)).first;
        }
        target += known->second;
      }
    }
    if (identity_first || absl::StripAsciiWhitespace(target).empty()) return absl::nullopt;
    return target;
  }

 private:
  const std::string& SourceWord(size_t k) {
    if (!converted_[k]) {
      source_[k] = SrcNumToUTF8(state_, src_[k]);
      converted_[k] = true;
    }
    return source_[k];
  }

  const MergedDictState& state_;
  const std::vector<uint32_t>& src_;
  std::vector<std::string> source_;
  std::vector<bool> converted_;
  absl::flat_hash_map<uint32_t, std::string> targets_;
};

}  // namespace

void AppendTargetVecToPhrases(const MergedDictState& state,
                              const std::vector<uint32_t>& src,
                              const std::vector<uint32_t>& vec,
                              PhraseTable* table) {
  OptionWords words(state, src, vec);
  std::string written;
  ForEachTargetOption(state, vec, [&](const TargetOption& option) {
    const std::string source = words.Source(option);
    const absl::optional<std::string> target = words.Target(option, &written);
    if (target.has_value()) (*table)[source].insert(DecoderTargetAndCost{*target, option.cost});
    VLOG(2) << absl::StrFormat("phrases[%d,%d] %s => c%f %s", option.start, option.length,
                               source, option.cost, written);
  });
}

void TextTranslatePiece(const MergedDictState& state,
                        const std::vector<uint32_t>& src, PhraseTable* table) {
  if (src.empty()) return;
  std::vector<uint32_t> vec;
  DoTranslateSrcnumVec(state, src, &vec);
  AppendTargetVecToPhrases(state, src, vec, table);
}

namespace {

std::vector<std::string> SplitAtBlanksAndTabs(absl::string_view text) {
  return absl::StrSplit(text, absl::ByAnyChar(" \t"), absl::SkipEmpty());
}

// Whether the phrase path cuts the source into characters: decoder options
// of version 1.1 leave languages with a segmenter of their own to it.
bool UsesCharPerWord(const MergedDictState& state) {
  if (state.decoder_options_version == 0x0101) {
    return pagelight::IsUnsegmentedNoSegmenterLanguageCode(state.src_lang);
  }
  return pagelight::IsUnsegmentedLanguageCode(state.src_lang);
}

}  // namespace

bool GetSTT(const MergedDictState& state, absl::string_view text,
            std::string* translation) {
  const std::vector<std::string> pieces = SplitAtBlanksAndTabs(text);
  std::vector<std::string> spellings;
  std::vector<uint32_t> numbers;
  ConvertSourceToInternal(state, pieces, &spellings, &numbers);
  // Only spans from the first word can cover the whole input: the other
  // starts would cost a long sentence time and memory for nothing.
  std::vector<uint32_t> vec;
  if (!numbers.empty()) AppendAllTrans(state, numbers, 0, &vec);
  // The whole input's entry of the phrases these options make: of its
  // whole-input answers, the first in the entry's order (the least target).
  const std::string whole = absl::StrJoin(spellings, " ");
  OptionWords words(state, numbers, vec);
  std::string written;
  absl::optional<std::string> answer;
  ForEachTargetOption(state, vec, [&](const TargetOption& option) {
    if (option.cost != kWholeInputCost || words.Source(option) != whole) return;
    absl::optional<std::string> target = words.Target(option, &written);
    if (target.has_value() && (!answer.has_value() || *target < *answer)) {
      answer = std::move(target);
    }
  });
  if (!answer.has_value()) return false;
  *translation = *std::move(answer);
  return true;
}

bool TranslateOneSentenceSTT(const MergedDictState& state,
                             absl::string_view sentence,
                             std::string* translation_before_postprocess,
                             std::string* translation_after_postprocess) {
  CHECK(translation_before_postprocess != nullptr);
  CHECK(translation_after_postprocess != nullptr);
  const std::string normalized = NormalizeUTF8::NormalizeForMatch(sentence);
  std::string before;
  if (state.stt_rapid_response != nullptr &&
      state.stt_rapid_response->ApplyRules(normalized, &before)) {
    VLOG(1) << "STT rapid response before postprocess: " << sentence << " -> "
            << before;
  } else if (state.dictionary != nullptr) {
    // A number, address or word with digits alone is never looked up.
    if (IsPassThroughToken(absl::StripAsciiWhitespace(normalized))) {
      return false;
    }
    auto by_part_of_speech = state.dictionary->Lookup(normalized);
    if (!by_part_of_speech.ok()) {
      LOG(ERROR) << "Dictionary lookup of \"" << sentence
                 << "\" failed: " << by_part_of_speech.status();
      return false;
    }
    const auto phrases = by_part_of_speech->find(kSTTPartofSpeech);
    if (phrases == by_part_of_speech->end() || phrases->second.empty()) {
      return false;
    }
    before = phrases->second.front();
    VLOG(1) << "STT (from Dictionary) before postprocess: " << sentence
            << " -> " << before;
  } else {
    if (!GetSTT(state, normalized, &before)) return false;
    VLOG(1) << "STT before postprocess: " << sentence << " -> " << before;
  }
  *translation_after_postprocess =
      OfflineDecoderBase::Postprocess(state.trg_language, sentence, before);
  *translation_before_postprocess = std::move(before);
  return true;
}

std::string GetTransliteration(const MergedDictState& state,
                               const std::string& text) {
  // ASCII punctuation except the apostrophe and the grave accent, which
  // occur inside words.
  static constexpr char kSeparators[] =
      " !\"#$%&()*+,-./@:;<=>?[\\]^_{|}~";
  std::string result;
  if (state.translit_segments.empty()) return result;
  for (absl::string_view piece :
       absl::StrSplit(text, absl::ByAnyChar(kSeparators), absl::SkipEmpty())) {
    const uint32_t number = LookupTranslit(state, LookupTargUTF8(state, piece));
    if (number == 0) continue;
    if (!result.empty()) result.push_back(' ');
    result += TranslitToUTF8(state, number);
  }
  return result;
}

void TransliterateWithPhrases(const MergedDictState& state,
                              absl::string_view language_code,
                              const std::vector<std::string>& texts,
                              std::string* output) {
  if (!pagelight::IsUnsegmentedLanguageCode(language_code) &&
      state.translit_segments.empty()) {
    return;
  }
  for (const std::string& text : texts) {
    if (!output->empty()) output->push_back(' ');
    output->append(GetTransliteration(state, text));
  }
}

void TransliterateWithTranslitModel(translit::api::TranslitModel* model,
                                    absl::Span<const std::string> words,
                                    std::string* output) {
  for (const std::string& word : words) {
    if (!output->empty()) output->push_back(' ');
    output->append(model->GetTransliteration(word));
  }
}

DecoderWorkerOption::DecoderWorkerOption(ThreadPool* pool,
                                         bool create_decoders,
                                         int num_pbmt_decoders)
    : pool_(pool),
      create_decoders_(create_decoders),
      num_pbmt_decoders_(num_pbmt_decoders) {
  CHECK_GE(num_pbmt_decoders_, 1);
}

int DecoderWorkerOption::GetNumPBMTDecoders(int num_sentences) const {
  if (pool_ == nullptr) return 1;
  int wanted = num_pbmt_decoders_;
  // The state keeps four ready decoders.
  if (!create_decoders_) wanted = std::min(wanted, 4);
  const int final_num_decoders = std::min(wanted, num_sentences);
  CHECK_GE(final_num_decoders, 1);
  return final_num_decoders;
}

// Whether a text opens with a capital letter (of ASCII or Latin-1).
bool OpensWithCapital(absl::string_view text) {
  if (text.empty()) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead == 0xC3 && text.size() >= 2) {
    const auto next = static_cast<unsigned char>(text[1]);
    return next >= 0x80 && next <= 0x9E && next != 0x97;
  }
  return absl::ascii_isupper(lead);
}

bool HasNounSense(const MergedDictState& state, uint32_t number) {
  if (number < 2) return false;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  // German writes its nouns with a capital, whatever part of speech a
  // dictionary files them under ("contacts": "Kontakte" among its verbs).
  return senses.count("noun") != 0 ||
         (state.trg_lang == "de" &&
          std::any_of(senses.begin(), senses.end(), [](const auto& sense) {
            return OpensWithCapital(sense.second);
          }));
}

namespace {

// Decodes the tokens (stored spellings) with the candidates of their
// numbers, which it leaves in `table`. `in_record`, where given, is the
// written tokens' alignment with `reading`.
std::vector<TranslationEntry> DecodeWithTable(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, bool word_by_word, PhraseTable* table,
    const std::vector<bool>& names = {},
    const std::vector<std::string>* written = nullptr, const TextReading* reading = nullptr,
    const std::vector<int>* aligned = nullptr) {
  std::vector<std::pair<int, std::string>> input;
  input.reserve(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    input.emplace_back(static_cast<int>(i), tokens[i]);
  }
  TextTranslatePiece(state, numbers, table);
  // Words read apart from their neighbours get spellings of their own.
  std::vector<std::pair<std::string, std::string>> respelt;
  // Where the request's text was read, each token's place in its record.
  const std::vector<std::string>& as_written = written != nullptr ? *written : tokens;
  const std::vector<int> in_record =
      aligned != nullptr ? *aligned
      : reading != nullptr ? reading->Align(as_written) : std::vector<int>();
  // A second answer to a refused one goes without the readings refused,
  // whether the package or a reader gave them.
  const RefusedReadings* refused = reading != nullptr ? reading->refused() : nullptr;
  const PhraseTable before_readers =
      refused != nullptr ? CandidatesOverRefused(*refused, in_record, input, *table)
                         : PhraseTable();
  readers::ReadSentence({state, tokens, as_written, numbers, names, &input, table, &respelt,
                         reading, &in_record},
                        word_by_word);
  if (refused != nullptr) {
    BarRefusedReadings(*refused, in_record, tokens, before_readers, &input, table);
  }
  if (VLOG_IS_ON(2)) {
    VLOG(2) << "before: input sentence";
    for (size_t i = 0; i < input.size(); ++i) {
      VLOG(2) << absl::StrFormat("[%u] input <%d, %s>\n", i, input[i].first,
                                 input[i].second);
    }
    VLOG(2) << "  Decode2()";
  }
  std::vector<TranslationEntry> entries =
      decoder->Decode2(input, *table, word_by_word);
  // A token the decoder copied through is written as it came.
  for (TranslationEntry& entry : entries) {
    for (const auto& [spelling, original] : respelt) {
      if (entry.target == spelling) entry.target = original;
    }
  }
  if (VLOG_IS_ON(2)) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const TranslationEntry& entry = entries[i];
      VLOG(2) << absl::StrFormat("[%u] result src[%d,%d] => %s", i,
                                 entry.src_start, entry.src_length, entry.target);
    }
  }
  return entries;
}

}  // namespace

void DoTranslate(const MergedDictState& state, PagelightDecoder* decoder,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers,
                 std::vector<TranslationEntry>* translation, bool flag) {
  CHECK(translation != nullptr);
  translation->clear();
  PhraseTable table;
  *translation = DecodeWithTable(state, decoder, tokens, numbers, flag, &table);
}

namespace {

// Whether the decoder copied the entry's token through: a one-token
// piece repeating the token's spelling that no candidate of the table gives.
bool IsCopiedThrough(const PhraseTable& table,
                     const std::vector<std::string>& spellings,
                     const TranslationEntry& entry) {
  if (entry.src_length != 1 || entry.src_start < 0 ||
      static_cast<size_t>(entry.src_start) >= spellings.size()) {
    return false;
  }
  const std::string& spelling = spellings[entry.src_start];
  if (entry.target != spelling) return false;
  const auto candidates = table.find(spelling);
  if (candidates == table.end()) return true;
  for (const DecoderTargetAndCost& candidate : candidates->second) {
    if (candidate.target == spelling) return false;
  }
  return true;
}

// Whether the text holds a letter or a digit: the letter class of the
// tables also holds '+' and '_', which are no word ("C++", "__").
bool HoldsLetterOrDigit(absl::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    i += UnicodeProps::SpanUTF8NotLetter(text.data() + i,
                                         static_cast<int>(text.size() - i));
    if (i < text.size() && text[i] != '+' && text[i] != '_') return true;
  }
  return false;
}

// Tokens read as source words: stored spellings, word numbers and name
// marks, one each per token.
struct SourceWords {
  std::vector<std::string> spellings;
  std::vector<uint32_t> numbers;
  std::vector<bool> names;
};

// `in_record` is the tokens' alignment with `reading`.
SourceWords ReadSourceWords(const MergedDictState& state,
                            const std::vector<std::string>& tokens,
                            const TextReading* reading = nullptr,
                            const std::vector<int>* in_record = nullptr) {
  SourceWords words;
  ConvertSourceToInternal(state, tokens, &words.spellings, &words.numbers,
                          &words.names);
  if (state.src_lang != "en") return words;
  // An English plural the package gives no noun sense, counted by more
  // than one, is read as its singular, a noun ("2 speakers", "2 pictures",
  // not "malt"): ReadTimesAndCounts gives it its plural senses.
  const size_t n =
      std::min({tokens.size(), words.numbers.size(), words.names.size()});
  const ReentryCounts counts(tokens, state.src_lang, reading, in_record);
  for (size_t i = 1; i < n; ++i) {
    // The count is read before the senses: most words are counted by none,
    // and their senses are never looked up.
    if (words.names[i] || !readers::IsCountedPlural(state, counts, words.numbers, i) ||
        (words.numbers[i] != 0 && HasOwnEntry(state, words.numbers[i]) &&
         HasNounSense(state, words.numbers[i]))) {
      continue;
    }
    for (const std::string& singular :
         EnglishSingularsOf(absl::AsciiStrToLower(tokens[i]))) {
      std::vector<std::string> spelling;
      std::vector<uint32_t> number;
      ConvertSourceToInternal(state, {singular}, &spelling, &number, nullptr,
                              /*text_opens_sentence=*/false);
      if (number.size() == 1 && HasNounSense(state, number[0])) {
        words.spellings[i] = spelling[0];
        words.numbers[i] = number[0];
        break;
      }
    }
  }
  return words;
}

// Decodes tokens [begin, end) in one call. Copied tokens are put back as
// written, and those that are words but no names are listed as
// untranslated.
std::vector<TranslationEntry> DecodeTokens(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& all_tokens, const SourceWords& words,
    size_t begin, size_t end, std::vector<std::string>* untranslated,
    const TextReading* reading = nullptr, const std::vector<int>* aligned = nullptr) {
  const std::vector<std::string> spellings(words.spellings.begin() + begin,
                                           words.spellings.begin() + end);
  const std::vector<uint32_t> numbers(words.numbers.begin() + begin,
                                      words.numbers.begin() + end);
  const std::vector<bool> names(words.names.begin() + begin,
                                words.names.begin() + end);
  PhraseTable table;
  const std::vector<std::string> written(all_tokens.begin() + begin,
                                         all_tokens.begin() + end);
  std::vector<TranslationEntry> entries = DecodeWithTable(
      state, decoder, spellings, numbers, false, &table, names, &written, reading, aligned);
  for (TranslationEntry& entry : entries) {
    if (!IsCopiedThrough(table, spellings, entry)) continue;
    const size_t position = static_cast<size_t>(entry.src_start);
    const std::string& token = all_tokens[begin + position];
    entry.target = token;
    // A package may map a word to itself: that is its translation.
    const bool kept_by_package =
        numbers[position] != 0 &&
        (GetTransTarget(state, numbers[position]) & kTargetMask) == 1;
    if (untranslated != nullptr && HoldsLetterOrDigit(token) &&
        !kept_by_package && !words.names[begin + position] &&
        !IsKeptAsWritten(all_tokens, begin + position)) {
      untranslated->push_back(token);
    }
  }
  return entries;
}

bool EndsClause(absl::string_view token) {
  return token == "," || token == ";" || token == ":" || token == "-" ||
         token == "\u2013" || token == "\u2014";
}

// The end of the piece that starts at `begin`.
size_t PieceEnd(const std::vector<std::string>& tokens, size_t begin) {
  const size_t limit = begin + kMaxDecodedTokens;
  if (limit >= tokens.size()) return tokens.size();
  for (size_t end = limit; end > begin + kMaxDecodedTokens / 2; --end) {
    if (EndsClause(tokens[end - 1])) return end;
  }
  return limit;
}

}  // namespace

std::vector<TranslationEntry> DoTranslateStringVecAndGetTranslationEntries(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& tokens,
    std::vector<std::string>* untranslated) {
  return DecodeTokens(state, decoder, tokens, ReadSourceWords(state, tokens),
                      0, tokens.size(), untranslated);
}

namespace {

// The tokens decoded piece by piece; the entries' source positions count
// from the first token.
std::vector<TranslationEntry> DecodePieces(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& tokens,
    std::vector<std::string>* untranslated, const TextReading* reading = nullptr) {
  std::vector<TranslationEntry> entries;
  // The tokens' places in the record, found once: the counts of English
  // words read them, and so does the decoder where the text is one piece,
  // as most are.
  const bool one_piece = PieceEnd(tokens, 0) == tokens.size();
  const bool aligned = reading != nullptr && (one_piece || state.src_lang == "en");
  const std::vector<int> in_record = aligned ? reading->Align(tokens) : std::vector<int>();
  const SourceWords words =
      ReadSourceWords(state, tokens, reading, aligned ? &in_record : nullptr);
  for (size_t begin = 0; begin < tokens.size();) {
    const size_t end = PieceEnd(tokens, begin);
    for (TranslationEntry& entry : DecodeTokens(
             state, decoder, tokens, words, begin, end, untranslated, reading,
             aligned && one_piece ? &in_record : nullptr)) {
      entry.src_start += static_cast<int>(begin);
      entries.push_back(std::move(entry));
    }
    begin = end;
  }
  return entries;
}

std::string JoinTargets(const std::vector<TranslationEntry>& entries) {
  std::string joined;
  for (const TranslationEntry& entry : entries) {
    if (!joined.empty()) joined.push_back(' ');
    joined += entry.target;
  }
  return joined;
}

// Spacing the source chose itself: a run of blanks other than one space
// (several spaces, a no-break or thin space). It stays where it stands.
bool IsOwnSpacing(absl::string_view gap) {
  return !gap.empty() && gap != " " &&
         UnicodeProps::SpanUTF8Whitespace(gap) == static_cast<int>(gap.size());
}

// The source between tokens `first` and `first` + 1.
absl::string_view GapAfter(const OfflineDecoderBase::SourceTokens& source,
                           int first) {
  const int begin = source.spans[first].second;
  const int end = source.spans[first + 1].first;
  return absl::string_view(source.source).substr(begin, end - begin);
}

// Whether token `i` is one letter written against a symbol that makes
// names of letters ("C#", "F#", "C++", "A*", "B♭"): the letter is part of
// the name, not a word to translate.
bool IsLetterOfAName(const OfflineDecoderBase::SourceTokens& source,
                     size_t i) {
  const std::string& token = source.tokens[i];
  if (i + 1 >= source.tokens.size() || token.empty() ||
      !GapAfter(source, static_cast<int>(i)).empty() ||
      UnicodeProps::SpanUTF8NotLetter(token.data(),
                                      static_cast<int>(token.size())) != 0 ||
      !HoldsLetterOrDigit(token)) {
    return false;
  }
  // One character: its length from the lead byte.
  const uint8_t lead = static_cast<uint8_t>(token[0]);
  const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (token.size() != length) return false;
  absl::string_view symbols = source.tokens[i + 1];
  static constexpr absl::string_view kNameSymbols[] = {
      "#", "+", "*", "\u266D", "\u266F"};  // ♭, ♯
  while (!symbols.empty()) {
    bool found = false;
    for (absl::string_view symbol : kNameSymbols) {
      if (absl::ConsumePrefix(&symbols, symbol)) found = true;
    }
    if (!found) return false;
  }
  return true;
}

// The translation as pieces for OfflineDecoderBase::PostprocessPieces. A
// token that comes out as it went in (copied through, a package entry of
// itself, or a letter of a name such as "F#") is source text: it keeps the
// source's characters ("—" where the preprocessor made "--"), and where it
// meets its source neighbour the source's own spacing holds ("C++", "€5",
// "Hund!!!" → "Dog!!!", "(Hund)"). Two translated words keep the target
// language's spacing, as does a copied word beside a translated one, unless
// the source spaced them its own way (two spaces, a no-break space): that
// spacing stays between neighbours of the source, and between the words of
// a phrase whose words the source spaced all alike.
TranslatedPieces PiecesWithSourceSpacing(
    const std::vector<TranslationEntry>& entries,
    const OfflineDecoderBase::SourceTokens& source) {
  const std::vector<std::string>& tokens = source.tokens;
  const bool spans = source.spans.size() == tokens.size();
  TranslatedPieces pieces;
  // A piece per word: sized once, since each step of growth moves them all.
  size_t words_at_most = 0;
  for (const TranslationEntry& entry : entries) {
    words_at_most += 1 + std::count(entry.target.begin(), entry.target.end(), ' ');
  }
  pieces.reserve(words_at_most);
  // One past the source tokens of the last piece; -1 after none, or after
  // an entry that gave no word.
  int previous_end = -1;
  bool previous_written = false;
  bool previous_symbol = false;
  for (const TranslationEntry& entry : entries) {
    const bool in_source =
        entry.src_start >= 0 && entry.src_length > 0 &&
        static_cast<size_t>(entry.src_start) + entry.src_length <= tokens.size();
    const bool name_letter = in_source && spans && entry.src_length == 1 &&
                             IsLetterOfAName(source, entry.src_start);
    const std::string& target =
        name_letter ? tokens[entry.src_start] : entry.target;
    const std::vector<absl::string_view> words =
        absl::StrSplit(target, ' ', absl::SkipEmpty());
    if (words.empty() || !in_source) {
      previous_end = -1;
      continue;
    }
    const bool written = spans && entry.src_length == 1 &&
                         target == tokens[entry.src_start];
    const bool symbol = written && !HoldsLetterOrDigit(target);
    // The spacing between the words of a phrase, when the source spaced
    // all of its words alike and its own way.
    absl::optional<std::string> phrase_gap;
    if (spans && words.size() > 1 && entry.src_length > 1) {
      const absl::string_view first = GapAfter(source, entry.src_start);
      bool alike = IsOwnSpacing(first);
      for (int t = 1; alike && t + 1 < entry.src_length; ++t) {
        alike = GapAfter(source, entry.src_start + t) == first;
      }
      if (alike) phrase_gap = std::string(first);
    }
    for (size_t k = 0; k < words.size(); ++k) {
      OfflineDecoderBase::TranslationPiece& piece = pieces.emplace_back();
      piece.text = std::string(words[k]);
      if (k > 0) {
        piece.gap_before = phrase_gap;
        continue;
      }
      if (written) {
        const auto [begin, end] = source.spans[entry.src_start];
        const absl::string_view raw =
            absl::string_view(source.source).substr(begin, end - begin);
        // The piece must stay one word of the joined text.
        if (!raw.empty() &&
            raw.find_first_of(" \t\n\r") == absl::string_view::npos) {
          piece.written = std::string(raw);
        } else {
          piece.written = piece.text;
        }
      }
      if (spans && previous_end == entry.src_start) {
        const absl::string_view gap = GapAfter(source, previous_end - 1);
        if ((written && previous_written) || symbol || previous_symbol ||
            IsOwnSpacing(gap)) {
          piece.gap_before = std::string(gap);
        }
      }
    }
    previous_end = entry.src_start + entry.src_length;
    previous_written = written;
    previous_symbol = symbol;
  }
  return pieces;
}

}  // namespace

std::string DoTranslateStringVec(const MergedDictState& state,
                                 PagelightDecoder* decoder,
                                 const std::vector<std::string>& tokens,
                                 std::vector<std::string>* untranslated) {
  return JoinTargets(DecodePieces(state, decoder, tokens, untranslated));
}

namespace {

// The preprocessor cuts some kept words (keptwords.h) at their signs
// ("Ctrl", "+", "S"): the tokens of a blank-free stretch of the source
// that make one kept word are joined back into it, as written, so that it
// passes through whole.
void JoinKeptWords(OfflineDecoderBase::SourceTokens* source) {
  std::vector<std::pair<int, int>>& spans = source->spans;
  if (spans.size() != source->tokens.size() || spans.size() < 2) return;
  const absl::string_view text = source->source;
  std::vector<std::string> tokens;
  std::vector<std::pair<int, int>> joined_spans;
  size_t i = 0;
  while (i < spans.size()) {
    // The tokens [i, j) that touch one another.
    size_t j = i + 1;
    while (j < spans.size() && spans[j].first == spans[j - 1].second) ++j;
    const int begin = spans[i].first;
    const int end = spans[j - 1].second;
    absl::optional<KeptWord> kept;
    if (j - i > 1 && begin >= 0 && end <= static_cast<int>(text.size()) && begin < end) {
      kept = KeptWordIn(text.substr(begin, end - begin));
    }
    for (size_t k = i; k < j;) {
      size_t last = k;
      if (kept.has_value() && spans[k].first == begin + static_cast<int>(kept->begin)) {
        // The tokens from k that end where the kept word does.
        size_t m = k;
        while (m < j && spans[m].second < begin + static_cast<int>(kept->end)) ++m;
        if (m < j && m > k && spans[m].second == begin + static_cast<int>(kept->end)) last = m;
      }
      if (last == k) {
        tokens.push_back(std::move(source->tokens[k]));
        joined_spans.push_back(spans[k]);
      } else {
        tokens.emplace_back(text.substr(spans[k].first, spans[last].second - spans[k].first));
        joined_spans.emplace_back(spans[k].first, spans[last].second);
      }
      k = last + 1;
    }
    i = j;
  }
  source->tokens = std::move(tokens);
  spans = std::move(joined_spans);
}

// A word with a hyphen is one word, which the preprocessor cuts at the
// hyphen ("E-Mail": "E", "-", "Mail") so that its parts are read apart.
// Where the translation of a part opens with the part before it and the
// hyphen, as written ("Mail" is "e-mail"), that part, copied as written,
// and the hyphen give no words of their own: "e-mail", not "E-e-mail".
// Whether entries k-2, k-1 and k translate one word each of a word joined
// by a hyphen, in order and without blanks ("E", "-", "Mail"), the part
// before the hyphen copied as written and holding a letter or a kept
// token's stand-in.
bool IsCopiedPartBeforeHyphen(const OfflineDecoderBase::SourceTokens& source,
                              const std::vector<TranslationEntry>& entries, size_t k) {
  const std::vector<std::string>& tokens = source.tokens;
  const TranslationEntry& part = entries[k - 2];
  const TranslationEntry& hyphen = entries[k - 1];
  const TranslationEntry& next = entries[k];
  if (part.src_start < 0 || part.src_length != 1 || hyphen.src_length != 1 ||
      hyphen.src_start != part.src_start + 1 || next.src_start != hyphen.src_start + 1) {
    return false;
  }
  const size_t at = static_cast<size_t>(part.src_start);
  return at + 2 < tokens.size() && tokens[at + 1] == "-" && hyphen.target == "-" &&
         part.target == tokens[at] &&
         (HasLetter(part.target) || IsStandInShaped(part.target)) &&
         source.spans[at].second == source.spans[at + 1].first &&
         source.spans[at + 1].second == source.spans[at + 2].first;
}

// Entries without those marked dropped.
void DropEntries(const std::vector<bool>& dropped, std::vector<TranslationEntry>* entries) {
  size_t kept = 0;
  for (size_t k = 0; k < entries->size(); ++k) {
    if (dropped[k]) continue;
    if (kept != k) (*entries)[kept] = std::move((*entries)[k]);
    ++kept;
  }
  entries->resize(kept);
}

void DropPartsTheNextPartHolds(const OfflineDecoderBase::SourceTokens& source,
                               std::vector<TranslationEntry>* entries) {
  if (source.spans.size() != source.tokens.size() || entries->size() < 3) return;
  std::vector<bool> dropped(entries->size(), false);
  for (size_t k = 2; k < entries->size(); ++k) {
    if (dropped[k - 2] || !IsCopiedPartBeforeHyphen(source, *entries, k)) continue;
    const std::string opening = absl::StrCat((*entries)[k - 2].target, "-");
    const std::string& next = (*entries)[k].target;
    if (next.size() > opening.size() && absl::StartsWithIgnoreCase(next, opening)) {
      dropped[k - 2] = dropped[k - 1] = true;
    }
  }
  DropEntries(dropped, entries);
}

// Whether entries k-2, k-1 and k translate the words before and after the
// hyphen of a German compound, in order and without blanks, the words
// before it translated or read as one ("Klick-Bestellung", "Schwarz-Weiß":
// "black-and-white").
bool IsTranslatedPartBeforeHyphen(const OfflineDecoderBase::SourceTokens& source,
                                  const std::vector<TranslationEntry>& entries, size_t k) {
  const std::vector<std::string>& tokens = source.tokens;
  const TranslationEntry& part = entries[k - 2];
  const TranslationEntry& hyphen = entries[k - 1];
  const TranslationEntry& next = entries[k];
  if (part.src_start < 0 || part.src_length < 1 || hyphen.src_length != 1 ||
      hyphen.src_start != part.src_start + part.src_length ||
      next.src_start != hyphen.src_start + 1 || hyphen.target != "-" || !HasLetter(part.target)) {
    return false;
  }
  const size_t at = static_cast<size_t>(hyphen.src_start);
  const size_t first = static_cast<size_t>(part.src_start);
  if (at + 1 >= tokens.size() || tokens[at] != "-" ||
      source.spans[at - 1].second != source.spans[at].first ||
      source.spans[at].second != source.spans[at + 1].first) {
    return false;
  }
  // Parts read as one ("Hong-Kong") or a part translated.
  return at - first > 1 || part.target != tokens[first];
}

// German joins a name to a noun with a hyphen ("PowerPoint-Datei",
// "Firefox-Lesezeichen", "USB-Stick"), and the words of a compound
// ("Backup-Ziel", "Ein-Klick-Bestellung"), where English writes two words:
// translated into English, a name or kept token copied as written (two
// letters at least, or a stand-in), or the words before the head, and the
// translated noun that ends the joined word part at a blank ("PowerPoint
// file", not "PowerPoint-file"; "one-click order").
void PartNamesFromEnglishWords(const OfflineDecoderBase::SourceTokens& source,
                               std::vector<TranslationEntry>* entries) {
  if (source.spans.size() != source.tokens.size() || entries->size() < 3) return;
  std::vector<bool> dropped(entries->size(), false);
  for (size_t k = 2; k < entries->size(); ++k) {
    const bool copied = IsCopiedPartBeforeHyphen(source, *entries, k);
    if (!copied && !IsTranslatedPartBeforeHyphen(source, *entries, k)) continue;
    const std::string& name = (*entries)[k - 2].target;
    const size_t word_at = static_cast<size_t>((*entries)[k].src_start);
    const std::string& word = (*entries)[k].target;
    // The noun ends the joined word: "Trinidad-und-Tobago-Dollar" keeps
    // the hyphens inside its name.
    const bool last_part = word_at + 1 >= source.tokens.size() ||
                           source.tokens[word_at + 1] != "-" ||
                           source.spans[word_at].second != source.spans[word_at + 1].first;
    const bool translated = (*entries)[k].src_length == 1 && HasLetter(word) &&
                            word != source.tokens[word_at] && last_part;
    const bool whole_name = !copied || IsStandInShaped(name) || name.size() >= 2;
    if (translated && whole_name) dropped[k - 1] = true;
  }
  DropEntries(dropped, entries);
}

}  // namespace

void TranslateOneSentencePB(const MergedDictState& state,
                            PagelightDecoder* decoder,
                            absl::string_view sentence, std::string* output,
                            std::vector<std::string>* untranslated,
                            TranslatedPieces* pieces, const TextReading* reading) {
  CHECK(output != nullptr);
  std::string text(sentence);
  const bool char_per_word = UsesCharPerWord(state);
  if (char_per_word) text = MakePhraseCharPerWord(text);
  OfflineDecoderBase::SourceTokens source =
      OfflineDecoderBase::PreprocessWithSource(
          state.preprocessor.get(), decoder->GetOptions().source_language,
          decoder->GetModeOptions().preproc_todo, text,
          decoder->preprocessing_segments());
  if (!char_per_word) JoinKeptWords(&source);
  if (!char_per_word && state.src_lang == "en") readers::JoinHyphenedEnglishWords(&source);
  VLOG(1) << "PBMT preproc: " << absl::StrJoin(source.tokens, " ");
  std::vector<TranslationEntry> entries =
      DecodePieces(state, decoder, source.tokens, untranslated, reading);
  if (!char_per_word) readers::KeepEmphasisInCapitals(state, source, &entries);
  if (!char_per_word) readers::SayCommandsToReader(state, source, &entries);
  if (!char_per_word) {
    DropPartsTheNextPartHolds(source, &entries);
    if (state.trg_lang == "en") PartNamesFromEnglishWords(source, &entries);
  }
  *output = JoinTargets(entries);
  if (pieces != nullptr) {
    // The blanks put between characters are no spacing of the source.
    if (char_per_word) source.spans.clear();
    *pieces = PiecesWithSourceSpacing(entries, source);
  }
}

void TranslateSentencesPB(const MergedDictState& state,
                          PagelightDecoder* decoder,
                          const std::vector<absl::string_view>& sentences,
                          const std::vector<int>& indices,
                          std::vector<std::string>* outputs,
                          UntranslatedWords* untranslated,
                          std::vector<TranslatedPieces>* pieces, const TextReading* reading) {
  // The dispatch sends only packages whose state holds phrase decoders.
  CHECK(decoder != nullptr);
  CHECK(outputs != nullptr);
  for (const int index : indices) {
    const size_t i = static_cast<size_t>(index);
    CHECK_LT(i, sentences.size());
    CHECK_LT(i, outputs->size());
    if (untranslated != nullptr) CHECK_LT(i, untranslated->size());
    if (pieces != nullptr) CHECK_LT(i, pieces->size());
    VLOG(1) << "Sentence #" << index << ": " << sentences[i];
    TranslateOneSentencePB(
        state, decoder, sentences[i], &(*outputs)[i],
        untranslated != nullptr ? &(*untranslated)[i] : nullptr,
        pieces != nullptr ? &(*pieces)[i] : nullptr, reading);
    VLOG(1) << "PBMT trans: " << (*outputs)[i];
  }
}

void TranslateSentencesPBOneDecoder(
    const MergedDictState& state, bool create_decoders,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs,
    UntranslatedWords* untranslated, std::vector<TranslatedPieces>* pieces,
    const TextReading* reading) {
  if (!create_decoders) {
    TranslateSentencesPB(state, state.decoders[0].get(), sentences, indices,
                         outputs, untranslated, pieces, reading);
    return;
  }
  auto decoder = CreatePagelightDecoder(state.decoder_options);
  if (!decoder.ok()) {
    LOG(ERROR) << "No phrase-based decoder for " << indices.size()
               << " sentences: " << decoder.status();
    return;
  }
  TranslateSentencesPB(state, decoder->get(), sentences, indices, outputs,
                       untranslated, pieces, reading);
}

void TranslateSentencesPBMultDecoders(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs,
    UntranslatedWords* untranslated, std::vector<TranslatedPieces>* pieces,
    const TextReading* reading) {
  const int num_pbmt_decoders =
      option.GetNumPBMTDecoders(static_cast<int>(indices.size()));
  CHECK_GT(num_pbmt_decoders, 1);
  std::vector<std::unique_ptr<PagelightDecoder>> created;
  std::vector<PagelightDecoder*> decoders(num_pbmt_decoders, nullptr);
  for (int i = 0; i < num_pbmt_decoders; ++i) {
    if (option.create_decoders_) {
      auto decoder = CreatePagelightDecoder(state.decoder_options);
      if (!decoder.ok()) {
        LOG(ERROR) << "No phrase-based decoder for " << indices.size()
                   << " sentences: " << decoder.status();
        return;
      }
      created.push_back(*std::move(decoder));
      decoders[i] = created.back().get();
    } else {
      decoders[i] = state.decoders[i].get();
    }
  }
  // The slices' threads share the record: nothing is left to decide on it.
  if (reading != nullptr) reading->DecideBeforeSharing();
  absl::BlockingCounter counter(num_pbmt_decoders);
  const size_t batch_size = indices.size() / num_pbmt_decoders;
  CHECK_GE(batch_size, 1u);
  const size_t remainder = indices.size() - batch_size * num_pbmt_decoders;
  size_t begin_idx = 0;
  for (int i = 0; i < num_pbmt_decoders; ++i) {
    const size_t end_idx =
        begin_idx + batch_size + (static_cast<size_t>(i) < remainder ? 1 : 0);
    if (i + 1 < num_pbmt_decoders) {
      CHECK_LT(end_idx, indices.size());
    } else {
      CHECK_EQ(end_idx, indices.size());
    }
    PagelightDecoder* decoder = decoders[i];
    // Each slice writes only its own sentences' outputs, word lists and
    // pieces.
    option.pool_->Schedule([&state, &sentences, &indices, outputs, untranslated,
                            pieces, reading, &counter, decoder, begin_idx, end_idx] {
      const std::vector<int> slice(indices.begin() + begin_idx,
                                   indices.begin() + end_idx);
      TranslateSentencesPB(state, decoder, sentences, slice, outputs,
                           untranslated, pieces, reading);
      counter.DecrementCount();
    });
    begin_idx = end_idx;
  }
  counter.Wait();
}

void TranslateSentencesPB(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices,
    std::vector<std::string>* translations_before_postprocess,
    std::vector<std::string>* translations_after_postprocess,
    UntranslatedWords* untranslated, const TextReading* reading) {
  CHECK(translations_before_postprocess != nullptr);
  CHECK(translations_after_postprocess != nullptr);
  if (indices.empty()) return;
  std::vector<TranslatedPieces> pieces(sentences.size());
  const int num_decoders =
      option.GetNumPBMTDecoders(static_cast<int>(indices.size()));
  if (num_decoders == 1) {
    TranslateSentencesPBOneDecoder(state, option.create_decoders_, sentences,
                                   indices, translations_before_postprocess,
                                   untranslated, &pieces, reading);
  } else {
    TranslateSentencesPBMultDecoders(state, option, sentences, indices,
                                     translations_before_postprocess,
                                     untranslated, &pieces, reading);
  }
  for (const int index : indices) {
    const size_t i = static_cast<size_t>(index);
    CHECK_LT(i, translations_before_postprocess->size());
    CHECK_LT(i, translations_after_postprocess->size());
    (*translations_after_postprocess)[i] = OfflineDecoderBase::PostprocessPieces(
        state.trg_language, sentences[i], pieces[i]);
  }
}

}  // namespace translating::native_app::mergeddict
