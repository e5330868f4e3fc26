// The closed classes of English and German words that the engine's readings
// test words against: auxiliaries, determiners, prepositions, pronouns,
// conjunctions and the like, and the few marks read the same way. Each set
// is named for the use it has: two uses that list a class with different
// members keep two sets, since a member more or less changes what is read.
// Light: the interface text reads them without the engine.
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_CLOSEDWORDS_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_CLOSEDWORDS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "absl/functional/function_ref.h"
#include "absl/strings/ascii.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"

namespace translating::native_app::mergeddict {

// A set of words looked up without a copy, in one of three ways; each use
// keeps the way it has always compared.
class WordSet {
 public:
  WordSet(std::initializer_list<absl::string_view> words);
  explicit WordSet(const std::vector<std::string>& words);

  // In any letter case, ASCII and the Latin-1 capitals German writes
  // ("ÖFFNEN"); a word with "ß" in capitals with "SS" too ("ANSCHLIESSEND").
  bool Holds(absl::string_view word) const;
  // ASCII letters in any case, every other byte as listed ("Für", not "FÜR").
  bool HoldsIgnoringAsciiCase(absl::string_view word) const;
  // As listed, letter case included.
  bool HoldsAsWritten(absl::string_view word) const;

  // The words as listed, sorted and each once.
  const std::vector<std::string>& members() const { return members_; }

 private:
  static constexpr size_t kLongest = 32;

  // The forms of one way of comparing, filed by length: those of n bytes
  // lie back to back from at_[n] to at_[n + 1], so that a look-up compares
  // the few forms of its own length, in one small block of memory; forms
  // longer than kLongest bytes are listed apart.
  class FormsByLength {
   public:
    void Fill(std::vector<std::string> forms);
    bool Holds(absl::string_view word) const;

   private:
    std::string bytes_;
    uint32_t at_[kLongest + 2] = {};
    std::vector<std::string> longer_;
  };

  void Add(absl::string_view word, std::vector<std::string>* lowered,
           std::vector<std::string>* ascii_lowered);

  // Whether a word may be held, told before it is lowered and compared:
  // most words asked are none, and most of those differ from every member
  // in length or in their first letter in small letters.
  bool MayHold(absl::string_view word) const {
    if (word.empty() || (lengths_ >> LengthBit(word.size()) & 1) == 0) return false;
    const auto first = static_cast<unsigned char>(absl::ascii_tolower(word[0]));
    return (first_letters_[first >> 6] >> (first & 63) & 1) != 0;
  }
  static size_t LengthBit(size_t size) { return size < 63 ? size : 63; }

  // Bit n: a member of n bytes (63: of 63 or more). The members' first
  // bytes in ASCII small letters, 64 to a word.
  uint64_t lengths_ = 0;
  uint64_t first_letters_[4] = {0, 0, 0, 0};
  FormsByLength lowered_;
  FormsByLength ascii_lowered_;
  FormsByLength as_written_;
  std::vector<std::string> members_;
  size_t longest_ = 0;
};

struct ClosedWords {
  ClosedWords();

  // English.
  // Finite auxiliaries and modals, negated ones too ("is", "can't"): the kinds of sentences.
  WordSet english_finite_auxiliaries;
  // Finite auxiliaries, fewer negated forms: a finite verb among a name's words.
  WordSet english_finite_auxiliaries_of_names;
  // The forms of "be", "have", "do", "get" and the modals: the sentence readers.
  WordSet english_auxiliary_words;
  // Auxiliaries and modals that are no command's verb: the answer check.
  WordSet english_auxiliaries_no_command_verb;
  // The auxiliaries of a status a time follows or precedes ("was saved 2 hours ago").
  WordSet english_status_auxiliaries_of_times;
  // Forms of "be" before a count that says how many there are.
  WordSet english_be_forms_before_count;
  // The finite forms of "be" ("is", "were").
  WordSet english_finite_be_forms;
  // The question words ("where", "how"); of them those that ask for no
  // subject, after which a question's verb needs its auxiliary.
  WordSet english_question_words;
  WordSet english_question_words_of_no_subject;
  // Linking verbs after which a hyphened word is an adjective ("is read-only").
  WordSet english_verbs_before_adjective;
  // Modals and "please", after which a hyphened word is a verb.
  WordSet english_words_before_bare_verb;
  // "do", "does", "did": an answer asking by inversion.
  WordSet english_do_forms;
  // "has", "have", "had" before a participle.
  WordSet english_perfect_auxiliaries;
  // "has", "have": a present perfect German says with "werden".
  WordSet english_present_perfect_auxiliaries;
  // Words that open an object after a verb ("the", "it", "new"): the kinds of sentences.
  WordSet english_object_openers;
  // Words that open an object in an answer.
  WordSet english_object_openers_of_answers;
  // Determiners before a noun: the sentence readers.
  WordSet english_determiner_words;
  // Words that open an object besides the determiners ("these", "them").
  WordSet english_object_openers_beyond_determiners;
  // Determiners after which a word the package holds as adjective only is one.
  WordSet english_determiners_before_adjective_only;
  // Articles, possessives, demonstratives and quantifiers before a noun: the names.
  WordSet english_words_making_noun;
  // Words before a count of a noun ("which", "every", "the").
  WordSet english_determiners_before_count;
  // Quantifiers before a plural subject ("some", "few").
  WordSet english_quantifiers_before_plural_subject;
  // Counts without a number before "<unit> ago" ("few", "several", "many").
  WordSet english_vague_counts;
  // The English articles, of a status's subject.
  WordSet english_articles;
  // Words and marks that open a clause: the kinds of sentences.
  WordSet english_clause_openers;
  // Words after which a clause opens: the sentence readers.
  WordSet english_clause_opening_words;
  // Words that open a clause of their own in a negated frame's object.
  WordSet english_object_clause_words;
  // "as", "than": a comparison, no subject's finite verb.
  WordSet english_comparison_words;
  // Words after a count of no noun ("of", "by", "and").
  WordSet english_words_after_count_word;
  // Words no subject's word is ("not", "and", "or").
  WordSet english_not_and_or;
  // Words that are no bare verb ("not", "and", "or", "please").
  WordSet english_words_before_no_bare_verb;
  // Words before a command's verb: "please", the adverbs that order steps and "never".
  WordSet english_command_leads;
  // Prepositions: the kinds of sentences and what a count counts.
  WordSet english_prepositions;
  // Prepositions after a noun's plural or a participle: the sentence readers.
  WordSet english_prepositions_after_plurals;
  // Prepositions that open no object of a negated frame's verb.
  WordSet english_prepositions_opening_no_object;
  // Prepositions of a status's tail ("saved to disk").
  WordSet english_tail_prepositions;
  // Prepositions before a run of capitalised words, a name ("in Paper Lantern").
  WordSet english_prepositions_before_names;
  // Prepositions and conjunctions after which a noun goes on as a phrase.
  WordSet english_link_words;
  // Words before a count that give a time's direction ("in", "after").
  WordSet english_leading_directions;
  // Phrasal verbs' particles interfaces write joined to the verb ("shutdown").
  WordSet english_joined_particles;
  // Particles that are each other's opposite ("on", "off", "in", "out").
  WordSet english_opposite_particles;
  // "in", "out": a pair of particles written together.
  WordSet english_in_and_out;
  // Subjects after "do" that make it ask ("Do you want to quit?").
  WordSet english_question_subjects_after_do;
  // Subjects after "do" in an answer asking by inversion.
  WordSet english_subjects_after_do;
  // Pronouns that are a clause's subject in an answer.
  WordSet english_subject_pronouns;
  // Subject pronouns before a count.
  WordSet english_subject_pronouns_before_count;
  // Subjects of a verb's third person ("he", "this", "which").
  WordSet english_third_person_subjects;
  // Plural subject pronouns ("they", "we", "you").
  WordSet english_plural_pronouns;
  // Object pronouns after a verb.
  WordSet english_object_pronouns;
  // "you", "your": the answer speaks to its reader.
  WordSet english_you_words;
  // Words after which "one" is a pronoun ("one of").
  WordSet english_words_after_pronoun_one;
  // Words before which "one" is a pronoun ("the one").
  WordSet english_words_before_pronoun_one;
  // Words two before "one", an adjective between ("the red one").
  WordSet english_words_two_before_pronoun_one;
  // Adverbs that may end a clause after a split verb's particle.
  WordSet english_adverbs_ending_clause;
  // A turn's directions, which are no object ("Turn right on %s").
  WordSet english_direction_words;
  // Adverbs between an auxiliary and its participle.
  WordSet english_adverbs_before_participle;
  // Words between "has" and a participle ("not", "been").
  WordSet english_words_before_participle;
  // Adverbs of time between a status's auxiliary and participle.
  WordSet english_status_time_adverbs;
  // Negation words of a frame.
  WordSet english_negations;
  // Frequency adverbs of a negated frame.
  WordSet english_frequency_adverbs;
  // Participles without "-ed", "-en" or "-wn": a status.
  WordSet english_irregular_participles;
  // Participles without "-ed" after a count ("2 files found").
  WordSet english_irregular_participles_of_counts;
  // Counters a count leaves in the singular that name no unit nor
  // currency ("3 Mal", "5 Stück"; units and currencies: measure_nouns.h).
  WordSet english_counters;
  // Words of a point in time after "since" ("Monday", "yesterday").
  WordSet english_time_words_after_since;
  // Adverbs of time and order and greetings that open a sentence, no
  // name's words ("Soon", "Thanks").
  WordSet english_openers_of_no_name;
  // Words title case writes in small letters.
  WordSet english_title_case_small_words;
  // Closed words that open or join phrases and are no name's words.
  WordSet english_closed_words_of_no_name;
  // Function words that are no adjective after a count.
  WordSet english_function_words_after_count;
  // Adverbs after a time ("a second later", "at ten to four sharp"): no
  // noun that the time's count counts.
  WordSet english_adverbs_after_times;

  // German.
  // Question words.
  WordSet german_question_words;
  // Question words that ask for a thing, its noun after them ("welche Datei").
  WordSet german_question_words_before_noun;
  // Phrases of one word or more that order a command's steps ("danach",
  // "als nächstes"), of GermanSequencingPhrases.
  WordSet german_sequencing_phrases;
  // Their first words: a sentence that opens with none opens with no phrase.
  WordSet german_sequencing_phrase_openers;
  // Counters a count leaves in the singular, as english_counters.
  WordSet german_counters;
  // Sequencing adverbs before a command's verb and "Sie": the readers.
  WordSet german_sequencing_adverbs_before_command;
  // Adverbs between "Sie" and a counted object ("finden Sie dann 100 Seiten").
  WordSet german_adverbs_before_count;
  // Subject pronouns after a finite verb that opens a question.
  WordSet german_pronouns_after_verb;
  // Pronouns written with a capital that are no noun ("Sie").
  WordSet german_pronouns_of_no_noun;
  // Subjects of a plural verb.
  WordSet german_plural_subjects;
  // "sie", "ihnen".
  WordSet german_sie_and_ihnen;
  // The forms of "ihr".
  WordSet german_ihr_forms;
  // Forms of "werden" and "zu" before a verb last in its clause.
  WordSet german_werden_forms_and_zu;
  // "wird", "werden": a passive or future.
  WordSet german_werden_present;
  // The auxiliaries of a status a time follows or precedes.
  WordSet german_status_auxiliaries_of_times;
  // Plural finite auxiliaries and modals.
  WordSet german_plural_finite_auxiliaries;
  // Singular finite auxiliaries and modals.
  WordSet german_singular_finite_auxiliaries;
  // The forms of the modals.
  WordSet german_modals;
  // Words after a du-form that show it commands ("Kopiere die Datei"):
  // the kinds and the readers.
  WordSet german_words_after_command_verb;
  // Articles no feminine noun takes.
  WordSet german_articles_of_no_feminine;
  // Articles of a status's subject.
  WordSet german_articles_of_subjects;
  // Determiners of a masculine subject, which a feminine takes in the
  // dative and genitive ("der", "dieser", "jeder").
  WordSet german_articles_of_masculine_subjects;
  // Determiners before a plural noun.
  WordSet german_plural_determiners;
  // Quantifiers of a plural.
  WordSet german_plural_quantifiers;
  // Determiners before a singular noun.
  WordSet german_singular_determiners;
  // "eine", "einer".
  WordSet german_feminine_one;
  // "ein", "eine".
  WordSet german_ein_and_eine;
  // Indefinite articles of an object after "es gibt".
  WordSet german_indefinite_objects;
  // Indefinite articles in the dative or genitive.
  WordSet german_indefinite_datives;
  // Determiners and pronouns that are no adjective after a count.
  WordSet german_determiners_before_count_adjective;
  // "das", "dies", "dieses".
  WordSet german_das_dies;
  // "das", "dies", "dieses", "alles".
  WordSet german_das_dies_alles;
  // "und", "oder" after an infinitive that closes a clause.
  WordSet german_clause_joiners;
  // "und", "oder", "aber".
  WordSet german_coordinating_conjunctions;
  // Conjunctions that join main clauses.
  WordSet german_main_clause_conjunctions;
  // Conjunctions that open a clause before a passive.
  WordSet german_clause_openers_before_passive;
  // Words that open a clause of their own in a negated frame's object.
  WordSet german_object_clause_words;
  // Prepositions of a status's tail.
  WordSet german_tail_prepositions;
  // Words before a count that give a time's direction ("vor", "seit").
  WordSet german_leading_directions;
  // Negation words of a frame.
  WordSet german_negations;
  // Frequency adverbs of a negated frame.
  WordSet german_frequency_adverbs;
  // Words of time ahead ("morgen", "bald").
  WordSet german_words_of_time_ahead;
  // Words that open a time phrase ("jeden", "heute").
  WordSet german_time_openers;
  // Closed words a capital opens that are no name's words ("Sie", "Der").
  WordSet german_closed_words_of_no_name;
  // Forms of "sein", "werden", "bleiben" and "als": a predicate follows.
  WordSet german_predicate_leads;
  // The finite forms of "sein" ("ist", "waren").
  WordSet german_finite_sein_forms;
  // Determiners of no subject, in the accusative or dative ("den", "einem").
  WordSet german_determiners_of_no_subject;
  // Personal pronouns that are a clause's subject ("ich", "wir").
  WordSet german_subject_pronouns;
  // The question words that ask for no subject ("wo", "warum").
  WordSet german_question_words_of_no_subject;
  // Forms of "haben", "sein" and "werden".
  WordSet german_auxiliaries;
  // Articles, possessives, demonstratives, quantifiers, prepositions merged with an article.
  WordSet german_determiners;
  // Pronouns and subordinating conjunctions that open a clause with its subject.
  WordSet german_clause_openers_with_subject;
  // Prepositions merged with an article ("im", "zum").
  WordSet german_prepositions_with_article;
  // Particles of separable verbs.
  WordSet german_separable_particles;
  // Separable prefixes a participle's "ge" may follow.
  WordSet german_prefixes_before_ge;

  // Both languages.
  // "or", "oder" joining a pair of states.
  WordSet state_joining_words;
  // "no", "nr" of a number sign.
  WordSet number_sign_words;
  // Words after a count that are no noun it counts.
  WordSet words_after_count_of_no_noun;
  // Articles after a state word that open a noun phrase ("on the dialog").
  WordSet articles_after_state_word;
  // The articles of both languages.
  WordSet articles;
  // Words of a sense no verb is ("sich", "to").
  WordSet sense_words_of_no_verb;
  // Words that break a clause ("und", "then").
  WordSet clause_break_words;
  // Words before or after a command's verb ("please", "nicht").
  WordSet words_beside_command_verb;
  // Words that open a clause; no status's subject holds one.
  WordSet passive_clause_words;
  // Finite verbs and auxiliaries of both languages: a status's tail that holds one is a clause.
  WordSet status_verbs;
  // Articles, pronouns and determiners that open a noun.
  WordSet noun_openers;
  // Determiners that may open a question's subject.
  WordSet subject_determiners;
  // Words written in capitals for weight rather than as names ("NOT", "ALL").
  WordSet weight_words;
  // "yes" and "no" of both languages: written in capitals for weight.
  WordSet yes_and_no;
  // Articles and forms of "be" and "sein": an adjective in capitals after
  // one is written for weight ("The NEW window", "ist NEU").
  WordSet words_before_stressed_adjective;
  // Words of two letters a line of two capitals may spell.
  WordSet short_words_of_two_capitals;
  // Words that join or point, no choices of an interface ("and/or").
  WordSet words_of_no_interface_choice;
  // Nouns of both languages that name a program or a part of one, the
  // name after them ("the tool well-being", "das Paket noten-schlüssel"):
  // the catalogues teach the others (kNamingNounMarker, names/kept_names.h).
  WordSet naming_nouns_of_programs;
  // Programs that open a command line in quotes with no option after them
  // ("sudo apt full-upgrade", "make install").
  WordSet command_line_programs;

  // Marks.
  // Marks that end a sentence or a clause.
  WordSet sentence_and_clause_end_marks;
  // Marks that end a sentence.
  WordSet sentence_end_marks;
  // ".", "!".
  WordSet statement_end_marks;
  // Brackets, ASCII and full width.
  WordSet brackets;
  // Closing brackets.
  WordSet closing_brackets;
  // Printf directives of a count.
  WordSet printf_count_directives;
  // Marks that end a clause.
  WordSet clause_end_marks;
  // Quotation marks.
  WordSet quotation_marks;
};

// The sets, made on the first call.
const ClosedWords& Closed();

// A German word or phrase of a closed class, in small letters, and its
// English ("als nächstes": "next", "wie": "how").
struct PhraseSense {
  absl::string_view german;
  absl::string_view english;
};

// The phrases of one word or more that order the steps of a command: the
// one list, which the kinds and the readers read.
absl::Span<const PhraseSense> GermanSequencingPhrases();

// The English that opens an English question for a German question word
// ("wie": "how", "welche": "which"); empty for another word and for the
// question words English says around its clause ("woher": "where … from").
absl::string_view EnglishOfGermanQuestionWord(absl::string_view word);

// The sequencing phrase that opens a sentence whose k-th word (as written)
// `word(k)` gives, of `words` words at most, or null.
const PhraseSense* GermanSequencingPhraseOpening(
    absl::FunctionRef<absl::string_view(size_t)> word, size_t words);

// How many words a sequencing phrase has.
size_t WordsOf(const PhraseSense& phrase);

}  // namespace translating::native_app::mergeddict

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_CLOSEDWORDS_H_
