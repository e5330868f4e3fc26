// The senses of the two sides of a pair written together ("Lock/Unlock",
// "read / unread", "Accept/Decline"), read as one pair: the senses the
// interfaces give such a pair, never a sense of the word alone that its
// partner rules out ("Rückgang" for "decline" beside "accept").
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_STATE_PAIR_SENSES_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_STATE_PAIR_SENSES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace translating::native_app::mergeddict {

struct MergedDictState;

// A word's side of an opposite pair the build catalogues show, as the
// package's "_pair_" entry gives it: the pair's name, the side (0 or 1)
// and the target language's words of that side, the likeliest first.
struct CataloguePairSide {
  std::string pair;
  int side = 0;
  std::vector<std::string> said;
};

// The package's entry of a source word of any letter case ("SPERREN",
// "Sperren"), or none.
absl::optional<CataloguePairSide> CataloguePairSideOf(const MergedDictState& state,
                                                       absl::string_view word);

// The number of a side's word in the package: in small letters, else as
// written, else with "ß" for "SS" where German writes it in capitals
// ("SCHLIESSEN"); 0 for none.
uint32_t PairSideNumber(const MergedDictState& state, absl::string_view word);

// The target language's words for the two sides, as the pair says them:
//  1. the build catalogues' words of their sides, where the two are the
//     sides of one of their pairs ("collapse", "expand": "einklappen",
//     "ausklappen");
//  2. else the first two senses of the sides that are opposites
//     themselves (AreOppositeWords: "read", "unread": "gelesen",
//     "ungelesen", not "lesen", "unbelesen");
//  3. else, where both are verbs alone and `base_forms_fit` (a verb's
//     base form says either side there: into English, a label, a
//     command), each its first verb, where both are interface verbs (the
//     labels' verbs) or German infinitives ("annehmen oder ablehnen":
//     "accept or reject", never "dislike"); where one side is an interface
//     verb alone and the other a verb too, a side whose likeliest sense is
//     of another part of speech says its first verb ("decline" beside
//     "accept" is "ablehnen", not "Rückgang"), the other its own (empty);
// none where none of these holds or a side is no word of the package.
struct PairSenses {
  // Empty for a side that says its own reading.
  std::string first;
  std::string second;
  // Whether the senses are nouns (a German one is written with its
  // capital), and whether verbs.
  bool nouns = false;
  bool verbs = false;
};
absl::optional<PairSenses> ReadPairSenses(const MergedDictState& state, absl::string_view first,
                                          absl::string_view second, bool base_forms_fit);

// Whether two words of `language` are a pair: states or opposites by rule
// (IsStatePair), else, with a package (`state` may be null), the sides of
// one of the build catalogues' pairs ("erhöhen", "senken"), a side the
// package lacks that opens with a prefix of opposites beside one it knows
// ("abbestellen", "abonnieren"), or, joined by a word ("or", "oder":
// `by_word`), two words the package reads as one pair (ReadPairSenses:
// "accept or decline"; a pipe between such words joins two labels, "File |
// Edit").
bool IsStatePairOf(const MergedDictState* state, absl::string_view a, absl::string_view b,
                   absl::string_view language, bool by_word);

// A German pair of opposite infinitives closing a text, as interfaces
// write a choice of two actions after its object ("sperren / entsperren",
// "erlauben oder verweigern", "auf- oder zuklappen", "sperren|entsperren"):
// the first side whole or cut short by a hyphen, joined by "/", " / ", "|"
// or " oder ". `begin` is where the first side starts; `joined_by_slash` is
// the text with the pair written "a/b", as labels of a pair are composed.
struct ClosingInfinitivePair {
  size_t begin = 0;
  std::string joiner;
  std::string joined_by_slash;
  // The first side whole: cut short, completed by its partner's stem
  // ("auf-" before "zuklappen": "aufklappen").
  std::string first_whole;
};
absl::optional<ClosingInfinitivePair> GermanClosingInfinitivePair(const MergedDictState* state,
                                                                  absl::string_view text);

// Whether a text's words (split at blanks) hold two joined by "or"
// ("oder") that are a pair (IsStatePairOf) and no label's words: in
// capitals ("ERHÖHEN oder SENKEN", which labels write in small letters) or
// other than two verbs, which labels say first ("gesperrt oder
// entsperrt"); states and opposites by rule are none already
// (IsLabelText).
bool HoldsPairJoinedByWord(const MergedDictState& state, absl::string_view text);

// Whether a side in capitals joined to `partner` as a pair is a word, not
// an acronym: it is longer than one, and the package knows its partner
// ("ABBESTELLEN" beside "ABONNIEREN", which the package may lack and the
// answer then reports; "USB" beside "HDMI" stays an acronym).
bool IsWordBesideItsPartner(const MergedDictState& state, absl::string_view side,
                            absl::string_view partner);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_LABELS_STATE_PAIR_SENSES_H_
