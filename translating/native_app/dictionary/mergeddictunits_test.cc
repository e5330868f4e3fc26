#include "translating/native_app/dictionary/mergeddictunits.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/pagelight/decoder/pagelight_decoder.h"
#include "translating/native_app/dictionary/mergeddict_testing.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/writer/mergeddictbodies.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using writer::TargetReference;
namespace L = i18n::languages;

TEST(UnitSymbolTest, ClosedCaseSensitiveTable) {
  for (const char* symbol :
       {"m", "km", "cm", "mm", "\u00B5m", "\u03BCm", "nm", "g", "kg", "mg",
        "\u00B5g", "t", "s", "ms", "\u00B5s", "ns", "A", "mA", "V", "kV", "mV",
        "W", "kW", "MW", "GW", "mW", "Wh", "kWh", "MWh", "J", "kJ", "MJ", "Hz",
        "kHz", "MHz", "GHz", "N", "kN", "Pa", "hPa", "kPa", "MPa", "bar",
        "mbar", "K", "mol", "cd", "lx", "lm", "\u03A9", "k\u03A9", "\u2126",
        "h", "min", "d", "l", "L", "ml", "mL", "cl", "dl", "ha", "\u00B0C",
        "\u00B0F", "%", "\u2030", "B", "kB", "KB", "MB", "GB", "TB", "KiB",
        "MiB", "GiB", "bit", "kbit", "Mbit", "Gbit", "dpi", "px", "pt", "mph",
        "ft", "in", "lb", "oz", "qm", "mAh",
        // Powers and quotients.
        "m\u00B2", "m\u00B3", "km\u00B2", "cm\u00B2", "cm\u00B3", "km/h", "m/s",
        "kg/m\u00B3", "Mbit/s", "m/s\u00B2", "g/l"}) {
    EXPECT_TRUE(IsUnitSymbol(symbol)) << symbol;
  }
  // No free combination of prefixes ("am", "pm", "as"), no prefix alone,
  // the table's case only, and one "/" between two symbols.
  for (const char* text :
       {"", "M", "am", "pm", "as", "ps", "k", "\u00B5", "KM", "Km", "mb", "gb",
        "MIN", "Min", "kmh", "/", "km/", "/h", "km/h/s", "m\u00B2\u00B2",
        "\u00B2", "mark", "the", "a", "x", "Std", "Meter", "3m"}) {
    EXPECT_FALSE(IsUnitSymbol(text)) << text;
  }
}

TEST(UnitSymbolTest, NumberTokens) {
  for (const char* token : {"3", "2,5", "2.5", "1.000", "-5", "10:30", "50%",
                            "1/2", "1'000"}) {
    EXPECT_TRUE(IsNumberToken(token)) << token;
  }
  for (const char* token : {"", ".", "-", "3m", "drei", "3rd", "MP3"}) {
    EXPECT_FALSE(IsNumberToken(token)) << token;
  }
}

TEST(UnitSymbolTest, WordsWithDigitsAreNoNumbersNorOrdinals) {
  for (const char* token : {"v2", "MP3", "x86_64", "H2O", "4K", "3m", "1990s",
                            "v2.0", "COVID-19", "2nds"}) {
    EXPECT_TRUE(IsWordWithDigits(token)) << token;
  }
  for (const char* token : {"", "dog", "3", "2,5", "10:30", "1st", "2nd",
                            "23RD", "11th", "-"}) {
    EXPECT_FALSE(IsWordWithDigits(token)) << token;
  }
}

// The tokens of a sentence, split at blanks; the marked token (written
// "[m]") is the one asked about.
struct QuantityCase {
  const char* sentence;
  bool unit;
};

TEST(UnitOfQuantityTest, SymbolsAfterNumbersOrGluedToThem) {
  const std::vector<QuantityCase> cases = {
      // After a number, at the end, before a noun, before punctuation.
      {"Die Wand ist 3 [m] hoch .", true},
      {"The wall is 3 [m] high .", true},
      {"1 [l] Milch", true},
      {"500 [g]", true},
      {"2,5 [kg] Mehl", true},
      {"2.5 [kg] flour", true},
      {"1.000 [km]", true},
      {"in 2 [h] .", true},
      {"7,5 [t] .", true},
      {"50 [%]", true},
      {"20 [\u00B0C]", true},
      {"3 [\u00B5m]", true},
      {"120 [km/h]", true},
      {"80 [m\u00B2] Wohnfl\u00E4che", true},
      {"230 [V.]", true},
      {"300 [K.] Das", true},
      {"3 [m.]", true},
      {"3 [..]", false},
      // Capitals right after a number, in a text not written in capitals.
      {"Loudness : +3 [LKFS]", true},
      {"at 60 [FPS] .", true},
      {"Korrektur -0,7 [LW] anwenden", true},
      {"ICH HABE 2 [HUNDE]", false},
      {"I HAVE 2 [DOGS] !", false},
      // A number and its capitals with no other word are a quantity, cut
      // from a field before its colon or quoted, in either direction.
      {"-2.5 [EV]", true},
      {"-2.5 [EV] :", true},
      {"\" -2.5 [EV] \"", true},
      {"5 [LUFS] :", true},
      {"2 [DOGS] !", true},
      {"I have 2 [Dogs]", false},
      {"a 3 [ABCDEF] b", false},
      {"a [FPS] b", false},
      // A symbol alone in parentheses or brackets after a label.
      {"Delay ( [min] ) :", true},
      {"Breite [ [cm] ]", true},
      {"Size ( [MB] )", true},
      {"( [s] ) Zeit", false},
      {"Zeit ( [s] ]", false},
      {"Option ( [x] )", false},
      {"Name ( [Datei] )", false},
      // Glued to the number.
      {"[3m]", true},
      {"[500g] Zucker", true},
      {"[2,5kg]", true},
      {"[2.5kg]", true},
      {"[120km/h]", true},
      {"[-5\u00B0C]", true},
      {"[24h]", true},
      // A quotient split into three tokens.
      {"120 km [/] h", true},
      {"120 km / [h]", true},
      {"[120km] / h", true},
      {"120km [/] h", true},
      {"10 m / [s\u00B2]", true},
      // Inches only where no word or number follows.
      {"27 [in] .", true},
      {"27 [in]", true},
      {"5 ft 10 [in] tall", true},
      {"5 km 10 [in] a row", false},
      {"I have 2 [in] the car .", false},
      {"5 [in] 10 people", false},
      {"2 [in] 1", false},
      // Not after a number.
      {"[m]", false},
      {"the [m] key", false},
      {"I [in] the car", false},
      {"drei [Meter]", false},
      {"3 [Meter]", false},
      {"3 [M]", false},
      {"6 [am]", false},
      {"6 [pm]", false},
      {"[6] m", false},
      {"km [/] h", false},
      {"3 apples [/] h", false},
      // Glued forms that are no quantities.
      {"[3rd]", false},
      {"[5G]", false},
      {"the [1990s]", false},
      {"[MP3]", false},
      {"[3mx]", false},
  };
  for (const QuantityCase& c : cases) {
    std::vector<std::string> tokens =
        absl::StrSplit(c.sentence, ' ', absl::SkipEmpty());
    size_t marked = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string& token = tokens[i];
      if (token.size() > 2 && token.front() == '[' && token.back() == ']') {
        tokens[i] = token.substr(1, token.size() - 2);
        marked = i;
      }
    }
    ASSERT_LT(marked, tokens.size()) << c.sentence;
    EXPECT_EQ(IsUnitOfQuantity(tokens, marked), c.unit) << c.sentence;
  }
  EXPECT_FALSE(IsUnitOfQuantity({"3", "m"}, 2));
  EXPECT_FALSE(IsUnitOfQuantity({"3", ""}, 1));
}

// A package where the symbols are words of other senses: "m" is "mark",
// "h" is "B", "in" is "in"; "hoch" is "high", the letter "x" "times".
class UnitPackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const EncodingSegment latin = writer::LatinOneByteEncoding();
    dict_.Add(*writer::EncodingBody(latin));
    auto src = writer::WordBody(kSegSharedWordsLangA, 2, latin,
                                {"m", "h", "in", "hoch", "x"});
    ASSERT_TRUE(src.ok());
    auto trg = writer::WordBody(kSegSharedWordsLangB, 2, latin,
                                {"mark", "B", "into", "high", "times"});
    ASSERT_TRUE(trg.ok());
    src_ = src->numbers;
    const std::map<std::string, std::string> senses = {
        {"m", "mark"}, {"h", "B"}, {"in", "into"}, {"hoch", "high"}, {"x", "times"}};
    std::vector<uint32_t> refs(src->nextnum, 0);
    for (const auto& [source, target] : senses) {
      refs[src_.at(source)] = TargetReference(trg->numbers.at(target), 8);
    }
    auto translates = writer::TranslatesBody(kSegTranslatesLangA, 0, refs, 23, 9);
    ASSERT_TRUE(translates.ok());
    dict_.Add(src->segment);
    dict_.Add(*translates);
    dict_.Add(trg->segment);
    dict_.Build(&state_);
    state_.src_lang = "de";
    state_.trg_lang = "en";
    state_.decoder_options.source_language = L::GERMAN;
    state_.decoder_options.target_language = L::ENGLISH;
    DecoderModeOptions& text =
        state_.decoder_options.mode_options[pagelight::TEXT];
    text.pt_weight = -1;
    text.beamsize_cardinality = 100;
    text.beamsize_coverage = 100;
    auto decoder = PagelightDecoder::Create(state_.decoder_options);
    ASSERT_TRUE(decoder.ok()) << decoder.status();
    decoder_ = *std::move(decoder);
  }

  std::vector<uint32_t> NumbersOf(const std::vector<std::string>& tokens) {
    std::vector<std::string> spellings;
    std::vector<uint32_t> numbers;
    ConvertSourceToInternal(state_, tokens, &spellings, &numbers);
    return numbers;
  }

  TestDictionary dict_;
  MergedDictState state_;
  std::map<std::string, uint32_t> src_;
  std::unique_ptr<PagelightDecoder> decoder_;
};

TEST_F(UnitPackageTest, UnitsAfterNumbersAreNoWords) {
  EXPECT_THAT(NumbersOf({"3", "m", "hoch"}), ElementsAre(0, 0, src_.at("hoch")));
  EXPECT_THAT(NumbersOf({"3m", "hoch"}), ElementsAre(0, src_.at("hoch")));
  EXPECT_THAT(NumbersOf({"m", "hoch"}), ElementsAre(src_.at("m"), src_.at("hoch")));
  EXPECT_THAT(NumbersOf({"2", "in", "hoch"}),
              ElementsAre(0, src_.at("in"), src_.at("hoch")));
}

// A kept unit comes out as written and is no untranslated word; the same
// letters elsewhere are translated.
TEST_F(UnitPackageTest, KeptUnitsCountAsTranslated) {
  std::vector<std::string> untranslated;
  EXPECT_EQ(DoTranslateStringVec(state_, decoder_.get(),
                                 {"3", "m", "hoch", "2", "h", "3m", "5", "in"},
                                 &untranslated),
            "3 m high 2 h 3m 5 in");
  EXPECT_THAT(untranslated, IsEmpty());
  EXPECT_EQ(DoTranslateStringVec(state_, decoder_.get(), {"m", "h", "in"},
                                 &untranslated),
            "mark B into");
  EXPECT_THAT(untranslated, IsEmpty());
}

// A unit, or a label's key letter, is copied wherever its letters also
// stand as a word of the sentence, before or after it; that word keeps its
// own translation.
TEST_F(UnitPackageTest, AUnitAndTheSameLettersAsAWordReadApart) {
  const struct {
    std::vector<std::string> tokens;
    const char* translation;
  } cases[] = {
      {{"3", "m", "m"}, "3 m mark"},
      {{"m", "hoch", "3", "m"}, "mark high 3 m"},
      {{"h", "120", "km", "/", "h", "h"}, "B 120 km / h B"},
      {{"5", "ft", "10", "in", ".", "in"}, "5 ft 10 in . into"},
      // A letter alone in brackets after a label is its key, no word;
      // brackets before any word hold a word.
      {{"hoch", "(", "x", ")", "x"}, "high ( x ) times"},
      {{"hoch", "[", "x", "]"}, "high [ x ]"},
      {{"(", "x", ")", "hoch"}, "( times ) high"},
      {{"hoch", "(", "x", "]"}, "high ( times ]"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> untranslated;
    EXPECT_EQ(DoTranslateStringVec(state_, decoder_.get(), c.tokens,
                                   &untranslated),
              c.translation);
    EXPECT_THAT(untranslated, IsEmpty()) << c.translation;
  }
}

}  // namespace
}  // namespace translating::native_app::mergeddict
