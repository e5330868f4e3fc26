#include "nlp/preproc/upp2/universal_preproc_component.h"

#include <cstring>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/preproc/upp2/universal_preproc_contractions.h"
#include "nlp/preproc/upp2/universal_preproc_emoticons.h"
#include "nlp/preproc/upp2/universal_preproc_left_openings.h"
#include "nlp/preproc/upp2/universal_preproc_numbers.h"
#include "nlp/preproc/upp2/universal_preproc_punct_sequence.h"
#include "nlp/preproc/upp2/universal_preproc_right_closings.h"
#include "nlp/preproc/upp2/universal_preproc_symbol_separator.h"
#include "re2/re2.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using ::testing::ElementsAre;

constexpr char kGroup[] =
    "nlp::universal_preprocessor::UniversalPreprocComponent";

TEST(UniversalPreprocComponentTest, GroupListsTheSubComponents) {
  std::vector<std::string> types;
  NLPComponentRegistrarImpl::ListComponents(kGroup, &types);
  std::vector<std::string> expected;
  for (const char* type :
       {"UniversalPreprocAmpersand", "UniversalPreprocContractions",
        "UniversalPreprocDates", "UniversalPreprocEmoticons",
        "UniversalPreprocFinalPunct", "UniversalPreprocIdentity",
        "UniversalPreprocLeftOpenings", "UniversalPreprocNumbers",
        "UniversalPreprocPlaceholder", "UniversalPreprocPunctSequence",
        "UniversalPreprocRightClosings", "UniversalPreprocSegment",
        "UniversalPreprocSymbolSeparator",
        "UniversalPreprocTags", "UniversalPreprocUPP1HyphenSplitter",
        "UniversalPreprocUnits"}) {
    expected.push_back(std::string(kGroup) + "::" + type);
  }
  EXPECT_THAT(types, ::testing::UnorderedElementsAreArray(expected));
  EXPECT_STREQ(NLPComponentRegistrar<UniversalPreprocComponent>::kGroupName,
               kGroup);
}

TEST(UniversalPreprocComponentTest, FlagDefaults) {
  EXPECT_EQ(absl::GetFlag(FLAGS_universal_preproc_todo),
            "left:finalpunct:emoticons:right:punctseq:symboldquot:"
            "symbolbrack:units:num:symbolsep:symbolmisc:symbolcons:"
            "contractions:dates:segment:");
}

TEST(UniversalPreprocComponentDeathTest, CreateInitialisesWithoutSpec) {
  UniversalPreprocComponentFactory factory;
  std::string valid_type;
  std::unique_ptr<UniversalPreprocComponent> numbers(
      factory.Create("UniversalPreprocNumbers", &valid_type));
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(valid_type, "UniversalPreprocNumbers");
  EXPECT_NE(dynamic_cast<UniversalPreprocNumbers*>(numbers.get()), nullptr);
  // Initialised: its pattern cuts a number off Arabic letters.
  const std::list<Token> tokens = {
      Token("\xD8\xB9"
            "12")};
  std::vector<Token> pieces;
  numbers->Tokenize(i18n::languages::ARABIC, tokens, tokens.begin(), &pieces);
  EXPECT_EQ(pieces.size(), 2);
  EXPECT_DEATH(numbers->GetName(), "Check failed: spec_ != nullptr");
  EXPECT_DEATH(numbers->GetShortName(), "Check failed: spec_ != nullptr");

  EXPECT_EQ(factory.Create("NoSuchComponent"), nullptr);
  EXPECT_EQ(factory.Create(":options"), nullptr);
  EXPECT_EQ(factory.CreateNoInitialize("NoSuchComponent"), nullptr);
}

// Overrides nothing.
class BareComponent : public UniversalPreprocComponent {
 public:
  BareComponent() {
    spec_ = std::make_unique<ComponentWorkerSpec>("UniversalPreprocBare/bare");
  }
};

TEST(UniversalPreprocComponentDeathTest, TokenizeMustBeOverridden) {
  BareComponent bare;
  EXPECT_EQ(bare.GetName(), "UniversalPreprocBare");
  EXPECT_EQ(bare.GetShortName(), "bare");
  const std::list<Token> tokens = {Token("x")};
  std::vector<Token> pieces;
  EXPECT_DEATH(
      bare.Tokenize(i18n::languages::ENGLISH, tokens, tokens.begin(), &pieces),
      "You must provide an implementation for component "
      "UniversalPreprocBare");
}

TEST(UniversalPreprocComponentTest, ProcessWideFactories) {
  ComponentFactory<UniversalPreprocComponent>* singleton =
      UniversalPreprocComponentFactory::GetSingletonFactory();
  EXPECT_EQ(singleton, UniversalPreprocComponentFactory::GetSingletonFactory());
  EXPECT_NE(dynamic_cast<UniversalPreprocComponentFactory*>(singleton),
            nullptr);

  std::shared_ptr<ComponentFactory<UniversalPreprocComponent>> first =
      UniversalPreprocComponentFactory::GetSharedFactory();
  std::shared_ptr<ComponentFactory<UniversalPreprocComponent>> second =
      UniversalPreprocComponentFactory::GetSharedFactory();
  EXPECT_EQ(first, second);
  EXPECT_NE(dynamic_cast<UniversalPreprocComponentFactory*>(first.get()),
            nullptr);
  first->CreateComponent("UniversalPreprocIdentity/identity");
  EXPECT_NE(second->GetComponent("identity"), nullptr);
  first.reset();
  second.reset();
  std::shared_ptr<ComponentFactory<UniversalPreprocComponent>> third =
      UniversalPreprocComponentFactory::GetSharedFactory();
  EXPECT_EQ(third->GetComponent("identity"), nullptr);
  EXPECT_TRUE(third->GetShortNames().empty());
}

TEST(UniversalPreprocComponentTest, ClearEmptiesTheCache) {
  UniversalPreprocComponentFactory factory;
  UniversalPreprocComponent* tags =
      factory.CreateComponent("UniversalPreprocTags/tags");
  EXPECT_EQ(tags->GetName(), "UniversalPreprocTags");
  EXPECT_EQ(tags->GetShortName(), "tags");
  EXPECT_EQ(factory.CreateComponent("UniversalPreprocTags/tags"), tags);
  bool cleared = false;
  factory.Clear([&] { cleared = true; });
  EXPECT_TRUE(cleared);
  EXPECT_EQ(factory.GetComponent("tags"), nullptr);
  EXPECT_EQ(factory.GetComponent("UniversalPreprocTags/tags"), nullptr);
  factory.Clear(nullptr);
  UniversalPreprocComponent* again =
      factory.CreateComponent("UniversalPreprocTags/tags");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(factory.GetComponentOrDie("tags"), again);
}

TEST(UniversalPreprocComponentTest, ShortNamesResolveToTheirOwnInstances) {
  UniversalPreprocComponentFactory factory;
  factory.CreateComponent("UniversalPreprocContractions/contractions");
  factory.CreateComponent(
      "UniversalPreprocContractions/contractions_light:"
      "skip_contraction_list=true");
  const auto* full = dynamic_cast<const UniversalPreprocContractions*>(
      factory.GetComponentOrDie("contractions"));
  const auto* light = dynamic_cast<const UniversalPreprocContractions*>(
      factory.GetComponentOrDie("contractions_light"));
  ASSERT_NE(full, nullptr);
  ASSERT_NE(light, nullptr);
  EXPECT_NE(full, light);
  EXPECT_EQ(full->contraction_map().size(), 74);
  EXPECT_TRUE(light->contraction_map().empty());
}

TEST(UniversalPreprocComponentTest, Tables) {
  UniversalPreprocContractions contractions;
  contractions.Initialize("");
  const UniversalPreprocContractions::ContractionMap& map =
      contractions.contraction_map();
  EXPECT_EQ(map.size(), 74);
  EXPECT_EQ(std::strlen(UniversalPreprocContractions::kContractionList), 2113);
  const auto dont = map.find("DON'T");
  ASSERT_NE(dont, map.end());
  EXPECT_EQ(dont->first, "don't");
  EXPECT_EQ(dont->second.separated, "do n't");
  EXPECT_EQ(dont->second.language, i18n::languages::ENGLISH);
  EXPECT_EQ(map.at("cannot").separated, "can not");
  EXPECT_EQ(map.at("Could've").separated, "could 've");
  EXPECT_EQ(map.at("aint").separated, "ai nt");

  EXPECT_THAT(UniversalPreprocEmoticons::kEmoticonStrings,
              ElementsAre(":-)", ":-(", ":-p", ":-P", ";-)", ";-(", ";-p",
                          ";-P", ";-D", ":)", ":(", "(^_^)", "(^_^;)"));

  const std::string puncts = UniversalPreprocPunctSequence::kPuncts;
  EXPECT_EQ(puncts.size(), 58);
  std::string unescaped;
  for (size_t i = 0; i < puncts.size(); i += 2) {
    EXPECT_EQ(puncts[i], '\\');
    unescaped += puncts[i + 1];
  }
  EXPECT_EQ(unescaped, "!@#$%^&*()_-+=[{]};:'<,.>?/\\\"");

  const std::string misc = UniversalPreprocSymbolSeparator::kMiscSymbols;
  int characters = 0;
  for (const char c : misc) characters += (c & 0xC0) != 0x80;
  EXPECT_EQ(characters, 99);
  EXPECT_EQ(misc.size(), 267);

  EXPECT_EQ(UniversalPreprocSymbolSeparator::BuildRegexp(
                UniversalPreprocSymbolSeparator::kBrackets),
            "((\\(+)|(\\)+)|(\\[+)|(\\]+)|(\\<+)|(\\>+)|(\\{+)|(\\}+))");
  EXPECT_EQ(UniversalPreprocSymbolSeparator::GetStringOfFirstBytesOfUTF8(
                UniversalPreprocSymbolSeparator::kConstrained),
            ",\xC2");
  EXPECT_EQ(std::strlen(UniversalPreprocNumbers::kNonWesternCharacters), 249);
}

// The hand-matched runs against the regular expression they stand for, on
// random strings over the set's characters, characters sharing their lead
// bytes, stray UTF-8 bytes and letters.
TEST(UniversalPreprocComponentTest, SymbolRunsAsTheirRegularExpression) {
  std::mt19937 random(149);
  for (const char* set : {UniversalPreprocSymbolSeparator::kBrackets,
                          UniversalPreprocSymbolSeparator::kSeparators,
                          UniversalPreprocSymbolSeparator::kMiscSymbols}) {
    const SymbolRunSeparator separator(set);
    const re2::RE2 pattern(UniversalPreprocSymbolSeparator::BuildRegexp(set));
    ASSERT_TRUE(pattern.ok());
    std::vector<std::string> alphabet = {
        "a", "1", " ", "\xE2", "\x80", "\x88", "\xC2", "\xE2\x80\x9C",
        "\xE2\x84", "\xE2\x99\xAE", "\xE2\x82\xAC", "\xC2\xA2", "(", "!",
        "\xD7\x90"};
    for (absl::string_view rest = set; !rest.empty();) {
      size_t length = 1;
      while (length < rest.size() && (rest[length] & 0xC0) == 0x80) ++length;
      alphabet.emplace_back(rest.substr(0, length));
      rest.remove_prefix(length);
    }
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    for (int trial = 0; trial < 20000; ++trial) {
      std::string text;
      for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
      std::string expected = text;
      const int replaced = re2::RE2::GlobalReplace(&expected, pattern, " \\1 ");
      std::string cut;
      const bool matched = separator.Separate(text, &cut);
      ASSERT_EQ(matched, replaced > 0) << absl::CEscape(text);
      if (matched) {
        ASSERT_EQ(cut, expected) << absl::CEscape(text);
      }
    }
  }
}

TEST(UniversalPreprocComponentTest, PunctSequenceAsItsRegularExpression) {
  UniversalPreprocPunctSequence sequence;
  sequence.Initialize("");
  const re2::RE2 pattern(
      absl::StrCat("([", UniversalPreprocPunctSequence::kPuncts, "]{3,})"));
  ASSERT_TRUE(pattern.ok());
  const std::vector<std::string> alphabet = {
      ".", ",", "!", "\\", "\"", "-", "_", "@", "a", "1", " ", "|", "~", "`",
      "\xC2\xA1", "\xE2\x80\xA6", "\x80"};
  std::mt19937 random(1493);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 14);
  for (int trial = 0; trial < 50000; ++trial) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    re2::StringPiece match;
    const bool expected = re2::RE2::PartialMatch(text, pattern, &match);
    const absl::string_view run = sequence.FirstSequence(text);
    ASSERT_EQ(run.data() != nullptr, expected) << absl::CEscape(text);
    if (expected) {
      ASSERT_EQ(run.data(), match.data()) << absl::CEscape(text);
      ASSERT_EQ(run.size(), match.size()) << absl::CEscape(text);
    }
  }
}

// Runs `hand_cut` on random strings over `alphabet`; wherever it applies,
// its result is the rewrite "\\1 \\2" of `pattern` on the text padded with
// `before` and a space.
void ExpectHandCutAsPattern(
    const re2::RE2& pattern, const std::vector<std::string>& alphabet,
    const char* before,
    bool (*hand_cut)(absl::string_view text, std::string* cut)) {
  ASSERT_TRUE(pattern.ok());
  std::mt19937 random(14930);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 8);
  int by_hand = 0;
  for (int trial = 0; trial < 50000; ++trial) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    std::string cut;
    if (!hand_cut(text, &cut)) continue;
    ++by_hand;
    std::string expected = absl::StrCat(before, text, " ");
    ASSERT_TRUE(re2::RE2::Replace(&expected, pattern, "\\1 \\2"))
        << absl::CEscape(text);
    ASSERT_EQ(cut, expected) << absl::CEscape(text);
  }
  EXPECT_GT(by_hand, 1000);
}

// Where CannotCut says so, the number pattern matches nothing or gives back
// the text itself.
TEST(UniversalPreprocComponentTest, NumbersCannotCutAsPattern) {
  const re2::RE2 pattern(absl::StrCat(
      "([", UniversalPreprocNumbers::kNonWesternCharacters, "\\s])",
      "([\\+\\-]?\\.?\\d+([,\\.]\\d+)*\\+?)", "([",
      UniversalPreprocNumbers::kNonWesternCharacters, "\\s])"));
  ASSERT_TRUE(pattern.ok());
  const std::vector<std::string> alphabet = {
      "1", "2", "+", "-", ".", ",", "a", "/", "\v", "\t", " ",
      "\xE0\xB8\x81" /* Thai */, "\xC3\xA9", "\x80"};
  std::mt19937 random(1493);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 8);
  int skipped = 0;
  int cut = 0;
  for (int trial = 0; trial < 100000; ++trial) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    std::string rewritten = absl::StrCat(" ", text, " ");
    const bool matched = re2::RE2::Replace(&rewritten, pattern, "\\1 \\2 \\4");
    const bool changes =
        matched && absl::StripAsciiWhitespace(rewritten) != text;
    cut += changes;
    if (!UniversalPreprocNumbers::CannotCut(text)) continue;
    ++skipped;
    ASSERT_FALSE(changes) << absl::CEscape(text);
  }
  EXPECT_GT(skipped, 10000);
  EXPECT_GT(cut, 1000);
}

TEST(UniversalPreprocComponentTest, HandCutClosingsAndOpeningsAsPatterns) {
  ExpectHandCutAsPattern(
      re2::RE2(absl::StrCat(
          "(.)([",
          re2::RE2::QuoteMeta(UniversalPreprocRightClosings::kClosingSymbols),
          "] )")),
      {")", "]", "}", "\"", "'", "(", "a", " ", "\n", "\xC3\xA9", "\x80", "."},
      "", &UniversalPreprocRightClosings::CutBeforeLastClosing);
  ExpectHandCutAsPattern(
      re2::RE2(absl::StrCat(
          "( [",
          re2::RE2::QuoteMeta(UniversalPreprocLeftOpenings::kOpeningSymbols),
          "])(.)")),
      {"(", "[", "{", "\"", "'", "`", "\xC2\xA1", "\xC2\xBF", "\xC2\xAB",
       "\xC2", ")", "a", " ", "\n", "\xC3\xA9", "\x80"},
      " ", &UniversalPreprocLeftOpenings::CutAfterFirstOpening);
}

TEST(UniversalPreprocComponentDeathTest, ConfigurationErrorsAreFatal) {
  UniversalPreprocComponentFactory factory;
  EXPECT_DEATH(factory.Create("UniversalPreprocSymbolSeparator:set=foo"),
               "unknown character set:foo");
  EXPECT_DEATH(factory.Create("UniversalPreprocSymbolSeparator"),
               "unknown character set:");
  EXPECT_DEATH(factory.Create("UniversalPreprocSymbolSeparator:sets=misc"),
               "unknown argument:sets");
  EXPECT_DEATH(factory.Create("UniversalPreprocContractions:"
                              "skip_contraction_list=maybe"),
               "Could not parse bool 'maybe'");
  EXPECT_DEATH(factory.Create("UniversalPreprocContractions:light=true"),
               "unknown argument: 'light'");

  UniversalPreprocContractions contractions;
  EXPECT_DEATH(contractions.LoadContractionList("ENGLISH\tdon't\n"),
               "Bad contraction line");
  EXPECT_DEATH(contractions.LoadContractionList("KLINGON\tdon't\tdo n't\n"),
               "Unknown language");
  EXPECT_DEATH(contractions.LoadContractionList("ENGLISH\tdon't\tdo nt\n"),
               "Bad separated form");
  EXPECT_DEATH(contractions.LoadContractionList("ENGLISH\tdont\td o nt\n"),
               "must hold one space");
  EXPECT_DEATH(
      contractions.LoadContractionList("# comment\n\nENGLISH\tdon't\tdo n't\n"
                                       "ENGLISH\tDON'T\tDO N'T\n"),
      "Duplicate contraction: 'DON'T'");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
