// Everyday sentences through lingoweave-translate on the demo package keep
// their meaning: a negation comes out as a negation both ways, without
// "tun" for an English "do" that only carries it; the commonest words get
// the sense a reader expects; their inflected forms translate; a number's
// unit comes out as written; names stand where grammar puts a name;
// requests and the commonest verbs read as a reader reads them.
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
#include "translating/native_app/dictionary/package_testing.h"

namespace lingoweave::examples {
namespace {

using program_testing::ProgramRun;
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

// Translates the lines in one run; the exit code must say that no word was
// copied through.
std::vector<std::string> TranslateLines(const std::string& from,
                                        const std::string& to,
                                        const std::vector<std::string>& lines) {
  const std::string dir = MakeTestDirectory("meaning_" + from);
  const ProgramRun run = RunTranslator(dir, {"--from", from, "--to", to},
                                       absl::StrJoin(lines, "\n") + "\n");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> out = absl::StrSplit(run.out, '\n');
  EXPECT_EQ(out.size(), lines.size() + 1) << run.out;
  out.resize(lines.size());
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

// "bitte" in a request is "please"; the imperatives of the everyday verbs
// translate, and a separable verb's particle at the clause's end goes with
// its verb, while a particle's letters before more of the clause are the
// preposition they spell. The commonest verbs take the sense texts use
// most (a reflexive "uns" after "treffen"), idioms of a word and a verb
// read whole, and "left" and "right" after a verb of motion are ways.
TEST(TranslateMeaningTest, RequestsAndEverydayVerbs) {
  const std::vector<Case> german = {
      {"Komm bitte schnell.", {"come please", "please come"}, {"ask", "beg"}},
      {"Gib mir bitte den Schlüssel.", {"give me please", "please give me"},
       {"ask"}},
      {"Hilf mir bitte.", {"help me please", "please help me"}, {"ask"}},
      {"Ruf mich heute an.", {"call me", "phone me", "ring me"}, {"an"}},
      {"Er ruft seine Schwester an.", {"calls", "phones", "rings"}, {"an"}},
      {"Er steht jeden Tag früh auf.", {"gets up", "get up", "stands up"},
       {"auf"}},
      {"Der Bus kommt um neun Uhr.", {"comes", "arrives"}, {"perish"}},
      {"Wir treffen uns im Park.", {"we meet"}, {"hit", "afflict"}},
      {"Ich heiße Anna.", {"am called", "my name is"}, {"mean"}},
      {"Sie glaubt, dass er recht hat.", {"is right"}, {"rakes", "rake"}},
      {"Obwohl es kalt ist, gehen wir.", {"although", "though"}, {"when"}},
  };
  const std::vector<Case> english = {
      {"Turn right at the church.", {"rechts"}, {"recht"}},
      {"The bank is on the right.", {"rechts"}, {"recht"}},
      {"Go left at the station.", {"links"}, {"ließ"}},
      {"Please sit down.", {"bitte"}, {}},
  };
  ExpectPhrases("de", "en", german);
  ExpectPhrases("en", "de", english);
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
      {"Die Wohnung hat 75 m\u00B2.", "75 m\u00B2."},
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

// Unit letters are words of the package where no number stands before
// them, and "in" before a word stays a preposition after a number too.
TEST(TranslateMeaningTest, UnitLettersWithoutANumberStayWords) {
  const std::vector<std::string> english = {
      "I have 2 in the car.", "We keep 2 in the garden.",
      "The letter m is small.", "Press t to start."};
  const std::vector<std::string> out = TranslateLines("en", "de", english);
  ASSERT_EQ(out.size(), 4u);
  // "in the" read as one preposition phrase.
  EXPECT_TRUE(HoldsPhrase(out[0], "2 im auto")) << out[0];
  EXPECT_TRUE(HoldsPhrase(out[1], "2 im garten")) << out[1];
  // Looked up in the package, not copied as a unit.
  EXPECT_FALSE(HoldsAnyWord(out[2], {"m"})) << out[2];
  EXPECT_FALSE(HoldsAnyWord(out[3], {"t"})) << out[3];
  const std::vector<std::string> german = {"Der Buchstabe m ist klein.",
                                           "Der Buchstabe t ist klein."};
  for (const std::string& line : TranslateLines("de", "en", german)) {
    EXPECT_FALSE(HoldsAnyWord(line, {"m", "t"})) << line;
  }
}

}  // namespace
}  // namespace lingoweave::examples
