// The road by which the transliteration rule loader reads its rule files: a
// module initializer that runs after "mem" imports the rule table at
// "/memfile" during process initialisation; each rule file is then opened
// by path and read line by line.
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/log/check.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/quillon_initializer.h"
#include "base/singleton.h"
#include "file/base/filefactory.h"
#include "file/base/inputbuffer.h"
#include "file/base/operation.h"
#include "file/memfile/memfile.h"
#include "file/util/embedded_memfiles.h"
#include "file/util/filetoc.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

extern "C" const FileToc* embedded_memfiles_test_data_create();

REGISTER_MODULE_INITIALIZER(translit_road_test_rules, {
  CHECK(Singleton<EmbeddedMemfiles>::get()->Import(
      embedded_memfiles_test_data_create(), "/memfile"));
});
DECLARE_MODULE_INITIALIZER(mem);
REGISTER_MODULE_INITIALIZER_SEQUENCE(mem, translit_road_test_rules);

namespace {

constexpr char kRuleDirectory[] = "/memfile/quillondata/i18n/translit";

// The lines ReadLine gives for `bytes`: no line feeds, no empty last line.
std::vector<std::string> ExpectedLines(absl::string_view bytes) {
  std::vector<std::string> lines = absl::StrSplit(bytes, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(TranslitRoadTest, RuleFilesReadLineByLine) {
  for (const char* name : {"Any-Test", "Latin-Test"}) {
    const std::string path = absl::StrCat(kRuleDirectory, "/", name, ".txt");
    // The embedded bytes themselves: a registration borrows its contents.
    absl::string_view bytes;
    for (const FileToc* e = embedded_memfiles_test_data_create();
         e->name != nullptr; ++e) {
      if (absl::EndsWith(path, e->name)) {
        bytes = absl::string_view(e->data, e->size);
      }
    }
    ASSERT_FALSE(bytes.empty()) << path;

    std::vector<std::string> lines;
    {
      InputBuffer reader(file::OpenOrDie(path, "r", file::Defaults()));
      std::string line;
      while (reader.ReadLine(&line)) lines.push_back(line);
    }
    EXPECT_EQ(lines, ExpectedLines(bytes)) << path;

    // The reader closed the file: nothing holds the contents any more.
    absl::CaptureLogSink sink;
    EXPECT_TRUE(MemFileUnregister(path));
    for (const std::string& message : sink.Messages()) {
      EXPECT_THAT(message, ::testing::Not(::testing::HasSubstr(
                               "MemFile still in use")));
    }
    // Back as the initializer registered it.
    MemFileRegister(path, bytes, kDisallowMMap);
  }
  EXPECT_THAT(ExpectedLines("x > y;\r\n\r\n# done\r\nlast line without feed"),
              ::testing::ElementsAre("x > y;\r", "\r", "# done\r",
                                     "last line without feed"));
}

}  // namespace
