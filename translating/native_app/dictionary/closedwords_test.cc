#include "translating/native_app/dictionary/closedwords.h"

#include <algorithm>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(WordSetTest, EachWayComparesAsItsUsesDo) {
  const WordSet words({"anschließend", "für", "is", "don't", "wie viele", "Ärger", "ßx"});
  struct Case {
    absl::string_view word;
    bool holds;
    bool ignoring_ascii_case;
    bool as_written;
  };
  const Case kCases[] = {
      {"is", true, true, true},
      {"IS", true, true, false},
      {"Is", true, true, false},
      {"Don't", true, true, false},
      {"Wie Viele", true, true, false},
      {"für", true, true, true},
      {"Für", true, true, false},
      // A Latin-1 capital: only the first way lowers it.
      {"FÜR", true, false, false},
      {"anschließend", true, true, true},
      {"ANSCHLIESSEND", true, false, false},
      {"anschliessend", true, false, false},
      {"ANSCHLIEßEND", true, true, false},
      // Opening with a Latin-1 capital or with "ß".
      {"Ärger", true, true, true},
      {"ärger", true, false, false},
      {"ÄRGER", true, true, false},
      {"SSX", true, false, false},
      {"ßX", true, true, false},
      {"sx", false, false, false},
      {"i", false, false, false},
      {"iss", false, false, false},
      {"", false, false, false},
      {"fur", false, false, false},
      {"isn't", false, false, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(words.Holds(c.word), c.holds) << c.word;
    EXPECT_EQ(words.HoldsIgnoringAsciiCase(c.word), c.ignoring_ascii_case) << c.word;
    EXPECT_EQ(words.HoldsAsWritten(c.word), c.as_written) << c.word;
  }
}

// The sequencing phrase a sentence opens with is the longest of the list
// its words spell, in any letter case ("ß" in capitals as "SS"), within the
// words given; every phrase of the list is found written as a sentence
// opens it.
TEST(SequencingPhrasesTest, TheLongestPhraseTheWordsOpenWith) {
  const auto opening = [](std::vector<absl::string_view> words, size_t given) {
    const PhraseSense* phrase = GermanSequencingPhraseOpening(
        [&words](size_t k) { return words[k]; }, std::min(given, words.size()));
    return phrase == nullptr ? std::string() : std::string(phrase->english);
  };
  EXPECT_EQ(opening({"Als", "N\u00e4chstes", "l\u00f6schen"}, 3), "next");
  EXPECT_EQ(opening({"ALS", "N\u00c4CHSTES", "L\u00d6SCHEN"}, 3), "next");
  EXPECT_EQ(opening({"ABSCHLIESSEND", "SPEICHERN"}, 2), "finally");
  EXPECT_EQ(opening({"Zu", "guter", "Letzt", "speichern"}, 4), "finally");
  EXPECT_EQ(opening({"Danach", "l\u00f6schen"}, 2), "then");
  // Cut short, or a phrase's first word alone.
  EXPECT_EQ(opening({"Als", "N\u00e4chstes"}, 1), "");
  EXPECT_EQ(opening({"Als", "Gast"}, 2), "");
  EXPECT_EQ(opening({"Zu", "guter"}, 2), "");
  EXPECT_EQ(opening({}, 0), "");
  for (const PhraseSense& phrase : GermanSequencingPhrases()) {
    std::vector<std::string> words = absl::StrSplit(phrase.german, ' ');
    words[0][0] = absl::ascii_toupper(words[0][0]);
    words.push_back("speichern");
    const std::vector<absl::string_view> views(words.begin(), words.end());
    EXPECT_EQ(opening(views, views.size()), phrase.english) << phrase.german;
    EXPECT_LE(WordsOf(phrase), 3u) << phrase.german;
  }
}

TEST(SequencingPhrasesTest, QuestionWordsOpenTheirEnglish) {
  EXPECT_EQ(EnglishOfGermanQuestionWord("Wie"), "how");
  EXPECT_EQ(EnglishOfGermanQuestionWord("WELCHE"), "which");
  EXPECT_EQ(EnglishOfGermanQuestionWord("wie viele"), "how many");
  // Said around its clause in English, or no question word.
  EXPECT_EQ(EnglishOfGermanQuestionWord("Woher"), "");
  EXPECT_EQ(EnglishOfGermanQuestionWord("Garten"), "");
  for (absl::string_view word : Closed().german_question_words.members()) {
    EXPECT_TRUE(Closed().german_question_words.Holds(word)) << word;
  }
}

TEST(WordSetTest, LongWordsAreNoneWithoutOverrunningTheBuffer) {
  const WordSet words({"is"});
  const std::string long_word(100, 'I');
  EXPECT_FALSE(words.Holds(long_word));
  EXPECT_FALSE(words.HoldsIgnoringAsciiCase(long_word));
  EXPECT_FALSE(words.HoldsAsWritten(long_word));
  // A member longer than any word compared in small letters is still held
  // as written.
  const WordSet long_member({long_word});
  EXPECT_TRUE(long_member.HoldsAsWritten(long_word));
  EXPECT_FALSE(long_member.HoldsAsWritten(std::string(99, 'I')));
}

// Each set's members as the lists that the readings held before they met
// here: a member more or less changes what is read.
TEST(ClosedWordsTest, EachSetHoldsTheWordsOfItsUse) {
  struct Row {
    WordSet ClosedWords::*set;
    absl::string_view members;
  };
  // A set a row, its members on a line of their own.
  // clang-format off
  const Row kRows[] = {
      {&ClosedWords::english_finite_auxiliaries,
       "am|are|aren't|can|can't|cannot|could|did|didn't|does|doesn't|had|has|hasn't|have|haven't|"
       "is|isn't|may|might|must|shall|should|was|wasn't|were|weren't|will|won't|would"},
      {&ClosedWords::english_finite_auxiliaries_of_names,
       "are|aren't|can|can't|cannot|could|did|does|doesn't|had|has|have|is|isn't|may|might|must|"
       "shall|should|was|wasn't|were|will|won't|would"},
      {&ClosedWords::english_auxiliary_words,
       "am|are|be|been|being|can|cannot|could|did|do|does|get|gets|got|had|has|have|is|may|might|"
       "must|shall|should|was|were|will|would"},
      {&ClosedWords::english_auxiliaries_no_command_verb,
       "am|are|be|been|can|could|did|do|does|had|has|have|is|may|might|must|shall|should|was|"
       "were|will|would"},
      {&ClosedWords::english_status_auxiliaries_of_times,
       "are|been|had|has|have|is|was|were"},
      {&ClosedWords::english_be_forms_before_count,
       "are|be|been|is|was|were"},
      {&ClosedWords::english_verbs_before_adjective,
       "are|be|become|becomes|been|being|is|remains|seems|stays|was|were"},
      {&ClosedWords::english_words_before_bare_verb,
       "can|cannot|could|may|might|must|please|should|will|would"},
      {&ClosedWords::english_do_forms,
       "did|do|does"},
      {&ClosedWords::english_perfect_auxiliaries,
       "had|has|have"},
      {&ClosedWords::english_present_perfect_auxiliaries,
       "has|have"},
      {&ClosedWords::english_object_openers,
       "a|all|an|another|any|both|each|every|her|him|his|it|its|me|more|my|new|no|other|our|"
       "several|some|that|the|their|them|these|this|those|us|you|your"},
      {&ClosedWords::english_object_openers_of_answers,
       "a|all|an|any|each|every|it|its|my|our|the|their|them|these|this|those|you|your"},
      {&ClosedWords::english_determiner_words,
       "a|an|another|any|each|every|her|his|its|my|no|our|some|that|the|their|this|your"},
      {&ClosedWords::english_object_openers_beyond_determiners,
       "all|both|him|it|many|me|several|them|these|those|us"},
      {&ClosedWords::english_determiners_before_adjective_only,
       "all|any|both|many|my|no|our|several|some|the|their|these|those|your"},
      {&ClosedWords::english_words_making_noun,
       "a|all|an|any|each|every|few|her|his|its|many|more|most|my|new|no|other|our|several|some|"
       "that|the|their|these|this|those|your"},
      {&ClosedWords::english_determiners_before_count,
       "any|each|every|no|the|which"},
      {&ClosedWords::english_quantifiers_before_plural_subject,
       "few|most|other|some"},
      {&ClosedWords::english_vague_counts,
       "few|many|several"},
      {&ClosedWords::english_articles,
       "a|an|the"},
      {&ClosedWords::english_clause_openers,
       ",|:|;|after|and|because|before|but|if|once|or|since|so|that|unless|until|when|where|"
       "whether|which|while|who|whom|whose"},
      {&ClosedWords::english_clause_opening_words,
       "after|and|because|before|but|if|or|since|so|that|then|unless|until|when|where|whether|"
       "while"},
      {&ClosedWords::english_object_clause_words,
       "are|be|because|but|due|if|is|not|since|so|than|that|to|unless|until|was|when|where|which|"
       "while|who"},
      {&ClosedWords::english_comparison_words,
       "as|than"},
      {&ClosedWords::english_words_after_count_word,
       "and|by|is|of|or|to|was"},
      {&ClosedWords::english_not_and_or,
       "and|not|or"},
      {&ClosedWords::english_words_before_no_bare_verb,
       "and|not|or|please"},
      {&ClosedWords::english_command_leads,
       "afterwards|finally|first|lastly|never|next|now|please|second|then"},
      {&ClosedWords::english_prepositions,
       "about|as|at|between|by|for|from|in|into|of|on|onto|over|per|through|to|under|via|with|"
       "within|without"},
      {&ClosedWords::english_prepositions_after_plurals,
       "about|as|at|by|for|from|in|into|of|on|onto|over|to|under|with"},
      {&ClosedWords::english_prepositions_opening_no_object,
       "about|after|as|at|before|by|for|from|in|into|of|on|over|under|via|with|without"},
      {&ClosedWords::english_tail_prepositions,
       "above|across|against|along|among|around|as|at|behind|below|between|beyond|by|during|for|"
       "from|in|inside|into|near|of|on|onto|over|per|since|through|till|to|toward|towards|under|"
       "until|upon|via|with|within"},
      {&ClosedWords::english_prepositions_before_names,
       "about|at|by|for|from|in|into|of|on|onto|over|through|to|under|via|with|within|without"},
      {&ClosedWords::english_link_words,
       "about|after|and|as|at|before|between|by|for|from|in|into|of|on|or|over|per|through|to|"
       "under|via|with|within|without"},
      {&ClosedWords::english_leading_directions,
       "after|for|in|within"},
      {&ClosedWords::english_joined_particles,
       "back|down|in|off|on|out|over|up"},
      {&ClosedWords::english_opposite_particles,
       "in|off|on|out"},
      {&ClosedWords::english_in_and_out,
       "in|out"},
      {&ClosedWords::english_question_subjects_after_do,
       "i|they|we|you"},
      {&ClosedWords::english_subjects_after_do,
       "he|i|she|they|we|you"},
      {&ClosedWords::english_subject_pronouns,
       "he|i|it|she|that|they|we|which|who|you"},
      {&ClosedWords::english_subject_pronouns_before_count,
       "he|i|it|she|they|we|you"},
      {&ClosedWords::english_third_person_subjects,
       "he|it|she|that|this|which|who"},
      {&ClosedWords::english_plural_pronouns,
       "they|we|you"},
      {&ClosedWords::english_object_pronouns,
       "her|him|it|me|them|us|you"},
      {&ClosedWords::english_you_words,
       "you|your"},
      {&ClosedWords::english_words_after_pronoun_one,
       "another|by|more|of"},
      {&ClosedWords::english_words_before_pronoun_one,
       "a|another|any|each|every|first|last|new|next|no|only|other|same|someone|that|the|this|"
       "which"},
      {&ClosedWords::english_words_two_before_pronoun_one,
       "a|that|the|this"},
      {&ClosedWords::english_adverbs_ending_clause,
       "afterwards|again|automatically|completely|first|here|later|manually|now|please|then|"
       "there|today|too"},
      {&ClosedWords::english_adverbs_before_participle,
       "already|also|automatically|just|never|not|now|recently|successfully"},
      {&ClosedWords::english_words_before_participle,
       "already|also|been|not|now"},
      {&ClosedWords::english_status_time_adverbs,
       "again|already|also|just|now|still"},
      {&ClosedWords::english_negations,
       "cannot|failed|never|no|none|not|unable|without"},
      {&ClosedWords::english_frequency_adverbs,
       "always|never"},
      {&ClosedWords::english_irregular_participles,
       "begun|bought|bound|brought|built|caught|cut|done|dug|fed|found|held|hung|kept|led|left|"
       "lost|made|paid|put|read|reset|run|sent|set|shut|sold|spent|split|stuck|taught|thought|"
       "told|upset|won"},
      {&ClosedWords::english_irregular_participles_of_counts,
       "bought|brought|built|cut|done|found|held|kept|left|lost|made|paid|put|read|reset|run|"
       "sent|set|shut|sold"},
      {&ClosedWords::english_time_words_after_since,
       "april|august|december|february|friday|january|july|june|last|march|may|midnight|monday|"
       "noon|november|october|saturday|september|sunday|then|thursday|today|tuesday|wednesday|"
       "yesterday"},
      {&ClosedWords::english_openers_of_no_name,
       "afterwards|again|already|also|always|anyway|bye|congratulations|dear|even|goodbye|hello|"
       "here|hey|hi|however|instead|just|later|maybe|meanwhile|never|now|often|once|only|"
       "otherwise|perhaps|sometimes|soon|sorry|still|thank|thanks|then|there|today|tomorrow|"
       "tonight|usually|welcome|yesterday"},
      {&ClosedWords::english_title_case_small_words,
       "a|an|and|as|at|but|by|de|en|for|from|in|into|n|nor|of|off|on|onto|or|over|per|so|than|"
       "the|to|up|via|vs|with|x|yet"},
      {&ClosedWords::english_closed_words_of_no_name,
       "a|after|all|an|and|any|are|as|at|before|but|by|can|could|did|do|does|each|every|first|"
       "for|from|has|have|he|her|here|his|how|i|if|in|is|it|its|may|more|most|must|my|new|next|"
       "no|not|now|of|ok|on|or|other|our|please|she|should|some|that|the|their|then|there|these|"
       "they|this|those|to|was|we|were|what|when|where|which|while|who|why|will|with|would|yes|"
       "you|your"},
      {&ClosedWords::english_function_words_after_count,
       "a|an|and|are|as|at|be|been|by|for|from|has|have|her|his|in|is|it|its|more|my|of|on|or|"
       "our|than|that|the|their|them|these|this|those|to|was|we|were|with|you|your"},
      {&ClosedWords::english_adverbs_after_times,
       "again|ago|am|earlier|exactly|here|later|longer|now|only|please|pm|sharp|sooner|then|there|"
       "today|tomorrow|tonight|too|yesterday"},
      {&ClosedWords::german_question_words,
       "wann|warum|was|welche|welchem|welchen|welcher|welches|wem|wen|wer|weshalb|wessen|wie|"
       "wie viele|wieso|wieviel|wo|wodurch|woher|wohin|womit|wozu"},
      {&ClosedWords::german_question_words_before_noun,
       "viele|welche|welchem|welchen|welcher|welches|wessen|wieviel"},
      {&ClosedWords::german_sequencing_phrases,
       "abschließend|als erstes|als letztes|als nächstes|als zweites|anschließend|danach|dann|"
       "daraufhin|drittens|erst|erstens|hinterher|im anschluss|im ersten schritt|im letzten schritt|"
       "im nächsten schritt|jetzt|nachher|nun|schließlich|sodann|zu guter letzt|zuerst|zuletzt|"
       "zum abschluss|zum schluss|zunächst|zweitens"},
      {&ClosedWords::german_sequencing_phrase_openers,
       "abschließend|als|anschließend|danach|dann|daraufhin|drittens|erst|erstens|hinterher|im|"
       "jetzt|nachher|nun|schließlich|sodann|zu|zuerst|zuletzt|zum|zunächst|zweitens"},
      {&ClosedWords::german_sequencing_adverbs_before_command,
       "dann|jetzt|nun|zuerst"},
      {&ClosedWords::german_adverbs_before_count,
       "auch|dann|dort|hier|jetzt|nun|nur"},
      {&ClosedWords::german_pronouns_after_verb,
       "du|er|es|ich|ihr|man|sie|wir"},
      {&ClosedWords::german_pronouns_of_no_noun,
       "ihnen|ihr|sie"},
      {&ClosedWords::german_plural_subjects,
       "ihr|sie|wir"},
      {&ClosedWords::german_sie_and_ihnen,
       "ihnen|sie"},
      {&ClosedWords::german_ihr_forms,
       "ihr|ihre|ihrem|ihren|ihrer|ihres"},
      {&ClosedWords::german_werden_forms_and_zu,
       "werden|werdet|wird|wirst|würde|würden|zu"},
      {&ClosedWords::german_werden_present,
       "werden|wird"},
      {&ClosedWords::german_status_auxiliaries_of_times,
       "haben|hat|hatte|hatten|ist|sind|war|waren|wurde|wurden"},
      {&ClosedWords::german_plural_finite_auxiliaries,
       "durften|dürfen|haben|hatten|hätten|konnten|können|könnten|mussten|möchten|müssen|müssten|"
       "sind|sollen|sollten|waren|werden|wollen|wollten|wurden|wären|würden"},
      {&ClosedWords::german_singular_finite_auxiliaries,
       "darf|durfte|hat|hatte|hätte|ist|kann|konnte|könnte|muss|musste|möchte|müsste|soll|sollte|"
       "war|will|wird|wollte|wurde|wäre|würde"},
      {&ClosedWords::german_modals,
       "darf|darfst|durfte|durften|dürfen|dürft|dürfte|dürften|kann|kannst|konnte|konnten|können|"
       "könnt|könnte|könnten|mag|muss|musst|musste|mussten|möchte|möchten|möchtest|möchtet|mögen|"
       "müssen|müsst|müsste|müssten|soll|sollen|sollst|sollt|sollte|sollten|will|willst|wollen|"
       "wollt|wollte|wollten"},
      {&ClosedWords::german_words_after_command_verb,
       "alle|bitte|das|dein|deine|deinem|deinen|dem|den|der|dich|die|diese|diesen|dieses|ein|"
       "eine|einen|es|mich|mir|uns"},
      {&ClosedWords::german_articles_of_no_feminine,
       "das|dem|den|des|diesem|diesen|dieses|ein|einem|einen|eines|jedem|jeden|kein|keinem|"
       "keinen|keines"},
      {&ClosedWords::german_articles_of_subjects,
       "das|der|die|ein|eine"},
      {&ClosedWords::german_articles_of_masculine_subjects,
       "der|dieser|jeder|jener|mancher|solcher|welcher"},
      {&ClosedWords::german_plural_determiners,
       "deine|der|die|diese|dieser|eure|ihre|keine|meine|seine|unsere|welche"},
      {&ClosedWords::german_plural_quantifiers,
       "alle|allen|aller|beide|beiden|einige|einigen|mehrere|mehreren|sämtliche|sämtlichen|viele|"
       "vielen|wenige|wenigen"},
      {&ClosedWords::german_singular_determiners,
       "das|dem|des|diesem|dieses|jedem|jeden|jeder|jedes|keinem|keines"},
      {&ClosedWords::german_feminine_one,
       "eine|einer"},
      {&ClosedWords::german_ein_and_eine,
       "ein|eine"},
      {&ClosedWords::german_indefinite_objects,
       "ein|eine|einen|kein|keinen"},
      {&ClosedWords::german_indefinite_datives,
       "einem|einer|eines"},
      {&ClosedWords::german_determiners_before_count_adjective,
       "alle|allen|aller|das|deine|deinen|dem|den|der|des|die|diese|diesen|dieser|dieses|eine|"
       "einem|einen|einer|eines|euch|eure|ihnen|ihre|ihren|jede|jeden|jeder|jene|jenen|keine|"
       "keinem|keinen|keiner|meine|meinen|seine|seinen|sich|sie|uns|unsere|unseren|welche|"
       "welchen|wir"},
      {&ClosedWords::german_das_dies,
       "das|dies|dieses"},
      {&ClosedWords::german_das_dies_alles,
       "alles|das|dies|dieses"},
      {&ClosedWords::german_clause_joiners,
       "oder|und"},
      {&ClosedWords::german_coordinating_conjunctions,
       "aber|oder|und"},
      {&ClosedWords::german_main_clause_conjunctions,
       "aber|denn|oder|sondern|und"},
      {&ClosedWords::german_clause_openers_before_passive,
       "aber|bevor|damit|dass|denn|falls|nachdem|ob|oder|sobald|sondern|und|weil|wenn|während"},
      {&ClosedWords::german_object_clause_words,
       "da|dass|ist|kann|konnte|konnten|können|nicht|ob|sind|weil|wenn|werden|wurde"},
      {&ClosedWords::german_tail_prepositions,
       "ab|als|am|an|auf|aufgrund|aus|außerhalb|bei|beim|bis|durch|für|gegen|gemäß|hinter|im|in|"
       "innerhalb|ins|laut|mit|nach|neben|per|seit|statt|trotz|um|unter|via|vom|von|vor|wegen|"
       "während|zu|zum|zur|zwischen|über"},
      {&ClosedWords::german_leading_directions,
       "binnen|für|in|nach|noch|seit|von|vor"},
      {&ClosedWords::german_negations,
       "fehlgeschlagen|gescheitert|kein|keine|keinem|keinen|keiner|keines|nein|nicht|nie|niemals|"
       "ohne"},
      {&ClosedWords::german_frequency_adverbs,
       "immer|nie|niemals"},
      {&ClosedWords::german_words_of_time_ahead,
       "bald|demnächst|künftig|morgen|nächste|nächsten|nächster|nächstes|später|zukünftig|"
       "übermorgen"},
      {&ClosedWords::german_time_openers,
       "abends|anschließend|bald|danach|dann|heute|jede|jeden|jeder|jedes|jetzt|monatlich|morgen|"
       "morgens|nachts|nun|sofort|später|stündlich|täglich|wöchentlich|zuerst"},
      {&ClosedWords::german_closed_words_of_no_name,
       "aber|alle|auf|aus|bitte|dann|das|dem|den|der|des|die|dies|diese|diesen|dieser|dieses|du|"
       "ein|eine|einem|einen|einer|eines|er|es|für|ich|ihr|ihre|ihrem|ihren|ihrer|ihres|im|in|"
       "jetzt|kein|keine|man|mit|neu|neue|neuen|neues|nun|oder|sie|und|von|wenn|wir"},
      {&ClosedWords::german_predicate_leads,
       "als|bin|bist|bleibe|bleiben|bleibst|bleibt|blieb|blieben|geblieben|gewesen|geworden|ist|"
       "sei|seid|sein|sind|war|waren|warst|wart|werde|werden|werdet|wird|wirst|wurde|wurden|"
       "wurdest|wäre|wären"},
      {&ClosedWords::german_auxiliaries,
       "bin|bist|gewesen|geworden|habe|haben|habt|hast|hat|hatte|hatten|hattest|hattet|hätte|"
       "hätten|hättest|hättet|ist|sei|seid|sein|sind|war|waren|warst|wart|werde|werden|werdet|"
       "wird|wirst|worden|wurde|wurden|wurdest|wurdet|wäre|wären|würde|würden|würdest|würdet"},
      {&ClosedWords::german_determiners,
       "alle|allen|aller|alles|am|ans|aufs|beim|das|dein|deine|deinem|deinen|deiner|deines|dem|"
       "den|der|des|die|diese|diesem|diesen|dieser|dieses|ein|eine|einem|einen|einer|eines|etwas|"
       "euer|eure|eurem|euren|eurer|eures|ihr|ihre|ihrem|ihren|ihrer|ihres|im|ins|jede|jedem|"
       "jeden|jeder|jedes|jene|jenem|jenen|jener|jenes|kein|keine|keinem|keinen|keiner|keines|"
       "manche|manchem|manchen|mancher|manches|mehr|mein|meine|meinem|meinen|meiner|meines|"
       "nichts|sein|seine|seinem|seinen|seiner|seines|solche|solchem|solchen|solcher|solches|"
       "unser|unsere|unserem|unseren|unserer|unseres|viel|viele|vielen|vom|welche|welchem|"
       "welchen|welcher|welches|wenig|wenige|wenigen|zum|zur"},
      {&ClosedWords::german_clause_openers_with_subject,
       "bevor|damit|dass|du|er|es|falls|ich|ihr|jemand|man|nachdem|niemand|ob|obwohl|seit|"
       "seitdem|sie|sobald|sodass|solange|was|weil|welche|welcher|welches|wenn|wer|wir|während"},
      {&ClosedWords::german_prepositions_with_article,
       "am|ans|aufs|beim|im|ins|vom|zum|zur"},
      {&ClosedWords::german_separable_particles,
       "ab|an|auf|aus|bei|ein|fest|fort|heim|her|heran|herauf|heraus|herein|herunter|hin|hinauf|"
       "hinaus|hinein|hinunter|hoch|los|mit|nach|nieder|um|vor|vorbei|weg|weiter|wieder|zu|"
       "zurück|zusammen"},
      {&ClosedWords::german_prefixes_before_ge,
       "ab|an|auf|aus|bei|ein|fest|frei|her|hin|los|mit|nach|um|vor|weg|zu|zurück"},
      {&ClosedWords::state_joining_words,
       "oder|or"},
      {&ClosedWords::number_sign_words,
       "no|nr"},
      {&ClosedWords::words_after_count_of_no_noun,
       "aus|bis|mal|oder|of|times|und|von"},
      {&ClosedWords::articles_after_state_word,
       "a|all|an|das|dem|den|der|des|die|diese|diesem|diesen|dieser|ein|eine|einem|einen|einer|"
       "ihr|ihre|ihren|its|my|that|the|this|your"},
      {&ClosedWords::articles,
       "a|an|das|dem|den|der|des|die|ein|eine|einem|einen|einer|eines|the"},
      {&ClosedWords::sense_words_of_no_verb,
       "sich|to"},
      {&ClosedWords::clause_break_words,
       "and|dann|oder|or|sowie|then|und"},
      {&ClosedWords::words_beside_command_verb,
       "bitte|do|don't|einfach|erst|finally|first|jetzt|just|never|next|nicht|nie|niemals|not|now|"
       "nun|please|simply|zuerst"},
      {&ClosedWords::passive_clause_words,
       "aber|after|als|and|because|before|bevor|but|da|dass|es|how|if|nachdem|ob|oder|or|since|"
       "that|there|und|unless|until|warum|weil|wenn|what|when|where|whether|which|while|who|why|"
       "wie|während"},
      {&ClosedWords::status_verbs,
       "are|be|been|being|can|could|darf|did|do|does|haben|had|has|hat|hatte|have|is|ist|kann|"
       "konnte|konnten|können|may|might|muss|must|shall|should|sind|soll|war|waren|was|werden|"
       "were|will|wird|worden|would|wurde|wurden"},
      {&ClosedWords::noun_openers,
       "a|all|alle|an|any|das|dem|den|der|des|die|diese|diesem|diesen|dieser|dieses|ein|eine|"
       "einem|einen|einer|eines|er|he|her|his|i|ihm|ihn|ihr|it|its|jede|jeder|jedes|man|my|our|"
       "she|sich|sie|some|the|their|these|they|this|those|uns|we|wir|you|your"},
      {&ClosedWords::subject_determiners,
       "a|all|alle|an|any|beide|both|das|der|die|diese|dieser|dieses|each|ein|eine|every|her|his|"
       "its|jede|jeder|jedes|mein|meine|my|our|sein|seine|some|the|their|these|this|those|unser|"
       "unsere|your"},
      {&ClosedWords::weight_words,
       "again|all|alle|alles|also|an|and|any|auch|aus|both|each|ein|einmal|every|everyone|"
       "everything|immer|jede|jeder|jedes|just|less|more|most|muss|must|nichts|niemand|nobody|"
       "none|nothing|nur|oder|off|on|once|only|or|sehr|some|twice|und|very|wieder|zweimal"},
      {&ClosedWords::yes_and_no,
       "ja|nein|no|yes"},
      {&ClosedWords::words_before_stressed_adjective,
       "a|am|an|are|be|been|bin|bist|das|dem|den|der|des|die|ein|eine|einem|einen|einer|eines|"
       "gewesen|is|ist|sei|seid|sein|sind|the|war|waren|warst|wart|was|were|wäre|wären"},
      {&ClosedWords::short_words_of_two_capitals,
       "ab|am|an|at|be|by|da|do|du|er|es|go|he|if|im|in|is|it|ja|me|my|no|ob|of|ok|on|or|so|to|"
       "up|us|we|wo|zu"},
      {&ClosedWords::words_of_no_interface_choice,
       "aber|all|alle|and|any|but|das|dem|den|der|des|die|for|from|für|her|him|his|ihr|ihre|mit|"
       "nicht|noch|nor|not|oder|ohne|per|pro|sein|seine|she|sie|the|them|they|und|via|von|weder|"
       "with|without|you|your|über"},
      {&ClosedWords::sentence_and_clause_end_marks,
       "!|.|:|;|?"},
      {&ClosedWords::sentence_end_marks,
       "!|.|?|…"},
      {&ClosedWords::statement_end_marks,
       "!|."},
      {&ClosedWords::brackets,
       "(|)|[|]|（|）"},
      {&ClosedWords::closing_brackets,
       ")|]|）"},
      {&ClosedWords::printf_count_directives,
       "%d|%i|%ld|%lu|%u|%zu"},
      {&ClosedWords::clause_end_marks,
       "!|)|,|-|.|...|:|;|?|]|–|—|…"},
      {&ClosedWords::quotation_marks,
       "\"|'|«|»|‘|’|‚|“|”|„|‹|›"},
  };
  // clang-format on
  for (const Row& row : kRows) {
    EXPECT_EQ(absl::StrJoin((Closed().*row.set).members(), "|"), row.members)
        << "row " << (&row - kRows);
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
