#include "translating/native_app/dictionary/closedwords.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_replace.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/numberwords.h"

namespace translating::native_app::mergeddict {
namespace {

constexpr absl::string_view kSharpS = "\xC3\x9F";

// The forms of "sein" and of "werden" that both a predicate and a
// participle follow, and what each use adds to them.
constexpr absl::string_view kGermanSeinForms[] = {"bin",  "bist",  "ist",   "sind",   "seid",
                                                  "sei",  "war",   "warst", "waren",  "wart",
                                                  "wäre", "wären", "sein",  "gewesen"};
constexpr absl::string_view kArticlesAndEnglishBeForms[] = {
    "the", "a",   "an",  "der", "die", "den", "dem",  "des",  "das", "ein",  "eine",
    "einen", "einem", "einer", "eines", "is", "are", "was", "were", "be", "been", "am"};
constexpr absl::string_view kGermanWerdenForms[] = {
    "werde", "wirst", "wird", "werden", "werdet", "wurde", "wurdest", "wurden", "geworden"};
constexpr absl::string_view kGermanBleibenFormsAndAls[] = {
    "bleibe", "bleibst", "bleibt", "bleiben", "blieb", "blieben", "geblieben", "als"};
constexpr absl::string_view kGermanHabenFormsAndMoreOfWerden[] = {
    "habe",   "hast",    "hat",    "haben",   "habt",   "hatte",  "hattest",
    "hatten", "hattet",  "hätte",  "hättest", "hätten", "hättet", "wurdet",
    "würde",  "würdest", "würden", "würdet",  "worden"};

std::vector<std::string> Joined(std::initializer_list<absl::Span<const absl::string_view>> lists) {
  std::vector<std::string> words;
  for (absl::Span<const absl::string_view> list : lists) {
    for (absl::string_view word : list) words.emplace_back(word);
  }
  return words;
}

// The German articles, possessives, demonstratives and quantifiers, and
// the prepositions merged with an article.
std::vector<std::string> GermanDeterminerWords() {
  std::vector<std::string> words = {
      "der",   "die",   "das",    "den",   "dem",   "des",    "alle",  "aller",  "allen",
      "alles", "etwas", "nichts", "viel",  "viele", "vielen", "wenig", "wenige", "wenigen",
      "mehr",  "im",    "am",     "zum",   "zur",   "vom",    "beim",  "ins",    "ans",
      "aufs",  "euer",  "eure",   "euren", "eurem", "eurer",  "eures"};
  // Stems that decline with the article endings; "dies", "jen", "jed", ...
  // are no words of their own.
  for (const absl::string_view stem : {"ein", "kein", "mein", "dein", "sein", "ihr", "unser"}) {
    for (const absl::string_view ending : {"", "e", "en", "em", "er", "es"}) {
      words.push_back(std::string(stem) + std::string(ending));
    }
  }
  for (const absl::string_view stem : {"dies", "jen", "jed", "welch", "manch", "solch"}) {
    for (const absl::string_view ending : {"e", "en", "em", "er", "es"}) {
      words.push_back(std::string(stem) + std::string(ending));
    }
  }
  return words;
}

// The most words of a sequencing phrase.
constexpr size_t kMostSequencingPhraseWords = 3;

// The phrases that order a command's steps, with their English: one
// word ("danach") or several ("als nächstes", "zu guter letzt").
constexpr PhraseSense kGermanSequencingPhrases[] = {
    {"dann", "then"},
    {"danach", "then"},
    {"anschließend", "then"},
    {"daraufhin", "then"},
    {"sodann", "then"},
    {"im anschluss", "then"},
    {"zuerst", "first"},
    {"zunächst", "first"},
    {"erst", "first"},
    {"als erstes", "first"},
    {"im ersten schritt", "first"},
    {"erstens", "first"},
    {"zweitens", "second"},
    {"als zweites", "second"},
    {"drittens", "third"},
    {"jetzt", "now"},
    {"nun", "now"},
    {"als nächstes", "next"},
    {"im nächsten schritt", "next"},
    {"abschließend", "finally"},
    {"schließlich", "finally"},
    {"zuletzt", "finally"},
    {"als letztes", "finally"},
    {"zum schluss", "finally"},
    {"zum abschluss", "finally"},
    {"zu guter letzt", "finally"},
    {"im letzten schritt", "finally"},
    {"nachher", "afterwards"},
    {"hinterher", "afterwards"},
};

// The German question words, each with the English that opens its
// question, or none.
constexpr PhraseSense kGermanQuestionWords[] = {
    {"wer", "who"},        {"wen", "who"},        {"wem", "who"},       {"wessen", "whose"},
    {"was", "what"},       {"wie", "how"},        {"wo", "where"},      {"wann", "when"},
    {"warum", "why"},      {"weshalb", "why"},    {"wieso", "why"},     {"woher", ""},
    {"wohin", "where"},    {"wozu", ""},          {"womit", ""},        {"wodurch", ""},
    {"welche", "which"},   {"welcher", "which"},  {"welches", "which"}, {"welchen", "which"},
    {"welchem", "which"},  {"wieviel", "how much"}, {"wie viele", "how many"},
};

std::vector<std::string> QuestionWords() {
  std::vector<std::string> words;
  for (const PhraseSense& word : kGermanQuestionWords) words.emplace_back(word.german);
  return words;
}

// The phrases of the list, or each one's first word.
std::vector<std::string> SequencingPhraseWords(bool first_only) {
  std::vector<std::string> words;
  for (const PhraseSense& phrase : kGermanSequencingPhrases) {
    words.emplace_back(first_only ? phrase.german.substr(0, phrase.german.find(' '))
                                  : phrase.german);
  }
  return words;
}

}  // namespace

absl::Span<const PhraseSense> GermanSequencingPhrases() { return kGermanSequencingPhrases; }

absl::string_view EnglishOfGermanQuestionWord(absl::string_view word) {
  if (!Closed().german_question_words.Holds(word)) return {};
  std::string lower(word.size(), '\0');
  for (size_t i = 0; i < word.size(); ++i) lower[i] = static_cast<char>(LowerByteAt(word, i));
  for (const PhraseSense& question : kGermanQuestionWords) {
    if (question.german == lower) return question.english;
  }
  return {};
}

size_t WordsOf(const PhraseSense& phrase) {
  return 1 + std::count(phrase.german.begin(), phrase.german.end(), ' ');
}

const PhraseSense* GermanSequencingPhraseOpening(
    absl::FunctionRef<absl::string_view(size_t)> word, size_t words) {
  if (words == 0 || !Closed().german_sequencing_phrase_openers.Holds(word(0))) return nullptr;
  // The longest phrase that the words open ("als nächstes", not "als").
  const PhraseSense* longest = nullptr;
  std::string joined;
  for (size_t k = 0; k < std::min(words, kMostSequencingPhraseWords); ++k) {
    if (k > 0) joined += ' ';
    joined.append(word(k).data(), word(k).size());
    if (!Closed().german_sequencing_phrases.Holds(joined)) continue;
    // The entry held: the words in small letters, "SS" of capitals as "ß"
    // or "ss".
    std::string lower(joined.size(), '\0');
    for (size_t i = 0; i < joined.size(); ++i) lower[i] = static_cast<char>(LowerByteAt(joined, i));
    for (const PhraseSense& phrase : kGermanSequencingPhrases) {
      if (phrase.german == lower ||
          absl::StrReplaceAll(phrase.german, {{kSharpS, "ss"}}) == lower) {
        longest = &phrase;
      }
    }
  }
  return longest;
}

WordSet::WordSet(std::initializer_list<absl::string_view> words)
    : WordSet(std::vector<std::string>(words.begin(), words.end())) {}

WordSet::WordSet(const std::vector<std::string>& words) {
  std::vector<std::string> lowered;
  std::vector<std::string> ascii_lowered;
  for (const std::string& word : words) Add(word, &lowered, &ascii_lowered);
  std::sort(members_.begin(), members_.end());
  as_written_.Fill(members_);
  lowered_.Fill(std::move(lowered));
  ascii_lowered_.Fill(std::move(ascii_lowered));
}

void WordSet::Add(absl::string_view word, std::vector<std::string>* lowered,
                  std::vector<std::string>* ascii_lowered) {
  if (std::find(members_.begin(), members_.end(), word) != members_.end()) return;
  members_.emplace_back(word);
  ascii_lowered->push_back(absl::AsciiStrToLower(word));
  std::string lower(word.size(), '\0');
  for (size_t i = 0; i < word.size(); ++i) lower[i] = static_cast<char>(LowerByteAt(word, i));
  if (absl::StrContains(lower, kSharpS)) {
    lowered->push_back(absl::StrReplaceAll(lower, {{kSharpS, "ss"}}));
  }
  longest_ = std::max(longest_, lower.size() + 1);
  // Every form filed has the length of the word as listed ("ß" and "ss"
  // are two bytes each) and opens with its first byte in ASCII small
  // letters, or with "ss" for a word that opens with "ß".
  lengths_ |= uint64_t{1} << LengthBit(word.size());
  if (!word.empty()) {
    const char sharp_s_first = absl::StartsWith(lower, kSharpS) ? 's' : '\0';
    for (const char first : {absl::ascii_tolower(word[0]), sharp_s_first}) {
      const auto byte = static_cast<unsigned char>(first);
      first_letters_[byte >> 6] |= uint64_t{1} << (byte & 63);
    }
  }
  lowered->push_back(std::move(lower));
}

void WordSet::FormsByLength::Fill(std::vector<std::string> forms) {
  std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  size_t length = 0;
  for (const std::string& form : forms) {
    if (form.size() > kLongest) {
      longer_.push_back(form);
      continue;
    }
    while (length < form.size()) at_[++length] = static_cast<uint32_t>(bytes_.size());
    bytes_.append(form);
  }
  while (length <= kLongest) at_[++length] = static_cast<uint32_t>(bytes_.size());
}

bool WordSet::FormsByLength::Holds(absl::string_view word) const {
  const size_t n = word.size();
  if (n > kLongest) return std::find(longer_.begin(), longer_.end(), word) != longer_.end();
  for (size_t at = at_[n]; at < at_[n + 1]; at += n) {
    if (std::memcmp(bytes_.data() + at, word.data(), n) == 0) return true;
  }
  return false;
}

bool WordSet::Holds(absl::string_view word) const {
  char lower[kLongest];
  if (!MayHold(word) || word.size() > longest_ || word.size() > kLongest) return false;
  for (size_t i = 0; i < word.size(); ++i) lower[i] = static_cast<char>(LowerByteAt(word, i));
  return lowered_.Holds(absl::string_view(lower, word.size()));
}

bool WordSet::HoldsIgnoringAsciiCase(absl::string_view word) const {
  char lower[kLongest];
  if (!MayHold(word) || word.size() > longest_ || word.size() > kLongest) return false;
  for (size_t i = 0; i < word.size(); ++i) lower[i] = absl::ascii_tolower(word[i]);
  return ascii_lowered_.Holds(absl::string_view(lower, word.size()));
}

bool WordSet::HoldsAsWritten(absl::string_view word) const {
  return MayHold(word) && word.size() <= longest_ && as_written_.Holds(word);
}

// One list a line, filled: the lists read as lists.
// clang-format off
ClosedWords::ClosedWords()
    : english_finite_auxiliaries{"is", "are", "was", "were", "am", "has", "have", "had", "does",
        "did", "can", "could", "will", "would", "shall", "should", "may", "might", "must", "cannot",
        "isn't", "aren't", "wasn't", "weren't", "doesn't", "didn't", "can't", "won't", "hasn't",
        "haven't"},
      english_finite_auxiliaries_of_names{"is", "are", "was", "were", "has", "have", "had", "does",
        "did", "can", "could", "will", "would", "shall", "should", "may", "might", "must", "cannot",
        "isn't", "aren't", "wasn't", "doesn't", "can't", "won't"},
      english_auxiliary_words{"am", "is", "are", "was", "were", "be", "been", "being", "has",
        "have", "had", "do", "does", "did", "can", "could", "will", "would", "shall", "should",
        "may", "might", "must", "cannot", "get", "gets", "got"},
      english_auxiliaries_no_command_verb{"be", "is", "are", "was", "were", "been", "am", "have",
        "has", "had", "do", "does", "did", "can", "could", "will", "would", "shall", "should",
        "may", "might", "must"},
      english_status_auxiliaries_of_times{"was", "were", "is", "are", "been", "has", "have", "had"},
      english_be_forms_before_count{"is", "was", "are", "were", "be", "been"},
      english_finite_be_forms{"is", "are", "was", "were", "am", "isn't", "aren't", "wasn't",
        "weren't"},
      english_question_words{"what", "where", "when", "why", "how", "who", "whom", "whose",
        "which"},
      english_question_words_of_no_subject{"where", "when", "why", "how"},
      english_verbs_before_adjective{"is", "are", "was", "were", "be", "been", "being", "seems",
        "become", "becomes", "stays", "remains"},
      english_words_before_bare_verb{"can", "could", "will", "would", "must", "should", "may",
        "might", "cannot", "please"},
      english_do_forms{"do", "does", "did"},
      english_perfect_auxiliaries{"has", "have", "had"},
      english_present_perfect_auxiliaries{"has", "have"},
      english_object_openers{"the", "a", "an", "this", "that", "these", "those", "your", "my",
        "our", "their", "his", "her", "its", "all", "any", "some", "each", "every", "it", "them",
        "me", "us", "him", "you", "no", "both", "several", "another", "other", "more", "new"},
      english_object_openers_of_answers{"the", "a", "an", "this", "these", "those", "your", "my",
        "our", "their", "its", "all", "it", "them", "you", "any", "each", "every"},
      english_determiner_words{"the", "a", "an", "this", "that", "each", "every", "its", "his",
        "her", "their", "our", "my", "your", "no", "any", "some", "another"},
      english_object_openers_beyond_determiners{"these", "those", "all", "both", "several", "many",
        "him", "them", "it", "me", "us"},
      english_determiners_before_adjective_only{"the", "all", "several", "many", "both", "these",
        "those", "your", "my", "our", "their", "no", "some", "any"},
      english_words_making_noun{"a", "an", "the", "my", "your", "his", "her", "its", "our", "their",
        "this", "that", "these", "those", "all", "some", "any", "no", "every", "each", "many",
        "few", "several", "more", "most", "other", "new"},
      english_determiners_before_count{"which", "every", "each", "no", "any", "the"},
      english_quantifiers_before_plural_subject{"some", "other", "most", "few"},
      english_vague_counts{"few", "several", "many"},
      english_articles{"the", "a", "an"},
      english_clause_openers{"that", "which", "who", "whom", "whose", "if", "when", "while",
        "because", "since", "unless", "until", "before", "after", "so", "and", "or", "but", "where",
        "whether", "once", ",", ";", ":"},
      english_clause_opening_words{"and", "or", "but", "that", "if", "when", "while", "because",
        "since", "unless", "until", "whether", "so", "then", "where", "before", "after"},
      english_object_clause_words{"because", "while", "since", "when", "if", "unless", "until",
        "so", "but", "than", "that", "which", "who", "where", "due", "not", "is", "are", "was",
        "be", "to"},
      english_comparison_words{"as", "than"},
      english_words_after_count_word{"of", "by", "or", "and", "to", "is", "was"},
      english_not_and_or{"not", "and", "or"},
      english_words_before_no_bare_verb{"not", "and", "or", "please"},
      english_command_leads{"please", "then", "afterwards", "first", "finally", "next", "now",
        "lastly", "second", "never"},
      english_prepositions{"to", "in", "on", "at", "from", "into", "onto", "of", "for", "with",
        "by", "as", "about", "over", "under", "between", "through", "without", "within", "per",
        "via"},
      english_prepositions_after_plurals{"of", "in", "on", "for", "with", "from", "to", "by", "at",
        "as", "into", "onto", "about", "over", "under"},
      english_prepositions_opening_no_object{"from", "with", "for", "as", "into", "in", "on", "at",
        "by", "under", "without", "of", "after", "before", "about", "over", "via"},
      english_tail_prepositions{"to", "into", "in", "on", "onto", "at", "by", "from", "for", "as",
        "with", "under", "over", "via", "through", "within", "during", "across", "inside", "per",
        "of", "against", "along", "behind", "between", "among", "around", "upon", "toward",
        "towards", "above", "below", "beyond", "near", "until", "till", "since"},
      english_prepositions_before_names{"in", "on", "at", "to", "for", "of", "with", "by", "from",
        "into", "onto", "over", "under", "via", "about", "through", "within", "without"},
      english_link_words{"of", "for", "to", "in", "on", "at", "from", "with", "by", "about", "into",
        "as", "and", "or", "per", "via", "without", "within", "between", "through", "under", "over",
        "after", "before"},
      english_leading_directions{"in", "after", "within", "for"},
      english_joined_particles{"up", "down", "out", "in", "off", "on", "over", "back"},
      english_opposite_particles{"in", "out", "on", "off"},
      english_in_and_out{"in", "out"},
      english_question_subjects_after_do{"you", "we", "they", "i"},
      english_subjects_after_do{"you", "he", "she", "we", "they", "i"},
      english_subject_pronouns{"you", "i", "we", "they", "he", "she", "it", "who", "that", "which"},
      english_subject_pronouns_before_count{"i", "you", "we", "they", "he", "she", "it"},
      english_third_person_subjects{"he", "she", "it", "this", "that", "which", "who"},
      english_plural_pronouns{"they", "we", "you"},
      english_object_pronouns{"him", "her", "them", "it", "me", "us", "you"},
      english_you_words{"you", "your"},
      english_words_after_pronoun_one{"of", "another", "by", "more"},
      english_words_before_pronoun_one{"the", "this", "that", "which", "each", "every", "any", "no",
        "another", "a", "new", "same", "other", "only", "last", "first", "next", "every", "someone",
        "no"},
      english_words_two_before_pronoun_one{"the", "a", "this", "that"},
      english_adverbs_ending_clause{"now", "again", "first", "later", "too", "here", "there",
        "today", "please", "then", "completely", "automatically", "manually", "afterwards"},
      english_direction_words{"left", "right"},
      english_adverbs_before_participle{"not", "never", "already", "just", "also", "now",
        "successfully", "recently", "automatically"},
      english_words_before_participle{"not", "already", "also", "now", "been"},
      english_status_time_adverbs{"already", "just", "now", "also", "again", "still"},
      english_negations{"not", "no", "none", "never", "cannot", "unable", "failed", "without"},
      english_frequency_adverbs{"never", "always"},
      english_irregular_participles{"found", "made", "set", "sent", "lost", "built", "put", "kept",
        "left", "read", "run", "cut", "shut", "done", "begun", "stuck", "bound", "held", "sold",
        "paid", "split", "reset", "spent", "brought", "bought", "thought", "caught", "taught",
        "won", "upset", "dug", "hung", "told", "led", "fed"},
      english_irregular_participles_of_counts{"found", "sent", "lost", "made", "set", "built",
        "kept", "left", "read", "run", "done", "paid", "held", "sold", "put", "cut", "shut",
        "reset", "bought", "brought"},
      english_counters{"euro"},
      english_time_words_after_since{"monday", "tuesday", "wednesday", "thursday", "friday",
        "saturday", "sunday", "yesterday", "today", "midnight", "noon", "january", "february",
        "march", "april", "may", "june", "july", "august", "september", "october", "november",
        "december", "last", "then"},
      english_openers_of_no_name{"soon", "later", "today", "tomorrow", "yesterday", "tonight",
        "again", "still", "also", "already", "always", "never", "sometimes", "often", "usually",
        "meanwhile", "perhaps", "maybe", "just", "only", "even", "once", "now", "then", "here",
        "there", "however", "otherwise", "instead", "anyway", "afterwards", "thanks", "thank",
        "hello", "hi", "hey", "bye", "goodbye", "sorry", "welcome", "dear", "congratulations"},
      english_title_case_small_words{"a", "an", "the", "and", "but", "or", "nor", "for", "so",
        "yet", "as", "at", "by", "in", "of", "off", "on", "per", "to", "up", "via", "vs", "with",
        "from", "into", "onto", "over", "than", "n", "x", "de", "en"},
      english_closed_words_of_no_name{"the", "a", "an", "this", "that", "these", "those", "my",
        "your", "our", "their", "his", "her", "its", "it", "we", "you", "they", "he", "she", "i",
        "and", "or", "but", "if", "when", "while", "in", "on", "at", "to", "for", "of", "with",
        "by", "from", "as", "after", "before", "no", "not", "all", "each", "every", "some", "any",
        "please", "then", "there", "here", "what", "which", "who", "how", "why", "where", "is",
        "are", "was", "were", "do", "does", "did", "can", "will", "would", "should", "could", "may",
        "must", "has", "have", "yes", "ok", "new", "other", "more", "most", "now", "first", "next"},
      english_function_words_after_count{"the", "a", "an", "of", "to", "in", "on", "at", "for",
        "from", "by", "and", "or", "my", "your", "his", "her", "its", "our", "their", "this",
        "that", "these", "those", "more", "than", "it", "them", "you", "we", "is", "are", "was",
        "were", "be", "been", "have", "has", "with", "as"},
      english_adverbs_after_times{"later", "earlier", "longer", "sooner", "ago", "again", "now",
        "then", "today", "tomorrow", "tonight", "yesterday", "sharp", "exactly", "please", "too",
        "only", "here", "there", "am", "pm"},
      german_question_words(QuestionWords()),
      german_question_words_before_noun{"welche", "welcher", "welches", "welchen", "welchem",
        "wessen", "viele", "wieviel"},
      german_sequencing_phrases(SequencingPhraseWords(/*first_only=*/false)),
      german_sequencing_phrase_openers(SequencingPhraseWords(/*first_only=*/true)),
      german_counters{"Mal", "Stück", "Paar", "Dutzend", "Uhr", "Cent", "Kilo", "Prozentpunkt"},
      german_sequencing_adverbs_before_command{"dann", "jetzt", "nun", "zuerst"},
      german_adverbs_before_count{"dann", "jetzt", "nun", "hier", "dort", "auch", "nur"},
      german_pronouns_after_verb{"sie", "du", "er", "es", "wir", "ihr", "man", "ich"},
      german_pronouns_of_no_noun{"sie", "ihr", "ihnen"},
      german_plural_subjects{"wir", "sie", "ihr"},
      german_sie_and_ihnen{"sie", "ihnen"},
      german_ihr_forms{"ihr", "ihre", "ihren", "ihrem", "ihrer", "ihres"},
      german_werden_forms_and_zu{"wird", "werden", "wirst", "werdet", "würde", "würden", "zu"},
      german_werden_present{"wird", "werden"},
      german_status_auxiliaries_of_times{"wurde", "wurden", "war", "waren", "ist", "sind", "hat",
        "haben", "hatte", "hatten"},
      german_plural_finite_auxiliaries{"sind", "waren", "wären", "haben", "hatten", "hätten",
        "werden", "wurden", "würden", "können", "konnten", "könnten", "müssen", "mussten",
        "müssten", "dürfen", "durften", "sollen", "sollten", "wollen", "wollten", "möchten"},
      german_singular_finite_auxiliaries{"ist", "war", "wäre", "hat", "hatte", "hätte", "wird",
        "wurde", "würde", "kann", "konnte", "könnte", "muss", "musste", "müsste", "darf", "durfte",
        "soll", "sollte", "will", "wollte", "möchte"},
      german_modals{"kann", "kannst", "können", "könnt", "konnte", "konnten", "könnte", "könnten",
        "muss", "musst", "müssen", "müsst", "musste", "mussten", "müsste", "müssten", "darf",
        "darfst", "dürfen", "dürft", "durfte", "durften", "dürfte", "dürften", "soll", "sollst",
        "sollen", "sollt", "sollte", "sollten", "will", "willst", "wollen", "wollt", "wollte",
        "wollten", "möchte", "möchtest", "möchten", "möchtet", "mag", "mögen"},
      german_words_after_command_verb{"die", "der", "das", "den", "dem", "ein", "eine", "einen",
        "dein", "deine", "deinen", "deinem", "dich", "mich", "mir", "uns", "es", "alle", "diese",
        "dieses", "diesen", "bitte"},
      german_articles_of_no_feminine{"das", "den", "dem", "des", "ein", "einen", "einem", "eines",
        "kein", "keinen", "keinem", "keines", "dieses", "diesen", "diesem", "jeden", "jedem"},
      german_articles_of_subjects{"der", "die", "das", "ein", "eine"},
      german_articles_of_masculine_subjects{"der", "dieser", "jener", "jeder", "mancher",
        "welcher", "solcher"},
      german_plural_determiners{"die", "der", "diese", "dieser", "meine", "deine", "seine", "ihre",
        "unsere", "eure", "keine", "welche"},
      german_plural_quantifiers{"alle", "allen", "aller", "mehrere", "mehreren", "einige",
        "einigen", "viele", "vielen", "wenige", "wenigen", "beide", "beiden", "sämtliche",
        "sämtlichen"},
      german_singular_determiners{"jeder", "jeden", "jedem", "jedes", "das", "dem", "des", "dieses",
        "diesem", "keinem", "keines"},
      german_feminine_one{"eine", "einer"},
      german_ein_and_eine{"ein", "eine"},
      german_indefinite_objects{"ein", "einen", "eine", "kein", "keinen"},
      german_indefinite_datives{"einem", "einer", "eines"},
      german_determiners_before_count_adjective{"der", "die", "das", "den", "dem", "des", "eine",
        "einen", "einem", "einer", "eines", "keine", "keinen", "keinem", "keiner", "meine",
        "meinen", "deine", "deinen", "seine", "seinen", "ihre", "ihren", "unsere", "unseren",
        "eure", "diese", "diesen", "dieser", "dieses", "jede", "jeden", "jeder", "welche",
        "welchen", "alle", "allen", "aller", "sie", "wir", "ihnen", "uns", "euch", "sich", "jene",
        "jenen"},
      german_das_dies{"das", "dies", "dieses"},
      german_das_dies_alles{"das", "dies", "dieses", "alles"},
      german_clause_joiners{"und", "oder"},
      german_coordinating_conjunctions{"und", "oder", "aber"},
      german_main_clause_conjunctions{"und", "oder", "aber", "denn", "sondern"},
      german_clause_openers_before_passive{"und", "oder", "aber", "sondern", "denn", "weil", "dass",
        "wenn", "ob", "bevor", "nachdem", "damit", "sobald", "während", "falls"},
      german_object_clause_words{"dass", "weil", "da", "wenn", "ob", "nicht", "ist", "sind",
        "wurde", "werden", "kann", "konnte", "können", "konnten"},
      german_tail_prepositions{"an", "am", "auf", "aus", "bei", "beim", "durch", "für", "gegen",
        "in", "im", "ins", "mit", "nach", "seit", "über", "um", "unter", "von", "vom", "vor", "zu",
        "zum", "zur", "als", "per", "via", "hinter", "neben", "zwischen", "wegen", "aufgrund",
        "trotz", "statt", "innerhalb", "außerhalb", "während", "gemäß", "laut", "bis", "ab"},
      german_leading_directions{"vor", "in", "nach", "für", "seit", "binnen", "noch", "von"},
      german_negations{"nicht", "kein", "keine", "keinen", "keinem", "keiner", "keines", "nie",
        "niemals", "fehlgeschlagen", "gescheitert", "ohne", "nein"},
      german_frequency_adverbs{"nie", "niemals", "immer"},
      german_words_of_time_ahead{"morgen", "übermorgen", "bald", "später", "demnächst", "künftig",
        "zukünftig", "nächste", "nächsten", "nächster", "nächstes"},
      german_time_openers{"jede", "jeden", "jeder", "jedes", "täglich", "stündlich", "wöchentlich",
        "monatlich", "nachts", "morgens", "abends", "heute", "morgen", "jetzt", "nun", "dann",
        "danach", "anschließend", "sofort", "bald", "später", "zuerst"},
      german_closed_words_of_no_name{"sie", "ihr", "ihre", "ihren", "ihrem", "ihrer", "ihres", "du",
        "er", "es", "wir", "ich", "man", "der", "die", "das", "den", "dem", "des", "ein", "eine",
        "einen", "einem", "einer", "eines", "dies", "diese", "dieser", "dieses", "diesen", "mit",
        "für", "von", "aus", "in", "im", "auf", "und", "oder", "aber", "wenn", "dann", "bitte",
        "kein", "keine", "alle", "jetzt", "nun", "neu", "neue", "neuen", "neues"},
      german_predicate_leads(Joined({kGermanSeinForms, kGermanWerdenForms, kGermanBleibenFormsAndAls})),
      german_finite_sein_forms{"bin", "bist", "ist", "sind", "seid", "war", "warst", "waren",
        "wart", "wäre", "wären"},
      german_determiners_of_no_subject{"den", "dem", "einen", "einem", "keinen", "keinem",
        "meinen", "meinem", "deinen", "deinem", "seinen", "seinem", "ihren", "ihrem", "unseren",
        "unserem", "euren", "eurem", "diesen", "diesem", "jeden", "jedem", "jenen", "jenem"},
      german_subject_pronouns{"ich", "du", "er", "sie", "es", "wir", "ihr", "man"},
      german_question_words_of_no_subject{"wo", "wann", "warum", "weshalb", "wieso", "woher",
        "wohin", "wozu", "womit", "wodurch"},
      german_auxiliaries(Joined({kGermanSeinForms, kGermanWerdenForms, kGermanHabenFormsAndMoreOfWerden})),
      german_determiners(GermanDeterminerWords()),
      german_clause_openers_with_subject{"ich", "du", "er", "sie", "es", "wir", "ihr", "man",
        "jemand", "niemand", "dass", "weil", "wenn", "ob", "obwohl", "falls", "damit", "sobald",
        "solange", "während", "bevor", "nachdem", "seit", "seitdem", "sodass", "wer", "was",
        "welcher", "welche", "welches"},
      german_prepositions_with_article{"im", "am", "zum", "zur", "vom", "beim", "ins", "ans", "aufs"},
      german_separable_particles{"ab", "an", "auf", "aus", "bei", "ein", "fest", "fort", "her",
        "heran", "herein", "heraus", "herunter", "hin", "hinaus", "hinein", "heim", "los", "hoch",
        "herauf", "hinauf", "hinunter", "mit", "nach", "nieder", "um", "vor", "vorbei", "weg",
        "weiter", "wieder", "zu", "zurück", "zusammen"},
      german_prefixes_before_ge{"ab", "an", "auf", "aus", "bei", "ein", "fest", "frei", "her",
        "hin", "los", "mit", "nach", "vor", "weg", "zu", "zurück", "um"},
      state_joining_words{"or", "oder"},
      number_sign_words{"no", "nr"},
      words_after_count_of_no_noun{"und", "oder", "von", "aus", "bis", "mal", "of", "times"},
      articles_after_state_word{"the", "a", "an", "this", "that", "your", "my", "its", "all", "der",
        "die", "das", "dem", "den", "des", "ein", "eine", "einen", "einem", "einer", "ihr", "ihre",
        "ihren", "dieser", "diese", "diesem", "diesen"},
      articles{"the", "a", "an", "der", "die", "den", "dem", "des", "das", "ein", "eine", "einen",
        "einem", "einer", "eines"},
      sense_words_of_no_verb{"sich", "to"},
      clause_break_words{"und", "oder", "and", "or", "dann", "then", "sowie"},
      words_beside_command_verb{"please", "bitte", "do", "not", "don't", "never", "just", "simply",
        "first", "now", "next", "finally", "zuerst", "jetzt", "nun", "nicht", "erst", "niemals",
        "nie", "einfach"},
      passive_clause_words{"that", "which", "who", "because", "when", "if", "while", "where",
        "since", "before", "after", "until", "unless", "and", "or", "but", "dass", "weil", "wenn",
        "ob", "als", "da", "während", "bevor", "nachdem", "und", "oder", "aber", "es", "there",
        "what", "whether", "how", "why", "wie", "warum"},
      status_verbs{"is", "are", "was", "were", "be", "been", "being", "has", "have", "had", "will",
        "would", "can", "could", "shall", "should", "may", "might", "must", "do", "does", "did",
        "ist", "sind", "war", "waren", "wurde", "wurden", "worden", "werden", "wird", "hat",
        "haben", "hatte", "kann", "konnte", "können", "konnten", "muss", "soll", "darf"},
      noun_openers{"the", "a", "an", "this", "these", "those", "it", "he", "she", "they", "we",
        "you", "i", "his", "her", "its", "their", "our", "my", "your", "some", "any", "all", "der",
        "die", "das", "den", "dem", "des", "ein", "eine", "einen", "einem", "einer", "eines", "er",
        "sie", "ihn", "ihm", "ihr", "wir", "uns", "man", "sich", "dieser", "diese", "dieses",
        "diesen", "diesem", "alle", "jeder", "jede", "jedes"},
      subject_determiners{"the", "a", "an", "this", "these", "those", "his", "her", "its", "their",
        "our", "my", "your", "some", "any", "all", "both", "each", "every", "der", "die", "das",
        "ein", "eine", "dieser", "diese", "dieses", "alle", "jeder", "jede", "jedes", "beide",
        "mein", "meine", "sein", "seine", "unser", "unsere"},
      weight_words{"all", "only", "any", "each", "every", "some", "both", "most", "more", "less",
        "just", "also", "very", "must", "alle", "nur", "jede", "jeder", "jedes", "immer", "auch",
        "sehr", "muss", "on", "off", "an", "aus", "ein", "and", "or", "und", "oder", "nothing",
        "none", "nobody", "everything", "everyone", "once", "twice", "again", "nichts", "niemand",
        "alles", "einmal", "zweimal", "wieder"},
      yes_and_no{"yes", "no", "ja", "nein"},
      words_before_stressed_adjective(Joined({kArticlesAndEnglishBeForms, kGermanSeinForms})),
      short_words_of_two_capitals{"ok", "on", "no", "go", "up", "in", "to", "of", "an", "am", "at",
        "by", "do", "if", "is", "it", "me", "my", "or", "so", "us", "we", "be", "he", "ja", "da",
        "zu", "ab", "im", "es", "er", "du", "wo", "ob"},
      words_of_no_interface_choice{"and", "but", "nor", "not", "with", "without", "from", "the",
        "for", "via", "per", "his", "her", "him", "she", "they", "them", "you", "your", "all",
        "any", "und", "aber", "mit", "ohne", "der", "die", "das", "den", "dem", "des", "von", "für",
        "sie", "ihr", "ihre", "sein", "seine", "nicht", "weder", "noch", "pro", "über", "alle",
        "oder"},
      naming_nouns_of_programs{"tool", "service", "package", "program", "app", "application",
        "command", "module", "script", "plugin", "extension", "library", "daemon", "utility",
        "werkzeug", "dienst", "paket", "programm", "anwendung", "befehl", "modul", "skript",
        "erweiterung", "bibliothek", "hilfsprogramm"},
      command_line_programs{"sudo", "apt", "apt-get", "dpkg", "snap", "flatpak", "git", "make",
        "cmake", "pip", "pip3", "npm", "systemctl", "journalctl", "ssh", "rsync", "tar", "curl",
        "wget", "python3", "ls", "cd", "rm", "cp", "mv", "chmod", "chown", "mkdir"},
      sentence_and_clause_end_marks{".", "!", "?", ":", ";"},
      sentence_end_marks{".", "!", "?", "…"},
      statement_end_marks{".", "!"},
      brackets{"(", ")", "[", "]", "（", "）"},
      closing_brackets{")", "）", "]"},
      printf_count_directives{"%d", "%u", "%i", "%ld", "%lu", "%zu"},
      clause_end_marks{".", ",", ";", ":", "!", "?", "…", "...", ")", "]", "-", "–", "—"},
      quotation_marks{"\"", "'", "„", "“", "”", "«", "»", "‚", "‘", "’", "‹", "›"} {}
// clang-format on

const ClosedWords& Closed() {
  static const ClosedWords* const kClosed = new ClosedWords();
  return *kClosed;
}

}  // namespace translating::native_app::mergeddict
