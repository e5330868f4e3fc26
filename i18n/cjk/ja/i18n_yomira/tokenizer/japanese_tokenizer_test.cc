#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/converter/lattice.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_impl.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_testing.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Entry = writer::ReverseDictionaryEntry;
using Constraints = std::vector<SegmentationConstraint>;

SegmentationConstraint NoBoundaryAt(size_t begin) {
  SegmentationConstraint constraint;
  constraint.type = SegmentationConstraint::CONSTRAINT_NO_BOUNDARY;
  constraint.begin = begin;
  return constraint;
}

SegmentationConstraint BoundaryAt(size_t begin) {
  SegmentationConstraint constraint;
  constraint.type = SegmentationConstraint::CONSTRAINT_BOUNDARY;
  constraint.begin = begin;
  return constraint;
}

SegmentationConstraint ReadingOf(size_t begin, size_t length,
                                 std::string reading) {
  SegmentationConstraint constraint;
  constraint.type = SegmentationConstraint::CONSTRAINT_READING;
  constraint.begin = begin;
  constraint.length = length;
  constraint.reading = std::move(reading);
  return constraint;
}

// "key/value/lid/wcost" of each node beginning at `pos`, in list order.
std::vector<std::string> BeginNodesAt(const Lattice& lattice, size_t pos) {
  std::vector<std::string> nodes;
  for (const i18n_yomira::Node* node = lattice.begin_nodes(pos);
       node != nullptr; node = node->bnext) {
    nodes.push_back(absl::StrCat(node->key, "/", node->value, "/", node->lid,
                                 "/", node->wcost));
  }
  return nodes;
}

// "surface/reading" of each segment.
std::vector<std::string> Segments(const std::vector<Node>& nodes) {
  std::vector<std::string> segments;
  for (const Node& node : nodes) {
    segments.push_back(absl::StrCat(node.surface, "/", node.reading));
  }
  return segments;
}

class JapaneseTokenizerTest : public ::testing::Test {
 protected:
  void Load(std::vector<Entry> entries) {
    auto tokenizer =
        CreateTestTokenizer(SmallTokenizerModel(std::move(entries)), &bytes_);
    ASSERT_TRUE(tokenizer.ok()) << tokenizer.status();
    tokenizer_ = *std::move(tokenizer);
  }
  void SetUp() override {
    Load({{"東京", "とうきょう", 100, kTestNounId, kTestNounId},
          {"東", "ひがし", 300, kTestNounId, kTestNounId},
          {"京", "きょう", 300, kTestNounId, kTestNounId},
          {"都", "と", 300, kTestNounId, kTestNounId},
          {"日本", "にっぽん", 10, kTestNounId, kTestNounId},
          {"日", "に", 100, kTestNounId, kTestNounId},
          {"日", "ひ", 50, kTestNounId, kTestNounId},
          {"本", "ほん", 100, kTestNounId, kTestNounId},
          {"は", "は", 10, kTestParticleId, kTestParticleId},
          {"空", "", 10, 0, 0},
          {"個", "こ", 10, kTestCounterSuffixId, kTestCounterSuffixId}});
  }

  std::unique_ptr<Lattice> Build(absl::string_view text,
                                 const Constraints& constraints = {}) {
    auto lattice = std::make_unique<Lattice>();
    tokenizer_->impl().MakeLattice(text, constraints, lattice.get());
    tokenizer_->impl().Viterbi(lattice.get());
    return lattice;
  }

  std::vector<std::string> Best(absl::string_view text,
                                const Constraints& constraints = {}) {
    std::vector<Node> nodes;
    EXPECT_TRUE(tokenizer_->Parse(text, constraints, &nodes)) << text;
    return Segments(nodes);
  }

  std::unique_ptr<AlignedModelBytes> bytes_;
  std::unique_ptr<JapaneseTokenizer> tokenizer_;
};

TEST_F(JapaneseTokenizerTest, KatakanaRuns) {
  // A run never starts with the prolonged sound mark.
  auto lattice = Build("ーア");
  EXPECT_THAT(BeginNodesAt(*lattice, 0), ElementsAre("ー/ー/0/100000"));
  // A letter and the mark make one node; the middle dot ends a run.
  lattice = Build("アー・イ");
  EXPECT_THAT(BeginNodesAt(*lattice, 0),
              ElementsAre("ア/ア/0/100000", "アー/あー/1/100000"));
  EXPECT_THAT(BeginNodesAt(*lattice, 3), ElementsAre("ー/ー/0/100000"));
  EXPECT_THAT(BeginNodesAt(*lattice, 6), ElementsAre("・/・/0/100000"));
  EXPECT_THAT(BeginNodesAt(*lattice, 9),
              ElementsAre("イ/イ/0/100000", "イ/い/1/100000"));
}

TEST_F(JapaneseTokenizerTest, DigitsUnderNoBoundaryConstraintsMakeOneNumber) {
  auto lattice = Build("123", {NoBoundaryAt(1), NoBoundaryAt(2)});
  EXPECT_THAT(BeginNodesAt(*lattice, 0), ElementsAre("123/123/2/100000"));
  EXPECT_THAT(BeginNodesAt(*lattice, 1), IsEmpty());
  lattice = Build("123");
  for (size_t pos = 0; pos < 3; ++pos) {
    ASSERT_EQ(BeginNodesAt(*lattice, pos).size(), 1u);
    EXPECT_EQ(lattice->begin_nodes(pos)->lid, kTestNumberId);
  }
}

TEST_F(JapaneseTokenizerTest, SpaceAfterNumberTakesNumberId) {
  auto lattice = Build("1 2");
  EXPECT_THAT(BeginNodesAt(*lattice, 1), ElementsAre(" / /2/100000"));
  lattice = Build("a 2");
  EXPECT_THAT(BeginNodesAt(*lattice, 1), ElementsAre(" / /0/100000"));
  // Number, space and number come out as one segment.
  EXPECT_THAT(Best("1 2"), ElementsAre("1 2/1 2"));
}

TEST_F(JapaneseTokenizerTest, GeneratedKanjiNumbers) {
  auto lattice = Build("三千");
  const i18n_yomira::Node* san = lattice->begin_nodes(0);
  ASSERT_NE(san, nullptr);
  EXPECT_EQ(san->key, "三");
  EXPECT_EQ(san->wcost, 550);
  EXPECT_EQ(san->lid, kTestKanjiNumberId);
  const i18n_yomira::Node* sen = lattice->begin_nodes(3);
  ASSERT_NE(sen, nullptr);
  EXPECT_EQ(sen->key, "千");
  EXPECT_EQ(sen->value, "せん");
  EXPECT_EQ(sen->wcost, 0);
  EXPECT_EQ(sen->lid, kTestSenId);
  EXPECT_EQ(sen->forced_prev, san);
  EXPECT_EQ(san->forced_next, sen);
  EXPECT_THAT(Best("三千"), ElementsAre("三/さん", "千/せん"));

  // Words that begin like numbers get no number nodes at their start.
  for (const char* text : {"千葉", "三つ"}) {
    lattice = Build(text);
    for (const std::string& node : BeginNodesAt(*lattice, 0)) {
      EXPECT_THAT(node, Not(HasSubstr("/550"))) << text;
    }
  }
  // A counter suffix ends the chain with the counter-suffix id.
  lattice = Build("三本");
  ASSERT_NE(lattice->begin_nodes(3), nullptr);
  EXPECT_EQ(lattice->begin_nodes(3)->key, "本");
  EXPECT_EQ(lattice->begin_nodes(3)->lid, kTestCounterSuffixId);
}

TEST_F(JapaneseTokenizerTest, SentenceStartPenalty) {
  const JapaneseTokenizer::Impl& impl = tokenizer_->impl();
  EXPECT_EQ(impl.GetTransitionCost(0, kTestParticleId) -
                impl.GetTransitionCost(kTestNounId, kTestParticleId),
            1151);
  EXPECT_EQ(impl.GetTransitionCost(0, kTestNounId), 0);
}

TEST_F(JapaneseTokenizerTest, BoundaryConstraintCutsWords) {
  auto lattice = Build("東京都");
  EXPECT_THAT(BeginNodesAt(*lattice, 0), Contains("東京/とうきょう/11/100"));
  EXPECT_THAT(Best("東京都"), ElementsAre("東京/とうきょう", "都/と"));
  lattice = Build("東京都", {BoundaryAt(3)});
  EXPECT_THAT(BeginNodesAt(*lattice, 0), ElementsAre("東/ひがし/11/300"));
  EXPECT_THAT(Best("東京都", {BoundaryAt(3)}),
              ElementsAre("東/ひがし", "京/きょう", "都/と"));
}

TEST_F(JapaneseTokenizerTest, ReadingConstraintBindsTheParse) {
  EXPECT_THAT(Best("日本"), ElementsAre("日本/にっぽん"));
  // A chain of words spells the reading: it wins over the fallback.
  EXPECT_THAT(Best("日本", {ReadingOf(0, 6, "にほん")}),
              ElementsAre("日/に", "本/ほん"));
  // No chain spells it: the fallback carries it.
  std::vector<Node> nodes;
  ASSERT_TRUE(tokenizer_->Parse("日本", {ReadingOf(0, 6, "にちほん")}, &nodes));
  ASSERT_THAT(Segments(nodes), ElementsAre("日本/にちほん"));
  EXPECT_EQ(nodes[0].left_pos, "UNKNOWN,*,*,*,*,*,*,*");
  // An empty span is ignored.
  EXPECT_THAT(Best("日本", {ReadingOf(3, 0, "x")}),
              ElementsAre("日/ひ", "本/ほん"));
}

TEST_F(JapaneseTokenizerTest, InputLength) {
  const std::string longest(2048, 'a');
  std::vector<Node> nodes;
  EXPECT_TRUE(tokenizer_->Parse(longest, {}, &nodes));
  EXPECT_THAT(Segments(nodes), ElementsAre(longest + "/" + longest));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(tokenizer_->Parse(longest + "a", {}, &nodes));
  EXPECT_EQ(tokenizer_->ParseNBest(longest + "a", {}), nullptr);
  EXPECT_FALSE(tokenizer_->Parse("", {}, &nodes));
  EXPECT_THAT(
      capture.Messages(),
      ElementsAre("Input is too long", "Input is too long", "Input is empty"));

  // Whatever the flag says, 16-bit positions bound the text.
  const int32_t saved =
      absl::GetFlag(FLAGS_japanese_tokenizer_max_input_byte_length);
  absl::SetFlag(&FLAGS_japanese_tokenizer_max_input_byte_length, 1 << 20);
  EXPECT_NE(tokenizer_->ParseNBest(std::string(4096, 'a'), {}), nullptr);
  EXPECT_EQ(tokenizer_->ParseNBest(std::string(65536, 'a'), {}), nullptr);
  absl::SetFlag(&FLAGS_japanese_tokenizer_max_input_byte_length, saved);
}

TEST_F(JapaneseTokenizerTest, UnknownWordsMerge) {
  EXPECT_THAT(Best("ab"), ElementsAre("ab/ab"));
  EXPECT_THAT(Best("aアア"), ElementsAre("aアア/aああ"));
  EXPECT_THAT(Best("aB"), ElementsAre("a/a", "B/B"));
  EXPECT_THAT(Best("ab", {BoundaryAt(1)}), ElementsAre("a/a", "b/b"));
}

TEST_F(JapaneseTokenizerTest, PartOfSpeechStrings) {
  std::vector<Node> nodes;
  ASSERT_TRUE(tokenizer_->Parse("空は", {}, &nodes));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].left_pos, "不定,*,*,*,*,*,*,*");
  EXPECT_EQ(nodes[0].right_pos, "不定,*,*,*,*,*,*,*");
  EXPECT_EQ(nodes[1].left_pos, "pos12");
  ASSERT_TRUE(tokenizer_->Parse("ab", {}, &nodes));
  EXPECT_EQ(nodes[0].right_pos, "UNKNOWN,*,*,*,*,*,*,*");
}

TEST_F(JapaneseTokenizerTest, CounterSuffixPronunciation) {
  writer::TokenizerModelContents model =
      SmallTokenizerModel({{"個", "こ", 10, kTestCounterSuffixId,
                            kTestCounterSuffixId, /*accent=*/1}});
  model.tables.counter_suffix_pronunciation_types = {{"個\tこ", "コ"}};
  std::unique_ptr<AlignedModelBytes> bytes;
  auto tokenizer = CreateTestTokenizer(model, &bytes);
  ASSERT_TRUE(tokenizer.ok()) << tokenizer.status();
  std::vector<Node> nodes;
  ASSERT_TRUE((*tokenizer)->Parse("個", {}, &nodes));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].left_pos, "名詞,接尾,助数詞,*,*,*,*,コ");
  EXPECT_EQ(nodes[0].right_pos, "名詞,接尾,助数詞,*,*,*,*,コ");
  // Without an entry: the plain strings of the ids.
  ASSERT_TRUE(tokenizer_->Parse("個", {}, &nodes));
  EXPECT_EQ(nodes[0].left_pos, "pos10");
}

TEST_F(JapaneseTokenizerTest, PathsComeCheapestFirst) {
  std::unique_ptr<BestPathIterator> paths = tokenizer_->ParseNBest("日本", {});
  ASSERT_NE(paths, nullptr);
  std::vector<std::vector<std::string>> all;
  std::vector<int> costs;
  for (; !paths->Done(); paths->Next()) {
    std::vector<Node> nodes;
    paths->Get(&nodes);
    all.push_back(Segments(nodes));
    costs.push_back(paths->cost());
  }
  // 日本; 日 (two readings) and 本.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_THAT(all[0], ElementsAre("日本/にっぽん"));
  EXPECT_THAT(all[1], ElementsAre("日/ひ", "本/ほん"));
  EXPECT_THAT(all[2], ElementsAre("日/に", "本/ほん"));
  EXPECT_EQ(costs, (std::vector<int>{10, 150, 200}));
  EXPECT_TRUE(paths->Done());
}

TEST(RemoveAccentInfoTest, DropsAccentMarks) {
  EXPECT_EQ(RemoveAccentInfo("はし_1|ばし_2"), "はしばし");
  EXPECT_EQ(RemoveAccentInfo("はし"), "はし");
  EXPECT_EQ(RemoveAccentInfo("a_b_1||c"), "a_bc");
}

TEST(SplitNodesTest, OneNodePerReadingPart) {
  std::vector<Node> out;
  SplitNodes({{"橋々", "はし|ばし|x", "L", "R"}, {"a", "a", "L", "R"}}, &out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].surface, "橋々");
  EXPECT_EQ(out[1].surface, "*");
  EXPECT_EQ(out[2].surface, "*");
  EXPECT_EQ(out[1].reading, "ばし");
  EXPECT_EQ(out[1].left_pos, "L");
  EXPECT_EQ(out[2].left_pos, "R");
  EXPECT_EQ(out[3].surface, "a");
}

TEST(JapaneseTokenizerCreateTest, BrokenDataGivesStatuses) {
  absl::StatusOr<std::string> blob =
      writer::WriteTokenizerModel(SmallTokenizerModel({}));
  ASSERT_TRUE(blob.ok());
  AlignedModelBytes bytes(blob->substr(0, blob->size() - 1));
  absl::CaptureLogSink capture;
  auto tokenizer = JapaneseTokenizer::Create(
      bytes.data(), bytes.size(), std::make_unique<ReverseDictionaryCodec>());
  EXPECT_EQ(
      tokenizer.status().message(),
      absl::StrCat("Serialized binary image is broken: size = ", bytes.size()));
  EXPECT_THAT(capture.Messages(),
              Contains("Failed to initialize tokenizer from binary image."));
  EXPECT_EQ(
      JapaneseTokenizer::Create("/nonexistent/model.data",
                                std::make_unique<ReverseDictionaryCodec>())
          .status()
          .message(),
      "Dataset file is broken: filename = /nonexistent/model.data");

  // Too few rules for the ids the tokenizer reads.
  writer::TokenizerModelContents model = SmallTokenizerModel({});
  model.tables.rule_ids.resize(27);
  std::unique_ptr<AlignedModelBytes> storage;
  EXPECT_FALSE(CreateTestTokenizer(model, &storage).ok());
}

TEST(JapaneseTokenizerCreateTest, DamagedModelsFailOrParse) {
  absl::StatusOr<std::string> blob =
      writer::WriteTokenizerModel(SmallTokenizerModel(
          {{"東京", "とうきょう", 100, kTestNounId, kTestNounId},
           {"東", "ひがし", 300, 99, 99}}));
  ASSERT_TRUE(blob.ok());
  writer::ForEachDamagedImage(*blob, 200, 7, [](const char* data, size_t size) {
    auto tokenizer = JapaneseTokenizer::Create(
        data, size, std::make_unique<ReverseDictionaryCodec>());
    if (!tokenizer.ok()) return;
    std::vector<Node> nodes;
    (*tokenizer)->Parse("東京の三千本", {}, &nodes);
  });
}

}  // namespace
}  // namespace tokenizer
}  // namespace i18n_yomira
