#include "translating/native_app/dictionary/readers/readers.h"

#include "translating/native_app/dictionary/readers/reading.h"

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
    {[](const SentenceReading& s) {
       AddHyphenedWordsHeldWhole(s.state, s.tokens, s.numbers, s.table);
     },
     true},
    {[](const SentenceReading& s) {
       KeepTitleSenses(s.state, s.tokens, s.names, s.table);
     },
     true},
    {[](const SentenceReading& s) {
       SpellKeptTokensApart(s.numbers, s.input, s.respelt);
     },
     true},
    {[](const SentenceReading& s) {
       ReadNumbersInWords(s.state, s.tokens, s.written, s.numbers, s.input,
                          s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadStatesTogether(s.state, s.tokens, s.written, s.numbers, s.input,
                          s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadStatesAfterBe(s.state, s.tokens, s.written, s.numbers, s.input,
                         s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadSeparableVerbs(s.state, s.tokens, s.written, s.numbers, s.input,
                          s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadGermanPoliteImperatives(s.state, s.tokens, s.written, s.numbers,
                                   s.input, s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadGermanFamiliarImperatives(s.state, s.tokens, s.written, s.numbers,
                                     s.input, s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadSplitPhrasalVerbs(s.state, s.tokens, s.numbers, s.input, s.table,
                             s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadCorrelativeNegations(s.state, s.numbers, s.input, s.table,
                                s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadTimesAndCounts(s.state, s.tokens, s.written, s.numbers, s.input,
                          s.table, s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadParticiples(s.state, s.tokens, s.numbers, s.names, s.input, s.table,
                       s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadEnglishPerfects(s.state, s.tokens, s.numbers, s.input, s.table,
                           s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadEnglishSinceTimes(s.state, s.tokens, s.numbers, s.input, s.table,
                             s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadEnglishFiniteVerbs(s.state, s.tokens, s.numbers, s.input, s.table,
                              s.respelt);
     },
     false},
    {[](const SentenceReading& s) {
       ReadGermanNumbers(s.state, s.tokens, s.written, s.numbers, s.input,
                         s.table, s.respelt);
     },
     false},
};

}  // namespace

void ReadSentence(const SentenceReading& sentence, bool word_by_word) {
  for (const Reader& reader : kReaders) {
    if (!word_by_word || reader.word_by_word) reader.read(sentence);
  }
}

}  // namespace translating::native_app::mergeddict::readers
