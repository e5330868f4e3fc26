#include "nlp/preproc/internal/preproc_utilities.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/escaping.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::util::testing::StatusIs;
using U = PreprocUtilities;
namespace L = i18n::languages;

Token* AddToken(Segment* segment, const std::string& raw,
                const std::string& surface) {
  Token* token = segment->add_tokens();
  token->set_raw(raw);
  token->set_surface(surface);
  return token;
}

TokenAnnotation::Label* AddLabel(Token* token,
                                 TokenAnnotation::AnnotationTypes type) {
  for (TokenAnnotation& annotation : *token->mutable_annotations()) {
    if (annotation.type() == type) return annotation.add_labels();
  }
  TokenAnnotation* annotation = token->add_annotations();
  annotation->set_type(type);
  return annotation->add_labels();
}

void SetPosition(Token* token, int position) {
  AddLabel(token, TokenAnnotation::REORDERING)->set_int_value(position);
}

void Skip(Token* token) {
  token->add_annotations()->set_type(TokenAnnotation::SKIP);
}

TEST(ConvertTextToSegmentTest, TokensCarryOffsetsIntoTheRawText) {
  const Segment segment = U::ConvertTextToSegment("  hello   world ", false,
                                                  /*sanitize=*/true);
  ASSERT_EQ(U::NumTokens(segment), 2);
  EXPECT_EQ(segment.tokens(0).raw(), "hello");
  EXPECT_EQ(segment.tokens(1).surface(), "world");
  EXPECT_THAT(U::GetByteOffsets(segment.tokens(0)), Pair(2, 7));
  EXPECT_THAT(U::GetByteOffsets(segment.tokens(1)), Pair(10, 15));
  EXPECT_THAT(U::GetByteOffsets(segment), Pair(2, 15));
  EXPECT_EQ(U::GetRawText(segment), "  hello   world ");
  EXPECT_EQ(U::GetTokenizedText(segment), "hello world");
  EXPECT_EQ(U::GetRawTextForTokenRange(segment, 0, 2), "hello   world");
  EXPECT_EQ(U::GetRawTextForTokenRange(segment, 1, 1), "");
  EXPECT_TRUE(U::IsUserInputConsistent(segment));

  const Segment skipped = U::ConvertTextToSegment("  hello   world ",
                                                  /*skip_user_input=*/true,
                                                  false);
  EXPECT_EQ(U::GetTokenizedText(skipped), "hello world");
  EXPECT_THAT(U::GetByteOffsets(skipped.tokens(1)), Pair(0, 0));
  EXPECT_EQ(U::GetRawText(skipped), "");
  EXPECT_FALSE(U::IsUserInputConsistent(skipped));
  EXPECT_EQ(U::GetRawTextForTokenRange(skipped, 0, 2), "");
}

TEST(ConvertTextToSegmentTest, BlankAndEmptyTexts) {
  const Segment blanks = U::ConvertTextToSegment("   ", false, true);
  EXPECT_TRUE(U::IsEmpty(blanks));
  EXPECT_EQ(U::GetRawText(blanks), "   ");
  EXPECT_TRUE(U::IsUserInputConsistent(blanks));
  const Segment empty = U::ConvertTextToSegment("", false, true);
  EXPECT_TRUE(U::IsEmpty(empty));
  EXPECT_EQ(empty.annotations_size(), 0);

  // Tabs and line feeds separate tokens too.
  Segment segment;
  AddToken(&segment, "old", "old");
  U::ConvertTextToSegment("a\tb\nc", &segment, false, false);
  EXPECT_THAT(U::GetTokenVector(segment), ElementsAre("a", "b", "c"));
}

TEST(ConvertTextToSegmentTest, ARefilledSegmentEqualsAFreshOne) {
  // Refilled with shorter texts, nothing of the longer one may stay behind:
  // no token, offset, annotation or raw text.
  Segment segment;
  U::ConvertTextToSegment("  one two three  four", &segment, false, true);
  SetPosition(segment.mutable_tokens(1), 3);
  for (const auto& [text, skip_user_input] :
       std::vector<std::pair<std::string, bool>>{
           {"five six", false}, {"seven", true}, {"   ", false}, {"", false},
           {"eight nine ten eleven twelve", false}}) {
    U::ConvertTextToSegment(text, &segment, skip_user_input, true);
    EXPECT_EQ(segment.SerializeAsString(),
              U::ConvertTextToSegment(text, skip_user_input, true).SerializeAsString())
        << "\"" << text << "\"";
  }
}

TEST(ConvertTextToSegmentsTest, RefilledSegmentsEqualFreshOnes) {
  std::vector<Segment> segments;
  U::ConvertTextToSegments("a b\tc d e\tf\tg", &segments, false, true);
  for (const auto& [text, split] : std::vector<std::pair<std::string, bool>>{
           {"h\ti j", true}, {"k l\tm", false}, {"n\to\tp\tq\tr", true}, {"", true}}) {
    U::RefillSegments(text, split, &segments, false, true);
    std::vector<Segment> fresh;
    if (split) {
      U::ConvertTextToSegments(text, &fresh, false, true);
    } else {
      fresh.push_back(U::ConvertTextToSegment(text, false, true));
    }
    ASSERT_EQ(segments.size(), fresh.size()) << text;
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(segments[i].SerializeAsString(), fresh[i].SerializeAsString())
          << text << " " << i;
    }
  }
}

TEST(ConvertTextToSegmentsTest, OneSegmentPerTabSeparatedPiece) {
  std::vector<Segment> segments(1);
  U::ConvertTextToSegments("a b\t\tc", &segments, false, true);
  ASSERT_EQ(segments.size(), 4);
  EXPECT_TRUE(U::IsEmpty(segments[0]));  // kept in front
  EXPECT_THAT(U::GetTokenVector(segments[1]), ElementsAre("a", "b"));
  EXPECT_TRUE(U::IsEmpty(segments[2]));
  EXPECT_THAT(U::GetTokenVector(segments[3]), ElementsAre("c"));
  EXPECT_EQ(U::NumTokens(segments), 3);
  EXPECT_EQ(U::GetRawText(segments), "a bc");
  EXPECT_EQ(U::GetTokenizedText(segments), "\ta b\t\tc");

  std::vector<Segment> listed;
  U::ConvertTextToSegments(std::vector<std::string>{"x y", ""}, &listed, false,
                           false);
  ASSERT_EQ(listed.size(), 2);
  EXPECT_EQ(U::NumTokens(listed), 2);
  // The second segment has no tokens: the list ends with one tab.
  EXPECT_EQ(U::GetTokenizedText(listed), "x y\t");
  EXPECT_FALSE(U::IsEmpty(listed));
}

TEST(SanitizeTest, RemovesProblematicCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\u00ADb", "ab"},                   // soft hyphen
      {"a\rb", "ab"},                       // other controls
      {"a\x01\x7F" "b", "ab"},
      {"a\u2028b\u2029c\u202Fd", "abcd"},   // separators, narrow no-break
      {"a\tb\nc", "a\tb\nc"},               // tabs and line feeds stay
      {"a\xFF" "b", "a b"},                 // ill-formed byte
      {"\u1361\u1361", "\u1362"},           // Ethiopic full stop
      {"e\u0301", "\u00E9"},                // normalised
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(U::Sanitize(text), expected) << text;
  }
  const ProblematicCharacters characters({0x00AD});
  EXPECT_TRUE(characters.HoldsFor(0x00AD));
  EXPECT_TRUE(characters.HoldsFor(13));
  EXPECT_FALSE(characters.HoldsFor('\t'));
  EXPECT_FALSE(characters.HoldsFor(' '));
  EXPECT_FALSE(characters.HoldsFor(0x2028));
}

TEST(TextViewsTest, TokenizedTextCleansSeparators) {
  Segment segment;
  AddToken(&segment, "a", "a");
  AddToken(&segment, "", "");
  AddToken(&segment, "b", "b");
  EXPECT_EQ(U::GetTokenizedText(segment), "a b");
  Segment leading;
  AddToken(&leading, "", "");
  AddToken(&leading, "b", "b");
  EXPECT_EQ(U::GetTokenizedText(leading), "b");
  // No USER_INPUT: no raw text, and not consistent once there are tokens.
  EXPECT_EQ(U::GetRawText(segment), "");
  EXPECT_EQ(U::GetTrimmedRawText(segment), "");
  EXPECT_FALSE(U::IsUserInputConsistent(segment));

  const std::pair<std::string, std::string> extra[] = {
      {" ", " "}, {"  ", ""}, {"  a   b ", "a b"}, {"a\t b", "a\t b"}};
  for (const auto& [text, expected] : extra) {
    std::string edited = text;
    U::RemoveExtraTokenSeparators(&edited);
    EXPECT_EQ(edited, expected) << "'" << text << "'";
  }
  std::string text = "x  \ty";
  U::RemoveTokenSegmentSeparator(&text);
  EXPECT_EQ(text, "x \ty");
  U::RemoveExtraTokenSeparators(&text);
  EXPECT_EQ(text, "x \ty");
  text = "a \t b";
  U::RemoveTokenSegmentSeparator(&text);
  EXPECT_EQ(text, "a\tb");
}

TEST(TextViewsTest, SurfacesFollowReorderingAndSkip) {
  Segment segment;
  SetPosition(AddToken(&segment, "x", "x"), 1);
  SetPosition(AddToken(&segment, "y", "y"), 0);
  EXPECT_EQ(U::GetSurfaceText(segment), "y x");
  EXPECT_EQ(U::GetTrimmedSurfaceText(segment), "x y");
  EXPECT_THAT(U::GetSurfaceVector(segment, false), ElementsAre("x", "y"));

  Segment multi;
  AddToken(&multi, "NY", "New York");
  Skip(AddToken(&multi, "z", "zz"));
  EXPECT_THAT(U::GetSurfaceVector(multi, true), ElementsAre("New", "York", "zz"));
  EXPECT_EQ(U::GetTrimmedSurfaceText(multi), "New York");
  EXPECT_EQ(U::GetTrimmedSurfaceText(multi.tokens(1)), "");
  EXPECT_EQ(U::GetSurfaceTextForTokenRange(multi, 0, 2), "New York zz");
  EXPECT_EQ(U::GetSurfaceTextForTokenRange(multi, 1, 0), "");
  EXPECT_EQ(U::GetPosition(7, multi.tokens(0), TokenAnnotation::REORDERING),
            7);
}

TEST(TextViewsTest, TrimmedRawTextDropsSkippedBytes) {
  Segment segment = U::ConvertTextToSegment("a bb ccc dd", false, false);
  Skip(segment.mutable_tokens(1));
  Skip(segment.mutable_tokens(3));
  EXPECT_EQ(U::GetTrimmedRawText(segment), "a  ccc ");
  // A skipped token without bytes (inserted at the end) removes nothing.
  Token* inserted = AddToken(&segment, "", "<m>");
  AddLabel(inserted, TokenAnnotation::BEGIN_AND_END_BYTES)->set_int_value(11);
  AddLabel(inserted, TokenAnnotation::BEGIN_AND_END_BYTES)->set_int_value(11);
  Skip(inserted);
  EXPECT_EQ(U::GetTrimmedRawText(segment), "a  ccc ");
}

TEST(TextViewsTest, ViewsAndListsForwardToTheSegments) {
  std::vector<Segment> segments;
  U::ConvertTextToSegments("a\tb c", &segments, false, false);
  auto* owned = new Segment(segments[1]);
  TokenizableSegment tokenizable(owned);
  AnnotatableSegment annotatable(&segments[0]);
  EXPECT_EQ(U::NumTokens(tokenizable), 2);
  EXPECT_EQ(U::GetSurfaceText(tokenizable), "b c");
  EXPECT_EQ(U::GetTokenizedText(annotatable), "a");
  const std::vector<AnnotatableSegment*> annotatables = {&annotatable};
  const std::vector<TokenizableSegment*> tokenizables = {&tokenizable};
  EXPECT_EQ(U::GetSurfaceText(annotatables), "a");
  EXPECT_EQ(U::GetRawText(tokenizables), "b c");
  EXPECT_TRUE(U::IsUserInputConsistent(tokenizables));

  TokenizableSegment empty_view(nullptr);
  EXPECT_TRUE(U::IsEmpty(empty_view));
  EXPECT_EQ(U::GetRawText(empty_view), "");

  SplittableSegment splittable("ab,c");
  splittable.Split(splittable.begin(), {3});
  EXPECT_EQ(U::GetRawText(splittable), "ab,c");
  EXPECT_TRUE(U::IsUserInputConsistent(splittable));
  EXPECT_FALSE(U::IsEmpty(splittable));
}

TEST(TextViewsTest, UserInputConsistency) {
  Segment segment = U::ConvertTextToSegment("ab cd", false, false);
  EXPECT_TRUE(U::IsUserInputConsistent(segment));
  // Meta tokens do not count; a token with an empty raw text does.
  Token* meta = AddToken(&segment, "", "<2de>");
  meta->add_annotations()->set_type(TokenAnnotation::META_TOKEN);
  EXPECT_TRUE(U::IsUserInputConsistent(segment));
  Segment overlapping = segment;
  overlapping.mutable_tokens(1)
      ->mutable_annotations(0)
      ->mutable_labels(0)
      ->set_int_value(1);
  EXPECT_FALSE(U::IsUserInputConsistent(overlapping));
  AddToken(&segment, "", "");
  EXPECT_FALSE(U::IsUserInputConsistent(segment));
}

TEST(RearrangedSurfaceTest, AppliesTheRecordedEdits) {
  Token token;
  token.set_raw("dog");
  token.set_surface("dog");
  EXPECT_EQ(U::GetRearrangedSurface(token), "dog");
  AddLabel(&token, TokenAnnotation::SURFACE_REPLACEMENT)->set_data("cat");
  AddLabel(&token, TokenAnnotation::SURFACE_ANNOTATION)->set_data("n");
  AddLabel(&token, TokenAnnotation::SURFACE_INSERTION_LEFT)->set_data("the");
  AddLabel(&token, TokenAnnotation::SURFACE_INSERTION_RIGHT)->set_data(".");
  EXPECT_EQ(U::GetRearrangedSurface(token), "the cat~~n .");

  // The last replacement wins; later left insertions go further left.
  AddLabel(&token, TokenAnnotation::SURFACE_REPLACEMENT)->set_data("cow");
  AddLabel(&token, TokenAnnotation::SURFACE_ANNOTATION)->set_data("m");
  AddLabel(&token, TokenAnnotation::SURFACE_INSERTION_LEFT)->set_data("see");
  EXPECT_EQ(U::GetRearrangedSurface(token), "see the cow~~n~~m .");

  // A meta token starts from its surface; an empty result gets no
  // annotations and no blanks.
  Token meta;
  meta.set_surface("<2de>");
  meta.add_annotations()->set_type(TokenAnnotation::META_TOKEN);
  EXPECT_EQ(U::GetRearrangedSurface(meta), "<2de>");
  Token empty;
  AddLabel(&empty, TokenAnnotation::SURFACE_ANNOTATION)->set_data("n");
  AddLabel(&empty, TokenAnnotation::SURFACE_INSERTION_RIGHT)->set_data("x");
  EXPECT_EQ(U::GetRearrangedSurface(empty), "x");
}

TEST(BracketViewTest, PadsToEqualCharacterCounts) {
  Segment segment;
  AddToken(&segment, "\u00FCber", "uber");
  AddToken(&segment, "a", "abc");
  EXPECT_THAT(U::GetBracketView(segment),
              Pair("[\u00FCber] [a  ]", "[uber] [abc]"));
  EXPECT_THAT(U::GetBracketView(Segment()), Pair("", ""));
}

TEST(AnnotationLookupTest, FirstOfAType) {
  Segment segment = U::ConvertTextToSegment("a", false, false);
  segment.add_annotations()->set_type(SegmentAnnotation::GENRE);
  EXPECT_EQ(U::GetSegmentAnnotationIndex(segment, SegmentAnnotation::GENRE), 1);
  EXPECT_EQ(U::GetSegmentAnnotation(segment, SegmentAnnotation::MODES),
            nullptr);
  EXPECT_TRUE(U::HasAnnotation(segment, SegmentAnnotation::USER_INPUT));
  const Token& token = segment.tokens(0);
  EXPECT_EQ(U::GetTokenAnnotationIndex(token,
                                       TokenAnnotation::BEGIN_AND_END_BYTES),
            0);
  EXPECT_EQ(U::GetTokenAnnotation(token, TokenAnnotation::SKIP), nullptr);
  EXPECT_FALSE(U::IsMetaToken(token));
  EXPECT_FALSE(U::IsContextToken(token));
}

TEST(LanguagesTest, ScriptsAndLanguages) {
  EXPECT_EQ(U::GetLanguagesFromScript(UScript_Cyrillic).size(), 18);
  EXPECT_EQ(U::GetLanguagesFromScript(UScript_Latin).size(), 103);
  EXPECT_THAT(U::GetLanguagesFromScript(UScript_Runic), IsEmpty());
  EXPECT_THAT(U::GetLanguagesFromScript(UScript_Hiragana),
              ElementsAre(L::JAPANESE));
  EXPECT_THAT(U::GetScriptsFromLanguage(L::JAPANESE),
              ElementsAre(UScript_Hiragana, UScript_Katakana, UScript_Han));
  EXPECT_THAT(U::GetScriptsFromLanguage(L::UNKNOWN_LANGUAGE), IsEmpty());
  size_t pairs = 0;
  for (int s = 0; s <= 160; ++s) {
    pairs += U::GetLanguagesFromScript(static_cast<UnicodeScript>(s)).size();
  }
  EXPECT_EQ(pairs, 177);
}

TEST(LanguagesTest, LanguagesFromString) {
  std::set<L::Language> languages = {L::JAPANESE};
  ASSERT_OK(U::GetLanguagesFromString(" en, German ,,fr", &languages));
  EXPECT_THAT(languages,
              ElementsAre(L::ENGLISH, L::FRENCH, L::GERMAN, L::JAPANESE));

  std::set<L::Language> partial;
  EXPECT_THAT(U::GetLanguagesFromString("en,xx", &partial),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unknown language 'xx'"));
  EXPECT_THAT(partial, ElementsAre(L::ENGLISH));
  EXPECT_OK(U::GetLanguagesFromString("", &partial));
}

Segment FromHex(absl::string_view hex) {
  Segment segment;
  EXPECT_TRUE(segment.ParseFromString(absl::HexStringToBytes(hex))) << hex;
  return segment;
}

// Stored records that break the invariants read as empty or inconsistent,
// never stopping the process.
TEST(BrokenRecordsTest, ReadAsEmptyOrInconsistent) {
  Segment outside;  // byte spans past the text
  outside = U::ConvertTextToSegment("ab cd", false, false);
  AddLabel(outside.mutable_tokens(1), TokenAnnotation::SKIP);
  outside.mutable_tokens(1)->mutable_annotations(0)->mutable_labels(1)
      ->set_int_value(9);
  Segment negative = U::ConvertTextToSegment("ab cd", false, false);
  negative.mutable_tokens(0)->mutable_annotations(0)->mutable_labels(0)
      ->set_int_value(-3);
  const std::vector<Segment> broken = {
      // USER_INPUT with 2 labels.
      FromHex("120608091a001a00"),
      // A byte-span annotation with 1 label.
      FromHex("0a0e0a01611201611a06081e12022000"),
      // REORDERING position 5 with 1 token.
      FromHex("0a0e0a01611201611a06080012022005"), outside, negative};
  for (const Segment& segment : broken) {
    SCOPED_TRACE(segment.ShortDebugString());
    EXPECT_FALSE(U::IsWellFormed(segment));
    EXPECT_FALSE(U::IsUserInputConsistent(segment));
    EXPECT_FALSE(U::IsUserInputConsistent(std::vector<Segment>{segment}));
    U::GetRawText(segment);
    U::GetRawText(std::vector<Segment>{segment});
    EXPECT_EQ(U::GetTrimmedRawText(segment), "");
    U::GetSurfaceText(segment);
    U::GetSurfaceVector(segment, true);
    U::GetSurfaceVector(segment, false);
    U::GetByteOffsets(segment);
    for (int i = 0; i < segment.tokens_size(); ++i) {
      U::GetByteOffsets(segment.tokens(i));
    }
    U::GetRawTextForTokenRange(segment, 0, segment.tokens_size());
    U::GetSurfaceTextForTokenRange(segment, 0, segment.tokens_size());
  }
  EXPECT_EQ(U::GetRawText(broken[0]), "");
  EXPECT_EQ(U::GetByteOffsets(broken[1].tokens(0)), std::make_pair(0, 0));
  EXPECT_THAT(U::GetSurfaceVector(broken[2], true), IsEmpty());
  EXPECT_EQ(U::GetSurfaceText(broken[2]), "");
  EXPECT_THAT(U::GetSurfaceVector(broken[2], false), ElementsAre("a"));
  EXPECT_EQ(U::GetRawTextForTokenRange(outside, 0, 2), "");
  EXPECT_EQ(U::GetRawTextForTokenRange(outside, 0, 1), "ab");

  // Well-formed records stay well formed.
  EXPECT_TRUE(U::IsWellFormed(U::ConvertTextToSegment("ab cd", false, false)));
  EXPECT_TRUE(U::IsWellFormed(U::ConvertTextToSegment("ab cd", true, false)));
  EXPECT_TRUE(U::IsWellFormed(Segment()));
}

TEST(PreprocUtilitiesDeathTest, ProgrammingErrorsAreFatal) {
  EXPECT_DEATH(U::ConvertTextToSegments("a", nullptr, false, false),
               "segments != nullptr");
  const Segment segment = U::ConvertTextToSegment("a", false, false);
  EXPECT_DEATH(U::GetRawTextForTokenRange(segment, 0, 2), "end <= ");
}

}  // namespace
}  // namespace nlp
