// The segment sub-component over the built-in word segmenter, and the slim
// segmenter's own handling of a segmenter's output (over a fake).
#include "nlp/preproc/upp2/universal_preproc_segment.h"

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "i18n/utf8/encodingutils.h"
#include "nlp/kelp/components/segmentation/mobile/word_segmenter.h"
#include "nlp/preproc/upp2/kelp_slim_segmenter.h"
#include "nlp/preproc/upp2/universal_preprocessor2.h"

namespace nlp {
namespace universal_preprocessor {
namespace {

using Piece = std::pair<std::string, bool>;  // text, is_fixed
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Words of two characters; a text starting with "丢" loses its last byte.
class FakeWordSegmenter : public nlp_kelp::mobile::WordSegmenterInterface {
 public:
  explicit FakeWordSegmenter(bool valid) : valid_(valid) {}
  bool is_valid() const override { return valid_; }
  void Tokenize(absl::string_view text,
                std::vector<std::string>* words) const override {
    std::string word;
    int characters = 0;
    while (!text.empty()) {
      int code_point = 0;
      const int length = std::max(
          1, EncodingUtils::DecodeUTF8Char(text.data(), text.size(),
                                           &code_point));
      word.append(text.data(), length);
      text.remove_prefix(length);
      if (++characters % 2 == 0) words->push_back(std::move(word)), word = "";
    }
    if (!word.empty()) words->push_back(word);
    if (absl::StartsWith(words->front(), "丢")) words->back().pop_back();
  }

 private:
  bool valid_;
};

UniversalPreprocComponentFactory& Factory() {
  static auto* const factory = new UniversalPreprocComponentFactory;
  return *factory;
}

std::vector<Piece> Cut(const std::string& spec, const std::string& text) {
  const UniversalPreprocComponent* component = Factory().CreateComponent(spec);
  const std::list<Token> tokens = {Token("x"), Token(text), Token("y")};
  std::vector<Token> new_tokens;
  component->Tokenize(i18n::languages::ENGLISH, tokens,
                      std::next(tokens.begin()), &new_tokens);
  std::vector<Piece> pieces;
  for (const Token& t : new_tokens) pieces.emplace_back(t.text, t.is_fixed);
  return pieces;
}

const char kWords[] = "UniversalPreprocSegment/words";
const char kCharacters[] =
    "UniversalPreprocSegment/chars:use_char_segmenter=true";

const std::string kLao = "ສະບາຍ";      // 5 characters
const std::string kKhmer = "សួស្តី";  // 6 characters

TEST(UniversalPreprocSegmentTest, CharacterSegmenter) {
  EXPECT_THAT(Cut(kCharacters, "中文1234"),
              ElementsAre(Piece{"中", true}, Piece{"文", true},
                          Piece{"1234", true}));
  EXPECT_THAT(Cut(kCharacters, "中1文2"),
              ElementsAre(Piece{"中", true}, Piece{"1", true},
                          Piece{"文", true}, Piece{"2", true}));
  EXPECT_EQ(Cut(kCharacters, kLao).size(), 5u);
  EXPECT_EQ(Cut(kCharacters, kKhmer).size(), 6u);
  EXPECT_THAT(Cut(kCharacters, "한국"),
              ElementsAre(Piece{"한", true}, Piece{"국", true}));
  // Kana count as Han; a digit run ends at a non-digit.
  EXPECT_THAT(Cut(kCharacters, "12カ34ナ"),
              ElementsAre(Piece{"12", true}, Piece{"カ", true},
                          Piece{"34", true}, Piece{"ナ", true}));
  // Ill-formed sequences are characters of their own; no byte is lost.
  EXPECT_THAT(Cut(kCharacters, "\xFF中\xE6\x96"),
              ElementsAre(Piece{"\xFF", true}, Piece{"中", true},
                          Piece{"\xE6\x96", true}));
  EXPECT_THAT(Cut(kCharacters, "\xE6\x96"), IsEmpty());
  // Pieces that lose bytes (a space in the token) are dropped.
  EXPECT_THAT(Cut(kCharacters, "中 文"), IsEmpty());
  for (const char* text : {"hello", "1234", "?!", "привет", "Ελλάδα"}) {
    EXPECT_THAT(Cut(kCharacters, text), IsEmpty()) << text;
  }
}

TEST(UniversalPreprocSegmentTest, WordSegmenter) {
  EXPECT_THAT(Cut(kWords, "我们学习"),
              ElementsAre(Piece{"我们", true}, Piece{"学习", true}));
  EXPECT_THAT(Cut(kWords, "カタカナ"), ElementsAre(Piece{"カタカナ", true}));
  EXPECT_THAT(Cut(kWords, "「中国」"),
              ElementsAre(Piece{"「", true}, Piece{"中国", true},
                          Piece{"」", true}));
  EXPECT_THAT(Cut(kWords, "한국어"), ElementsAre(Piece{"한국어", true}));
  EXPECT_THAT(Cut(kWords, "ภาษา"), ElementsAre(Piece{"ภาษา", true}));
  // Words that lose bytes give nothing: the segmenter drops U+E5E5, one
  // of its break characters, which the tokeniser keeps inside a token.
  EXPECT_THAT(Cut(kWords, "中\uE5E5国"), IsEmpty());
  // So does text the segmenter rejects (a final character cut short).
  EXPECT_THAT(Cut(kWords, "中国\xE4\xBA"), IsEmpty());
  // Only Thai, Hangul and Han runs are cut into words.
  for (const std::string& text :
       {std::string("hello"), std::string("1234"), std::string("?!"),
        std::string("привет中文"), kLao, kKhmer}) {
    EXPECT_THAT(Cut(kWords, text), IsEmpty()) << text;
  }
}

TEST(UniversalPreprocSegmentTest, ThroughTheTokeniser) {
  std::vector<Token> tokens;
  UniversalPreprocessor2::GetSingleton()->Tokenize(
      i18n::languages::CHINESE, "kelp_segment", "我们 学习中国。", &tokens);
  std::vector<std::string> texts;
  for (const Token& t : tokens) texts.push_back(t.text);
  EXPECT_THAT(texts, ElementsAre("我们", "学习", "中国", "。"));

  // With the default todo and the process-wide preprocessor.
  tokens.clear();
  UniversalPreprocessor2::GetSingleton()->Tokenize(i18n::languages::CHINESE,
                                                   "我们，中国", &tokens);
  std::vector<std::pair<std::string, std::pair<int, int>>> spans;
  for (const Token& t : tokens) {
    spans.push_back({t.text, {t.GetBegin(), t.GetEnd()}});
  }
  EXPECT_THAT(spans, ElementsAre(std::make_pair("我们", std::make_pair(0, 6)),
                                 std::make_pair("，", std::make_pair(6, 9)),
                                 std::make_pair("中国", std::make_pair(9, 15))));
}

TEST(KELPSlimSegmenterTest, FindsTheRegisteredSegmenter) {
  absl::CaptureLogSink capture;
  const KELPSlimSegmenter segmenter;
  EXPECT_TRUE(segmenter.has_segmenter());
  EXPECT_THAT(capture.Messages(), IsEmpty());
  EXPECT_TRUE(Singleton<KELPSlimSegmenter>::get()->has_segmenter());
}

TEST(KELPSlimSegmenterTest, ReplacesWithTheSegmentersWords) {
  const KELPSlimSegmenter segmenter(std::make_unique<FakeWordSegmenter>(true));
  std::vector<std::string> words = {"old"};
  segmenter.Segment("中文字典词", &words);
  EXPECT_THAT(words, ElementsAre("中文", "字典", "词"));
  // What the segmenter gives passes unchanged, a lost byte included.
  segmenter.Segment("丢中文", &words);
  EXPECT_THAT(words, ElementsAre("丢中", "\xE6\x96"));
}

TEST(UniversalPreprocSegmentTest, UnknownOptionsAreReportedOncePerProcess) {
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink capture;
    Factory().CreateComponent(
        "UniversalPreprocSegment/warned:segment_test_option=KELP_SLIM");
    Factory().CreateComponent(
        "UniversalPreprocSegment/warned_again:segment_test_option=KELP_SLIM");
    // The registered options' segmenter settings name the segmenter
    // the component has; another segmenter is unknown.
    Factory().CreateComponent(
        "UniversalPreprocSegment/registered:chinese_segmenter=KELP_SLIM:"
        "japanese_segmenter=KELP_SLIM:korean_segmenter=KELP_SLIM:"
        "thai_segmenter=KELP_SLIM");
    Factory().CreateComponent(
        "UniversalPreprocSegment/other:thai_segmenter=ANOTHER");
    EXPECT_THAT(capture.Messages(),
                ElementsAre("unknown argument: 'segment_test_option'",
                            "unknown argument: 'thai_segmenter'"));
  });
}

TEST(UniversalPreprocSegmentDeathTest, BadOptionsAndInvalidModelsStop) {
  EXPECT_DEATH(Factory().CreateComponent(
                   "UniversalPreprocSegment/bad:use_char_segmenter=maybe"),
               "strings::safe_strtob\\(option.second, &use_char_segmenter_\\)");
  EXPECT_DEATH(KELPSlimSegmenter(std::make_unique<FakeWordSegmenter>(false)),
               "Invalid segmenter: most likely, missing / corrupted model "
               "data; see earlier error logs");
  EXPECT_DEATH(Singleton<KELPSlimSegmenter>::get()->Segment("中", nullptr),
               "tokens != nullptr");
}

}  // namespace
}  // namespace universal_preprocessor
}  // namespace nlp
