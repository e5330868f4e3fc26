#include "tools/demo_package/demo_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "translating/native_app/dictionary/mergeddictbits.h"
#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "translating/native_app/dictionary/mergeddictstate.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

namespace translating::native_app::mergeddict::demo {
namespace {

using ::testing::HasSubstr;
namespace L = i18n::languages;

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
  PhraseTable Phrases(const std::string& word) {
    std::vector<std::string> spellings;
    std::vector<uint32_t> numbers;
    ConvertSourceToInternal(state_, {word}, &spellings, &numbers);
    PhraseTable table;
    TextTranslatePiece(state_, numbers, &table);
    return table;
  }

 private:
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

  // The further senses cost 4089 and 4090; the tags after the 0 are no
  // part of the text.
  const PhraseTable house = en_de.Phrases("house");
  ASSERT_EQ(house.count("house"), 1u);
  std::vector<std::pair<std::string, float>> candidates;
  for (const DecoderTargetAndCost& c : house.at("house")) {
    candidates.emplace_back(c.target, c.cost);
  }
  EXPECT_THAT(candidates,
              ::testing::ElementsAre(
                  ::testing::Pair("Geschlecht", ::testing::Gt(0.0f)),
                  ::testing::Pair("Haus", -999999.0f),
                  ::testing::Pair("unterbringen", ::testing::Gt(0.0f))));

  Direction de_en(files->both, files->from_de, 0);
  ASSERT_TRUE(de_en.Check());
  EXPECT_EQ(de_en.Term("Hund"), "dog");
  EXPECT_EQ(de_en.TermAfter("Hund"), "Dog");
  EXPECT_EQ(de_en.Term("guten Morgen"), "Good morning!");
  EXPECT_EQ(de_en.Term("house"), "-");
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
