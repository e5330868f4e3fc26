#include "translating/native_app/dictionary/mergeddicttrans.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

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
#include "nlp/pagelight/decoder/offline_decoder_base.h"
#include "nlp/pagelight/util/language_utils.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"
#include "nlp/preproc/upp2/upp2_utilities.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "thread/threadpool.h"
#include "translating/offline/dictionary/dictionary.h"
#include "translating/offline/rapid_response/stt_rapid_response.h"
#include "util/utf8/internal/normalizeutf8.h"
#include "util/utf8/internal/unicodeprops.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddictencoding.h"
#include "translating/native_app/dictionary/mergeddictlabels.h"
#include "translating/native_app/dictionary/mergeddictnames.h"
#include "translating/native_app/dictionary/mergeddictnums.h"
#include "translating/native_app/dictionary/keptstandins.h"
#include "translating/native_app/dictionary/keptwords.h"
#include "translating/native_app/dictionary/mergeddictunits.h"
#include "translating/native_app/dictionary/negationframe.h"
#include "translating/native_app/dictionary/timephrases.h"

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

// Appends one option unless it is whole-input only and the span is partial.
// A 0 after the first target ends the list early.
void AppendOption(uint32_t header, uint32_t cost, bool partial,
                  const std::vector<uint32_t>& targets,
                  std::vector<uint32_t>* out) {
  if (partial && cost == kNoCost) return;
  size_t n = targets.size();
  for (size_t j = 1; j < targets.size(); ++j) {
    if (targets[j] == 0) {
      n = j;
      break;
    }
  }
  out->push_back(header);
  out->push_back(cost);
  out->push_back(static_cast<uint32_t>(n));
  out->insert(out->end(), targets.begin(), targets.begin() + n);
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
  std::vector<uint32_t> targets;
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
      targets.clear();
      for (uint32_t k = 0; k < count; ++k) {
        targets.push_back(GetFieldIncr(block, &pos, w.w1));
      }
      AppendOption(header, cost, partial, targets, out);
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
    targets.clear();
    for (uint32_t k = 0; k < count; ++k) {
      targets.push_back(GetFieldIncr(block, &pos, w.w1));
    }
    AppendOption(header, cost, partial, targets, out);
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

uint32_t LookupSrc(const MergedDictState& state, absl::string_view key) {
  return LookupIn(state, state.src_word_segments, state.src_encoding, key);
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

// Whether a source word has a sentence candidate of its own, not only a
// whole-input answer or a place in longer keys.
bool HasOwnEntry(const MergedDictState& state, uint32_t number) {
  // A second word that no key continues with makes the span partial.
  const std::vector<uint32_t> src = {number, 0};
  std::vector<uint32_t> options;
  AppendAllTrans(state, src, 0, &options);
  return !options.empty();
}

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
    const bool opening = OpensSentence(tokens_, i, text_opens_sentence_);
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
    if (IsGermanDeterminer(before) || IsGermanPredicateLead(before) ||
        absl::ascii_isdigit(static_cast<unsigned char>(before[0]))) {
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
    return LookupInWithCost(state_.src_word_segments, state_.src_encoding,
                            internal, cost != nullptr ? cost : &ignored);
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

void AppendTargetVecToPhrases(const MergedDictState& state,
                              const std::vector<uint32_t>& src,
                              const std::vector<uint32_t>& vec,
                              PhraseTable* table) {
  size_t i = 0;
  while (i + 3 <= vec.size()) {
    const uint32_t header = vec[i];
    const uint32_t code = vec[i + 1];
    const uint32_t n = vec[i + 2];
    if (n > vec.size() - i - 3) break;
    const uint32_t start = header >> 16;
    const uint32_t length = header & 0xFFFF;
    // Without a cost map the code is the cost.
    float cost = code == kNoCost ? -999999.0f : static_cast<float>(code);
    if (state.cost_map != nullptr) cost = CostFloat(*state.cost_map, code);

    std::string source;
    for (uint32_t k = start; k < start + length && k < src.size(); ++k) {
      if (k > start) source.push_back(' ');
      source += SrcNumToUTF8(state, src[k]);
    }
    std::string target;
    bool identity_first = false;
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t number = vec[i + 3 + j];
      if (j > 0) target.push_back(' ');
      if (number == 1) {
        identity_first = j == 0;
        if (start < src.size()) target += SrcNumToUTF8(state, src[start]);
      } else {
        target += TargNumToUTF8(state, number, 0);
      }
    }
    // An empty target would drop the source words from the sentence.
    if (!identity_first && !absl::StripAsciiWhitespace(target).empty()) {
      (*table)[source].insert(DecoderTargetAndCost{target, cost});
    }
    VLOG(2) << absl::StrFormat("phrases[%d,%d] %s => c%f %s", start, length,
                               source, cost, target);
    i += 3 + n;
  }
}

void TextTranslatePiece(const MergedDictState& state,
                        const std::vector<uint32_t>& src, PhraseTable* table) {
  if (src.empty()) return;
  std::vector<uint32_t> vec;
  DoTranslateSrcnumVec(state, src, &vec);
  AppendTargetVecToPhrases(state, src, vec, table);
}

namespace {

// The cost the phrase table gives a whole-input entry.
constexpr float kWholeInputCost = -999999.0f;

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
  PhraseTable table;
  AppendTargetVecToPhrases(state, numbers, vec, &table);
  const auto entry = table.find(absl::StrJoin(spellings, " "));
  if (entry == table.end()) return false;
  for (const DecoderTargetAndCost& candidate : entry->second) {
    if (candidate.cost == kWholeInputCost) {
      *translation = candidate.target;
      return true;
    }
  }
  return false;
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

namespace {

// Whether a word of the target language reads as a past participle by a
// rule its adjectives and infinitives do not follow: English "-ed", "-en",
// "-wn"; German "-t" or "-en" with the participle's "ge", or "-iert"
// ("gesperrt", "angehalten"; not "erhalt" or "empfangen").
bool IsTargetParticiple(absl::string_view word, absl::string_view target) {
  if (!HasParticipleShape(word, target)) return false;
  return target == "en" || HasParticipleGe(word) ||
         IsRegularParticiple(word, target);
}

// The labels' sense of a participle: the participle as the catalogues'
// labels word it as a verb ("paused": "angehalten") or an attribute
// ("locked": "gesperrt"), where that sense reads as a participle; empty
// for none. A participle that opens with a negating "un" has none: a
// label's sense may drop it ("undone": "gemacht").
std::string LabelParticipleSense(const MergedDictState& state,
                                 absl::string_view participle,
                                 absl::string_view source_language) {
  if (absl::StartsWith(participle, "un")) return "";
  const absl::string_view target = source_language == "en" ? "de" : "en";
  std::vector<std::string> verb = FindLabelEntry(state, "_verb_", participle);
  if (verb.size() == 2 && verb[1] == "_cmd_") verb.pop_back();
  if (verb.size() == 1 && IsTargetParticiple(verb[0], target)) return verb[0];
  // An attribute's entry: its forms after "_attr_", one word after "_u_"
  // (uninflected), or the English word alone.
  const std::vector<std::string> attribute =
      FindLabelEntry(state, "_adj_", participle);
  const size_t at = attribute.size() == 1 ? 0 : 1;
  if (!attribute.empty() &&
      (at == 0 || attribute[0] == "_attr_" ||
       (attribute[0] == "_u_" && attribute.size() == 2)) &&
      IsTargetParticiple(attribute[at], target)) {
    return attribute[at];
  }
  return "";
}

}  // namespace

// The sense of a past participle in lower case ("saved": "gespeichert"),
// as the package's entries give it: the catalogues' passives give it
// first, then their labels (LabelParticipleSense), then the dictionaries'
// participles, there only where `dictionaries` is true. A British "-lled"
// that no entry knows takes the sense of its American "-led"
// ("cancelled": "canceled"). Empty where no entry knows it.
std::vector<std::string> ParticipleSense(const MergedDictState& state,
                                         absl::string_view participle,
                                         absl::string_view source_language,
                                         bool dictionaries) {
  std::vector<std::string> spellings = {std::string(participle)};
  if (source_language == "en" && absl::EndsWith(participle, "lled")) {
    spellings.push_back(
        absl::StrCat(participle.substr(0, participle.size() - 4), "led"));
  }
  for (const std::string& spelling : spellings) {
    std::vector<std::string> sense =
        FindLabelEntry(state, kPassiveMarker, spelling);
    if (!sense.empty()) return sense;
  }
  for (const std::string& spelling : spellings) {
    std::string sense = LabelParticipleSense(state, spelling, source_language);
    if (!sense.empty()) return {std::move(sense)};
  }
  if (!dictionaries) return {};
  for (const std::string& spelling : spellings) {
    std::vector<std::string> sense =
        FindLabelEntry(state, kDictionaryParticipleMarker, spelling);
    if (!sense.empty()) return sense;
  }
  return {};
}

namespace {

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

}  // namespace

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

// A German title before a name ("Frau Klein", "Herrn Dr. Klein") keeps the
// senses that English writes with a capital, the title's: "Mrs", not
// "woman" or "wife".
void KeepTitleSenses(const MergedDictState& state,
                     const std::vector<std::string>& tokens,
                     const std::vector<bool>& names, PhraseTable* table) {
  if (state.src_lang != "de") return;
  for (size_t i = 0; i + 1 < tokens.size() && i + 1 < names.size(); ++i) {
    if (!names[i + 1] || !IsGermanTitleBeforeName(tokens[i])) continue;
    const auto found = table->find(tokens[i]);
    if (found == table->end()) continue;
    auto& candidates = found->second;
    const auto untitled = [](const DecoderTargetAndCost& candidate) {
      return candidate.cost != kWholeInputCost &&
             (candidate.target.empty() ||
              !absl::ascii_isupper(static_cast<unsigned char>(candidate.target[0])));
    };
    if (std::all_of(candidates.begin(), candidates.end(), untitled)) continue;
    for (auto it = candidates.begin(); it != candidates.end();) {
      it = untitled(*it) ? candidates.erase(it) : std::next(it);
    }
  }
}

// Gives token k of the decoder's input a spelling of its own, returned: the
// unit separator and the position, a spelling no token of text takes.
// `respelt` records each spelling with the one it replaced.
const std::string& SpellApart(
    size_t k, std::vector<std::pair<int, std::string>>* input,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  std::string spelling = absl::StrCat((*input)[k].second, "\x1f", k);
  respelt->emplace_back(spelling, (*input)[k].second);
  (*input)[k].second = std::move(spelling);
  return (*input)[k].second;
}

// Gives token k a spelling of its own with the given readings, so that the
// same word elsewhere in the sentence keeps its own senses.
void Respell(size_t k, std::set<DecoderTargetAndCost, CompareTandC> readings,
             std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
             std::vector<std::pair<std::string, std::string>>* respelt) {
  (*table)[SpellApart(k, input, respelt)] = std::move(readings);
}

// A token read as no word (number 0: a unit after its number, a name, a
// number) is copied as written, however the same spelling reads elsewhere
// in the sentence: "in" of "5 ft 10 in" beside "lives in", "V" of "230 V"
// beside "V steht für Volt". Where a word shares its spelling, the token
// takes a spelling of its own with no candidates, so that no key of the
// word reads it.
void SpellKeptTokensApart(
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  const size_t n = std::min(numbers.size(), input->size());
  std::set<absl::string_view> words;
  for (size_t i = 0; i < n; ++i) {
    if (numbers[i] != 0) words.insert((*input)[i].second);
  }
  if (words.empty()) return;
  for (size_t i = 0; i < n; ++i) {
    if (numbers[i] == 0 && words.count((*input)[i].second) != 0) {
      SpellApart(i, input, respelt);
    }
  }
}

// The infinitives a German form may be of, likeliest first: "schalte",
// "schaltest", "schaltet" and "schaltete" of "schalten", "logg" of
// "loggen".
std::vector<std::string> InfinitivesOf(absl::string_view form) {
  const std::string lower = absl::AsciiStrToLower(form);
  std::vector<std::string> infinitives;
  if (absl::EndsWith(lower, "en")) infinitives.push_back(lower);
  for (absl::string_view ending :
       {"eten", "ete", "est", "et", "te", "st", "t", "e", ""}) {
    if (absl::EndsWith(lower, ending) && lower.size() >= ending.size() + 2) {
      std::string infinitive =
          absl::StrCat(lower.substr(0, lower.size() - ending.size()), "en");
      if (std::find(infinitives.begin(), infinitives.end(), infinitive) ==
          infinitives.end()) {
        infinitives.push_back(std::move(infinitive));
      }
    }
  }
  return infinitives;
}

// The candidates of the verb that the particle makes of a form, joined
// into one word as the dictionary keys it ("logge" and "ein":
// "einloggen": "log in", "lade" and "hoch": "hochladen": "upload"); none
// where it keys no such verb.
std::set<DecoderTargetAndCost, CompareTandC> JoinedVerbCandidates(
    const MergedDictState& state, absl::string_view form,
    absl::string_view particle) {
  for (const std::string& infinitive : InfinitivesOf(form)) {
    const std::string joined =
        absl::StrCat(absl::AsciiStrToLower(particle), infinitive);
    const uint32_t number = LookupSrcTextWord(state, joined);
    // An infinitive a dictionary files as the noun it makes ("hochladen":
    // "upload") is the verb too.
    const std::string parts =
        number == 0 ? std::string() : PartsOfSpeechOf(state, number);
    if (parts.find('v') == std::string::npos &&
        parts.find('n') == std::string::npos) {
      continue;
    }
    const std::vector<uint32_t> word = {number};
    std::vector<uint32_t> options;
    AppendAllTrans(state, word, 0, &options);
    PhraseTable phrases;
    AppendTargetVecToPhrases(state, word, options, &phrases);
    // The noun's entry is keyed as the noun is written ("Hochladen").
    for (const std::string& key : {joined, SrcNumToUTF8(state, number)}) {
      const auto found = phrases.find(key);
      if (found != phrases.end() && !found->second.empty()) return found->second;
    }
  }
  return {};
}

// The forms of English "be", "stay" and "remain", after which "on" and
// "off" say a state.
bool IsEnglishFormOfBeOrStay(absl::string_view token) {
  static constexpr absl::string_view kForms[] = {
      "is",    "are",     "was",     "were",   "be",     "been",  "being",
      "am",    "stay",    "stays",   "stayed", "remain", "remains",
      "remained"};
  const std::string lower = absl::AsciiStrToLower(token);
  return std::find(std::begin(kForms), std::end(kForms), lower) !=
         std::end(kForms);
}

bool OpensEnglishObject(absl::string_view token);

// Whether a token ends a clause even between words: a hyphen joins them
// ("Wi-Fi").
bool EndsClauseInsideWords(absl::string_view token) {
  return token != "-" && EndsClauseMark(token);
}

// Whether tokens [begin, end) may name a thing, a subject or an object:
// none of them a verb only unless a determiner or quantifier comes right
// before it ("the lights", "all files"), which makes it a noun.
bool NamesNoVerb(const MergedDictState& state,
                 const std::vector<std::string>& tokens,
                 const std::vector<uint32_t>& numbers, size_t begin,
                 size_t end) {
  for (size_t k = begin; k < end; ++k) {
    // A determiner is none, whatever a dictionary files it under ("your":
    // "zu deinem" among the verbs).
    if (OpensEnglishObject(tokens[k]) || IsGermanDeterminer(tokens[k]) ||
        IsQuotationMark(tokens[k])) {
      continue;
    }
    const std::string parts = PartsOfSpeechOf(state, numbers[k]);
    if (parts.find('v') == std::string::npos ||
        parts.find('n') != std::string::npos) {
      continue;
    }
    if (k == begin || !(OpensEnglishObject(tokens[k - 1]) ||
                        IsGermanDeterminer(tokens[k - 1]))) {
      return false;
    }
  }
  return true;
}

// The position of the form of "be" that opens the question whose subject
// the words up to token i name ("Is the camera on?", "Ist das WLAN noch
// aus?"): at most four words, none of them a verb only (a verb before the
// particle is the particle's: "Is the light turned on?").
template <typename IsBe>
absl::optional<size_t> QuestionOpeningWithBe(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, size_t i, const IsBe& is_be) {
  constexpr size_t kMaxSubjectWords = 4;
  size_t start = i;
  while (start > 0 && !EndsClauseInsideWords(tokens[start - 1]) &&
         i - start <= kMaxSubjectWords) {
    --start;
  }
  if (i - start < 2 || i - start > kMaxSubjectWords + 1 || !is_be(start) ||
      (start > 0 && !EndsClauseInsideWords(tokens[start - 1])) ||
      !NamesNoVerb(state, tokens, numbers, start + 1, i)) {
    return absl::nullopt;
  }
  return start;
}

// A state after a form of "be": the target language's word for it and the
// position of the form.
struct StateAfterBeReading {
  absl::string_view word;
  size_t be = 0;
};

// The target language's word for the state that token i says ("on" or
// "off"; "an", "ein" or "aus"), or none: a state word that ends its clause
// (or stands before a bracket) right after a form of "be", "sein" or
// "bleiben", or one word after it that is no verb ("ist jetzt an", "is
// still on"). There it says what the subject is, not a verb's particle:
// "Das Licht ist aus" is "off", and "is on" no verb of its own; after a
// participle ("is turned on") the particle is the verb's.
absl::optional<StateAfterBeReading> StateAfterBe(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, size_t i) {
  const size_t n = std::min(tokens.size(), numbers.size());
  const bool german = state.src_lang == "de";
  if (i == 0 || i >= n || (!german && state.src_lang != "en")) {
    return absl::nullopt;
  }
  const std::string lower = absl::AsciiStrToLower(tokens[i]);
  bool on = false;
  if (lower == (german ? "an" : "on") || (german && lower == "ein")) {
    on = true;
  } else if (lower != (german ? "aus" : "off")) {
    return absl::nullopt;
  }
  if (i + 1 < n && !EndsClauseMark(tokens[i + 1]) && tokens[i + 1] != "(" &&
      tokens[i + 1] != "[") {
    return absl::nullopt;
  }
  auto is_be = [&](size_t k) {
    return german ? IsGermanPredicateLead(tokens[k]) &&
                        absl::AsciiStrToLower(tokens[k]) != "als"
                  : IsEnglishFormOfBeOrStay(tokens[k]);
  };
  StateAfterBeReading reading;
  if (is_be(i - 1)) {
    reading.be = i - 1;
  } else if (i >= 2 && is_be(i - 2) && !EndsClauseMark(tokens[i - 1]) &&
             PartsOfSpeechOf(state, numbers[i - 1]).find('v') ==
                 std::string::npos) {
    reading.be = i - 2;
  } else if (const absl::optional<size_t> be =
                 QuestionOpeningWithBe(state, tokens, numbers, i, is_be)) {
    reading.be = *be;
  } else {
    return absl::nullopt;
  }
  if (german) {
    reading.word = on ? "on" : "off";
  } else {
    reading.word = on ? "an" : "aus";
  }
  return reading;
}

// Whether token i is a state word of the source language ("on", "off";
// "an", "ein", "aus"), in any letter case; `on` says which.
bool IsSourceStateWord(const MergedDictState& state, absl::string_view token,
                       bool* on) {
  const std::string lower = absl::AsciiStrToLower(token);
  if (state.src_lang == "de") {
    *on = lower != "aus";
    return lower == "an" || lower == "ein" || lower == "aus";
  }
  *on = lower == "on";
  return state.src_lang == "en" && (lower == "on" || lower == "off");
}

// States written together ("on/off", "an/aus", "ON/OFF") are each a state
// wherever they stand: no verb's particle and no preposition reads one of
// them, and none is dropped. Each takes the target language's state word.
void ReadStatesTogether(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  const size_t n = std::min(tokens.size(), input->size());
  bool on = false;
  for (size_t first = 0; first < n; ++first) {
    if (!IsSourceStateWord(state, tokens[first], &on)) continue;
    size_t last = first;
    while (last + 2 < n && tokens[last + 1] == "/" &&
           IsSourceStateWord(state, tokens[last + 2], &on)) {
      last += 2;
    }
    if (last == first) continue;
    for (size_t k = first; k <= last; k += 2) {
      IsSourceStateWord(state, tokens[k], &on);
      const absl::string_view word =
          state.src_lang == "de" ? (on ? "on" : "off") : (on ? "an" : "aus");
      Respell(k, {DecoderTargetAndCost{std::string(word), 0.0f}}, input, table,
              respelt);
    }
    first = last;
  }
}

// On and off as states after a form of "be" take the target language's
// state word, in a spelling of their own that no key of a verb reads ("is
// on": "steht"; "ist aus" joined into a verb), and the form of "be" its
// senses that are forms of "be" where it has some: "sind" before a state
// is "are", never "give" ("give off").
void ReadStatesAfterBe(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  ReadStatesTogether(state, tokens, input, table, respelt);
  const size_t n = std::min({tokens.size(), numbers.size(), input->size()});
  const bool german = state.src_lang == "de";
  for (size_t i = 0; i < n; ++i) {
    if ((*input)[i].second != tokens[i]) continue;
    const absl::optional<StateAfterBeReading> reading =
        StateAfterBe(state, tokens, numbers, i);
    if (!reading.has_value()) continue;
    Respell(i, {DecoderTargetAndCost{std::string(reading->word), 0.0f}}, input,
            table, respelt);
    const auto found = table->find(tokens[reading->be]);
    if (found == table->end() || (*input)[reading->be].second != tokens[reading->be]) {
      continue;
    }
    std::set<DecoderTargetAndCost, CompareTandC> forms_of_be;
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost &&
          (german ? IsEnglishFormOfBeOrStay(candidate.target)
                  : IsGermanPredicateLead(candidate.target))) {
        forms_of_be.insert(candidate);
      }
    }
    if (!forms_of_be.empty()) {
      Respell(reading->be, std::move(forms_of_be), input, table, respelt);
    }
  }
}

// The candidates of the package's key of tokens j and i read as one ("ruf
// an", "turn on") where other words stand between them; none where the
// package keys no such pair.
std::set<DecoderTargetAndCost, CompareTandC> KeyOfTwoCandidates(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, size_t j, size_t i) {
  const std::vector<uint32_t> pair = {numbers[j], numbers[i]};
  std::vector<uint32_t> options;
  AppendAllTrans(state, pair, 0, &options);
  PhraseTable joined;
  AppendTargetVecToPhrases(state, pair, options, &joined);
  const auto found = joined.find(tokens[j] + " " + tokens[i]);
  if (found == joined.end()) return {};
  return found->second;
}

bool IsOneOfWords(std::initializer_list<absl::string_view> words,
                  absl::string_view token);

// English adverbs of time and manner that may end a clause after a split
// verb's particle ("Switch the pump off again").
bool IsEnglishAdverbEndingClause(absl::string_view token) {
  return IsOneOfWords({"now", "again", "first", "later", "too", "here",
                       "there", "today", "please", "then", "completely",
                       "automatically", "manually", "afterwards"},
                      token);
}

// English may put a phrasal verb's particle after the verb's object ("Turn
// the light on", "Please switch Bluetooth off."): where an imperative's
// clause ends with "on", "off", "in" or "out" (an adverb after it or not:
// "Turn the TV off now") and the verb and the particle
// make a key of the package, the verb takes that key's candidates that are
// German verbs of the particle's side and the particle gives no word of its
// own, as where the two stand together; where none is, "on" and "off" say
// the object's state. The object is at most four words, none of them a
// verb only; a particle that a form of "be" made a state is read already.
void ReadSplitPhrasalVerbs(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "en") return;
  constexpr size_t kMaxObjectWords = 4;
  const size_t n = std::min({tokens.size(), numbers.size(), input->size()});
  size_t clause_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (EndsClauseInsideWords(tokens[i])) {
      clause_start = i + 1;
      continue;
    }
    // An adverb may follow the particle before the clause ends ("Turn the
    // TV off now").
    const size_t after =
        i + 1 < n && IsEnglishAdverbEndingClause(tokens[i + 1]) ? i + 2 : i + 1;
    const bool ends_clause = after >= n || EndsClauseMark(tokens[after]);
    if (!ends_clause || numbers[i] == 0 ||
        !IsEnglishOppositeParticle(absl::AsciiStrToLower(tokens[i])) ||
        (*input)[i].second != tokens[i]) {
      continue;
    }
    size_t verb = clause_start;
    if (verb < i && absl::AsciiStrToLower(tokens[verb]) == "please") ++verb;
    if (i < verb + 2 || i - verb > kMaxObjectWords + 1 || numbers[verb] == 0 ||
        (*input)[verb].second != tokens[verb] ||
        PartsOfSpeechOf(state, numbers[verb]).find('v') == std::string::npos) {
      continue;
    }
    if (!NamesNoVerb(state, tokens, numbers, verb + 1, i)) continue;
    const std::string particle = absl::AsciiStrToLower(tokens[i]);
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (const DecoderTargetAndCost& reading :
         KeyOfTwoCandidates(state, tokens, numbers, verb, i)) {
      if (IsGermanVerbOfParticle(reading.target, particle)) {
        readings.insert(reading);
      }
    }
    if (!readings.empty()) {
      Respell(verb, std::move(readings), input, table, respelt);
      Respell(i, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
    } else if (particle == "on" || particle == "off") {
      // No verb of the two: the particle says the object's state ("Leave
      // the light on": "an").
      Respell(i, {DecoderTargetAndCost{particle == "on" ? "an" : "aus", 0.0f}},
              input, table, respelt);
    }
  }
}

// German puts a separable verb's particle at the end of its clause ("Ruf
// mich morgen an", "Mach bitte die Tür zu"): there the clause's first verb
// that the package keys with the particle ("ruf an": "call") takes that
// key's candidates, or where none keys it, the first word whose form the
// particle joins into a verb the dictionary holds ("Logge dich ein":
// "einloggen"), and the particle gives no word of its own. A key that
// ends with a particle after a verb is read only where the particle ends
// the clause: in "Der Zug kommt um 8 Uhr" "um" is a preposition, and "kommt
// um" ("perishes") no reading. Only a verb joins the particle: a
// capitalised word but the clause's first is a noun or a name ("Das Licht
// geht aus" is "ausgehen", never "auslichten"), and a state after a form of
// "sein", read already, joins none (`written`: the tokens as the text
// writes them; a token is a stored spelling). The two tokens get spellings of their
// own in `input`, which no other stretch of the sentence shares.
void ReadSeparableVerbs(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<std::string>& written,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "de") return;
  const size_t n = std::min({tokens.size(), written.size(), numbers.size()});
  std::set<std::string> misread, read;
  size_t clause_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (EndsClauseMark(tokens[i])) {
      clause_start = i + 1;
      continue;
    }
    if (numbers[i] == 0 || !IsGermanSeparableParticle(tokens[i]) ||
        (*input)[i].second != tokens[i]) {
      continue;
    }
    const bool ends_clause = i + 1 == n || EndsClauseMark(tokens[i + 1]);
    auto may_be_verb = [&](size_t k) {
      return k == clause_start || !OpensWithCapital(written[k]);
    };
    // Keys of up to four words ending here with a verb before the particle.
    for (size_t first = i >= 3 ? i - 3 : 0; first < i; ++first) {
      const std::string key = absl::StrJoin(
          tokens.begin() + first, tokens.begin() + i + 1, " ");
      if (table->count(key) == 0) continue;
      bool verb = false;
      for (size_t k = first; k < i && !verb; ++k) {
        verb = PartsOfSpeechOf(state, numbers[k]).find('v') != std::string::npos;
      }
      if (verb) (ends_clause ? read : misread).insert(key);
    }
    if (!ends_clause || i < clause_start + 2) continue;
    size_t verb = i;
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (size_t j = clause_start; j + 1 < i && verb == i; ++j) {
      if (numbers[j] == 0 || !may_be_verb(j) ||
          PartsOfSpeechOf(state, numbers[j]).find('v') == std::string::npos) {
        continue;
      }
      std::set<DecoderTargetAndCost, CompareTandC> found =
          KeyOfTwoCandidates(state, tokens, numbers, j, i);
      if (found.empty()) continue;
      verb = j;
      readings = std::move(found);
    }
    for (size_t j = clause_start; j + 1 < i && verb == i; ++j) {
      if (!may_be_verb(j)) continue;
      readings = JoinedVerbCandidates(state, tokens[j], tokens[i]);
      if (!readings.empty()) verb = j;
    }
    if (verb == i) continue;
    Respell(verb, std::move(readings), input, table, respelt);
    Respell(i, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
  }
  for (const std::string& key : misread) {
    if (read.count(key) == 0) table->erase(key);
  }
}

// Correlative negations of each source language: the word that opens the
// pair and the one that closes it ("weder Kaffee noch Tee", "neither old
// nor young").
struct CorrelativePair {
  absl::string_view language;
  absl::string_view opening;
  absl::string_view closing;
};
constexpr CorrelativePair kCorrelativeNegations[] = {
    {"de", "weder", "noch"}, {"en", "neither", "nor"}};

// The pair's translation, one word for each of its two words: the cheapest
// candidate of two words that the package gives the key of the two side by
// side ("weder noch": "neither nor").
bool ReadPairTranslation(const MergedDictState& state, uint32_t opening,
                         uint32_t closing, DecoderTargetAndCost* first,
                         DecoderTargetAndCost* second) {
  const std::vector<uint32_t> pair = {opening, closing};
  std::vector<uint32_t> vec;
  AppendAllTrans(state, pair, 0, &vec);
  PhraseTable options;
  AppendTargetVecToPhrases(state, pair, vec, &options);
  const auto found = options.find(
      absl::StrCat(SrcNumToUTF8(state, opening), " ", SrcNumToUTF8(state, closing)));
  if (found == options.end()) return false;
  bool read = false;
  for (const DecoderTargetAndCost& candidate : found->second) {
    const std::vector<std::string> words =
        absl::StrSplit(candidate.target, ' ', absl::SkipEmpty());
    if (candidate.cost == kWholeInputCost || words.size() != 2 ||
        (read && candidate.cost >= first->cost)) {
      continue;
    }
    *first = {words[0], candidate.cost};
    *second = {words[1], candidate.cost};
    read = true;
  }
  return read;
}

// Where the pair's closing word stands: after its opening word in the same
// clause, whatever stands between, and again after each item ("weder
// Kaffee noch Tee noch Milch"); a comma ends the clause unless the closing
// word follows it ("weder hier, noch dort"). Side by side the two are the
// key of the pair.
std::vector<size_t> ClosingWords(
    const std::vector<std::pair<int, std::string>>& input, size_t opening,
    const CorrelativePair& pair) {
  std::vector<size_t> closing;
  for (size_t k = opening + 1; k < input.size(); ++k) {
    const std::string word = absl::AsciiStrToLower(input[k].second);
    if (word == pair.closing) {
      if (k > opening + 1) closing.push_back(k);
    } else if (word == pair.opening || word == "." || word == "!" ||
               word == "?" || word == ";" || word == ":") {
      break;
    } else if (word == "," &&
               (k + 1 == input.size() ||
                absl::AsciiStrToLower(input[k + 1].second) != pair.closing)) {
      break;
    }
  }
  return closing;
}

// A correlative negation reads apart: its opening word and each closing
// word get one reading each, the words of the pair's translation, under a
// spelling of their own in the decoder's input, so that the same words
// elsewhere in the sentence keep their senses ("noch" is "still").
void ReadCorrelativeNegations(
    const MergedDictState& state, const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  for (const CorrelativePair& pair : kCorrelativeNegations) {
    if (state.src_lang != pair.language) continue;
    for (size_t i = 0; i < input->size() && i < numbers.size(); ++i) {
      if (numbers[i] == 0 ||
          absl::AsciiStrToLower((*input)[i].second) != pair.opening) {
        continue;
      }
      const std::vector<size_t> closing = ClosingWords(*input, i, pair);
      DecoderTargetAndCost first;
      DecoderTargetAndCost second;
      if (closing.empty() || closing.back() >= numbers.size() ||
          numbers[closing.front()] == 0 ||
          !ReadPairTranslation(state, numbers[i], numbers[closing.front()],
                               &first, &second)) {
        continue;
      }
      Respell(i, {first}, input, table, respelt);
      for (size_t k : closing) Respell(k, {second}, input, table, respelt);
    }
  }
}

// German writes a verb's past participle as some of its finite forms
// ("gehört": "heard" and "belongs", "bezahlt": "paid" and "pays",
// "verwendet": "used" and "uses"). A participle stands at the
// end of its clause, with a form of "haben", "sein" or "werden" after one
// in the clause ("Ich habe es gehört"), before the auxiliaries that end the
// clause ("dass er es gehört hat", "muss bezahlt werden"), or without one
// where no subject opens the clause, as statuses say it ("Bluetooth
// aktiviert", "Nicht verwendet"); elsewhere the form is finite: before
// the rest of its clause ("Wem gehört die Jacke?", "Der Dienst
// verwendet eine Verbindung") or at the end of a clause that a subject or a
// conjunction opens ("Der Dienst verwendet.", "dass es ihm gehört").
// A word whose senses the package labels both ways reads as a participle
// in all but its finite senses, as a finite form in those. A participle takes a
// spelling of its own, so that no key of the finite form reads it ("es gehört":
// "it belongs"); a finite form keeps its keys ("bezahlt mich": "pays me")
// unless it stands in the sentence more than once.
void ReadParticiples(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, const std::vector<bool>& names,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "de") return;
  const size_t n = std::min({tokens.size(), numbers.size(), input->size()});
  size_t clause_start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (EndsClauseMark(tokens[i])) {
      clause_start = i + 1;
      continue;
    }
    // A word read already, with a particle or as half of a pair, stays so.
    if (numbers[i] == 0 || (*input)[i].second != tokens[i]) continue;
    // Every German past participle ends in "t" or "n" ("gehört",
    // "gegessen") and, but for the sentence's first word, is written in
    // lower case: other words need no look-up of their senses ("Zeit").
    const char ending = tokens[i].back();
    if ((ending != 't' && ending != 'n') ||
        (i > 0 && absl::ascii_isupper(static_cast<unsigned char>(tokens[i][0])))) {
      continue;
    }
    Lexicon senses;
    LexiconOfSourceWord(state, numbers[i], &senses);
    if (senses.count("participle") == 0 || senses.count("verb") == 0) continue;
    const auto found = table->find(tokens[i]);
    if (found == table->end()) continue;
    // The auxiliaries, and the modals, that end a subordinate clause
    // ("ersetzt werden soll").
    size_t end = i + 1;
    while (end < n &&
           (IsGermanAuxiliary(tokens[end]) || IsGermanModal(tokens[end]))) {
      ++end;
    }
    bool auxiliary = end > i + 1;
    for (size_t k = clause_start; k < i && !auxiliary; ++k) {
      auxiliary = IsGermanAuxiliary(tokens[k]);
    }
    const bool opened_by_subject =
        clause_start < i &&
        (OpensGermanClauseWithSubject(tokens[clause_start]) ||
         (clause_start < names.size() && names[clause_start]));
    // A bracket after the word holds no more of its clause ("Entfernt
    // (Kopie)").
    const bool ends_clause = end == n || EndsClauseMark(tokens[end]) ||
                             tokens[end] == "(" || tokens[end] == "[";
    const bool participle = ends_clause && (auxiliary || !opened_by_subject);
    // A participle keeps every sense but the finite ones (an adjective's
    // too: "entfernt": "remote"), a finite form its verbs.
    std::set<std::string> finite;
    const auto [first, last] = senses.equal_range("verb");
    for (auto it = first; it != last; ++it) finite.insert(it->second);
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    for (const DecoderTargetAndCost& candidate : found->second) {
      if (candidate.cost != kWholeInputCost &&
          (finite.count(candidate.target) == 0) == participle) {
        readings.insert(candidate);
      }
    }
    if (readings.empty()) continue;
    if (!participle &&
        std::count(tokens.begin(), tokens.begin() + n, tokens[i]) == 1) {
      found->second = std::move(readings);
    } else {
      Respell(i, std::move(readings), input, table, respelt);
    }
  }
}

// The English plural of a noun of one or more words: its last word's
// ("folder": "folders", "entry": "entries", "child": "children").
bool IsEnglishPluralOf(absl::string_view plural, absl::string_view singular) {
  const size_t blank = singular.rfind(' ');
  const size_t head = blank == absl::string_view::npos ? 0 : blank + 1;
  if (!absl::StartsWith(plural, singular.substr(0, head))) return false;
  const std::string form = EnglishPluralOf(singular.substr(head));
  return !form.empty() && plural.substr(head) == form;
}

// The plural senses of a noun counted by a number other than one. A
// counted word is a noun: into German it keeps the senses written with a
// capital where it has any ("12 contacts": "Kontakte", not "setzt"), and
// a candidate whose plural is a candidate too gives way to it ("Schaf" to
// "Schafe"), and one whose ending tells its plural takes it ("Wiki":
// "Wikis"). Into English it takes the plural of its first sense that
// has one: the dictionary's ("alarm clock": "alarm clocks") or else by
// spelling ("window": "windows"), never a later sense's ("alarmers",
// "boxes"); a sense of one form or a plural already stays ("software",
// "menus"). Empty where nothing changes.
std::set<DecoderTargetAndCost, CompareTandC> PluralReadings(
    const MergedDictState& state,
    const std::set<DecoderTargetAndCost, CompareTandC>& candidates) {
  std::vector<DecoderTargetAndCost> senses;
  for (const DecoderTargetAndCost& candidate : candidates) {
    if (candidate.cost != kWholeInputCost) senses.push_back(candidate);
  }
  std::set<DecoderTargetAndCost, CompareTandC> plural;
  if (state.trg_lang == "de") {
    bool changed = false;
    if (std::any_of(senses.begin(), senses.end(), [](const DecoderTargetAndCost& sense) {
          return OpensWithCapital(sense.target);
        })) {
      const auto small = std::remove_if(senses.begin(), senses.end(),
                                        [](const DecoderTargetAndCost& sense) {
                                          return !OpensWithCapital(sense.target);
                                        });
      changed = small != senses.end();
      senses.erase(small, senses.end());
    }
    for (const DecoderTargetAndCost& candidate : senses) {
      const bool has_plural = std::any_of(
          senses.begin(), senses.end(), [&](const DecoderTargetAndCost& other) {
            return IsGermanPluralOf(other.target, candidate.target);
          });
      if (has_plural) {
        changed = true;
        continue;
      }
      // A noun whose ending tells its plural takes it where the senses
      // lack it ("wikis": "Wikis", not "Wiki").
      const std::string form = GermanPluralBySpelling(candidate.target);
      if (!form.empty() &&
          std::none_of(senses.begin(), senses.end(),
                       [&](const DecoderTargetAndCost& other) {
                         return IsGermanPluralOf(candidate.target, other.target);
                       })) {
        plural.insert({form, candidate.cost});
        changed = true;
      } else {
        plural.insert(candidate);
      }
    }
    if (!changed) plural.clear();
    return plural;
  }
  if (state.trg_lang != "en") return {};
  // A sense in "-s" whose singular is an English word is a plural already
  // ("menus" of "Menüs"), though its spelling would also read as a singular
  // ("status", "bonus"): no second plural is made of it ("menuses").
  const auto is_plural = [&](absl::string_view target) {
    if (IsEnglishPluralNoun(target)) return true;
    const size_t blank = target.rfind(' ');
    const size_t head = blank == absl::string_view::npos ? 0 : blank + 1;
    for (const std::string& singular :
         EnglishSingularsOf(absl::AsciiStrToLower(target.substr(head)))) {
      if (LookupTargUTF8(state, absl::StrCat(target.substr(0, head), singular)) != 0) {
        return true;
      }
    }
    return false;
  };
  std::stable_sort(senses.begin(), senses.end(),
                   [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) {
                     return a.cost < b.cost;
                   });
  for (const DecoderTargetAndCost& sense : senses) {
    if (is_plural(sense.target)) {
      plural.insert(sense);
      break;
    }
    const auto listed = std::find_if(
        senses.begin(), senses.end(), [&](const DecoderTargetAndCost& other) {
          return IsEnglishPluralOf(other.target, sense.target);
        });
    if (listed != senses.end()) {
      plural.insert({listed->target, sense.cost});
      break;
    }
    // A phrase ("sign of the zodiac") takes no plural by spelling.
    if (sense.target.find(' ') != std::string::npos) continue;
    const std::string form = EnglishPluralOf(sense.target);
    plural.insert({form.empty() ? sense.target : form, sense.cost});
    break;
  }
  if (plural.size() == candidates.size() &&
      std::equal(plural.begin(), plural.end(), candidates.begin(),
                 [](const DecoderTargetAndCost& a, const DecoderTargetAndCost& b) {
                   return a.target == b.target && a.cost == b.cost;
                 })) {
    plural.clear();
  }
  return plural;
}

// Gives token i the readings: in place where the token stands in the
// sentence once, so that it keeps the keys it opens or closes ("drei
// Kinder"), else under a spelling of its own.
void SetReadings(size_t i, const std::vector<std::string>& tokens, size_t n,
                 std::set<DecoderTargetAndCost, CompareTandC> readings,
                 std::vector<std::pair<int, std::string>>* input,
                 PhraseTable* table,
                 std::vector<std::pair<std::string, std::string>>* respelt) {
  if (std::count(tokens.begin(), tokens.begin() + n, tokens[i]) == 1) {
    (*table)[tokens[i]] = std::move(readings);
  } else {
    Respell(i, std::move(readings), input, table, respelt);
  }
}

// Whether word k is an adjective before the noun it describes: in German
// a word in small letters before one with a capital ("2 neue Benutzer"); in
// English a word the dictionary holds as an adjective and no noun ("2 open
// windows"), or as both before a plural noun ("2 new users").
template <typename IsNoun>
bool IsAdjectiveBeforeNoun(const MergedDictState& state,
                           const std::vector<std::string>& sentence,
                           const std::vector<uint32_t>& numbers, size_t k,
                           const IsNoun& is_noun) {
  if (k + 1 >= sentence.size() || k + 1 >= numbers.size() ||
      !MayBeAdjectiveAfterCount(sentence[k], state.src_lang) ||
      !HasLetter(sentence[k + 1])) {
    return false;
  }
  if (state.src_lang == "de") return OpensWithCapital(sentence[k + 1]);
  const std::string parts = PartsOfSpeechOf(state, numbers[k]);
  if (parts.find('a') == std::string::npos) return false;
  return parts.find('n') == std::string::npos ||
         (is_noun(k + 1) && IsEnglishPluralNoun(sentence[k + 1]) &&
          !IsEnglishPluralNoun(sentence[k]));
}

// A counted English noun's German senses, the package's whole-input answer
// for the noun as written taking the place of each sense it is a plural of
// ("pictures", read as "picture": "Bilder" for "Bild"). In a label the
// plural the labels' noun entry gives goes first, as the label composer
// would word it ("Two spaces": "Leerzeichen", not "Räume"). Empty where no
// sense changes.
std::set<DecoderTargetAndCost, CompareTandC> WithGermanPluralAnswer(
    const MergedDictState& state, absl::string_view written, bool label,
    const std::set<DecoderTargetAndCost, CompareTandC>& senses) {
  std::string answer;
  if (!GetSTT(state, absl::AsciiStrToLower(written), &answer) ||
      answer.find(' ') != std::string::npos || !OpensWithCapital(answer)) {
    answer.clear();
  }
  const std::string labels_plural = label ? LabelGermanPlural(state, written) : std::string();
  if (answer.empty() && labels_plural.empty()) return {};
  float cheapest = std::numeric_limits<float>::max();
  for (const DecoderTargetAndCost& sense : senses) {
    if (sense.cost != kWholeInputCost) cheapest = std::min(cheapest, sense.cost);
  }
  std::set<DecoderTargetAndCost, CompareTandC> answered;
  bool changed = false;
  for (const DecoderTargetAndCost& sense : senses) {
    if (sense.cost == kWholeInputCost) continue;
    if (!answer.empty() && IsGermanPluralOf(answer, sense.target)) {
      answered.insert({answer, sense.cost});
      changed = true;
    } else if (sense.target != labels_plural) {
      answered.insert(sense);
    }
  }
  if (!labels_plural.empty() && cheapest != std::numeric_limits<float>::max()) {
    // Cheaper than every sense, so that it is the one read.
    answered.insert({labels_plural, cheapest - 1.0f});
    changed = true;
  }
  if (!changed) answered.clear();
  return answered;
}

// Whether an English word stands where a count of more than one
// counts it: right after the count ("2 pictures", "all pictures") or after
// the count and an adjective ("2 new pictures").
bool IsCountedPlural(const MergedDictState& state,
                     const std::vector<std::string>& tokens,
                     const std::vector<uint32_t>& numbers, size_t i) {
  if (CountedAsMany(tokens, i, state.src_lang)) return true;
  return i >= 2 && i - 1 < numbers.size() &&
         CountedAsMany(tokens, i - 1, state.src_lang) &&
         PartsOfSpeechOf(state, numbers[i - 1]).find('a') != std::string::npos;
}

// Times relative to now keep their direction, and nouns counted by a
// number other than one are plural (timephrases.h): each token of a time
// phrase takes the one reading the rules give it ("3 days ago": "vor 3",
// "Tagen", nothing) under a spelling of its own, a counted noun its plural
// senses. `written` are the tokens as the text writes them. A phrase
// holding a word another rule has read already is left to that rule.
void ReadTimesAndCounts(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<std::string>& written,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  const size_t n =
      std::min({tokens.size(), written.size(), numbers.size(), input->size()});
  const std::vector<std::string> sentence(written.begin(), written.begin() + n);
  const auto read_already = [&](size_t k) {
    return numbers[k] != 0 && (*input)[k].second != tokens[k];
  };
  const auto participle_sense = [&](absl::string_view word) {
    const std::vector<std::string> entry =
        ParticipleSense(state, word, state.src_lang, /*dictionaries=*/true);
    return entry.size() == 1 ? entry.front() : std::string();
  };
  for (const std::vector<TokenReading>& phrase :
       ReadTimePhrases(sentence, state.src_lang, participle_sense)) {
    if (std::any_of(phrase.begin(), phrase.end(),
                    [&](const TokenReading& reading) {
                      return read_already(reading.token);
                    })) {
      continue;
    }
    for (const TokenReading& reading : phrase) {
      Respell(reading.token, {DecoderTargetAndCost{reading.text, 0.0f}}, input,
              table, respelt);
    }
  }
  // A count of two words is one count: "a few" is "ein paar", not "ein
  // weniger", and back, "a few", not "a brace of".
  for (size_t k = 0; k + 1 < n; ++k) {
    if (CountAt(sentence, k, state.src_lang).tokens != 2 || read_already(k) ||
        read_already(k + 1)) {
      continue;
    }
    const bool capital = OpensWithCapital(sentence[k]);
    const absl::string_view few = state.src_lang == "en" ? "ein paar" : "a few";
    Respell(k, {DecoderTargetAndCost{capital ? WithFirstLetter(few, true) : std::string(few), 0.0f}},
            input, table, respelt);
    Respell(k + 1, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
    ++k;
  }
  const auto is_noun = [&](size_t k) {
    // German writes its nouns with a capital, and so any word that opens a
    // sentence ("Mindestens").
    if (state.src_lang != "de" || OpensSentence(sentence, k, true)) {
      return HasNounSense(state, numbers[k]);
    }
    return numbers[k] != 0 &&
           absl::ascii_isupper(static_cast<unsigned char>(sentence[k][0]));
  };
  // Whether the sentence is a label: read at its first counted noun only.
  absl::optional<bool> label;
  for (size_t k : CountedNouns(sentence, state.src_lang, is_noun, [&](size_t k) {
         return IsAdjectiveBeforeNoun(state, sentence, numbers, k, is_noun);
       })) {
    if (read_already(k)) continue;
    // "all" that counts a noun is "alle", not "ganz", and back.
    for (size_t j = k; j > 0 && j + 3 > k; --j) {
      const std::string all = absl::AsciiStrToLower(sentence[j - 1]);
      if (all != "all" && all != "alle" && all != "allen" && all != "aller") continue;
      if (!read_already(j - 1)) {
        const absl::string_view other = state.src_lang == "en" ? "alle" : "all";
        Respell(j - 1,
                {DecoderTargetAndCost{OpensWithCapital(sentence[j - 1])
                                          ? WithFirstLetter(other, true)
                                          : std::string(other),
                                      0.0f}},
                input, table, respelt);
      }
      break;
    }
    const auto found = table->find(tokens[k]);
    if (found == table->end()) continue;
    std::set<DecoderTargetAndCost, CompareTandC> plural =
        PluralReadings(state, found->second);
    if (state.src_lang == "en" && state.trg_lang == "de") {
      if (!label.has_value()) label = IsLabelText(absl::StrJoin(sentence, " "), state.src_lang);
      std::set<DecoderTargetAndCost, CompareTandC> answered = WithGermanPluralAnswer(
          state, sentence[k], *label, plural.empty() ? found->second : plural);
      if (!answered.empty()) plural = std::move(answered);
    }
    if (plural.empty()) continue;
    SetReadings(k, tokens, n, std::move(plural), input, table, respelt);
  }
}

// Keeps the readings of token i that `keep` accepts, where it accepts some
// and not all of the table's candidates (SetReadings).
template <typename Keep>
void KeepReadings(size_t i, const std::vector<std::string>& tokens, size_t n,
                  Keep keep, std::vector<std::pair<int, std::string>>* input,
                  PhraseTable* table,
                  std::vector<std::pair<std::string, std::string>>* respelt) {
  const auto found = table->find(tokens[i]);
  if (found == table->end()) return;
  std::set<DecoderTargetAndCost, CompareTandC> readings;
  for (const DecoderTargetAndCost& candidate : found->second) {
    if (candidate.cost != kWholeInputCost && keep(candidate.target)) {
      readings.insert(candidate);
    }
  }
  if (readings.empty() || readings.size() == found->second.size()) return;
  SetReadings(i, tokens, n, std::move(readings), input, table, respelt);
}

// Whether the token, in small letters, is one of the words.
bool IsOneOfWords(std::initializer_list<absl::string_view> words,
                  absl::string_view token) {
  const std::string lower = absl::AsciiStrToLower(token);
  return std::find(words.begin(), words.end(), lower) != words.end();
}

// The forms of "be", "have", "do" and the modals.
bool IsEnglishAuxiliaryWord(absl::string_view token) {
  return IsOneOfWords(
      {"am",    "is",    "are",    "was",   "were",  "be",     "been",
       "being", "has",   "have",   "had",   "do",    "does",   "did",
       "can",   "could", "will",   "would", "shall", "should", "may",
       "might", "must",  "cannot", "get",   "gets",  "got"},
      token);
}

bool IsEnglishDeterminerWord(absl::string_view token) {
  return IsOneOfWords(
      {"the", "a", "an", "this", "that", "each", "every", "its", "his", "her",
       "their", "our", "my", "your", "no", "any", "some", "another"},
      token);
}

// Words after which a new clause opens.
bool OpensEnglishClause(absl::string_view token) {
  return EndsClauseMark(token) ||
         IsOneOfWords({"and", "or", "but", "that", "if", "when", "while",
                       "because", "since", "unless", "until", "whether", "so",
                       "then", "where", "before", "after"},
                      token);
}

// Prepositions, which follow a noun's plural ("files in …", "types of …")
// and a participle ("created by …") rather than a finite verb.
bool IsEnglishPrepositionWord(absl::string_view token) {
  return IsOneOfWords({"of", "in", "on", "for", "with", "from", "to", "by",
                       "at", "as", "into", "onto", "about", "over", "under"},
                      token);
}

// Whether token i follows the subject of its clause: a subject pronoun, or
// at most three words after a determiner that opens the clause ("The
// function", "This option", "Each new file").
bool FollowsEnglishSubject(const std::vector<std::string>& tokens, size_t i) {
  const auto opens_clause_at = [&tokens](size_t k) {
    return k == 0 || OpensEnglishClause(tokens[k - 1]);
  };
  if (i == 0) return false;
  if (IsOneOfWords({"he", "she", "it", "this", "that", "which", "who"},
                   tokens[i - 1]) &&
      opens_clause_at(i - 1)) {
    return true;
  }
  for (size_t words = 1; words <= 3 && words < i; ++words) {
    const size_t opening = i - words - 1;
    const absl::string_view word = tokens[i - words];
    if (!HasLetter(word) || IsEnglishAuxiliaryWord(word) ||
        IsEnglishDeterminerWord(word) || IsEnglishPrepositionWord(word) ||
        IsOneOfWords({"not", "and", "or"}, word)) {
      return false;
    }
    if (IsEnglishDeterminerWord(tokens[opening])) {
      return opens_clause_at(opening);
    }
  }
  return false;
}

// Whether the dictionary holds a word as an adjective, and not as a noun
// or verb ("external", not "default").
bool IsEnglishAdjectiveOnly(const MergedDictState& state, uint32_t number) {
  if (number < 2) return false;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  return senses.count("adjective") != 0 && senses.count("noun") == 0 &&
         senses.count("verb") == 0 && senses.count("participle") == 0;
}

// Words that open an object or another noun phrase after a verb ("the",
// "this", "several", "them").
bool OpensEnglishObject(absl::string_view token) {
  return IsEnglishDeterminerWord(token) ||
         IsOneOfWords({"these", "those", "all", "both", "several", "many",
                       "him", "them", "it", "me", "us"},
                      token);
}

// Whether token i may be a verb whose subject English leaves out or that
// follows a plural subject, as its bare form: an imperative opening its
// sentence ("Report this message", "Please sort the files") or a present
// right after a plural noun a determiner or number opens, or after a plural
// pronoun ("Two devices share this account", "These files use a lot").
bool IsEnglishBareVerbPlace(const std::vector<std::string>& tokens, size_t i) {
  const absl::string_view token = tokens[i];
  // "-ing" is a gerund ("auto-saving a draft"), but "bring".
  if (!HasLetter(token) || absl::EndsWith(token, "s") ||
      absl::EndsWith(token, "ed") ||
      (absl::EndsWith(token, "ing") && token.size() > 5) ||
      IsEnglishAuxiliaryWord(token) ||
      OpensEnglishObject(token) || IsEnglishPrepositionWord(token) ||
      IsOneOfWords({"not", "and", "or", "please"}, token)) {
    return false;
  }
  // A sentence opens after a mark that ends one, not after a hyphen.
  if (i == 0 || (i == 1 && IsOneOfWords({"please"}, tokens[0])) ||
      IsOneOfWords({".", "!", "?", ":", ";"}, tokens[i - 1])) {
    return true;
  }
  const absl::string_view subject = tokens[i - 1];
  if (IsOneOfWords({"they", "we", "you"}, subject)) {
    return i == 1 || OpensEnglishClause(tokens[i - 2]);
  }
  return i >= 2 && absl::EndsWith(subject, "s") &&
         !absl::EndsWith(subject, "ss") &&
         (OpensEnglishObject(tokens[i - 2]) ||
          IsOneOfWords({"two", "three", "four", "five", "some", "other",
                        "most", "few"},
                       tokens[i - 2]) ||
          absl::ascii_isdigit(static_cast<unsigned char>(tokens[i - 2][0])));
}

// The senses of source word `number` that the package files under `part`
// ("verb", "participle"; LexiconOfSourceWord).
std::set<std::string> SensesOfPart(const MergedDictState& state,
                                   uint32_t number, absl::string_view part) {
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  std::set<std::string> found;
  const auto [first, last] = senses.equal_range(std::string(part));
  for (auto it = first; it != last; ++it) found.insert(it->second);
  return found;
}

// English says what has happened with "has", "have" or "had" and the past
// participle ("Mia has joined the channel", "You have not received it"):
// there the word after the auxiliary, or after an adverb right after it,
// or in a question after the subject ("Has Lea joined …?"), takes the
// package's participle senses of it, where its candidates hold none the
// participle's sense (ParticipleSense): a German past ("machte mit",
// "ließ") or an adjective ("gemeinsam") says no perfect. After "been" the
// passive's rules read it, but in a question.
void ReadEnglishPerfects(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "en") return;
  const size_t n = std::min({tokens.size(), numbers.size(), input->size()});
  const auto is_adverb = [](absl::string_view token) {
    return IsOneOfWords({"not", "never", "already", "just", "also", "now",
                         "successfully", "recently", "automatically"},
                        token);
  };
  const auto participles_of = [&](size_t j) {
    return SensesOfPart(state, numbers[j], "participle");
  };
  // The participle readings of token j: its candidates that are its
  // participle senses (a reflexive's too: "sich geändert"), else the
  // participle's sense.
  const auto participle_readings = [&](size_t j) {
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (numbers[j] == 0 || (*input)[j].second != tokens[j]) return readings;
    const std::set<std::string> participles = participles_of(j);
    const auto found = table->find(tokens[j]);
    if (found != table->end()) {
      for (const DecoderTargetAndCost& candidate : found->second) {
        const size_t blank = candidate.target.rfind(' ');
        if (candidate.cost != kWholeInputCost &&
            (participles.count(candidate.target) != 0 ||
             (blank != std::string::npos &&
              participles.count(candidate.target.substr(blank + 1)) != 0))) {
          readings.insert(candidate);
        }
      }
    }
    if (readings.empty()) {
      const std::vector<std::string> sense = ParticipleSense(
          state, absl::AsciiStrToLower(tokens[j]), "en", /*dictionaries=*/true);
      if (sense.size() == 1) readings.insert({sense.front(), 0.0f});
    }
    return readings;
  };
  for (size_t k = 0; k + 1 < n; ++k) {
    if (!IsOneOfWords({"has", "have", "had"}, tokens[k])) continue;
    size_t i = k + 1;
    if (is_adverb(tokens[i])) ++i;
    // A question names its subject first ("Has Lea joined the group?"):
    // up to three words that are no verb and have no participle.
    const bool question = k == 0 || EndsClauseMark(tokens[k - 1]);
    if (question) {
      size_t subject_end = i;
      while (subject_end < n && subject_end < i + 3 &&
             !EndsClauseMark(tokens[subject_end]) &&
             !is_adverb(tokens[subject_end]) &&
             !IsOneOfWords({"been"}, tokens[subject_end]) &&
             participles_of(subject_end).empty()) {
        ++subject_end;
      }
      if (subject_end > i && subject_end < n &&
          NamesNoVerb(state, tokens, numbers, i, subject_end)) {
        i = subject_end;
        if (i + 1 < n && is_adverb(tokens[i])) ++i;
      }
    }
    if (i >= n || IsOneOfWords({"to"}, tokens[i])) continue;
    if (IsOneOfWords({"been"}, tokens[i])) {
      // A passive question: "Has the file been deleted?" is "Wurde die
      // Datei gelöscht?", never "Hat … gewesen …".
      if (!question || i + 1 >= n || state.trg_lang != "de" ||
          !IsOneOfWords({"has", "have"}, tokens[k])) {
        continue;
      }
      std::set<DecoderTargetAndCost, CompareTandC> readings =
          participle_readings(i + 1);
      if (readings.empty()) continue;
      const bool plural = IsOneOfWords({"have"}, tokens[k]);
      Respell(k, {DecoderTargetAndCost{plural ? "wurden" : "wurde", 0.0f}},
              input, table, respelt);
      Respell(i, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
      Respell(i + 1, std::move(readings), input, table, respelt);
      continue;
    }
    std::set<DecoderTargetAndCost, CompareTandC> readings =
        participle_readings(i);
    if (readings.empty()) continue;
    Respell(i, std::move(readings), input, table, respelt);
  }
}

// English writes a verb's past as its participle ("displayed") and the
// third person of its present as a noun's plural ("returns"). The first
// such word right after the subject of its clause is the clause's finite
// verb: a present with the rest of its clause after it, but for a
// preposition, reads as a verb, not a noun ("The server returns a list":
// "kehrt zurück", not "Ertrag"); a past at the clause's end or before its
// object reads as the German past, not the participle ("The dialog
// displayed a file": "zeigte", not "angezeigt"). After a form of "be" or
// "have" a past is no German past ("The option is enabled by default").
// The word loses the other reading's candidates; the rest stay.
void ReadEnglishFiniteVerbs(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "en") return;
  const size_t n = std::min({tokens.size(), numbers.size(), input->size()});
  bool verb_read = false;  // the clause's finite verb
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && OpensEnglishClause(tokens[i - 1])) verb_read = false;
    // A word read already, or kept as written, stays so.
    if (numbers[i] == 0 || (*input)[i].second != tokens[i]) continue;
    const std::string& token = tokens[i];
    const bool ends_clause = i + 1 == n || EndsClauseMark(tokens[i + 1]);
    const absl::string_view next =
        ends_clause ? absl::string_view() : absl::string_view(tokens[i + 1]);
    const bool after_subject = !verb_read && FollowsEnglishSubject(tokens, i);
    // A bare verb before its object keeps its verbs: the labels' command
    // verb where they have one, else its candidates but nouns, which
    // German writes with a capital ("Sort the files": no "Art"). Where its
    // candidates hold none, the dictionary's verb senses stand in
    // ("Reply to the message": "antworten", not "Antwort").
    if (!verb_read && !ends_clause &&
        (OpensEnglishObject(next) ||
         (IsOneOfWords({"to"}, next) && i + 2 < n &&
          OpensEnglishObject(tokens[i + 2]))) &&
        IsEnglishBareVerbPlace(tokens, i)) {
      verb_read = true;
      // The labels' command verb says it as the interfaces do ("Save your
      // changes": "speichern", not "retten" or "bis auf"), unless it is a
      // candidate with a particle before it: the plain verb is the
      // everyday sense ("Take the umbrella": "nehmen", not "aufnehmen").
      const auto found = table->find(token);
      const std::vector<std::string> command =
          FindLabelEntry(state, "_verb_", absl::AsciiStrToLower(token));
      if (command.size() == 2 && command[1] == "_cmd_" &&
          (found == table->end() ||
           std::none_of(found->second.begin(), found->second.end(),
                        [&](const DecoderTargetAndCost& candidate) {
                          return candidate.target.size() < command[0].size() &&
                                 absl::EndsWith(command[0], candidate.target);
                        }))) {
        SetReadings(i, tokens, n, {DecoderTargetAndCost{command[0], 0.0f}},
                    input, table, respelt);
        continue;
      }
      if (found != table->end() &&
          std::none_of(found->second.begin(), found->second.end(),
                       [](const DecoderTargetAndCost& candidate) {
                         return candidate.cost != kWholeInputCost &&
                                !OpensWithCapital(candidate.target);
                       })) {
        Lexicon senses;
        LexiconOfSourceWord(state, numbers[i], &senses);
        std::set<DecoderTargetAndCost, CompareTandC> verbs;
        const auto [first, last] = senses.equal_range("verb");
        for (auto it = first; it != last; ++it) {
          verbs.insert(DecoderTargetAndCost{it->second, 0.0f});
        }
        if (!verbs.empty()) {
          SetReadings(i, tokens, n, std::move(verbs), input, table, respelt);
        }
        continue;
      }
      KeepReadings(
          i, tokens, n,
          [](const std::string& target) { return !OpensWithCapital(target); },
          input, table, respelt);
      continue;
    }
    if (absl::EndsWith(token, "ed")) {
      size_t before = i;
      if (before > 0 && IsOneOfWords({"not", "already", "also", "now", "been"},
                                     tokens[before - 1])) {
        --before;
      }
      const bool participle =
          before > 0 && IsEnglishAuxiliaryWord(tokens[before - 1]);
      const bool finite =
          !participle && after_subject &&
          (ends_clause || IsEnglishDeterminerWord(next) ||
           IsOneOfWords({"him", "her", "them", "it", "me", "us", "you"}, next));
      verb_read = verb_read || finite;
      if (!participle && !finite) continue;
      const std::set<std::string> other =
          SensesOfPart(state, numbers[i], participle ? "verb" : "participle");
      if (other.empty()) continue;
      KeepReadings(
          i, tokens, n,
          [&](const std::string& target) { return other.count(target) == 0; },
          input, table, respelt);
      continue;
    }
    // "The file names are …" holds a plural, "The types of …" too.
    // After a word that opens a noun phrase ("all changes", "several
    // bugs") or an adjective that is no noun or verb ("the external
    // changes") it is a plural noun: German writes its nouns with a capital.
    if (i > 0 && absl::EndsWith(token, "s") && !absl::EndsWith(token, "ss") &&
        (IsOneOfWords({"the", "all", "several", "many", "both", "these",
                       "those", "your", "my", "our", "their", "no", "some",
                       "any"},
                      tokens[i - 1]) ||
         IsEnglishAdjectiveOnly(state, numbers[i - 1]))) {
      KeepReadings(
          i, tokens, n,
          [](const std::string& target) { return OpensWithCapital(target); },
          input, table, respelt);
      continue;
    }
    if (absl::EndsWith(token, "s") && !absl::EndsWith(token, "ss") &&
        after_subject && !ends_clause && !IsEnglishAuxiliaryWord(next) &&
        !IsEnglishPrepositionWord(next)) {
      verb_read = true;
      // German writes its nouns with a capital.
      KeepReadings(
          i, tokens, n,
          [](const std::string& target) { return !OpensWithCapital(target); },
          input, table, respelt);
    }
  }
}

// The number a German word beside a noun says of it: +1 the plural, -1
// the singular, 0 neither or both. A finite verb after the noun says the
// subject's ("sind", "können"; "ist", "kann"); a determiner before it its
// own ("mehrere", "alle"; "jeder", "einem").
int GermanNumberAfter(absl::string_view token) {
  if (IsOneOfWords(
          {"sind",    "waren",   "wären",   "haben",  "hatten",  "hätten",
           "werden",  "wurden",  "würden",  "können", "konnten", "könnten",
           "müssen",  "mussten", "müssten", "dürfen", "durften", "sollen",
           "sollten", "wollen",  "wollten", "möchten"},
          token)) {
    return 1;
  }
  if (IsOneOfWords({"ist",    "war",    "wäre",   "hat",   "hatte",  "hätte",
                    "wird",   "wurde",  "würde",  "kann",  "konnte", "könnte",
                    "muss",   "musste", "müsste", "darf",  "durfte", "soll",
                    "sollte", "will",   "wollte", "möchte"},
                   token)) {
    return -1;
  }
  return 0;
}

// Whether a German noun ends as those spelt alike in both numbers do
// ("Ordner", "Schlüssel", "Wagen", "Zeichen", "Fräulein").
bool HasGermanAlikeEnding(absl::string_view noun) {
  return absl::EndsWith(noun, "er") || absl::EndsWith(noun, "el") ||
         absl::EndsWith(noun, "en") || absl::EndsWith(noun, "chen") ||
         absl::EndsWith(noun, "lein");
}

// The number a German finite verb says by its ending, where its subject
// is a noun the verb follows ("Die Fenster bleiben offen", "Der Filter
// verbirgt Spam"): the plural's "-n" or the singular's "-t". Only a word in
// small letters that the dictionary holds as a verb, after a noun in an
// ending of those spelt alike in both numbers: after "die Datei" a verb in
// "-n" is a label's infinitive ("Die Datei öffnen").
int GermanNumberOfVerb(const MergedDictState& state, absl::string_view noun,
                       absl::string_view token, uint32_t number) {
  if (number < 2 || !HasLetter(token) || OpensWithCapital(token) ||
      !HasGermanAlikeEnding(noun)) {
    return 0;
  }
  const int ending = absl::EndsWith(token, "n")   ? 1
                     : absl::EndsWith(token, "t") ? -1
                                                  : 0;
  if (ending == 0) return 0;
  Lexicon senses;
  LexiconOfSourceWord(state, number, &senses);
  return senses.count("verb") != 0 ? ending : 0;
}

// Whether a German word is a determiner that leaves a noun's number open
// ("die", "der", "meine", "keine").
bool IsGermanOpenDeterminer(absl::string_view token) {
  return IsOneOfWords({"die", "der", "diese", "dieser", "meine",
                       "deine", "seine", "ihre", "unsere", "eure", "keine",
                       "welche"},
                      token);
}

int GermanNumberBefore(absl::string_view token) {
  if (IsOneOfWords({"alle",    "allen",   "aller",  "mehrere",   "mehreren",
                    "einige",  "einigen", "viele",  "vielen",    "wenige",
                    "wenigen", "beide",   "beiden", "sämtliche", "sämtlichen",
                    "zwei",    "drei",    "vier",   "fünf",      "zehn"},
                   token)) {
    return 1;
  }
  if (IsOneOfWords(
          {"ein", "einen", "einem", "eines", "jeder", "jeden", "jedem", "jedes",
           "das", "dem", "des", "dieses", "diesem", "keinem", "keines"},
          token)) {
    return -1;
  }
  return 0;
}

// German spells some nouns alike in both numbers ("Ordner", "Fenster"),
// English does not: a noun whose candidates hold an English noun and its
// plural takes the number its clause says, by a determiner before it (over
// an adjective too: "mehrere leere Ordner") or else by the finite verb
// right after it ("Die Filter sind aktiv", "Ordner können …", "Der Ordner
// ist leer", "Die Fenster bleiben offen"). Its other candidates stay; a
// plural whose candidates lack the plural takes it.
void ReadGermanNumbers(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "de") return;
  const size_t n = std::min({tokens.size(), numbers.size(), input->size()});
  for (size_t i = 0; i < n; ++i) {
    // German writes its nouns with a capital.
    if (numbers[i] == 0 || (*input)[i].second != tokens[i] ||
        !OpensWithCapital(tokens[i])) {
      continue;
    }
    int number = 0;
    bool determined = false;
    for (size_t k = i; k > 0 && k + 2 >= i && number == 0; --k) {
      const std::string& before = tokens[k - 1];
      number = GermanNumberBefore(before);
      determined = determined || IsGermanOpenDeterminer(before);
      // "die" and an adjective in "-en" say the plural ("die leeren
      // Filter"); in the singular "die" declines it in "-e".
      if (number == 0 && k < i && IsOneOfWords({"die"}, before) &&
          absl::EndsWith(tokens[k], "en")) {
        number = 1;
      }
      // Only an adjective (in small letters) stands between.
      if (number == 0 && (!HasLetter(before) || OpensWithCapital(before))) {
        break;
      }
    }
    // A verb after a noun may be another's ("Dateien der letzten Sitzung
    // werden geöffnet"): it says the number of a noun spelt alike in both
    // numbers only.
    const bool by_determiner = number != 0;
    if (number == 0 && i + 1 < n) number = GermanNumberAfter(tokens[i + 1]);
    // Without a determiner, or at the end of the text, a verb after a noun
    // is a label's infinitive ("Ordner löschen", "Den Reiter schieben").
    if (number == 0 && determined && i + 2 < n) {
      number =
          GermanNumberOfVerb(state, tokens[i], tokens[i + 1], numbers[i + 1]);
    }
    if (number == 0) continue;
    const auto found = table->find(tokens[i]);
    if (found == table->end()) continue;
    if (number > 0 && HasNounSense(state, numbers[i]) &&
        (by_determiner || HasGermanAlikeEnding(tokens[i]))) {
      // A plural noun's senses are English plurals, made where its
      // candidates lack them ("mehrere Fehler": "errors").
      std::set<DecoderTargetAndCost, CompareTandC> plural =
          PluralReadings(state, found->second);
      if (!plural.empty()) {
        SetReadings(i, tokens, n, std::move(plural), input, table, respelt);
      }
      continue;
    }
    std::set<std::string> singulars, plurals;
    for (const DecoderTargetAndCost& one : found->second) {
      for (const DecoderTargetAndCost& other : found->second) {
        if (IsEnglishPluralOf(other.target, one.target)) {
          singulars.insert(one.target);
          plurals.insert(other.target);
        }
      }
    }
    const std::set<std::string>& other_number =
        number > 0 ? singulars : plurals;
    KeepReadings(
        i, tokens, n,
        [&](const std::string& target) {
          return other_number.count(target) == 0;
        },
        input, table, respelt);
  }
}

// The German word in small letters, its umlauts too ("ÖFFNEN": "öffnen").
std::string GermanInSmallLetters(absl::string_view word) {
  std::string lower = absl::AsciiStrToLower(word);
  for (size_t at = 0; at + 1 < lower.size(); ++at) {
    const auto next = static_cast<unsigned char>(lower[at + 1]);
    if (static_cast<unsigned char>(lower[at]) == 0xC3 &&
        (next == 0x84 || next == 0x96 || next == 0x9C)) {
      lower[at + 1] = static_cast<char>(next + 0x20);
    }
  }
  return lower;
}

// German asks a command of the polite reader with the verb first and "Sie"
// after it ("Öffnen Sie das Menü.", "Bitte geben Sie Ihr Passwort ein!"):
// a sentence that opens so (after "Bitte" too) and ends in no "?" is a
// command, an English imperative. "Sie" says nothing there, nor does a
// reflexive "sich" right after it ("Melden Sie sich an": "Log in"); a
// "bitte" right after it goes before the verb ("Please turn off …"), and
// the polite possessive ("Ihren") is "your". The verb, with a word that
// ends its clause and makes a verb of the labels with it ("herunter" of
// "herunterladen"), or with a particle ReadSeparableVerbs read, takes the
// labels' verb where they have one ("eingeben": "enter"), else its
// candidates that are its verb senses. "Öffnen Sie das Menü?" asks.
void ReadGermanPoliteImperatives(
    const MergedDictState& state, const std::vector<std::string>& tokens,
    const std::vector<std::string>& written,
    const std::vector<uint32_t>& numbers,
    std::vector<std::pair<int, std::string>>* input, PhraseTable* table,
    std::vector<std::pair<std::string, std::string>>* respelt) {
  if (state.src_lang != "de") return;
  const size_t n =
      std::min({tokens.size(), written.size(), numbers.size(), input->size()});
  const auto ends_sentence = [](absl::string_view token) {
    return token == "." || token == "!" || token == "?" || token == ":" ||
           token == ";" || token == "\u2026" || token == "...";
  };
  // The labels' verb of an infinitive: its words before its forms' marker
  // ("turn off _ing_ turning off"); empty for none.
  const auto label_verb = [&](const std::string& infinitive) {
    std::vector<std::string> label = FindLabelEntry(state, "_verb_", infinitive);
    label.erase(std::find_if(label.begin(), label.end(),
                             [](const std::string& word) {
                               return absl::StartsWith(word, "_");
                             }),
                label.end());
    if (label.empty() || label[0].empty() ||
        !absl::ascii_islower(static_cast<unsigned char>(label[0][0]))) {
      return std::string();
    }
    return absl::StrJoin(label, " ");
  };
  for (size_t start = 0; start < n; ++start) {
    if (start > 0 && !ends_sentence(tokens[start - 1])) continue;
    size_t verb = start;
    if (verb + 2 < n && IsOneOfWords({"bitte"}, written[verb])) ++verb;
    // A text in capitals reaches the engine in sentence case ("Öffnen sie
    // das Menü."): a command opens so nowhere else, a question may ask
    // about others ("Öffnen sie das Menü?": "they").
    const std::string form = GermanInSmallLetters(written[verb]);
    if (verb + 1 >= n || !IsOneOfWords({"sie"}, written[verb + 1]) ||
        numbers[verb] == 0 || !absl::EndsWith(form, "n") ||
        IsGermanModal(form) || IsGermanAuxiliary(form) ||
        PartsOfSpeechOf(state, numbers[verb]).find('v') == std::string::npos) {
      continue;
    }
    size_t end = verb + 2;
    while (end < n && !ends_sentence(tokens[end])) ++end;
    // A question asks it of the reader: "Schalten Sie das Licht aus?" is
    // "Do you turn off the light?".
    const bool question = end < n && tokens[end] == "?";
    if (question && written[verb + 1] == "sie") continue;
    // A word that ends the verb's clause and makes a verb with it.
    size_t clause_end = verb + 2;
    while (clause_end < end && !EndsClauseMark(tokens[clause_end])) ++clause_end;
    const size_t last = clause_end - 1;
    const bool verb_read = (*input)[verb].second != tokens[verb];
    std::string sense;
    bool particle = false;
    if (!verb_read && last > verb + 1 && numbers[last] != 0 &&
        (*input)[last].second == tokens[last]) {
      sense = label_verb(absl::StrCat(GermanInSmallLetters(written[last]), form));
      particle = !sense.empty();
    }
    // One ReadSeparableVerbs read with the verb: the labels' verb of the
    // two, else the readings it gave.
    const bool read_particle = verb_read && last > verb + 1 &&
                               numbers[last] != 0 &&
                               IsGermanSeparableParticle(tokens[last]) &&
                               (*input)[last].second != tokens[last];
    if (read_particle) {
      sense = label_verb(absl::StrCat(absl::AsciiStrToLower(tokens[last]), form));
    } else if (!particle && !verb_read) {
      sense = label_verb(form);
    }
    size_t after = verb + 2;
    const bool please = after < end && IsOneOfWords({"bitte"}, written[after]);
    if (please) ++after;
    std::set<DecoderTargetAndCost, CompareTandC> readings;
    if (!sense.empty()) {
      readings.insert({sense, 0.0f});
    } else {
      // The verb senses among its candidates, none a question's "do you".
      const std::set<std::string> verbs =
          SensesOfPart(state, numbers[verb], "verb");
      const auto found = table->find((*input)[verb].second);
      if (found != table->end()) {
        for (const DecoderTargetAndCost& candidate : found->second) {
          if (candidate.cost != kWholeInputCost &&
              (verb_read || verbs.count(candidate.target) != 0)) {
            readings.insert(candidate);
          }
        }
      }
      if (readings.empty()) {
        for (const std::string& verb_sense : verbs) {
          readings.insert({verb_sense, 0.0f});
        }
      }
    }
    if (please || question) {
      std::set<DecoderTargetAndCost, CompareTandC> asked;
      for (const DecoderTargetAndCost& reading : readings) {
        asked.insert({absl::StrCat(question ? "do you " : "please ",
                                   reading.target),
                      reading.cost});
      }
      readings = std::move(asked);
    }
    if (please && !question) {
      Respell(verb + 2, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
    }
    // A verb another rule read keeps its readings as they are.
    if (!readings.empty() &&
        (!verb_read || !sense.empty() || please || question)) {
      Respell(verb, std::move(readings), input, table, respelt);
    }
    if (particle) {
      Respell(last, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
    }
    Respell(verb + 1, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
    if (after < end && written[after] == "sich") {
      Respell(after, {DecoderTargetAndCost{"", 0.0f}}, input, table, respelt);
    }
    for (size_t k = after; k < end; ++k) {
      if (IsOneOfWords({"ihr", "ihre", "ihren", "ihrem", "ihrer", "ihres"},
                       written[k]) &&
          written[k][0] == 'I') {
        Respell(k, {DecoderTargetAndCost{"your", 0.0f}}, input, table, respelt);
      }
    }
  }
}

// Decodes the tokens (stored spellings) with the candidates of their
// numbers, which it leaves in `table`.
std::vector<TranslationEntry> DecodeWithTable(
    const MergedDictState& state, PagelightDecoder* decoder,
    const std::vector<std::string>& tokens,
    const std::vector<uint32_t>& numbers, bool word_by_word, PhraseTable* table,
    const std::vector<bool>& names = {},
    const std::vector<std::string>* written = nullptr) {
  std::vector<std::pair<int, std::string>> input;
  input.reserve(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    input.emplace_back(static_cast<int>(i), tokens[i]);
  }
  TextTranslatePiece(state, numbers, table);
  KeepTitleSenses(state, tokens, names, table);
  // Words read apart from their neighbours get spellings of their own.
  std::vector<std::pair<std::string, std::string>> respelt;
  SpellKeptTokensApart(numbers, &input, &respelt);
  if (!word_by_word) {
    ReadStatesAfterBe(state, tokens, numbers, &input, table, &respelt);
    ReadSeparableVerbs(state, tokens, written != nullptr ? *written : tokens,
                       numbers, &input, table, &respelt);
    ReadGermanPoliteImperatives(state, tokens,
                                written != nullptr ? *written : tokens,
                                numbers, &input, table, &respelt);
    ReadSplitPhrasalVerbs(state, tokens, numbers, &input, table, &respelt);
    ReadCorrelativeNegations(state, numbers, &input, table, &respelt);
    ReadTimesAndCounts(state, tokens, written != nullptr ? *written : tokens,
                       numbers, &input, table, &respelt);
    ReadParticiples(state, tokens, numbers, names, &input, table, &respelt);
    ReadEnglishPerfects(state, tokens, numbers, &input, table, &respelt);
    ReadEnglishFiniteVerbs(state, tokens, numbers, &input, table, &respelt);
    ReadGermanNumbers(state, tokens, numbers, &input, table, &respelt);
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

SourceWords ReadSourceWords(const MergedDictState& state,
                            const std::vector<std::string>& tokens) {
  SourceWords words;
  ConvertSourceToInternal(state, tokens, &words.spellings, &words.numbers,
                          &words.names);
  if (state.src_lang != "en") return words;
  // An English plural the package gives no noun sense, counted by more
  // than one, is read as its singular, a noun ("2 speakers", "2 pictures",
  // not "malt"): ReadTimesAndCounts gives it its plural senses.
  const size_t n =
      std::min({tokens.size(), words.numbers.size(), words.names.size()});
  for (size_t i = 1; i < n; ++i) {
    if ((words.numbers[i] != 0 && HasOwnEntry(state, words.numbers[i]) &&
         HasNounSense(state, words.numbers[i])) ||
        words.names[i] || !IsCountedPlural(state, tokens, words.numbers, i)) {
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
    size_t begin, size_t end, std::vector<std::string>* untranslated) {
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
      state, decoder, spellings, numbers, false, &table, names, &written);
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
    std::vector<std::string>* untranslated) {
  std::vector<TranslationEntry> entries;
  const SourceWords words = ReadSourceWords(state, tokens);
  for (size_t begin = 0; begin < tokens.size();) {
    const size_t end = PieceEnd(tokens, begin);
    for (TranslationEntry& entry : DecodeTokens(
             state, decoder, tokens, words, begin, end, untranslated)) {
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

// German joins a name to a noun with a hyphen ("PowerPoint-Datei",
// "Firefox-Lesezeichen", "USB-Stick"), where English writes two words:
// translated into English, a name or kept token copied as written (two
// letters at least, or a stand-in) and the translated noun that ends the
// joined word part at a blank ("PowerPoint file", not "PowerPoint-file").
void PartNamesFromEnglishWords(const OfflineDecoderBase::SourceTokens& source,
                               std::vector<TranslationEntry>* entries) {
  if (source.spans.size() != source.tokens.size() || entries->size() < 3) return;
  std::vector<bool> dropped(entries->size(), false);
  for (size_t k = 2; k < entries->size(); ++k) {
    if (!IsCopiedPartBeforeHyphen(source, *entries, k)) continue;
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
    const bool whole_name = IsStandInShaped(name) || name.size() >= 2;
    if (translated && whole_name) dropped[k - 1] = true;
  }
  DropEntries(dropped, entries);
}

}  // namespace

void TranslateOneSentencePB(const MergedDictState& state,
                            PagelightDecoder* decoder,
                            absl::string_view sentence, std::string* output,
                            std::vector<std::string>* untranslated,
                            TranslatedPieces* pieces) {
  CHECK(output != nullptr);
  std::string text(sentence);
  const bool char_per_word = UsesCharPerWord(state);
  if (char_per_word) text = MakePhraseCharPerWord(text);
  OfflineDecoderBase::SourceTokens source =
      OfflineDecoderBase::PreprocessWithSource(
          state.preprocessor.get(), decoder->GetOptions().source_language,
          decoder->GetModeOptions().preproc_todo, text);
  if (!char_per_word) JoinKeptWords(&source);
  VLOG(1) << "PBMT preproc: " << absl::StrJoin(source.tokens, " ");
  std::vector<TranslationEntry> entries =
      DecodePieces(state, decoder, source.tokens, untranslated);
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
                          std::vector<TranslatedPieces>* pieces) {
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
        pieces != nullptr ? &(*pieces)[i] : nullptr);
    VLOG(1) << "PBMT trans: " << (*outputs)[i];
  }
}

void TranslateSentencesPBOneDecoder(
    const MergedDictState& state, bool create_decoders,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs,
    UntranslatedWords* untranslated, std::vector<TranslatedPieces>* pieces) {
  if (!create_decoders) {
    TranslateSentencesPB(state, state.decoders[0].get(), sentences, indices,
                         outputs, untranslated, pieces);
    return;
  }
  auto decoder = CreatePagelightDecoder(state.decoder_options);
  if (!decoder.ok()) {
    LOG(ERROR) << "No phrase-based decoder for " << indices.size()
               << " sentences: " << decoder.status();
    return;
  }
  TranslateSentencesPB(state, decoder->get(), sentences, indices, outputs,
                       untranslated, pieces);
}

void TranslateSentencesPBMultDecoders(
    const MergedDictState& state, const DecoderWorkerOption& option,
    const std::vector<absl::string_view>& sentences,
    const std::vector<int>& indices, std::vector<std::string>* outputs,
    UntranslatedWords* untranslated, std::vector<TranslatedPieces>* pieces) {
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
                            pieces, &counter, decoder, begin_idx, end_idx] {
      const std::vector<int> slice(indices.begin() + begin_idx,
                                   indices.begin() + end_idx);
      TranslateSentencesPB(state, decoder, sentences, slice, outputs,
                           untranslated, pieces);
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
    UntranslatedWords* untranslated) {
  CHECK(translations_before_postprocess != nullptr);
  CHECK(translations_after_postprocess != nullptr);
  if (indices.empty()) return;
  std::vector<TranslatedPieces> pieces(sentences.size());
  const int num_decoders =
      option.GetNumPBMTDecoders(static_cast<int>(indices.size()));
  if (num_decoders == 1) {
    TranslateSentencesPBOneDecoder(state, option.create_decoders_, sentences,
                                   indices, translations_before_postprocess,
                                   untranslated, &pieces);
  } else {
    TranslateSentencesPBMultDecoders(state, option, sentences, indices,
                                     translations_before_postprocess,
                                     untranslated, &pieces);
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
