#include <list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/upp2/token.h"
#include "nlp/preproc/upp2/universal_preproc_component.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using Piece = std::pair<std::string, bool>;  // text, is_fixed
using ::testing::ElementsAreArray;

const char kContractions[] = "UniversalPreprocContractions/contractions";
const char kContractionsLight[] =
    "UniversalPreprocContractions/contractions_light:"
    "skip_contraction_list=true";
const char kAmpersand[] = "UniversalPreprocAmpersand/ampersand";
const char kDates[] = "UniversalPreprocDates/dates";
const char kEmoticons[] = "UniversalPreprocEmoticons/emoticons";
const char kIdentity[] = "UniversalPreprocIdentity/identity";
const char kNumbers[] = "UniversalPreprocNumbers/num";
const char kPlaceholder[] = "UniversalPreprocPlaceholder/placeholder";
const char kTags[] = "UniversalPreprocTags/tags";
const char kUnits[] = "UniversalPreprocUnits/units";
const char kFinalPunct[] = "UniversalPreprocFinalPunct/finalpunct";
const char kLeft[] = "UniversalPreprocLeftOpenings/left";
const char kRight[] = "UniversalPreprocRightClosings/right";
const char kPunctSeq[] = "UniversalPreprocPunctSequence/punctseq";
const char kDoubleQuotes[] =
    "UniversalPreprocSymbolSeparator/symboldquot:set=doublequotes";
const char kBrackets[] =
    "UniversalPreprocSymbolSeparator/symbolbrack:set=brackets";
const char kSeparators[] =
    "UniversalPreprocSymbolSeparator/symbolsep:set=separators";
const char kMisc[] = "UniversalPreprocSymbolSeparator/symbolmisc:set=misc";
const char kConstrained[] =
    "UniversalPreprocSymbolSeparator/symbolcons:set=constrained";
const char kHyphens[] =
    "UniversalPreprocUPP1HyphenSplitter/upp1_hyphen_splitter";

const char* const kAllSpecs[] = {
    kContractions, kContractionsLight, kAmpersand,
    kDates,        kEmoticons,         kIdentity,
    kNumbers,      kPlaceholder,       kTags,
    kUnits,        kFinalPunct,        kLeft,
    kRight,        kPunctSeq,          kDoubleQuotes,
    kBrackets,     kSeparators,        kMisc,
    kConstrained,  kHyphens,
};

UniversalPreprocComponentFactory& Factory() {
  static auto* const factory = new UniversalPreprocComponentFactory;
  return *factory;
}

std::vector<Token> RunOn(
    const std::string& spec, const std::string& text,
    i18n::languages::Language language = i18n::languages::ENGLISH) {
  const UniversalPreprocComponent* component = Factory().CreateComponent(spec);
  const std::list<Token> tokens = {Token("before"), Token(text),
                                   Token("after")};
  std::vector<Token> new_tokens;
  component->Tokenize(language, tokens, std::next(tokens.begin()), &new_tokens);
  return new_tokens;
}

std::vector<Piece> Pieces(const std::vector<Token>& tokens) {
  std::vector<Piece> pieces;
  for (const Token& token : tokens)
    pieces.emplace_back(token.text, token.is_fixed);
  return pieces;
}

struct SubComponentCase {
  const char* spec;
  std::string text;
  std::vector<Piece> expected;  // empty: the token stays
  i18n::languages::Language language = i18n::languages::ENGLISH;
};

void CheckCases(const std::vector<SubComponentCase>& cases) {
  for (const SubComponentCase& c : cases) {
    EXPECT_THAT(Pieces(RunOn(c.spec, c.text, c.language)),
                ElementsAreArray(c.expected))
        << c.spec << " on '" << c.text << "'";
  }
}

TEST(UniversalPreprocPatternComponentsTest, CutAndFixAsSpecified) {
  const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  const std::string devanagari = "\xE0\xA4\xA8\xE0\xA4\xAE";
  CheckCases({
      {kAmpersand, "AT&T", {{"AT&T", true}}},
      {kAmpersand, "R&D", {{"R&D", true}}},
      {kAmpersand, "B&B", {{"B&B", true}}},
      {kAmpersand, "AT&T's", {}},
      {kAmpersand, "a&b", {}},
      {kContractions, "Don't", {{"Do", true}, {"n't", true}}},
      {kContractions, "CANNOT", {{"CAN", true}, {"NOT", true}}},
      {kContractions, "dont", {{"do", true}, {"nt", true}}},
      {kContractions, "won't", {{"wo", true}, {"n't", true}}},
      {kContractions,
       "isn't",
       {{"is", true}, {"n't", true}},
       i18n::languages::GERMAN},
      {kContractions, "l'homme", {{"l'", true}, {"homme", false}}},
      {kContractions,
       "d'Artagnan's",
       {{"d'", true}, {"Artagnan", false}, {"'s", true}}},
      {kContractions, "it's", {{"it", false}, {"'s", true}}},
      {kContractions, "a-b's", {{"a-b", false}, {"'s", true}}},
      {kContractions, "l'-", {}},
      {kContractions, "'s", {}},
      {kContractions, "rock'n'roll", {}},
      {kContractionsLight, "can't", {}},
      {kContractionsLight, "John's", {{"John", false}, {"'s", true}}},
      {kDates, "2020年五月", {{"2020", false}, {"年五月", false}}},
      {kDates, "2020年", {{"2020", false}, {"年", false}}},
      {kDates, "五月12月", {{"五月", false}, {"12", false}, {"月", false}}},
      {kDates, "3-5日", {{"3-5", false}, {"日", false}}},
      {kDates, "五月", {}},
      {kDates, "2020", {}},
      {kEmoticons, "hello:-)", {{"hello", false}, {":-)", true}}},
      {kEmoticons, ":)", {{":)", true}}},
      {kEmoticons, "(^_^;)", {{"(^_^;)", true}}},
      {kEmoticons, ":-D", {}},
      {kEmoticons, ":-)x", {}},
      {kNumbers, arabic + "123", {{arabic, false}, {"123", false}}},
      {kNumbers,
       hebrew + "-1.5" + hebrew,
       {{hebrew, false}, {"-1.5", false}, {hebrew, false}}},
      {kNumbers, devanagari + "42", {{devanagari, false}, {"42", false}}},
      {kNumbers, "abc123", {}},
      {kNumbers, "123abc", {}},
      {kNumbers, "123", {}},
      {kPlaceholder, "x{1}y", {{"x", false}, {"{1}", true}, {"y", false}}},
      {kPlaceholder, "{1}{2}", {{"{1}", true}, {"{2}", true}}},
      {kPlaceholder, "a{/3}", {{"a", false}, {"{/3}", true}}},
      {kPlaceholder, "{1}", {{"{1}", true}}},
      {kPlaceholder, "{a}", {}},
      {kPlaceholder, "}1{", {}},
      {kTags, "<b>word</b>", {{"<b>word", false}, {"</b>", true}}},
      {kTags, "<b>word", {{"<b>", true}, {"word", false}}},
      {kTags, "a>b<c", {}},
      {kTags, "<a=b>", {}},
      {kUnits, "10pm", {{"10", true}, {"pm", true}}},
      {kUnits, "10:30a.m.", {{"10:30", true}, {"a.m.", true}}},
      {kUnits, "9amx", {{"9", true}, {"amx", true}}},
      {kUnits, "123:45pm", {}},
      {kUnits, "x10pm", {}},
      {kIdentity, "identity", {}},
      {kIdentity, "AT&T's:-)", {}},
  });
}

TEST(UniversalPreprocPunctComponentsTest, CutAndFixAsSpecified) {
  const std::string run50(50, '(');
  const std::string run49(49, '(');
  const std::string close48(48, ')');
  const std::string close47(47, ')');
  const std::string hebrew_quote = "\xD7\x90\"\xD7\x91";
  CheckCases({
      {kFinalPunct, "word!!", {{"word", false}, {"!!", true}}},
      {kFinalPunct, "etc.,", {{"etc.", false}, {",", true}}},
      {kFinalPunct, "word.", {{"word", false}, {".", true}}},
      {kFinalPunct, "word!!!", {}},
      {kFinalPunct, "!", {}},
      {kFinalPunct, "word", {}},
      {kLeft, "(abc", {{"(", false}, {"abc", false}}},
      {kLeft, "((abc", {{"(", false}, {"(abc", false}}},
      {kLeft, "'99", {{"'99", true}}},
      {kLeft, "'99,", {{"'99", true}, {",", false}}},
      {kLeft, "'999", {{"'", false}, {"999", false}}},
      {kLeft,
       "\xC2\xBFQu\xC3\xA9",
       {{"\xC2\xBF", false}, {"Qu\xC3\xA9", false}}},
      {kLeft,
       "\xC2\xA9"
       "2020",
       {}},
      {kLeft, "(", {}},
      {kLeft, run50 + "x", {{run50, true}, {"x", false}}},
      {kLeft, run49 + "x", {{"(", false}, {std::string(48, '(') + "x", false}}},
      {kRight, "abc)", {{"abc", false}, {")", false}}},
      {kRight, "x" + close48, {{"x", false}, {close48, true}}},
      {kRight,
       "x" + close47,
       {{"x" + std::string(46, ')'), false}, {")", false}}},
      {kRight, ")", {}},
      {kPunctSeq,
       "wait...what",
       {{"wait", false}, {"...", false}, {"what", false}}},
      {kPunctSeq, "x?!?", {{"x", false}, {"?!?", false}}},
      {kPunctSeq, "...", {}},
      {kPunctSeq, "a://b", {}},
      {kPunctSeq, "a--b", {}},
      {kDoubleQuotes,
       "\"hello\"",
       {{"\"", false}, {"hello", false}, {"\"", false}}},
      {kDoubleQuotes, hebrew_quote, {}},
      {kBrackets,
       "f(x)",
       {{"f", false}, {"(", false}, {"x", false}, {")", false}}},
      {kBrackets, "a[[b", {{"a", false}, {"[[", false}, {"b", false}}},
      {kBrackets, "((", {}},
      {kSeparators, "a|b", {{"a", false}, {"|", false}, {"b", false}}},
      {kSeparators, "a\\b", {{"a", false}, {"\\", false}, {"b", false}}},
      {kConstrained, "1,000", {}},
      {kConstrained, "a,b", {{"a", false}, {",", false}, {"b", false}}},
      {kConstrained, "1,a", {{"1", false}, {",", false}, {"a", false}}},
      {kConstrained, "l\xC2\xB7l", {}},
      {kConstrained,
       "a\xC2\xB7"
       "b",
       {{"a", false}, {"\xC2\xB7", false}, {"b", false}}},
      {kMisc, "AT&T", {{"AT", false}, {"&", false}, {"T", false}}},
      {kMisc, "5\xE2\x82\xAC", {{"5", false}, {"\xE2\x82\xAC", false}}},
      {kMisc, "caf\xC3\xA9", {}},
      {kHyphens,
       "well-known",
       {{"well", false}, {"-", false}, {"known", false}}},
      {kHyphens,
       "x-1-y",
       {{"x", false}, {"-", false}, {"1", false}, {"-", false}, {"y", false}}},
      {kHyphens, "a--b", {{"a", false}, {"--", false}, {"b", false}}},
      {kHyphens, "1-2", {}},
      {kHyphens, "-foo", {}},
      {kHyphens, "foo-", {}},
      {kHyphens, "--", {}},
  });
}

TEST(UniversalPreprocSubComponentsTest, DiagnosticLines) {
  const int previous = absl::SetGlobalVLogLevel(1);
  absl::CaptureLogSink capture;
  RunOn(kAmpersand, "a&b");
  RunOn(kFinalPunct, "word!!!");
  RunOn(kLeft, "\xC2\xA9" "2020");
  RunOn(kLeft, std::string(50, '(') + "x");
  RunOn(kRight, ")");
  RunOn(kPunctSeq, "a://b");
  RunOn(kMisc, "caf\xC3\xA9");
  RunOn(kHyphens, "1-2");
  RunOn(kHyphens, "--");
  absl::SetGlobalVLogLevel(previous);
  std::vector<std::string> messages;  // of the sub-components only
  for (const absl::CaptureLogSink::Line& line : capture.Lines()) {
    if (line.file.find("universal_preproc_") != std::string::npos) {
      messages.push_back(line.message);
    }
  }
  EXPECT_THAT(
      messages,
      ElementsAreArray(std::vector<std::string>{
          "No match for ampersand: a&b",
          "No final punct match for: word!!!",
          "No match for left openings: \xC2\xA9" "2020",
          "Split sequence into " + std::string(50, '(') +
              "\t0\t50\ttrue x\t0\t1\tfalse",
          "No match for right closings: )",
          "punctseq skip entry: a://b",
          "No match for symbolmisc: caf\xC3\xA9",
          "No match for hyphens: 1-2",
      }));
}

// The sub-components only cut: over texts without ASCII white space (the
// tokeniser's tokens hold none), ill-formed UTF-8 included, the pieces
// concatenate to the input, none is empty, and a lone piece is fixed.
TEST(UniversalPreprocSubComponentsTest, NoByteIsLost) {
  const std::vector<std::string> alphabet = {
      "a",
      "B",
      "l",
      "s",
      "d",
      "n",
      "t",
      "m",
      "p",
      "x",
      "AT",
      "0",
      "1",
      "9",
      "'",
      "\"",
      "-",
      "&",
      ",",
      ".",
      "!",
      "?",
      ":",
      ";",
      "(",
      ")",
      "[",
      "]",
      "{",
      "}",
      "<",
      ">",
      "/",
      "\\",
      "^",
      "_",
      "|",
      "*",
      "=",
      "@",
      "#",
      "\xC2\xB7",
      "\xC2\xA1",
      "\xC2\xBF",
      "\xC2\xA9",
      "\xC3\xA9",
      "\xE2\x82\xAC",
      "\xE2\x99\xAE",
      "\xE5\xB9\xB4",
      "\xE6\x9C\x88",
      "\xE6\x97\xA5",
      "\xE3\x80\x9C",
      "\xD8\xB9",
      "\xD7\x90",
      "\xE0\xB8\x81",
      "\xFF",
      "\xC2",
      "\xE3\x81",
      "\x80",
      "\x01",
      "n't",
      "'s",
      "l'",
      "d'",
      ":-)",
      "(^_^;)",
      "pm",
      "a.m.",
      "...",
      "://",
      "{1}",
      "</b>",
      "<b>",
  };
  std::mt19937 random(25);
  for (const char* spec : kAllSpecs) {
    for (int i = 0; i < 2000; ++i) {
      std::string text;
      const int pieces = 1 + random() % 8;
      for (int j = 0; j < pieces; ++j) {
        text += alphabet[random() % alphabet.size()];
      }
      if (random() % 20 == 0)
        text = std::string(45 + random() % 10, "(')"[random() % 3]) + text;
      const std::vector<Token> new_tokens = RunOn(spec, text);
      if (new_tokens.empty()) continue;
      std::string joined;
      for (const Token& token : new_tokens) {
        EXPECT_FALSE(token.text.empty()) << spec << " on '" << text << "'";
        joined += token.text;
      }
      EXPECT_EQ(joined, text) << spec;
      if (new_tokens.size() == 1) {
        EXPECT_TRUE(new_tokens[0].is_fixed) << spec << " on '" << text << "'";
      }
    }
  }
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
