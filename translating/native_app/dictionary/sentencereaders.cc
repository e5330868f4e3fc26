#include "translating/native_app/dictionary/sentencereaders.h"

#include "translating/native_app/dictionary/kepttokens/kept_token_readers.h"
#include "translating/native_app/dictionary/kinds/kind_readers.h"
#include "translating/native_app/dictionary/names/name_readers.h"
#include "translating/native_app/dictionary/negation/correlatives.h"
#include "translating/native_app/dictionary/numbers/number_readers.h"
#include "translating/native_app/dictionary/states/state_readers.h"
#include "translating/native_app/dictionary/tenses/tense_readers.h"
#include "translating/native_app/dictionary/textreader.h"
#include "translating/native_app/dictionary/titles/title_readers.h"

namespace translating::native_app::mergeddict::readers {
namespace {

struct Reader {
  void (*read)(const SentenceReading& s);
  // Whether it reads a word apart from its sentence, and so runs word by
  // word too.
  bool word_by_word;
};

// The readers in the order they run: a later one leaves alone a token an
// earlier one has given a spelling of its own.
constexpr Reader kReaders[] = {
    {AddHyphenedWordsHeldWhole, true},
    {ReadGermanHyphenCompounds, true},
    {ReadEnglishNounsAfterAcronyms, false},
    {ReadLabelsAfterHeadings, false},
    {ReadNounLabelsOpeningTexts, false},
    {KeepTitleSenses, true},
    {SpellKeptTokensApart, true},
    {ReadEmphasisApart, false},
    {KeepAcronymsOfKeys, false},
    {ReadNumberSigns, false},
    {ReadNumbersInWords, false},
    {ReadStatesTogether, false},
    {ReadStatesAfterBe, false},
    {ReadSeparableVerbs, false},
    {ReadGermanPoliteImperatives, false},
    {ReadGermanFamiliarImperatives, false},
    {ReadSplitPhrasalVerbs, false},
    // After the verbs whose particles a state word may be ("Turn the TV
    // off now").
    {ReadStatesAfterNames, false},
    {ReadCorrelativeNegations, false},
    {ReadTimesAndCounts, false},
    {ReadGermanThereIs, false},
    // Before the participles: the passive's participle is read with its
    // auxiliary, a modal's infinitive with its subject.
    {ReadGermanModalClauses, false},
    {ReadGermanWerdenAcrossKeptSubjects, true},
    {ReadGermanWerden, false},
    {ReadParticiples, false},
    {ReadEnglishPerfects, false},
    {ReadEnglishSinceTimes, false},
    {ReadEnglishFiniteVerbs, false},
    {ReadGermanNumbers, false},
};

}  // namespace

void ReadSentence(const SentenceReading& sentence, bool word_by_word) {
  SentenceReading with_maker = sentence;
  with_maker.label_ordinals = &LabelOrdinals;
  for (const Reader& reader : kReaders) {
    if (!word_by_word || reader.word_by_word) reader.read(with_maker);
  }
}

}  // namespace translating::native_app::mergeddict::readers
