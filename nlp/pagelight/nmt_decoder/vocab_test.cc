#include "nlp/pagelight/nmt_decoder/vocab.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace corvin_nmt {
namespace {

using ::testing::ElementsAre;
using ::util::testing::StatusIs;

absl::StatusOr<std::unique_ptr<Vocab>> FromText(const std::string& text) {
  return Vocab::Create(text.data(), text.size());
}

TEST(VocabTest, LinesGiveIdsWhateverTheLineEnds) {
  for (const std::string text :
       {"<s>\n</s>\n<unk>\nhello\t-1.5\n",
        "<s>\r\n</s>\r\n<unk>\r\nhello\t-1.5\r\n",
        "\n<s>\n\n</s>\n<unk>\n\nhello\t-1.5",
        // Blank lines hold no entry, like empty ones.
        " \n<s>\n\r\n</s>\n \t \n<unk>\n\t\nhello\t-1.5\n  "}) {
    absl::StatusOr<std::unique_ptr<Vocab>> vocab = FromText(text);
    ASSERT_TRUE(vocab.ok()) << vocab.status();
    const Vocab& v = **vocab;
    EXPECT_EQ(v.bos_id_, 0);
    EXPECT_EQ(v.eos_id_, 1);
    EXPECT_EQ(v.unk_id_, 2);
    EXPECT_EQ(v.IdToWord(3), "hello");
    EXPECT_EQ(v.IdToWord(-1), "");
    EXPECT_EQ(v.IdToWord(4), "");
    EXPECT_THAT(v.WordsToIds({"hello", "</s>"}), ElementsAre(3, 1));
  }
}

TEST(VocabTest, MalformedTextsAreInvalidArguments) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"<s>\n</s>\nx\n", "-1 != unk_id_"},
      {"</s>\nx\n", "-1 != unk_id_"},
      {"<unk>\n</s>\n", "-1 != bos_id_"},
      {"<unk>\n<s>\n", "-1 != eos_id_"},
      {"", "-1 != unk_id_"},
      {"<s>\n</s>\n<unk>\n</s>\n", "-1 == eos_id_"},
      {"<s>\n<s>\n</s>\n<unk>\n", "-1 == bos_id_"},
      {"<unk>\n<s>\n</s>\n<unk>\n", "-1 == unk_id_"},
      {"<s>\n</s>\n<unk>\nx\tnot-a-number\n",
       "strings::safe_strtof(item.second, &prior)"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(FromText(c.text),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message))
        << c.text;
  }
}

TEST(VocabTest, UnknownWordsTakeTheirUnknownForm) {
  const std::string text =
      "<s>\n</s>\n<unk>\na_<unk>_c\nab\nab\n\t\n<_<unk>_>\n";
  absl::StatusOr<std::unique_ptr<Vocab>> vocab = FromText(text);
  ASSERT_TRUE(vocab.ok()) << vocab.status();
  // Ids: a_<unk>_c 3, ab 4 and 5, <_<unk>_> 6; the blank line holds none,
  // so no entry has an empty text.
  EXPECT_THAT((*vocab)->WordsToIds({"abc", "xyz", "ab", "<unk>", "", "a"}),
              ElementsAre(3, 2, 4, 6, 2, 2));
  EXPECT_EQ((*vocab)->IdToWord(5), "ab");
  EXPECT_EQ((*vocab)->IdToWord(6), "<_<unk>_>");
  EXPECT_EQ((*vocab)->IdToWord(7), "");

  absl::StatusOr<std::unique_ptr<Vocab>> plain =
      FromText("<s>\n</s>\n<unk>\nab\n");
  ASSERT_TRUE(plain.ok());
  EXPECT_THAT((*plain)->WordsToIds({"abc", "", "<unk>"}),
              ElementsAre(2, 2, 2));
  EXPECT_EQ(Vocab::ConvertToUnk("x"), "x_<unk>_x");
  EXPECT_EQ(Vocab::ConvertToUnk("é"), "\xC3_<unk>_\xA9");
}

}  // namespace
}  // namespace corvin_nmt
