#include "tools/demo_package/demo_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/types/span.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/corvin/mt/ff_spec.pb.h"
#include "nlp/common/internal/wordid_simple_fingerprint_map.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"
#include "service_messages/translate.pb.h"
#include "tools/demo_package/identifier_testing.h"
#include "translating/native_app/dictionary/labels/label_entries.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/wordshapes.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict::demo {
namespace {

using ::testing::HasSubstr;
namespace L = i18n::languages;

// The cost under which the phrase table gives a key's answer for the whole
// input.
constexpr float kWholeInputCost = -999999.0f;

std::string TempDirectory(const std::string& name);

// One direction of a package wired as the state builder sorts segments:
// direction 1 translates from side B (English).
class Direction {
 public:
  Direction(const std::string& both, const std::string& from,
            uint32_t direction) {
    files_.Add(both);
    files_.Add(from);
    state_.files = files_.areas();
    state_.direction = direction;
    state_.trg_language = direction == 1 ? L::GERMAN : L::ENGLISH;
  }

  // The five checks, then the segment lists.
  bool Check() {
    if (!SanityCheckFiles(state_.files) ||
        !SanityCrossCheckFiles(state_.files) ||
        !ExtractSegments(state_.files, &state_.segments) ||
        !SanityCheckSegments(state_.segments) ||
        !SanityCrossCheckSegments(state_.segments)) {
      return false;
    }
    int encodings = 0;
    for (const SegmentArea& area : state_.segments) {
      const auto* segment = reinterpret_cast<const GenericSegment*>(area.data);
      const uint16_t kind = segment->segment_type;
      const bool source = (kind & 1u) == state_.direction;
      if (kind == kSegEncoding) {
        const auto* encoding =
            reinterpret_cast<const EncodingSegment*>(area.data);
        if (encodings++ == 0) {
          state_.src_encoding = state_.trg_encoding = encoding;
        } else if (state_.direction == 1) {
          state_.src_encoding = encoding;
        } else {
          state_.trg_encoding = encoding;
        }
      } else if (kind >= 4 && kind <= 9) {
        (source ? state_.src_word_segments : state_.trg_segments)
            .push_back(segment);
      } else if (!source && (kind == 12 || kind == 13)) {
        state_.trg_segments.push_back(segment);
        state_.cost_map = reinterpret_cast<const CostMap*>(area.data + 48);
      } else if (!source && (kind == 14 || kind == 15)) {
        state_.trg_segments.push_back(segment);
      } else if (source && (kind == 16 || kind == 17)) {
        state_.translates_segments.push_back(segment);
      }
    }
    return true;
  }

  // The single-term answer before post-processing, or "-" for none.
  std::string Term(const std::string& text) {
    std::string before = "-", after = "-";
    TranslateOneSentenceSTT(state_, text, &before, &after);
    return before;
  }
  std::string TermAfter(const std::string& text) {
    std::string before = "-", after = "-";
    TranslateOneSentenceSTT(state_, text, &before, &after);
    return after;
  }
  // The phrase table of a text's words, split at blanks.
  PhraseTable Phrases(const std::string& text) {
    const std::vector<std::string> words = absl::StrSplit(text, ' ');
    return PhrasesOf(words);
  }
  // The answer of words as a sentence reads them, or "-": unlike the
  // single-term lookup, which folds case, their case chooses the key
  // ("haben Sie", "haben sie").
  std::string Answer(const std::vector<std::string>& words) {
    std::vector<std::string> spellings;
    const PhraseTable table = PhrasesOf(words, &spellings);
    const auto entry = table.find(absl::StrJoin(spellings, " "));
    if (entry == table.end()) return "-";
    for (const DecoderTargetAndCost& candidate : entry->second) {
      if (candidate.cost == kWholeInputCost) return candidate.target;
    }
    return "-";
  }

 private:
  PhraseTable PhrasesOf(const std::vector<std::string>& words,
                        std::vector<std::string>* spellings = nullptr) {
    std::vector<std::string> own;
    if (spellings == nullptr) spellings = &own;
    std::vector<uint32_t> numbers;
    ConvertSourceToInternal(state_, words, spellings, &numbers);
    PhraseTable table;
    TextTranslatePiece(state_, numbers, &table);
    return table;
  }

  writer::DictionaryFiles files_;
  MergedDictState state_;
};

constexpr char kSmallList[] =
    "en\t=\tgood\tadjective\tgut\n"
    "en\t=\tgood morning\tunknown\tGuten Morgen!\n"
    "en\t=\thouse\tnoun\tHaus\n"
    "en\t+\thouse\tnoun\tGeschlecht\n"
    "en\t+\thouse\tverb\tunterbringen\n"
    "en\t=\tgood morning sir\tunknown\tGuten Morgen, mein Herr\n"
    "en\t=\tcaf\xC3\xA9\tnoun\tCaf\xC3\xA9\n"
    "en\t=\teuro\tnoun\t\xE2\x82\xAC\n"
    "de\t=\thund\tnoun\tdog\n"
    "de\t+\thund\tnoun\tdog (animal)\n"
    "de\t~\thund\tnoun\thound\n"
    "de\t~\thund\tnoun\tdog\n"
    "de\t=\tguten morgen\tunknown\tGood morning!\n";

TEST(DemoWordListTest, ParsesHeadwordsWithTheirSenses) {
  auto list = ParseWordList(kSmallList);
  ASSERT_TRUE(list.ok()) << list.status();
  ASSERT_EQ(list->at("en").size(), 6u);
  const Headword& house = list->at("en")[2];
  EXPECT_EQ(house.key, "house");
  EXPECT_EQ(house.answer.translation, "Haus");
  ASSERT_EQ(house.further.size(), 2u);
  EXPECT_EQ(house.further[1].part_of_speech, "verb");
  EXPECT_EQ(list->at("de").size(), 2u);
  const Headword& hund = list->at("de")[0];
  ASSERT_EQ(hund.candidates.size(), 2u);
  EXPECT_EQ(hund.candidates[0].translation, "hound");
  EXPECT_EQ(hund.further.size(), 1u);
}

TEST(DemoWordListTest, MalformedLinesNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"en\t=\tx\tnoun\n", "line 1: expected five"},
      {"en\t=\tx\tnoun\ty\n\nfr\t=\tx\tnoun\ty\n", "line 3: the language"},
      {"en\t+\tx\tnoun\ty\n", "line 1: a further sense without"},
      {"en\t=\tx\tnoun\ty\nen\t+\tz\tnoun\ty\n", "line 2: a further sense"},
      {"en\t~\tx\tnoun\ty\n", "line 1: a candidate without"},
      {"en\t*\tx\tnoun\ty\n", "the kind"},
      {"en\t=\t\tnoun\ty\n", "empty key"},
  };
  for (const auto& c : cases) {
    auto list = ParseWordList(c.text);
    ASSERT_FALSE(list.ok()) << c.text;
    EXPECT_EQ(list.status().code(), absl::StatusCode::kInvalidArgument);
    EXPECT_THAT(std::string(list.status().message()), HasSubstr(c.message));
  }
}

TEST(DemoPackageTest, SingleTermsFromABuiltPackage) {
  auto list = ParseWordList(kSmallList);
  ASSERT_TRUE(list.ok());
  auto files = BuildPackage(*list);
  ASSERT_TRUE(files.ok()) << files.status();

  Direction en_de(files->both, files->from_en, 1);
  ASSERT_TRUE(en_de.Check());
  EXPECT_EQ(en_de.Term("house"), "Haus");
  EXPECT_EQ(en_de.Term("Good morning"), "Guten Morgen!");
  EXPECT_EQ(en_de.Term("good"), "gut");
  EXPECT_EQ(en_de.Term("good morning sir"), "Guten Morgen, mein Herr");
  EXPECT_EQ(en_de.Term("caf\xC3\xA9"), "Caf\xC3\xA9");
  // Only whole inputs: the headwords inside a longer input are no term.
  EXPECT_EQ(en_de.Term("good house"), "-");
  EXPECT_EQ(en_de.Term("morning"), "-");
  // A translation outside the encoding leaves its headword out.
  EXPECT_EQ(en_de.Term("euro"), "-");

  // Without candidate lines the answer and the further senses are the
  // candidates, costing 1, 1.125, 1.25 (codes 8, 9, 10 of the float cost
  // map); the answer follows under the whole-input code. The tags after
  // the 0 are no part of the text.
  const PhraseTable house = en_de.Phrases("house");
  ASSERT_EQ(house.count("house"), 1u);
  std::vector<std::pair<std::string, float>> candidates;
  for (const DecoderTargetAndCost& c : house.at("house")) {
    candidates.emplace_back(c.target, c.cost);
  }
  EXPECT_THAT(candidates,
              ::testing::ElementsAre(::testing::Pair("Geschlecht", 1.125f),
                                     ::testing::Pair("Haus", -999999.0f),
                                     ::testing::Pair("Haus", 1.0f),
                                     ::testing::Pair("unterbringen", 1.25f)));

  Direction de_en(files->both, files->from_de, 0);
  ASSERT_TRUE(de_en.Check());
  EXPECT_EQ(de_en.Term("Hund"), "dog");
  EXPECT_EQ(de_en.TermAfter("Hund"), "Dog");
  EXPECT_EQ(de_en.Term("guten Morgen"), "Good morning!");
  EXPECT_EQ(de_en.Term("house"), "-");
  // Candidate lines replace the senses; the answer stays the whole-input
  // one.
  candidates.clear();
  const PhraseTable hund = de_en.Phrases("hund");
  ASSERT_EQ(hund.count("hund"), 1u);
  for (const DecoderTargetAndCost& c : hund.at("hund")) {
    candidates.emplace_back(c.target, c.cost);
  }
  EXPECT_THAT(candidates,
              ::testing::ElementsAre(::testing::Pair("dog", -999999.0f),
                                     ::testing::Pair("dog", 1.125f),
                                     ::testing::Pair("hound", 1.0f)));
}

// The phrase table's entries of one source span, as (target, cost) pairs.
std::vector<std::pair<std::string, float>> EntriesOf(const PhraseTable& table,
                                                     const std::string& span) {
  std::vector<std::pair<std::string, float>> entries;
  if (auto found = table.find(span); found != table.end()) {
    for (const DecoderTargetAndCost& c : found->second) {
      entries.emplace_back(c.target, c.cost);
    }
  }
  return entries;
}

TEST(DemoPackageTest, WholeInputAnswersLeaveSentenceCandidatesAlone) {
  auto words = ParseWordList(
      "en\t=\tprint\tverb\tabdrucken\n"
      "en\t~\tprint\tverb\tabdrucken\n"
      "en\t~\tprint\tnoun\tDruck\n"
      "en\t=\thouse\tnoun\tHaus\n"
      "en\t+\thouse\tverb\tunterbringen\n"
      "en\t=\tEnglish\tnoun\tEnglisch\n"
      "en\t=\tand\tunknown\tund\n"
      "en\t=\tnew\tadjective\tneu\n"
      "en\t=\tabout\tunknown\t\xC3\xBC" "ber\n"
      "en\t=\topen\tverb\ter\xC3\xB6" "ffnen\n"
      "en\t+\topen\tverb\t\xC3\xB6" "ffnen\n"
      "de\t=\tdrucken\tverb\tprint\n"
      "de\t=\tDrucken\tnoun\tprinting\n");
  ASSERT_TRUE(words.ok()) << words.status();
  auto answers = ParseWordList(
      "# interface wording\n"
      "en\t=\tprint\tunknown\tDrucken\n"
      "en\t=\thouse\tunknown\tGeb\xC3\xA4ude\n"
      "en\t=\tenglish\tunknown\tSprache Englisch\n"
      "en\t=\tURL\tunknown\tAdresse\n"
      // The dictionary's answer is one of the wordings: it stands.
      "en\t=\tnew\tunknown\tNeu\n"
      "en\t=\tabout\tunknown\tInfo\n"
      "en\t+\tabout\tunknown\t\xC3\x9C" "ber\n"
      // A sense in lower case gives the answer's spelling.
      "en\t=\topen\tunknown\t\xC3\x96" "ffnen\n"
      // Spelt like "print": the first answer counts.
      "en\t=\tPrint\tunknown\tdrucken\n"
      "en\t=\tbookmarks\tunknown\tLesezeichen\n"
      "en\t=\tshow hidden barns in the list\tunknown\t"
      "Verborgene Scheunen zeigen\n"
      "de\t=\tDrucken\tunknown\tPrint\n"
      "de\t=\tDrucken als PDF\tunknown\tPrint as PDF\n"
      "de\t=\tdrucken\tunknown\tprint out\n");
  ASSERT_TRUE(answers.ok()) << answers.status();
  ASSERT_TRUE(AddWholeInputAnswers(*answers, &*words).ok());
  auto files = BuildPackage(*words);
  ASSERT_TRUE(files.ok()) << files.status();

  Direction en_de(files->both, files->from_en, 1);
  ASSERT_TRUE(en_de.Check());
  const struct {
    const char* text;
    const char* term;
  } terms[] = {
      {"print", "Drucken"}, {"house", "Geb\xC3\xA4ude"},
      {"English", "Sprache Englisch"}, {"URL", "Adresse"}, {"and", "und"},
      {"new", "neu"}, {"about", "\xC3\xBC" "ber"},
      {"open", "\xC3\xB6" "ffnen"}, {"bookmarks", "Lesezeichen"},
      {"show hidden barns in the list", "Verborgene Scheunen zeigen"},
      {"show hidden barns", "-"},
  };
  for (const auto& t : terms) EXPECT_EQ(en_de.Term(t.text), t.term) << t.text;
  // Inside a longer input the sentence candidates are what they were: the
  // listed ones, or the former answer and senses where none were listed.
  using ::testing::Pair;
  EXPECT_THAT(EntriesOf(en_de.Phrases("print house"), "print"),
              ::testing::ElementsAre(Pair("Druck", 1.125f),
                                     Pair("abdrucken", 1.0f)));
  EXPECT_THAT(EntriesOf(en_de.Phrases("print house"), "house"),
              ::testing::ElementsAre(Pair("Haus", 1.0f),
                                     Pair("unterbringen", 1.125f)));
  // A key of the answers alone serves no sentence.
  EXPECT_THAT(EntriesOf(en_de.Phrases("bookmarks house"), "bookmarks"),
              ::testing::IsEmpty());

  Direction de_en(files->both, files->from_de, 0);
  ASSERT_TRUE(de_en.Check());
  // Whole inputs are found in lower case: the first of the answers spelt
  // "drucken" counts, and the headword's own answer is one of its wordings.
  for (const char* text : {"Drucken", "drucken", "DRUCKEN"}) {
    EXPECT_EQ(de_en.Term(text), "print") << text;
  }
  EXPECT_EQ(de_en.Term("Drucken als PDF"), "Print as PDF");

  auto with_candidate = ParseWordList(
      "en\t=\tprint\tunknown\tDrucken\nen\t~\tprint\tverb\tdrucken\n");
  ASSERT_TRUE(with_candidate.ok());
  const absl::Status status = AddWholeInputAnswers(*with_candidate, &*words);
  EXPECT_EQ(status.code(), absl::StatusCode::kInvalidArgument);
  EXPECT_THAT(std::string(status.message()), HasSubstr("\"print\""));
}

// Running text takes an interface word's catalogue sense first, as the
// dictionaries spell it, and a noun's with its article too; nothing else
// moves.
TEST(DemoPackageTest, CatalogueSensesLeadSentenceCandidates) {
  auto words = ParseWordList(
      "en\t=\tbarn\tnoun\tStadel\n"
      "en\t+\tbarn\tnoun\tscheune\n"
      "en\t=\tthe barn\tnoun\tder Stadel\n"
      "en\t~\tthe barn\tnoun\tder Stadel\n"
      "en\t~\tthe barn\tnoun\tdem Stadel\n"
      "en\t=\ta barn\tnoun\tein Stadel\n"
      "en\t=\tpainted\tunknown\tbemalt\n"
      "en\t~\tpainted\tunknown\tbemalt\n"
      "en\t~\tpainted\tunknown\tgestrichen\n"
      "en\t=\tsilo\tnoun\tGetreidespeicher\n"
      "en\t=\trestore\tverb\trestaurieren\n"
      "en\t+\trestore\tnoun\tWiederherstellung\n"
      "en\t=\tmodified\tunknown\tgeändert\n"
      "en\t=\thay\tnoun\tHeu\n"
      "de\t=\tScheune\tnoun\tbarns\n"
      "de\t+\tScheune\tnoun\tbarn\n"
      "de\t=\tdie Scheune\tnoun\tthe barns\n");
  ASSERT_TRUE(words.ok()) << words.status();
  auto answers = ParseWordList(
      "en\t=\t_txt_ barn\tunknown\t_f_ Scheune\n"
      "en\t=\t_txt_ painted\tunknown\tgestrichen\n"
      // A sense the dictionaries lack; a word they lack; another marker.
      "en\t=\t_txt_ silo\tunknown\t_n_ Silo\n"
      "en\t=\t_txt_ tractor\tunknown\t_m_ Traktor\n"
      // Words the dictionaries read as a verb first, or as no noun.
      "en\t=\t_txt_ restore\tunknown\t_f_ Wiederherstellung\n"
      "en\t=\t_txt_ modified\tunknown\t_f_ Änderung\n"
      "en\t=\t_noun_ hay\tunknown\t_n_ Stroh Stroh stroh\n"
      "de\t=\t_txt_ Scheune\tunknown\t_f_ barn\n");
  ASSERT_TRUE(answers.ok()) << answers.status();
  EXPECT_EQ(TakeCatalogueSenses(*answers, &*words), 4u);
  auto candidates = [&](const char* language, const char* key) {
    std::vector<std::string> out;
    for (const Headword& headword : (*words)[language]) {
      if (headword.key != key) continue;
      for (const Sense& sense : headword.candidates) {
        out.push_back(sense.translation);
      }
    }
    return out;
  };
  using ::testing::ElementsAre;
  EXPECT_THAT(candidates("en", "barn"), ElementsAre("scheune", "Stadel"));
  EXPECT_THAT(candidates("en", "the barn"),
              ElementsAre("die scheune", "der scheune", "der Stadel",
                          "dem Stadel"));
  EXPECT_THAT(candidates("en", "a barn"),
              ElementsAre("eine scheune", "einer scheune", "ein Stadel"));
  EXPECT_THAT(candidates("en", "painted"), ElementsAre("gestrichen", "bemalt"));
  EXPECT_THAT(candidates("en", "silo"), ElementsAre("Silo", "Getreidespeicher"));
  EXPECT_THAT(candidates("en", "hay"), ::testing::IsEmpty());
  EXPECT_THAT(candidates("en", "restore"), ::testing::IsEmpty());
  EXPECT_THAT(candidates("en", "modified"), ::testing::IsEmpty());
  EXPECT_THAT(candidates("de", "Scheune"), ElementsAre("barn", "barns"));
  EXPECT_THAT(candidates("de", "die Scheune"),
              ElementsAre("the barn", "the barns"));
}

// A catalogue sense keeps the part a word plays: it is spelt and labelled
// as the dictionaries' sentence senses give it, not as a label's whole-input
// answer; a participle stays one; a German noun loses the verbs of its
// spelling in small letters; one spelt alike in both numbers leads with
// both, the labels' number first, and reads as a plural after an article
// that says so.
TEST(DemoPackageTest, CatalogueSensesKeepClassAndNumber) {
  auto words = ParseWordList(
      "de\t=\tgestrichen\tparticiple\tdeleted\n"
      "de\t~\tgestrichen\tparticiple\tdeleted\n"
      "de\t=\tbemalt\tverb\tpaints\n"
      "de\t+\tbemalt\tparticiple\tpainted\n"
      "de\t~\tbemalt\tverb\tpaints\n"
      "de\t~\tbemalt\tparticiple\tpainted\n"
      "de\t=\tEimer\tunknown\tpails\n"
      "de\t~\tEimer\tunknown\tpails\n"
      "de\t~\tEimer\tnoun\tpail\n"
      "de\t~\tEimer\tverb\tbuckets\n"
      "de\t=\tder Eimer\tnoun\tthe pails\n"
      "de\t=\tMelker\tnoun\tmilker\n"
      "de\t=\tdie Melker\tnoun\tthe milker\n");
  ASSERT_TRUE(words.ok()) << words.status();
  auto labels = ParseWordList(
      "de\t=\tgestrichen\tunknown\tPainted\n"
      "de\t=\tbemalt\tunknown\tPainted\n");
  ASSERT_TRUE(labels.ok()) << labels.status();
  ASSERT_TRUE(AddWholeInputAnswers(*labels, &*words).ok());
  auto answers = ParseWordList(
      "de\t=\t_txt_ gestrichen\tunknown\tpainted\n"
      "de\t=\t_txt_ bemalt\tunknown\tpainted\n"
      "de\t=\t_txt_ Eimer\tunknown\t_m_ pail pails\n"
      "de\t=\t_txt_ Melker\tunknown\t_m_ milker milkers _pl_\n");
  ASSERT_TRUE(answers.ok()) << answers.status();
  EXPECT_EQ(TakeCatalogueSenses(*answers, &*words), 4u);
  auto candidates = [&](const char* key) {
    std::vector<std::string> out;
    for (const Headword& headword : (*words)["de"]) {
      if (headword.key != key) continue;
      for (const Sense& sense : headword.candidates) {
        out.push_back(
            absl::StrCat(sense.part_of_speech, ":", sense.translation));
      }
    }
    return out;
  };
  using ::testing::ElementsAre;
  EXPECT_THAT(candidates("gestrichen"),
              ElementsAre("participle:painted", "participle:deleted"));
  EXPECT_THAT(candidates("bemalt"),
              ElementsAre("participle:painted", "verb:paints"));
  EXPECT_THAT(candidates("Eimer"), ElementsAre("noun:pail", "unknown:pails"));
  EXPECT_THAT(candidates("der Eimer"),
              ElementsAre("noun:the pail", "noun:the pails"));
  EXPECT_THAT(candidates("die Eimer"), ElementsAre("unknown:the pails"));
  EXPECT_THAT(candidates("Melker"),
              ElementsAre("unknown:milkers", "noun:milker"));
  EXPECT_THAT(candidates("die Melker"),
              ElementsAre("unknown:the milkers", "noun:the milker"));
}

// A command's verb sense is the one the interface wording of a key that
// holds the word says: written as a word, apart or as one, a reflexive
// without "sich"; else one whose stem a word of that wording holds (a noun
// or compound made of it); else the dictionaries' first. A wording of a key
// without the word, or the word only inside another word, chooses nothing.
TEST(DemoPackageTest, VerbSensesOfCommandsTakeTheWordingsVerb) {
  auto senses = ParseWordList(
      "en\t=\t_verbsense_ hush\tverb\tabdämpfen\n"
      "en\t+\t_verbsense_ hush\tverb\tstumm schalten\n"
      "en\t=\t_verbsense_ quit\tverb\tverlassen\n"
      "en\t+\t_verbsense_ quit\tverb\tsich abmelden\n"
      "en\t=\t_verbsense_ steer\tverb\tbeherrschen\n"
      "en\t+\t_verbsense_ steer\tverb\tsteuern\n"
      "en\t=\t_verbsense_ tidy\tverb\tputzen\n"
      "en\t+\t_verbsense_ tidy\tverb\tordnen\n"
      "en\t=\t_verbsense_ back up\tverb\tsichern\n"
      "en\t=\thush\tadjective\tstumm\n");
  ASSERT_TRUE(senses.ok()) << senses.status();
  auto wordings = ParseWordList(
      "en\t=\thush sound\tunknown\tStummschalten\n"
      "en\t=\tquit now\tunknown\tJetzt abmelden\n"
      "en\t=\tcursor steer\tunknown\tCursorsteuerung\n"
      // The word inside another word, and a key without it.
      "en\t=\ttidyness\tunknown\tOrdnung\n"
      "en\t=\tsort\tunknown\tOrdnen\n");
  ASSERT_TRUE(wordings.ok()) << wordings.status();
  EXPECT_EQ(ChooseVerbSenses({&*wordings}, &*senses), 3u);
  std::vector<std::string> kept;
  for (const Headword& headword : (*senses)["en"]) {
    kept.push_back(absl::StrCat(headword.key, ":", headword.answer.translation, ":",
                                headword.further.size()));
  }
  EXPECT_THAT(kept, ::testing::ElementsAre(
                        "_verbsense_ hush:stumm schalten:0", "_verbsense_ quit:sich abmelden:0",
                        "_verbsense_ steer:steuern:0", "_verbsense_ tidy:putzen:0",
                        "_verbsense_ back up:sichern:0", "hush:stumm:0"));
  // Without wordings each keeps its first.
  auto alone = ParseWordList(
      "en\t=\t_verbsense_ hush\tverb\tabdämpfen\n"
      "en\t+\t_verbsense_ hush\tverb\tstumm schalten\n");
  ASSERT_TRUE(alone.ok());
  EXPECT_EQ(ChooseVerbSenses({}, &*alone), 0u);
  EXPECT_EQ((*alone)["en"][0].answer.translation, "abdämpfen");
  EXPECT_TRUE((*alone)["en"][0].further.empty());
}

// A sense that says the other side of a pair than its key takes its key's
// side where the target language holds the word so, and goes where it does
// not; a headword left with no sense goes; a negated sense says the other
// side rightly, and a sense of neither side stays.
TEST(DemoPackageTest, SensesOfTheOtherSideOfAPairAreExchanged) {
  auto words = ParseWordList(
      "en\t=\tmaximum load\tnoun\tMindestlast\n"
      "en\t~\tmaximum load\tnoun\tMindestlast\n"
      "en\t=\tminimum load\tnoun\tMindestlast\n"
      "en\t=\tmaximum yield\tnoun\tMindestertrag\n"
      "en\t=\tmaximum hay\tnoun\tnicht mindestens\n"
      "en\t=\tmaximum barn\tnoun\tGroßscheune\n"
      "de\t=\tMindestlast\tnoun\tmaximum load\n"
      "de\t=\tHöchstlast\tnoun\tmaximum load\n"
      "de\t=\tMinderheit\tnoun\tminority\n");
  ASSERT_TRUE(words.ok()) << words.status();
  auto answers = ParseWordList(
      "en\t=\t_pair_ maximum\tunknown\tmaximum 0 Höchstwert Maximum\n"
      "en\t=\t_pair_ minimum\tunknown\tmaximum 1 Mindestwert Minimum\n"
      "de\t=\t_pair_ Höchstwert\tunknown\tmaximum 0 maximum\n"
      "de\t=\t_pair_ Mindestwert\tunknown\tmaximum 1 minimum\n");
  ASSERT_TRUE(answers.ok()) << answers.status();
  EXPECT_EQ(ExchangeOppositeSenses(*answers, &*words), 4u);
  // The answer, the further senses and the candidates of a headword.
  auto senses = [&](const char* language, const char* key) {
    std::vector<std::string> out;
    const std::vector<Headword>& list = (*words)[language];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Headword& headword) { return headword.key == key; });
    if (found == list.end()) return out;
    out.push_back(found->answer.translation);
    for (const Sense& sense : found->further) out.push_back(sense.translation);
    for (const Sense& sense : found->candidates) out.push_back(sense.translation);
    return out;
  };
  using ::testing::ElementsAre;
  EXPECT_THAT(senses("en", "maximum load"), ElementsAre("Höchstlast", "Höchstlast"));
  EXPECT_THAT(senses("en", "minimum load"), ElementsAre("Mindestlast"));
  // No "Höchstertrag" to say it: the sense goes, and the headword with it.
  EXPECT_THAT(senses("en", "maximum yield"), ::testing::IsEmpty());
  EXPECT_THAT(senses("en", "maximum hay"), ElementsAre("nicht mindestens"));
  EXPECT_THAT(senses("en", "maximum barn"), ElementsAre("Großscheune"));
  EXPECT_THAT(senses("de", "Mindestlast"), ElementsAre("minimum load"));
  EXPECT_THAT(senses("de", "Höchstlast"), ElementsAre("maximum load"));
  EXPECT_THAT(senses("de", "Minderheit"), ElementsAre("minority"));
  // Answers without pairs change nothing.
  auto none = ParseWordList("en\t=\tbarn\tunknown\tScheune\n");
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(ExchangeOppositeSenses(*none, &*words), 0u);
}

TEST(DemoPackageTest, TheModelScoresRelativeFrequencies) {
  auto model = BuildLanguageModel("the dog\nthe cat\n\n");
  ASSERT_TRUE(model.ok()) << model.status();
  EXPECT_EQ(*BuildLanguageModel("the dog\nthe cat\n\n"), *model);
  nlp::AlignedImage block(*model);
  uint64_t used = 0;
  auto lm = OpenApproxMapLanguageModel(const_cast<char*>(block.data()),
                                       block.size(), 8, &used);
  ASSERT_TRUE(lm.ok()) << lm.status();
  EXPECT_EQ((*lm)->metadata().maxorder(), 3);
  WordIdSimpleFingerprintMap ids((*lm)->metadata().fingerprint_vocabinfo());
  const uint32_t the = ids.WordToId("the"), dog = ids.WordToId("dog");
  const struct {
    std::vector<uint32_t> ngram;
    int found;
    double score;
  } cases[] = {
      // Unigrams over the, the, dog, cat, </s>, </s>.
      {{the}, 1, -std::log10(2.0 / 6)},
      {{1}, 1, -std::log10(2.0 / 6)},
      {{0, the}, 2, 0.0},
      {{the, dog}, 2, -std::log10(1.0 / 2)},
      {{0, the, dog}, 3, -std::log10(1.0 / 2)},
      {{the, dog, 1}, 3, 0.0},
      // Backs off to the longest stored ending.
      {{dog, the, dog}, 2, -std::log10(1.0 / 2)},
  };
  for (const auto& c : cases) {
    int found = 0;
    float score = -1;
    EXPECT_TRUE((*lm)->LookupWithBackoff(c.ngram.data(),
                                         static_cast<int>(c.ngram.size()),
                                         &found, &score));
    EXPECT_EQ(found, c.found);
    EXPECT_NEAR(score, c.score, 0.005);
  }
  int found = 0;
  float score = 0;
  const uint32_t xyzzy = ids.WordToId("xyzzy");
  EXPECT_FALSE((*lm)->LookupWithBackoff(&xyzzy, 1, &found, &score));
}

TEST(DemoPackageTest, CorporaAddDecoderOptionsAndModels) {
  auto list = ParseWordList(kSmallList);
  ASSERT_TRUE(list.ok());
  auto files = BuildPackage(*list, Corpora{{"de", "der Hund\nein Haus\n"},
                                           {"en", "the dog\n"}});
  ASSERT_TRUE(files.ok()) << files.status();
  // The model comes first, 8-aligned after the header; the options last.
  for (const auto& [file, model_kind, options_kind] :
       {std::tuple<const std::string*, uint16_t, uint16_t>{
            &files->from_en, kSegTargetLangModelLangA,
            kSegDecoderOptionsLangB},
        {&files->from_de, kSegTargetLangModelLangB, kSegDecoderOptionsLangA}}) {
    EXPECT_EQ(LoadU16(file->data(), kFileHeaderSize), model_kind);
    uint16_t last_kind = 0;
    for (uint32_t at = kFileHeaderSize;
         at + kShortSegmentHeaderSize <= file->size();) {
      const uint16_t kind = LoadU16(file->data(), at);
      if (kind == kSegEnd) break;
      last_kind = kind;
      at += LoadU32(file->data(), at + 8);
    }
    EXPECT_EQ(last_kind, options_kind);
  }
  const std::string directory = TempDirectory("demo_phrase_data");
  ASSERT_TRUE(WritePackage(*files, directory).ok());
  for (const char* source : {"en", "de"}) {
    SCOPED_TRACE(source);
    MergedDictState state;
    ASSERT_TRUE(LoadDictionary(directory + "/merged_dict", source,
                               std::string(source) == "en" ? "de" : "en", "25",
                               &state));
    ASSERT_NE(state.decoder_options.lm, nullptr);
    const DecoderModeOptions& text =
        state.decoder_options.mode_options.at(pagelight::TEXT);
    EXPECT_EQ(text.lm_weight, std::vector<float>({-1.0f, -0.4f, -5.0f}));
    EXPECT_EQ(text.ngram_order, 3);
    EXPECT_EQ(text.preproc_todo, "upp");
    for (const auto& decoder : state.decoders) {
      ASSERT_NE(decoder, nullptr);
      EXPECT_EQ(decoder->feature_messages().size(), 3u);
    }
    UnloadDictionary(&state);
  }
}

TEST(DemoPackageTest, AnEmptyListStillMakesValidFiles) {
  auto files = BuildPackage({});
  ASSERT_TRUE(files.ok()) << files.status();
  Direction en_de(files->both, files->from_en, 1);
  EXPECT_TRUE(en_de.Check());
  EXPECT_EQ(en_de.Term("house"), "-");
}

std::string ReadDemoFile(const std::string& suffix) {
  std::ifstream in(std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict_de_en_25_" +
                       suffix,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(DemoPackageTest, TheBuiltDemoPackageAnswersSingleTerms) {
  const std::string both = ReadDemoFile("both.bin");
  const std::string update = ReadDemoFile("update.bin");
  ASSERT_FALSE(both.empty());
  ASSERT_EQ(update.size(), 48u + 16u);  // the header and an End segment

  Direction en_de(both, ReadDemoFile("from_en.bin"), 1);
  ASSERT_TRUE(en_de.Check());
  EXPECT_EQ(en_de.Term("house"), "Haus");
  EXPECT_EQ(en_de.Term("dog"), "Hund");
  EXPECT_EQ(en_de.Term("book"), "Buch");
  EXPECT_EQ(en_de.Term("good morning"), "Guten Morgen!");
  EXPECT_EQ(en_de.Term("xyzzy"), "-");

  Direction de_en(both, ReadDemoFile("from_de.bin"), 0);
  ASSERT_TRUE(de_en.Check());
  EXPECT_EQ(de_en.Term("Hund"), "dog");
  EXPECT_EQ(de_en.TermAfter("Hund"), "Dog");
  EXPECT_EQ(de_en.Term("Buch"), "book");
  EXPECT_EQ(de_en.TermAfter("Buch"), "Book");
  EXPECT_EQ(de_en.TermAfter("guten Morgen"), "Good morning!");
}

// A pronoun inside a phrase keeps the phrase's lower case: "us" is no
// "US", "ihnen" ("them") no polite "Ihnen" ("you"); a capital stays where
// the phrase's own text writes the polite form ("haben Sie").
TEST(DemoPackageTest, PronounsInsidePhrasesKeepTheirCase) {
  const std::string both = ReadDemoFile("both.bin");
  Direction en_de(both, ReadDemoFile("from_en.bin"), 1);
  ASSERT_TRUE(en_de.Check());
  for (const auto& [phrase, answer] :
       {std::pair{"none of us", "keiner von uns"}, {"both of us", "wir beide"},
        {"all of us", "wir alle"}, {"give us", "gib uns"}}) {
    EXPECT_EQ(en_de.Term(phrase), answer) << phrase;
  }
  Direction de_en(both, ReadDemoFile("from_de.bin"), 0);
  ASSERT_TRUE(de_en.Check());
  for (const auto& [phrase, answer] :
       {std::pair{"keiner von ihnen", "none of them"},
        {"keinen von ihnen", "none of them"}}) {
    EXPECT_EQ(de_en.Term(phrase), answer) << phrase;
  }
  // The polite form only where it is written so.
  EXPECT_EQ(de_en.Answer({"haben", "Sie"}), "have you");
  EXPECT_EQ(de_en.Answer({"haben", "sie"}), "have they");
}

// The demo package through the self-contained loader.

std::string TempDirectory(const std::string& name) {
  const std::string path =
      ::testing::TempDir() + "/" + name + "_" + std::to_string(getpid());
  mkdir(path.c_str(), 0755);
  return path;
}

void CopyDemoFile(const std::string& suffix, const std::string& directory,
                  bool flip_a_byte = false) {
  std::string bytes = ReadDemoFile(suffix);
  ASSERT_FALSE(bytes.empty());
  if (flip_a_byte) bytes[bytes.size() / 2] ^= 0x10;
  ASSERT_TRUE(writer::WriteFileBytes(
                  directory + "/merged_dict_de_en_25_" + suffix, bytes)
                  .ok());
}

class LoadedDemoTest : public ::testing::Test {
 protected:
  // The single-term answer before and after post-processing, "-" for none.
  static std::pair<std::string, std::string> Term(const MergedDictState& state,
                                                  const std::string& text) {
    std::string before = "-", after = "-";
    TranslateOneSentenceSTT(state, text, &before, &after);
    return {before, after};
  }
  // A text through the whole translator, with its success.
  static std::string Translated(const MergedDictState& state,
                                const std::string& from, const std::string& to,
                                const std::string& text) {
    std::string translation;
    offline::service::ExecutionInfo info;
    EXPECT_TRUE(DoTranslate(state, false, from, to, text, true, nullptr,
                            &translation, nullptr, &info, nullptr)
                    .ok())
        << text;
    return translation;
  }
};

// A text and its translation in one direction.
struct DirectedText {
  const char* from;
  const char* to;
  const char* text;
  const char* translation;
};

TEST_F(LoadedDemoTest, TranslatesSingleTermsBothWays) {
  const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
  MergedDictState en_de;
  ASSERT_TRUE(LoadDictionary(prefix, "en", "de", "25", &en_de));
  EXPECT_EQ(Term(en_de, "house").second, "Haus");
  EXPECT_EQ(Term(en_de, "dog").second, "Hund");
  EXPECT_EQ(Term(en_de, "book").second, "Buch");
  EXPECT_EQ(Term(en_de, "good morning").second, "Guten Morgen!");
  EXPECT_EQ(Term(en_de, "xyzzy").first, "-");
  UnloadDictionary(&en_de);

  MergedDictState de_en;
  ASSERT_TRUE(LoadDictionary(prefix, "de", "en", "25", &de_en));
  EXPECT_EQ(Term(de_en, "Hund"), std::make_pair(std::string("dog"),
                                                std::string("Dog")));
  EXPECT_EQ(Term(de_en, "Buch"), std::make_pair(std::string("book"),
                                                std::string("Book")));
  EXPECT_EQ(Term(de_en, "guten Morgen").second, "Good morning!");
  EXPECT_EQ(Term(de_en, "xyzzy").first, "-");
  UnloadDictionary(&de_en);
}

// Single-term answers of common words, as a bilingual reader judges them:
// per direction the 70 most frequent words of the dictionaries' usage
// examples that are keys (two letters or more, no object placeholder such as
// "sb"), each with its acceptable answers ("" where no sense of the word in
// the data has one), and the words once answered with a rare sense.
struct CommonWord {
  const char* key;
  const char* answers;  // "|"-separated
};
const CommonWord kCommonEnglish[] = {
    {"the", "das|der|die"}, {"of", "von"}, {"to", "nach|zu"}, {"in", "in"},
    {"he", "er"}, {"she", "sie"}, {"be", "sein"}, {"for", "für"},
    {"on", "an|auf"}, {"is", "ist"}, {"and", "und"}, {"with", "mit"}, {"it", "es"},
    {"has", "hat"}, {"an", "ein|eine"}, {"have", "haben"}, {"had", "gehabt|hatte"},
    {"at", "an|bei|in|um"}, {"that", "das|dass|daß|der|die|jenes"},
    {"by", "bei|durch|von"}, {"was", "war"}, {"you", "Sie|du|ihr"},
    {"from", "ab|aus|von"}, {"up", "auf|aufwärts|hinauf|hoch|nach oben|oben"},
    {"as", "als|wie"}, {"this", "dies|diese|dieser|dieses"},
    {"one", "Eins|ein|eine|eins"}, {"are", "sind"},
    {"out", "aus|außen|draußen|heraus|hinaus"}, {"your", "Ihr|dein|euer"},
    {"his", "sein|seine"}, {"all", "alle|alles|ganz"}, {"not", "nicht"},
    {"we", "wir"}, {"my", "mein"}, {"into", "in"}, {"her", "ihr|ihre"},
    {"time", "Mal|Zeit"}, {"take", "nehmen"},
    {"off", "ab|aus|ausgeschaltet|entfernt|weg"}, {"do", "machen|tun"},
    {"no", "Nein|nein"}, {"non", "nicht"},
    {"make", "herstellen|machen"}, {"there", "da|dort"},
    {"about", "etwa|ungefähr|über"}, {"been", "gewesen"},
    {"get", "bekommen|erhalten|holen|kriegen"}, {"me", "mich|mir"},
    {"can", "Dose|Kanne|können"}, {"go", "fahren|gehen"}, {"high", "hoch"},
    {"they", "sie"}, {"over", "vorbei|über"}, {"air", "Luft"}, {"what", "was"},
    {"two", "zwei"}, {"give", "geben"}, {"water", "Wasser"},
    {"will", "Wille|werden|wollen"},
    {"put", "legen|setzen|stecken|stellen|tun"},
    {"power", "Energie|Kraft|Leistung|Macht|Strom"}, {"when", "als|wann|wenn"},
    {"were", ""},
    {"down", "abwärts|herunter|hinunter|nach unten|nieder|runter|unten"},
    {"machines", "Maschinen"}, {"under", "unter"}, {"but", "aber|sondern"},
    {"only", "nur"}, {"new", "neu"},
};
const CommonWord kCommonGerman[] = {
    {"die", "the"}, {"der", "the"}, {"in", "in"}, {"ein", "a|an|one"},
    {"mit", "with"}, {"eine", "a|an|one"}, {"sie", "she|they|you"},
    {"er", "he"}, {"das", "that|the"}, {"von", "from|of"}, {"auf", "on|up"},
    {"den", "the"}, {"und", "and"}, {"ich", "I"}, {"zu", "closed|to|too"},
    {"für", "for"}, {"sein", "be|his"}, {"des", "of the"},
    {"sich", "each other|herself|himself|itself|oneself|themselves"},
    {"nicht", "not"}, {"es", "it"}, {"einer", "a|one"}, {"an", "at|by|on|to"},
    {"aus", "from|off|out|out of"}, {"dem", "the"}, {"haben", "have"},
    {"bei", "at|by|near|with"}, {"werden", "be|become|will"},
    {"nach", "according to|after|to|towards"}, {"war", "was"},
    {"als", "as|than|when"}, {"eines", "of a"}, {"dass", "that"},
    {"über", "about|above|across|over|via"}, {"zum", "to the"}, {"zur", "to the"},
    {"wie", "as|how|like"}, {"wir", "we"}, {"durch", "by|through"},
    {"machen", "do|make"}, {"um", "about|around|at|round"},
    {"vor", "ago|before|in front of"}, {"du", "you"},
    {"unter", "among|below|under"}, {"am", "at the|on the"}, {"seine", "his|its"},
    {"mir", "me"}, {"gegen", "against"}, {"noch", "still|yet"},
    {"so", "like this|so|thus"}, {"habe", "have|possessions"}, {"nur", "just|only"},
    {"ohne", "without"}, {"lassen", "leave|let"}, {"wenn", "if|when"},
    {"sache", "matter|thing"}, {"oder", "or"}, {"alle", "all|everyone"},
    {"bis", "by|till|to|until"}, {"gehen", "go|walk"}, {"diese", "these|this"},
    {"zeit", "time"}, {"gut", "good|well"}, {"stehen", "stand"}, {"mich", "me"},
    {"ihr", "her|their|you|your"}, {"was", "what"}, {"aber", "but"},
    {"schon", "already|yet"}, {"man", "one|you"},
};
const CommonWord kNamedEnglish[] = {
    {"man", "Mann"}, {"new", "neu"}, {"see", "sehen"}, {"say", "sagen"},
    {"and", "und"}, {"give", "geben"}, {"take", "nehmen"}, {"under", "unter"},
    {"with", "mit"}, {"monday", "Montag"},
};
const CommonWord kNamedGerman[] = {
    {"gut", "good|well"}, {"groß", "big|great|large|tall"}, {"sehen", "see"},
    {"stuhl", "chair"}, {"mädchen", "girl"}, {"straße", "road|street"},
    {"vielen dank", "thanks a lot"},
};


// The wrong answers among `words`, "key -> answer".
std::vector<std::string> WrongAnswers(const MergedDictState& state,
                                      absl::Span<const CommonWord> words) {
  std::vector<std::string> wrong;
  for (const CommonWord& word : words) {
    std::string answer = "-", unused;
    TranslateOneSentenceSTT(state, word.key, &answer, &unused);
    const std::vector<std::string> answers =
        absl::StrSplit(word.answers, '|', absl::SkipEmpty());
    if (std::find(answers.begin(), answers.end(), answer) == answers.end()) {
      wrong.push_back(absl::StrCat(word.key, " -> ", answer));
    }
  }
  return wrong;
}

TEST_F(LoadedDemoTest, CommonWordsGetTheirCommonSense) {
  const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
  struct Pair {
    const char* from;
    const char* to;
    absl::Span<const CommonWord> named;
    absl::Span<const CommonWord> common;
    // The wrong ones allowed: the senses the dictionaries pick for "at",
    // "off", "high" and "bei", and "were", whose plural past no source
    // pairs with "waren".
    size_t wrong;
  };
  for (const Pair& pair :
       {Pair{"en", "de", kNamedEnglish, kCommonEnglish, 4},
        Pair{"de", "en", kNamedGerman, kCommonGerman, 1}}) {
    MergedDictState state;
    ASSERT_TRUE(LoadDictionary(prefix, pair.from, pair.to, "25",
                               &state));
    EXPECT_THAT(WrongAnswers(state, pair.named), ::testing::IsEmpty());
    const std::vector<std::string> wrong =
        WrongAnswers(state, pair.common);
    EXPECT_LE(wrong.size(), pair.wrong) << absl::StrJoin(wrong, "; ");
    UnloadDictionary(&state);
  }
}

// Everyday sentences through the phrase-based path: verbs agree with their
// subjects, articles and possessives with their nouns and cases, and
// questions and set phrases take their own order ("Wie geht es dir?").
TEST_F(LoadedDemoTest, EverydaySentencesAgree) {
  const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
  const DirectedText cases[] = {
      {"en", "de", "The house is small.", "Das Haus ist klein."},
      {"en", "de", "I have a dog.", "Ich habe einen Hund."},
      {"en", "de", "She reads a book.", "Sie liest ein Buch."},
      {"en", "de", "Do you speak English?", "Sprechen Sie Englisch?"},
      {"en", "de", "The children play in the garden.",
       "Die Kinder spielen im Garten."},
      {"en", "de", "I don't understand.", "Ich verstehe nicht."},
      // The candidate's first word as the model writes it inside sentences
      // ("guten Morgen"): once "Gut Morgen!".
      {"en", "de", "Good morning!", "Guten Morgen!"},
      {"de", "en", "Das Haus ist klein.", "The house is small."},
      {"de", "en", "Sie liest ein Buch.", "She reads a book."},
      {"de", "en", "Wie geht es dir?", "How are you?"},
      {"de", "en", "Meine Schwester wohnt in Hamburg.",
       "My sister lives in Hamburg."},
      {"de", "en", "Die Kinder gehen zur Schule.",
       "The children go to school."},
      {"de", "en", "Wo wohnst du?", "Where do you live?"},
  };
  for (const std::string from : {"en", "de"}) {
    const std::string to = from == "en" ? "de" : "en";
    MergedDictState state;
    ASSERT_TRUE(LoadDictionary(prefix, from, to, "25", &state));
    for (const auto& c : cases) {
      if (c.from != from) continue;
      EXPECT_EQ(Translated(state, c.from, c.to, c.text), c.translation)
          << c.text;
    }
    UnloadDictionary(&state);
  }
}

// Whole interface strings read as Debian's German catalogues word them,
// while a sentence with the same words keeps their sentence senses.
TEST_F(LoadedDemoTest, WholeInterfaceStringsTakeTheCatalogueWording) {
  const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
  const DirectedText whole[] = {
      {"en", "de", "Delete Permanently", "Dauerhaft l\xC3\xB6schen"},
      {"en", "de", "Rename Folder", "Ordner umbenennen"},
      {"en", "de", "Restore from Trash", "Aus dem Papierkorb wiederherstellen"},
      {"de", "en", "Ordner umbenennen", "Rename Folder"},
  }, sentences[] = {
      {"en", "de", "The trash is empty.", "Der M\xC3\xBCll ist leer."},
  };
  for (const std::string from : {"en", "de"}) {
    MergedDictState state;
    ASSERT_TRUE(LoadDictionary(prefix, from, from == "en" ? "de" : "en", "25",
                               &state));
    for (const auto& c : whole) {
      if (c.from == from) EXPECT_EQ(Term(state, c.text).second, c.translation);
    }
    for (const auto& c : sentences) {
      if (c.from != from) continue;
      EXPECT_EQ(Translated(state, c.from, c.to, c.text), c.translation)
          << c.text;
    }
    UnloadDictionary(&state);
  }
}

// Key names are names: no answer of the package is a program's identifier
// ("MonBrightnessUp", or in lower case as a label's sense writes it)
// unless its source holds one. Asks the built package for every
// whole-input answer and label entry of the interface wording it was
// built with.
TEST_F(LoadedDemoTest, NoAnswerIsAnIdentifierUnlessItsSourceIs) {
  const testing::WordingIdentifiers identifiers(LW_DEMO_INTERFACE_WORDS);
  ASSERT_GT(identifiers.keys().size(), 1000u);
  const std::string prefix = std::string(LW_DEMO_PACKAGE_DIR) + "/merged_dict";
  std::vector<std::string> named;
  for (const std::string from : {"en", "de"}) {
    MergedDictState state;
    ASSERT_TRUE(LoadDictionary(prefix, from, from == "en" ? "de" : "en", "25",
                               &state));
    for (const auto& [language, key] : identifiers.keys()) {
      if (language != from) continue;
      // A label entry's answer words are senses and forms of its word,
      // each an answer; a whole input's answer is one.
      absl::string_view source = key;
      std::vector<std::string> answers;
      const std::string marker = key.substr(0, key.find(' '));
      if (marker.size() < key.size() && IsLabelEntryMarker(marker)) {
        source.remove_prefix(marker.size() + 1);
        answers = FindLabelEntry(state, marker, source);
      } else {
        answers.push_back(Term(state, key).first);
      }
      if (identifiers.HoldsIdentifier(source)) continue;
      for (const std::string& answer : answers) {
        if (!IsLabelEntryMarker(answer) && identifiers.NamesAKey(answer)) {
          named.push_back(absl::StrCat(from, " ", key, ": ", answer));
        }
      }
    }
    UnloadDictionary(&state);
  }
  EXPECT_THAT(named, ::testing::IsEmpty());
}

TEST_F(LoadedDemoTest, AFlippedByteFailsTheChecks) {
  const std::string directory = TempDirectory("demo_flipped");
  CopyDemoFile("both.bin", directory);
  CopyDemoFile("from_en.bin", directory, /*flip_a_byte=*/true);
  CopyDemoFile("update.bin", directory);
  MergedDictState state;
  absl::CaptureLogSink capture;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadDictionary(directory + "/merged_dict", "en", "de", "25",
                              &state));
  ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("BAD: LoadDictionary corrupted files."));
  EXPECT_THAT(capture.Messages(), ::testing::Contains("File check failed."));
  EXPECT_FALSE(IsValidDictionary(state));
}

TEST_F(LoadedDemoTest, AMissingDirectionFailsOnlyThatDirection) {
  const std::string directory = TempDirectory("demo_no_from_de");
  CopyDemoFile("both.bin", directory);
  CopyDemoFile("from_en.bin", directory);
  CopyDemoFile("update.bin", directory);
  const std::string prefix = directory + "/merged_dict";
  MergedDictState en_de;
  ASSERT_TRUE(LoadDictionary(prefix, "en", "de", "25", &en_de));
  EXPECT_EQ(Term(en_de, "dog").second, "Hund");
  UnloadDictionary(&en_de);
  MergedDictState de_en;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadDictionary(prefix, "de", "en", "25", &de_en));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("LoadDictionary ReadDictFile from* not OK."));
}

}  // namespace
}  // namespace translating::native_app::mergeddict::demo
