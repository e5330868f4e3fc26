#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"
#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/louds_writer.h"
#include "i18n/cjk/ja/i18n_yomira/writer/reverse_dictionary_writer.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Result = Dictionary::Callback::ResultType;

// Records "key" for OnKey and "key:value/lid/rid/cost" for OnToken, and
// answers with the results given for an event.
class RecordingCallback : public Dictionary::Callback {
 public:
  Result OnKey(absl::string_view key) override {
    events.push_back(std::string(key));
    return Answer(events.back());
  }
  Result OnToken(absl::string_view key,
                 const dictionary::Token& token) override {
    events.push_back(absl::StrCat(key, ":", token.value, "/", token.lid, "/",
                                  token.rid, "/", token.cost));
    return Answer(events.back());
  }
  Result Answer(const std::string& event) {
    for (const auto& answer : answers) {
      if (event.rfind(answer.first, 0) == 0) return answer.second;
    }
    return TRAVERSE_CONTINUE;
  }

  std::vector<std::pair<std::string, Result>> answers;
  std::vector<std::string> events;
};

std::string SampleImage() {
  std::vector<writer::ReverseDictionaryEntry> entries = {
      {"東", "ひがし", 3000, 0x12, 0x34},
      {"東", "とう", 4000, 5, 5},
      {"東京", "とうきょう", 100, 7, 8},
      {"橋", "はし", 2000, 0x12, 0x34, 1},
      {"京都", "きょうと", 0x1234, 9, 9, -1, true},
  };
  absl::StatusOr<std::string> image =
      writer::WriteReverseDictionary(entries, {0x00120034});
  EXPECT_TRUE(image.ok()) << image.status();
  return *image;
}

class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = SampleImage();
    ASSERT_TRUE(dictionary_.Init(&codec_, image_.data(), image_.size()));
  }

  ReverseDictionaryCodec codec_;
  std::string image_;
  Dictionary dictionary_;
};

TEST_F(DictionaryTest, PrefixLookupReportsKeysShortestFirst) {
  RecordingCallback callback;
  dictionary_.LookupPrefix("東京都", &callback);
  EXPECT_THAT(callback.events,
              ElementsAre("東", "東:ひがし/18/52/3000", "東:とう/5/5/4000",
                          "東京", "東京:とうきょう/7/8/100"));

  RecordingCallback accent;
  dictionary_.LookupPrefix("橋と京都", &accent);
  EXPECT_THAT(accent.events, ElementsAre("橋", "橋:はし_1/18/52/2000"));
  RecordingCallback small_cost;
  dictionary_.LookupPrefix("京都", &small_cost);
  EXPECT_THAT(small_cost.events,
              ElementsAre("京都", "京都:きょうと/9/9/4608"));
}

// Keys whose characters take codes of one to four bytes: the walk encodes
// the window as it goes, reports each key as the text it was found in and
// stops at a byte sequence that is not UTF-8.
TEST(DictionaryPrefixTest, KeysOfEveryCodeLengthAndAnInvalidByte) {
  const std::vector<writer::ReverseDictionaryEntry> entries = {
      {"ア", "ア", 10, 1, 1},
      {"アA", "A・ー～", 20, 2, 2},
      {"アA\U00020B9F", "ゞ12", 30, 3, 3},
      {"アA\U00020B9F\u3000東", "とう", 40, 4, 4},
  };
  absl::StatusOr<std::string> image =
      writer::WriteReverseDictionary(entries, {0x00010001});
  ASSERT_TRUE(image.ok()) << image.status();
  ReverseDictionaryCodec codec;
  Dictionary dictionary;
  ASSERT_TRUE(dictionary.Init(&codec, image->data(), image->size()));

  RecordingCallback callback;
  dictionary.LookupPrefix("アA\U00020B9F\u3000東京", &callback);
  EXPECT_THAT(callback.events,
              ElementsAre("ア", "ア:ア/1/1/10", "アA", "アA:A・ー～/2/2/20",
                          "アA\U00020B9F", "アA\U00020B9F:ゞ12/3/3/30",
                          "アA\U00020B9F\u3000東",
                          "アA\U00020B9F\u3000東:とう/4/4/40"));
  RecordingCallback cut;
  dictionary.LookupPrefix("アA\xF0\xA0\x80\u3000東", &cut);
  EXPECT_THAT(cut.events, ElementsAre("ア", "ア:ア/1/1/10", "アA",
                                      "アA:A・ー～/2/2/20"));
}

TEST_F(DictionaryTest, CallbackResultsSteerTheLookup) {
  RecordingCallback skip;
  skip.answers = {{"東:ひがし", Dictionary::Callback::TRAVERSE_SKIP_KEY}};
  dictionary_.LookupPrefix("東京", &skip);
  EXPECT_THAT(skip.events, ElementsAre("東", "東:ひがし/18/52/3000", "東京",
                                       "東京:とうきょう/7/8/100"));

  RecordingCallback skip_key;
  skip_key.answers = {{"東", Dictionary::Callback::TRAVERSE_SKIP_KEY}};
  dictionary_.LookupPrefix("東京", &skip_key);
  EXPECT_THAT(skip_key.events, ElementsAre("東", "東京"));

  RecordingCallback stop;
  stop.answers = {{"東:ひがし", Dictionary::Callback::TRAVERSE_STOP}};
  dictionary_.LookupPrefix("東京", &stop);
  EXPECT_THAT(stop.events, ElementsAre("東", "東:ひがし/18/52/3000"));
}

TEST_F(DictionaryTest, ExactAndEmptyLookups) {
  RecordingCallback exact;
  dictionary_.LookupExact("東京", &exact);
  EXPECT_THAT(exact.events, ElementsAre("東京", "東京:とうきょう/7/8/100"));
  RecordingCallback none;
  dictionary_.LookupExact("京", &none);
  dictionary_.LookupPrefix("", &none);
  dictionary_.LookupPrefix("西", &none);
  EXPECT_THAT(none.events, IsEmpty());
}

TEST(DictionaryInitTest, MissingSectionsFailWithTheirMessages) {
  const ReverseDictionaryCodec codec;
  const std::string trie = writer::BuildLoudsTrie({"a"})->image;
  const std::string array = *writer::BuildBitVectorBasedArray({""}, 0, 1);
  struct Case {
    std::vector<std::pair<std::string, std::string>> sections;
    const char* message;
  };
  const Case cases[] = {
      {{{"value", trie}, {"tokens", array}, {"freq_pos", ""}},
       "Failed to open key trie image."},
      {{{"key", trie}, {"tokens", array}, {"freq_pos", ""}},
       "Failed to open value trie image."},
      {{{"key", trie}, {"value", trie}, {"freq_pos", ""}},
       "Failed to open the token array image."},
      {{{"key", trie}, {"value", trie}, {"tokens", array}},
       "Failed to get frequent pos section."},
  };
  for (const Case& c : cases) {
    const std::string image = writer::WriteDictionaryFile(c.sections);
    absl::CaptureLogSink capture;
    Dictionary dictionary;
    EXPECT_FALSE(dictionary.Init(&codec, image.data(), image.size()));
    EXPECT_THAT(capture.Messages(), ElementsAre(c.message));
  }
  absl::CaptureLogSink capture;
  Dictionary dictionary;
  EXPECT_FALSE(dictionary.Init(nullptr, "", 0));
  EXPECT_FALSE(dictionary.Init(&codec, "junk", 4));
  EXPECT_THAT(capture.Messages(),
              testing::Contains("codec must not be nullptr"));
  EXPECT_THAT(capture.Messages(),
              testing::Contains("Failed to open a dictionary file from image"));
}

// Tokens whose value id or frequent-POS index lies outside its table are
// skipped, the others delivered.
TEST(DictionaryInitTest, TokensOutsideTheTablesAreSkipped) {
  const ReverseDictionaryCodec codec;
  std::string key, value;
  codec.EncodeKey("犬", &key);
  codec.EncodeValue("いぬ", &value);
  std::vector<std::unique_ptr<dictionary::Token>> tokens;
  std::vector<dictionary::TokenInfo> infos;
  for (int i = 0; i < 4; ++i) {
    tokens.push_back(std::make_unique<dictionary::Token>());
    tokens.back()->cost = i;
    infos.emplace_back(tokens.back().get());
    infos.back().id_in_value_trie = 0;
  }
  infos[0].id_in_value_trie = 1;  // the trie has one value
  infos[2].pos_type = dictionary::TokenInfo::POS_FREQUENT;
  infos[2].id_in_frequent_pos_map = 1;  // the table has one entry
  std::string stream;
  ASSERT_TRUE(codec.EncodeTokens(infos, &stream).ok());
  const std::string image = writer::WriteDictionaryFile(
      {{"key", writer::BuildLoudsTrie({key})->image},
       {"value", writer::BuildLoudsTrie({value})->image},
       {"tokens", *writer::BuildBitVectorBasedArray({stream}, 0, 1)},
       {"freq_pos", std::string(4, '\0')}});
  Dictionary dictionary;
  ASSERT_TRUE(dictionary.Init(&codec, image.data(), image.size()));
  RecordingCallback callback;
  dictionary.LookupPrefix("犬", &callback);
  EXPECT_THAT(callback.events,
              ElementsAre("犬", "犬:いぬ/0/0/1", "犬:いぬ/0/0/3"));
}

TEST(DictionaryInitTest, DamagedImagesFailOrStayInside) {
  const std::string image = SampleImage();
  const ReverseDictionaryCodec codec;
  writer::ForEachDamagedImage(image, 200, 7, [&](const char* data,
                                                 size_t size) {
    Dictionary dictionary;
    if (!dictionary.Init(&codec, data, size)) return;
    RecordingCallback callback;
    dictionary.LookupPrefix("東京都", &callback);
    dictionary.LookupPrefix("橋", &callback);
    dictionary.LookupExact("京都", &callback);
  });
}

}  // namespace
}  // namespace tokenizer
}  // namespace i18n_yomira
