// Everyday sentences through lingoweave-translate on the demo package keep
// their meaning: a negation comes out as a negation both ways, without
// "tun" for an English "do" that only carries it; the commonest words get
// the sense a reader expects; their inflected forms translate; a number's
// unit comes out as written; question words stay question words, and
// "neither ... nor" and "none of" keep their negation; names stand where
// grammar puts a name; requests and the commonest verbs read as a reader
// reads them.
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "examples/translate/program_testing.h"
#include "gtest/gtest.h"
#include "tools/demo_package/demo_package.h"
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
using program_testing::RunOverLines;
using program_testing::RunTranslator;
using ::translating::native_app::mergeddict::testing::MakeTestDirectory;

// The words of a line in lower case, split at blanks and sentence
// punctuation, without the quotes around a quoted word ("'hallo'").
std::vector<std::string> WordsOf(absl::string_view line) {
  std::vector<std::string> words =
      absl::StrSplit(absl::AsciiStrToLower(line), absl::ByAnyChar(" .,!?;:\""),
                     absl::SkipEmpty());
  for (std::string& word : words) {
    if (word.size() > 2 && word.front() == '\'' && word.back() == '\'') {
      word = word.substr(1, word.size() - 2);
    }
  }
  return words;
}

bool HoldsAnyWord(absl::string_view line, const std::set<std::string>& words) {
  for (const std::string& word : WordsOf(line)) {
    if (words.count(word) > 0) return true;
  }
  return false;
}

// Whether the phrase (lower case, words between blanks) stands in the line.
bool HoldsPhrase(absl::string_view line, absl::string_view phrase) {
  const std::string words = absl::StrCat(" ", absl::StrJoin(WordsOf(line), " "), " ");
  return words.find(absl::StrCat(" ", phrase, " ")) != std::string::npos;
}

// Translates the lines in one run; no report may say that a word was
// copied through (a question in the source's order is reported as such,
// which the senses these tests judge do not concern).
std::vector<std::string> TranslateLines(const std::string& from,
                                        const std::string& to,
                                        const std::vector<std::string>& lines) {
  const std::string dir = MakeTestDirectory("meaning_" + from);
  ProgramRun run;
  std::vector<std::string> out = RunOverLines(dir, {"--from", from, "--to", to}, lines, &run);
  for (absl::string_view report : absl::StrSplit(run.err, '\n', absl::SkipEmpty())) {
    EXPECT_FALSE(absl::StrContains(report, "copied") || absl::StrContains(report, "no translation"))
        << report;
  }
  return out;
}

const std::set<std::string> kGermanNegations = {
    "nicht", "nichts", "nie", "niemals", "niemand", "kein", "keine",
    "keinen", "keinem", "keiner", "keines", "nirgends"};
const std::set<std::string> kEnglishNegations = {
    "not", "no", "never", "nobody", "nothing", "none", "nowhere", "neither",
    "nor", "don't", "doesn't", "didn't", "can't", "won't", "isn't", "aren't",
    "wasn't", "weren't", "haven't", "hasn't", "hadn't", "cannot"};
const std::set<std::string> kTun = {"tun", "tue", "tust", "tut", "tat",
                                    "tatest", "taten", "tatet", "getan"};

TEST(TranslateMeaningTest, EnglishNegationsComeOutNegated) {
  // Each negation in several frames: a pronoun or a noun as subject, a
  // question, "a" after it. No "do" is a verb of its own here.
  const std::vector<std::vector<std::string>> frames = {
      {"I don't have a car.", "The children don't play.", "Don't you know?"},
      {"She doesn't like fish.", "The dog doesn't bark.",
       "He doesn't have a dog."},
      {"I didn't buy the car.", "They didn't come.", "My father didn't see it."},
      {"We can't stay.", "My mother can't swim.", "Can't you see?"},
      {"He won't come.", "The children won't sleep.", "I won't go."},
      {"It isn't cold.", "The shop isn't open.", "Isn't it late?"},
      {"They aren't here.", "The children aren't tired.", "We aren't hungry."},
      {"I wasn't there.", "The water wasn't cold.", "It wasn't a problem."},
      {"We weren't tired.", "The shops weren't open.", "You weren't there."},
      {"I haven't seen him.", "We haven't eaten.", "They haven't come."},
      {"She hasn't eaten.", "The train hasn't come.", "He hasn't slept."},
      {"He hadn't slept.", "We hadn't eaten.", "The dog hadn't eaten."},
      {"You shouldn't go.", "Children shouldn't smoke.", "We shouldn't wait."},
      {"I wouldn't go.", "She wouldn't come.", "The car wouldn't start."},
      {"We couldn't sleep.", "The man couldn't swim.", "I couldn't come."},
      {"You mustn't smoke.", "We mustn't wait.", "Children mustn't play here."},
      {"You needn't wait.", "We needn't go.", "She needn't come."},
      {"I do not know.", "He does not work.", "She did not come.",
       "I cannot come."},
      {"I never drink beer.", "My mother never drinks coffee.", "We never sleep."},
      {"I have no money.", "Nobody came.", "I see nothing.", "Nothing happened."},
  };
  std::vector<std::string> sentences;
  for (const auto& group : frames) {
    sentences.insert(sentences.end(), group.begin(), group.end());
  }
  const std::vector<std::string> out = TranslateLines("en", "de", sentences);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_TRUE(HoldsAnyWord(out[i], kGermanNegations))
        << sentences[i] << " -> " << out[i];
    EXPECT_FALSE(HoldsAnyWord(out[i], kTun)) << sentences[i] << " -> " << out[i];
    // Nothing English is left over ("Wir can't bleiben").
    EXPECT_FALSE(HoldsAnyWord(out[i], kEnglishNegations))
        << sentences[i] << " -> " << out[i];
  }
}

TEST(TranslateMeaningTest, GermanNegationsComeOutNegated) {
  const std::vector<std::string> sentences = {
      "Ich verstehe das nicht.", "Das ist nicht gut.", "Sie ist nicht hier.",
      "Ich kenne ihn nicht.",    "Ich habe kein Geld.", "Wir haben keine Kinder.",
      "Er kommt nie.",           "Er trinkt niemals Bier.", "Niemand kommt.",
      "Ich sehe nichts.",        "Er hat nichts gesagt.", "Das Wasser ist nicht kalt.",
  };
  const std::vector<std::string> out = TranslateLines("de", "en", sentences);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_TRUE(HoldsAnyWord(out[i], kEnglishNegations) ||
                HoldsPhrase(out[i], "no one"))
        << sentences[i] << " -> " << out[i];
  }
}

// A line and what its translation must and must not say.
struct Case {
  const char* text;
  std::vector<std::string> expected;  // one of them, lower case
  std::vector<std::string> unexpected;
};

// Translates the cases' lines in one run (none may be reported): each
// holds one of its expected phrases and none of its unexpected ones.
void ExpectPhrases(const std::string& from, const std::string& to,
                   const std::vector<Case>& cases) {
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.text);
  const std::vector<std::string> out = TranslateLines(from, to, lines);
  for (size_t i = 0; i < out.size(); ++i) {
    const Case& c = cases[i];
    bool found = c.expected.empty();
    for (const std::string& phrase : c.expected) found |= HoldsPhrase(out[i], phrase);
    EXPECT_TRUE(found) << c.text << " -> " << out[i];
    for (const std::string& phrase : c.unexpected) {
      EXPECT_FALSE(HoldsPhrase(out[i], phrase)) << c.text << " -> " << out[i];
    }
  }
}

// The commonest words and their inflected forms: each line holds one of
// the expected phrases and none of the senses a reader would not expect.
TEST(TranslateMeaningTest, CommonestWordsHaveTheirEverydaySense) {
  const std::vector<Case> english = {
      {"Hello", {"hallo"}, {"ja"}},
      {"Hello!", {"hallo"}, {"ja"}},
      {"'Hello', she said.", {"hallo"}, {"ja"}},
      {"Goodbye", {"auf wiedersehen", "tschüss"}, {"abschied", "abschiedsgruß"}},
      {"Thanks!", {"danke"}, {}},
      {"We meet at 6 pm.", {"uhr nachmittags", "nachmittags", "abends"},
       {"leichenöffnung", "autopsie"}},
      {"I get up at 6 am.", {"morgens"}, {}},
      {"It is 6 o'clock.", {"6 uhr"}, {}},
      {"Can you help us?", {"uns"}, {"vereinigte", "staaten"}},
      {"I see them.", {"sie"}, {"them"}},
      {"She loves me.", {"mich"}, {}},
      {"We saw him.", {"ihn"}, {}},
      {"It's cold.", {"es ist"}, {"'s"}},
      {"We're tired.", {"wir sind"}, {"we're"}},
      // A contraction's key drops its apostrophe; the plain word keeps its own sense.
      {"They were happy.", {"waren", "wurden"}, {"wir sind"}},
      {"The children were tired.", {"waren", "wurden"}, {"wir sind"}},
      {"I'll go.", {"ich werde"}, {"i'll"}},
      {"That is a fine idea.", {"feine", "feiner", "feines"}, {"geldstrafe", "mahngebühr"}},
      {"I love you.", {"liebe dich"}, {}},
  };
  const std::vector<Case> german = {
      {"das Haus", {"the house"}, {"indoors"}},
      {"der alte Mann", {"the old man"}, {"number"}},
      {"Hallo!", {"hello", "hi"}, {}},
      {"Danke!", {"thank you", "thanks"}, {"cut"}},
      {"Ich komme um 6 Uhr.", {"6 o'clock"}, {}},
      {"Ich gebe ihnen das Buch.", {"them", "you"}, {"ihnen"}},
      {"Kannst du uns helfen?", {"us"}, {"ourselves"}},
      {"Ich helfe dir.", {"you"}, {"director"}},
      {"Die Tür des Hauses ist offen.", {"house"}, {"hauses"}},
      {"Er spielt mit den Hunden.", {"dogs"}, {"hunden"}},
      {"Wir gingen nach Hause.", {"went"}, {"gingen"}},
      {"Du lachst.", {"laugh"}, {"lachst"}},
      {"Er wohnt in der größten Stadt.", {"biggest", "largest"}, {"größten"}},
      {"Er muss gehen.", {"must"}, {"musts"}},
      {"Ich liebe dich.", {"love you"}, {}},
      {"Gestern traf ich Herrn Klein.", {"mr klein"}, {"gentleman", "lord"}},
      {"Frau Müller wohnt hier.", {"mrs müller"}, {"woman", "wife"}},
  };
  for (const auto& [from, to, cases] :
       {std::make_tuple("en", "de", &english), std::make_tuple("de", "en", &german)}) {
    ExpectPhrases(from, to, *cases);
  }
}

// A listed name where a bare singular noun cannot stand, opening a sentence or after a verb or
// preposition, and followed by a verb or the clause's end, is kept and not
// reported; with a determiner, after "ist" or "als", it is the noun. A
// capital after an opening quotation mark opens the quotation.
TEST(TranslateMeaningTest, NamesStandWhereGrammarPutsThem) {
  const std::vector<Case> english = {
      {"Bill works in a shop.", {"bill"}, {"rechnung"}},
      {"Grant said that the shop was open.", {"grant"}, {"gewähren", "zuschuss"}},
      {"Sue and I play cards.", {"sue"}, {"klagen", "verklagen"}},
      {"Jack closes the window.", {"jack"}, {"wagenheber"}},
      {"Miller's car is red.", {"miller's"}, {"müller"}},
      {"Will you help me?", {"helfen"}, {"will"}},
      {"She said \"Good night\".", {"gute nacht"}, {"good"}},
  };
  const std::vector<Case> german = {
      {"Koch arbeitet heute im Garten.", {"koch"}, {"cook"}},
      {"Gestern hat Fischer angerufen.", {"fischer"}, {"fisherman"}},
      {"Ich spreche mit Weber.", {"weber"}, {"weaver"}},
      {"Heute besucht uns Schneider.", {"schneider"}, {"tailor"}},
      {"Ich gebe Bauer das Buch.", {"bauer"}, {"farmer"}},
      {"Der Koch arbeitet.", {"cook"}, {"koch"}},
      {"Er ist Koch.", {"cook"}, {"koch"}},
      {"Er arbeitet als Koch.", {"cook"}, {"koch"}},
      {"Mach das Fenster zu.", {"close", "shut"}, {"mach"}},
      {"Er sagte „Gute Nacht“.", {"„good night“"}, {"gute"}},
  };
  ExpectPhrases("en", "de", english);
  ExpectPhrases("de", "en", german);
}

// "bitte" in a request is "please" and "please" is "bitte", wherever in
// the sentence they stand; the imperatives of the everyday verbs
// translate, and a separable verb's particle at the clause's end goes with
// its verb, while a particle's letters before more of the clause are the
// preposition they spell. The commonest verbs take the sense texts use
// most (a reflexive "uns" after "treffen"), idioms of a word and a verb
// read whole, and "left" and "right" after a verb of motion, in its forms
// and after a subject or a modal, are ways.
TEST(TranslateMeaningTest, RequestsAndEverydayVerbs) {
  const std::vector<Case> german = {
      {"Trink bitte deinen Tee.", {"drink please", "please drink"}, {"ask", "beg"}},
      {"Schick mir bitte eine Nachricht.", {"send me please", "please send me"},
       {"ask"}},
      {"Bitte zeig mir das Bild.", {"please show me", "show me please"}, {"ask"}},
      {"Schreib mir einen Brief, bitte.", {"please"}, {"ask", "beg"}},
      {"Der Film fängt um acht an.", {"starts", "begins"}, {"an", "catches"}},
      {"Er ruft seine Schwester an.", {"calls", "phones", "rings"}, {"an"}},
      {"Wann stehst du morgen auf?", {"gets up", "get up"}, {"auf", "stand"}},
      {"Der Bus kommt um neun Uhr.", {"comes", "arrives"}, {"perish"}},
      {"Wir treffen uns im Park.", {"we meet"}, {"hit", "afflict"}},
      {"Ich heiße Anna.", {"am called", "my name is"}, {"mean"}},
      {"Sie glaubt, dass er recht hat.", {"is right"}, {"rakes", "rake"}},
      {"Obwohl es kalt ist, gehen wir.", {"although", "though"}, {"when"}},
  };
  const std::vector<Case> english = {
      {"He turns right after the bridge.", {"rechts"}, {"recht", "richtig"}},
      {"We went right at the lights.", {"rechts"}, {"recht", "richtig"}},
      {"You must turn left here.", {"links"}, {"ließ"}},
      {"You go left and I go right.", {"links"}, {"ließ"}},
      {"You go left and I go right.", {"rechts"}, {"recht", "richtig"}},
      {"The door on the right is open.", {"rechts"}, {"recht"}},
      {"Hand me the towel, please.", {"bitte"}, {"gefallen", "erfreuen"}},
      {"Would you please carry my bag?", {"bitte"}, {"gefallen", "erfreuen"}},
  };
  ExpectPhrases("de", "en", german);
  ExpectPhrases("en", "de", english);
}

// A form that is both a past participle and a finite verb reads by its
// clause: with "haben", "sein" or "werden" at the clause's end it is the
// participle, elsewhere the finite verb.
TEST(TranslateMeaningTest, ParticiplesReadByTheirClause) {
  ExpectPhrases(
      "de", "en",
      {
          {"Das Fahrrad gehört meiner Schwester.", {"belongs"}, {"heard"}},
          {"Wem gehört der Schlüssel?", {"belongs"}, {"heard"}},
          {"Wir haben die Musik gehört.", {"heard"}, {"belongs"}},
          {"Er weiß, dass sie es gehört hat.", {"heard"}, {"belongs"}},
          {"Ich habe gehört, dass das Haus ihm gehört.", {"heard"}, {}},
          {"Ich habe gehört, dass das Haus ihm gehört.", {"belongs"}, {}},
          {"Sie bezahlt das Essen.", {"pays"}, {"paid"}},
          {"Sie hat das Essen bezahlt.", {"paid"}, {"pays"}},
          {"Die Rechnung muss bezahlt werden.", {"paid"}, {"pays"}},
      });
}

// A number's unit symbol comes out exactly as written, with the source's
// blank or none between them, and counts as translated: no "mark" for "m",
// no "B" for "h", no "left" for "l".
TEST(TranslateMeaningTest, QuantitiesKeepTheirUnitsAsWritten) {
  struct Case {
    const char* text;
    const char* kept;
  };
  const std::vector<Case> german = {
      {"Der Zaun ist 2 m hoch.", "2 m high"},
      {"Wir brauchen 3 l Wasser.", "3 l water"},
      {"Er kaufte 250g Butter.", "250g butter"},
      {"Er wiegt 80kg.", "80kg."},
      {"Der Koffer wiegt 12,5 kg.", "12,5 kg."},
      {"Das Glas fasst 0,5 l.", "0,5 l."},
      {"Das Kabel ist 1.5m lang.", "1.5m long"},
      {"Die Strecke ist 1.000 km lang.", "1.000 km long"},
      {"Der Zug f\u00E4hrt 300 km/h.", "300 km/h."},
      {"Der Garten misst 75 m\u00B2.", "75 m\u00B2."},
      {"Die Fahrt dauert 4 h.", "4 h."},
      {"Das Netz liefert 230 V.", "230 V."},
      {"Der Motor leistet 75 kW.", "75 kW."},
  };
  const std::vector<Case> english = {
      {"The tower is 50 m tall.", "50 m "},
      {"Add 2 l of water.", "2 l "},
      {"He weighs 80kg.", "80kg."},
      {"The board is 2.5 cm thick.", "2.5 cm "},
      {"The car reached 180 km/h.", "180 km/h."},
      {"The speed is 3 m/s.", "3 m/s."},
      {"Wait 30 s.", "30 s."},
      {"The disk has 500 GB of space.", "500 GB "},
      {"The cable carries 10 mA.", "10 mA."},
      {"The hole is 4 mm wide.", "4 mm "},
      {"The pipe is 3 in.", "3 in."},
      {"He is 5 ft 10 in tall.", "5 ft 10 in "},
      {"The truck carries 12 t of sand.", "12 t "},
      {"The room has 20 m\u00B2 of floor.", "20 m\u00B2 "},
  };
  for (const auto& [from, to, cases] :
       {std::make_tuple("de", "en", &german), std::make_tuple("en", "de", &english)}) {
    std::vector<std::string> lines;
    for (const Case& c : *cases) lines.push_back(c.text);
    const std::vector<std::string> out = TranslateLines(from, to, lines);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_TRUE(absl::StrContains(out[i], (*cases)[i].kept))
          << (*cases)[i].text << " -> " << out[i];
    }
  }
}

// Unit letters where no number stands before them are letters, kept as
// written, and "in" before a word stays a preposition after a number too.
TEST(TranslateMeaningTest, UnitLettersWithoutANumberStayWords) {
  const std::vector<std::string> english = {
      "I have 2 in the car.", "We keep 2 in the garden.",
      "The letter m is small.", "Press t to start."};
  const std::vector<std::string> out = TranslateLines("en", "de", english);
  ASSERT_EQ(out.size(), 4u);
  // "in the" read as one preposition phrase.
  EXPECT_TRUE(HoldsPhrase(out[0], "2 im auto")) << out[0];
  EXPECT_TRUE(HoldsPhrase(out[1], "2 im garten")) << out[1];
  // A letter alone is a letter, kept as written: no unit's word
  // ("Meter", "Tonne") and no word the package spells so.
  EXPECT_TRUE(HoldsAnyWord(out[2], {"m"})) << out[2];
  EXPECT_TRUE(HoldsAnyWord(out[3], {"t"})) << out[3];
  EXPECT_FALSE(HoldsAnyWord(out[2], {"Meter", "Million"})) << out[2];
  EXPECT_FALSE(HoldsAnyWord(out[3], {"Tonne"})) << out[3];
  const std::vector<std::string> german = {"Der Buchstabe m ist klein.",
                                           "Der Buchstabe t ist klein."};
  for (const std::string& line : TranslateLines("de", "en", german)) {
    EXPECT_TRUE(HoldsAnyWord(line, {"m", "t"})) << line;
    EXPECT_FALSE(HoldsAnyWord(line, {"mark", "tea", "Tee"})) << line;
  }
}

const std::vector<std::string> kGermanArticles = {"der", "die", "das", "den",
                                                  "dem"};

// Question words of every kind come out as question words where they open
// a question, after a preposition and in an indirect question, never as an
// article; "which" and "whose" take the noun after them, "when" before an
// inverted auxiliary is "wann". As relative pronouns and conjunctions they
// keep those senses.
TEST(TranslateMeaningTest, QuestionWordsStayInterrogatives) {
  const std::vector<Case> english = {
      {"Which train goes to Berlin?", {"welcher zug"}, kGermanArticles},
      {"Which shoes are yours?", {"welche schuhe"}, kGermanArticles},
      {"Who lives here?", {"wer"}, kGermanArticles},
      {"Who can help her?", {"wer kann"}, kGermanArticles},
      {"Whom do you love?", {"wen"}, kGermanArticles},
      {"Whose dog is that?", {"wessen hund"}, {}},
      {"Whose books are these?", {"wessen bücher"}, {}},
      {"What does he want?", {"was"}, {"tut", "tun"}},
      {"When does the bus come?", {"wann"}, {"wenn", "tut", "tun"}},
      {"When is the party?", {"wann"}, {"wenn"}},
      {"Where do you work?", {"wo"}, {}},
      {"Why is she sad?", {"warum", "wieso"}, {}},
      {"How is your mother?", {"wie"}, {}},
      {"With whom do you live?", {"mit wem"}, {}},
      {"For whom is the book?", {"für wen"}, {}},
      {"I don't know where she works.", {"wo"}, {}},
      {"I know who lives here.", {"wer"}, kGermanArticles},
      {"I don't know when he comes.", {"wann"}, {"wenn"}},
      // Relative pronouns in the gender of their noun, and the conjunction.
      {"The man who lives here is old.", {"mann der"}, {"wer"}},
      {"The women who work here are nice.", {"frauen die"}, {"wer"}},
      {"A child who sings is happy.", {"kind das"}, {"wer"}},
      {"The book which I read is good.", {"buch das"}, {"welche", "welcher"}},
      {"The man whose car is red lives here.", {"dessen auto"}, {"wessen"}},
      {"The woman whose son works here is nice.", {"deren sohn"}, {"wessen"}},
      {"When he comes, we eat.", {"wenn"}, {"wann"}},
  };
  const std::vector<Case> german = {
      {"Wer wohnt hier?", {"who"}, {}},
      {"Wen siehst du?", {"who", "whom"}, {}},
      {"Wem hilfst du?", {"who", "whom"}, {}},
      {"Wessen Buch liest du?", {"whose book"}, {}},
      {"Was machst du heute?", {"what"}, {}},
      {"Welchen Zug nimmst du?", {"which train", "what train"}, {"who"}},
      {"Mit welchem Bus kommst du?", {"which bus", "what bus"}, {"who"}},
      {"Wo arbeitest du?", {"where"}, {"when"}},
      {"Wohin geht er?", {"where"}, {}},
      {"Woher kommt er?", {"where"}, {}},
      {"Wann kommt sie?", {"when"}, {}},
      {"Warum lachst du?", {"why"}, {}},
      {"Wieso weinst du?", {"why", "how come"}, {}},
      {"Weshalb kommt er nicht?", {"why"}, {}},
      {"Wie viele Bücher hast du?", {"how many"}, {}},
      {"Wie kommst du nach Hause?", {"how"}, {"as", "like"}},
      {"Mit wem sprichst du?", {"with whom", "who"}, {}},
      {"Für wen ist das Buch?", {"for whom"}, {}},
      {"Ich weiß nicht, wo sie wohnt.", {"where"}, {"when"}},
      {"Er fragt, wann wir kommen.", {"when"}, {}},
      // "wie" comparing.
      {"Er ist so groß wie sein Vater.", {"as"}, {"how"}},
      {"Sie singt wie ein Vogel.", {"like", "as"}, {"how"}},
  };
  ExpectPhrases("en", "de", english);
  ExpectPhrases("de", "en", german);
}

// "neither ... nor" and "weder ... noch" keep both their words whatever
// stands between them (a word, an adjective, a noun phrase, a comma), and
// nothing of the source language is left; the closing word elsewhere keeps
// its own sense ("noch" is "still").
TEST(TranslateMeaningTest, NeitherNorKeepsBothNegations) {
  const std::vector<std::string> english_left = {"neither", "nor"};
  const std::vector<std::string> german_left = {"weder", "noch"};
  ExpectPhrases(
      "en", "de",
      {{"I drink neither milk nor juice.", {"weder milch noch saft"}, english_left},
       {"She is neither rich nor famous.", {"weder reich noch berühmt"}, english_left},
       {"We have neither a house nor a car.", {"weder ein haus noch ein auto"},
        english_left},
       {"Neither my brother nor my sister lives here.", {"weder mein bruder noch"},
        english_left},
       {"He eats neither the bread nor the cheese.", {"weder das brot noch"},
        english_left},
       {"Neither does she.", {"sie auch nicht"}, english_left}});
  ExpectPhrases(
      "de", "en",
      {{"Ich esse weder Fleisch noch Fisch.", {"neither meat nor fish"}, german_left},
       {"Das Wetter ist weder warm noch kalt.", {"neither warm nor cold"},
        german_left},
       {"Er hat weder einen Bruder noch eine Schwester.",
        {"neither a brother nor a sister"}, german_left},
       {"Weder der Vater noch die Mutter kam.",
        {"neither the father nor the mother"}, german_left},
       {"Sie trinkt weder Wein, noch Bier.", {"neither wine nor beer"}, german_left},
       {"Ich habe weder Zeit noch Geld, aber ich bin noch jung.",
        {"neither time nor money"}, {"nor young", "weder", "noch"}}});
}

// "none of" before a determiner or a pronoun and "keiner der", "keiner
// meiner" keep their negation both ways, "kein-" in the gender of the noun.
TEST(TranslateMeaningTest, NoneOfKeepsItsNegation) {
  const std::vector<Case> english = {
      {"None of the men came.", {"keiner der männer"}, {"nichts"}},
      {"None of the women laughed.", {"keine der frauen"}, {"nichts"}},
      {"None of the children slept.", {"keines der kinder"}, {"nichts"}},
      {"None of my friends came.", {"keiner meiner freunde"}, {"nichts"}},
      {"None of your books are here.", {"keines deiner bücher"}, {"nichts"}},
      {"None of them came.", {"keiner von ihnen"}, {"nichts"}},
  };
  const std::vector<Case> german = {
      {"Keiner der Männer kam.", {"none of the men"}, {}},
      {"Keine der Frauen lachte.", {"none of the women"}, {}},
      {"Keines der Kinder schlief.", {"none of the children"}, {}},
      {"Ich sprach mit keinem der Lehrer.", {"none of the"}, {}},
      {"Keiner meiner Freunde kam.", {"none of my friends"}, {}},
  };
  ExpectPhrases("en", "de", english);
  ExpectPhrases("de", "en", german);
}

// A pronoun inside a phrase keeps its sense wherever the phrase stands:
// "us" is no "US", "ihnen" ("them") no polite "Ihnen" ("you"), which
// stays polite where it is written so, and a phrase says its pronoun, not
// another one or none.
TEST(TranslateMeaningTest, PronounsInsidePhrasesKeepTheirSense) {
  ExpectPhrases("en", "de",
                {{"Then none of us spoke.", {"keiner von uns"}, {"nichts"}},
                 {"Perhaps both of us are wrong.", {"wir beide"}, {}},
                 {"Yesterday all of us went home.", {"wir alle"}, {"ganz"}},
                 // A preposition and a pronoun say that pronoun, not another
                 // one or a word without it.
                 {"With us the children are safe.", {"mit uns", "bei uns"}, {"mir"}},
                 {"For him the day was long.", {"für ihn"}, {"seinetwillen"}},
                 {"Three of us stayed at home.", {"von uns"}, {"unser"}},
                 {"He came with us.", {"mit uns"}, {"mir"}}});
  ExpectPhrases("de", "en",
                {{"Keiner von ihnen wusste es.", {"none of them"}, {"you"}},
                 {"Warum kam keiner von ihnen?", {"none of them"}, {"you"}},
                 {"Keiner von Ihnen wusste es.", {"you"}, {"them"}},
                 {"Heute hat keiner von Ihnen Zeit.", {"you"}, {"them"}},
                 {"In uns allen steckt ein Kind.", {"us"}, {"eat"}},
                 {"Auf uns wartet niemand.", {"us"}, {"spring"}},
                 {"Der Hund lief zu uns.", {"to us"}, {"resolve"}},
                 {"Sie hat von uns gehört.", {"of us", "from us", "about us"},
                  {"distance"}},
                 {"Wir glauben fest an sie.", {"her", "them"}, {"you", "align"}}});
}

// The engine reads a correlative negation apart with the translation that
// the package gives its two words side by side, in a package of the test's
// own: each closing word of the clause (after a comma too) takes the
// translation's second word, the same word elsewhere its own sense.
TEST(TranslateMeaningTest, CorrelativePairReadsItsKeyApart) {
  const std::string root = MakeTestDirectory("correlative");
  auto list = ::translating::native_app::mergeddict::demo::ParseWordList(
      "de\t=\tweder\tunknown\tneither\n"
      "de\t=\tnoch\tadverb\tstill\n"
      "de\t=\tweder noch\tunknown\tneither\n"
      "de\t~\tweder noch\tunknown\tneither\n"
      "de\t~\tweder noch\tunknown\tneither nor\n"
      "de\t=\tKaffee\tnoun\tcoffee\n"
      "de\t=\tTee\tnoun\ttea\n"
      "en\t=\tneither\tunknown\tkeine\n"
      "en\t=\tnor\tunknown\tund auch nicht\n"
      "en\t=\tneither nor\tunknown\tweder noch\n"
      "en\t=\tcoffee\tnoun\tKaffee\n"
      "en\t=\ttea\tnoun\tTee\n");
  ASSERT_TRUE(list.ok()) << list.status();
  auto files = ::translating::native_app::mergeddict::demo::BuildPackage(
      *list, {{"de", "weder Kaffee noch Tee\n"}, {"en", "neither coffee nor tea\n"}});
  ASSERT_TRUE(files.ok()) << files.status();
  const std::string package = root + "/dict.de_en_25";
  ASSERT_TRUE(std::filesystem::create_directory(package));
  ASSERT_TRUE(
      ::translating::native_app::mergeddict::demo::WritePackage(*files, package)
          .ok());
  for (const auto& [from, to, input, output] :
       {std::make_tuple("de", "en",
                        "weder Kaffee noch Tee noch Kaffee\n"
                        "weder Kaffee, noch Tee\n"
                        "weder Kaffee noch Tee, Tee noch\n"
                        "noch Kaffee\n"
                        "weder noch\n",
                        "neither coffee nor tea nor coffee\n"
                        "neither coffee, nor tea\n"
                        "neither coffee nor tea, tea still\n"
                        "still coffee\n"
                        "neither\n"),
        std::make_tuple("en", "de", "neither coffee nor tea\nnor tea\n",
                        "weder Kaffee noch Tee\nund auch nicht Tee\n")}) {
    const ProgramRun run = RunTranslator(
        MakeTestDirectory("correlative_run"),
        {"--packages", root, "--from", from, "--to", to}, input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, output);
  }
}

}  // namespace
}  // namespace lingoweave::examples
