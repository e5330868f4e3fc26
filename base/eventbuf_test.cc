#include "base/eventbuf.h"

#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_split.h"
#include "base/hostname.h"
#include "base/process_state.h"
#include "base/quillon_initializer.h"
#include "base/stringprintf.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"

DECLARE_MODULE_INITIALIZER(global_eventbuf_initialized);

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using ::testing::SizeIs;

// The event texts of a dump, after checking the header and line shapes.
std::vector<std::string> Texts(const std::string& dump) {
  std::vector<std::string> lines = absl::StrSplit(dump, '\n');
  EXPECT_THAT(lines.front(), MatchesRegex("Cycles/Sec: [0-9]+"));
  EXPECT_EQ(lines.back(), "");
  std::vector<std::string> texts;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_THAT(lines[i], MatchesRegex("E -?[0-9]+ .*"));
    texts.push_back(lines[i].substr(lines[i].find(' ', 2) + 1));
  }
  return texts;
}

TEST(EventBufferTest, RingKeepsTheLastEntries) {
  EventBuffer buffer(3);
  for (long i = 1; i <= 5; ++i) buffer.Add("event %ld", i, 0, 0, 0);
  std::string oldest_first, newest_first, two, all, none;
  buffer.Dump(&oldest_first, false);
  buffer.Dump(&newest_first, true);
  buffer.DumpLastN(&two, 2, false);
  buffer.DumpLastN(&all, 10, true);
  buffer.DumpLastN(&none, 0, false);
  EXPECT_THAT(Texts(oldest_first), ElementsAre("event 3", "event 4", "event 5"));
  EXPECT_THAT(Texts(newest_first), ElementsAre("event 5", "event 4", "event 3"));
  EXPECT_THAT(Texts(two), ElementsAre("event 4", "event 5"));
  EXPECT_THAT(Texts(all), SizeIs(3));
  EXPECT_THAT(none, MatchesRegex("Cycles/Sec: [0-9]+\n"));
}

TEST(EventBufferTest, EmptySlotsAreSkippedAndClearForgets) {
  EventBuffer buffer(4);
  int object = 0;
  buffer.Add("%ld-%ld %ld", &object, 7, 8, 0);
  buffer.AddPreformatted("text with %d");
  std::string dump;
  buffer.Dump(&dump, false);
  EXPECT_THAT(Texts(dump),
              ElementsAre(StringPrintf("%ld-7 8", reinterpret_cast<long>(&object)),
                          "text with %d"));
  buffer.Clear();
  dump.clear();
  buffer.Dump(&dump, false);
  EXPECT_THAT(Texts(dump), ElementsAre());
}

TEST(EventBufferTest, PreformattedTextIsCopiedAndFreed) {
  EventBuffer buffer(1);
  char text[] = "first";
  buffer.AddPreformatted(text);
  strcpy(text, "xxxxx");
  std::string dump;
  buffer.Dump(&dump, false);
  EXPECT_THAT(Texts(dump), ElementsAre("first"));
  // Overwriting the slot frees the copy (the address sanitizer checks).
  buffer.AddPreformatted("second");
  buffer.Add("third", 0L, 0, 0, 0);
  dump.clear();
  buffer.Dump(&dump, false);
  EXPECT_THAT(Texts(dump), ElementsAre("third"));
  buffer.AddPreformatted("kept until destruction");
}

TEST(EventBufferTest, StreamAndPrettyPrint) {
  EventBuffer buffer(2);
  buffer.Add("a%ld", 1, 0, 0, 0);
  buffer.AddPreformatted("b");
  std::ostringstream stream;
  stream << buffer;
  std::string dump;
  buffer.Dump(&dump, false);
  EXPECT_EQ(stream.str(), dump + std::string(1, '\0'));

  std::string pretty;
  buffer.PrettyPrint(&pretty, 2, true);
  EXPECT_THAT(pretty, MatchesRegex("[01][0-9]/[0-3][0-9] [0-2][0-9]:[0-5][0-9]:"
                                   "[0-6][0-9]\\.[0-9]{3} b\n"
                                   "[01][0-9]/[0-3][0-9] [0-2][0-9]:[0-5][0-9]:"
                                   "[0-6][0-9]\\.[0-9]{3} a1\n"));
}

TEST(EventBufferDeathTest, NeedsOneEntry) {
  EXPECT_DEATH(EventBuffer buffer(0), "n >= 1");
}

void RunUnsafeFailureCallbacks() {
  base::internal::ExecuteFailureCallbacks(6, nullptr, nullptr, 0);
}

TEST(GlobalEventBufferTest, CreatedAtStartUpAndDumpedOnFailure) {
  // The buffer is made once per process and the failure callbacks run once.
  lw_testing::ExpectInFreshProcess([] {
    EXPECT_EQ(ShowGlobalEventbuffer(), "(no event buffer)");
    EXPECT_EQ(ShowGlobalEventbufferReverse(), "(no event buffer)");
    EventBuffer::Event("dropped", 0L, 0, 0, 0);

    absl::CaptureLogSink capture;
    absl::SetFlag(&FLAGS_event_buffer_size, 4);
    REQUIRE_MODULE_INITIALIZED(global_eventbuf_initialized);
    absl::SetFlag(&FLAGS_event_buffer_size, 0);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("New global event buffer: 4 entries"));

    EventBuffer::Event("one %ld", 1, 0, 0, 0);
    int object = 0;
    EventBuffer::Event("two", &object, 0, 0, 0);
    EXPECT_THAT(Texts(ShowGlobalEventbuffer()), ElementsAre("one 1", "two"));
    const std::string reverse = ShowGlobalEventbufferReverse();
    EXPECT_THAT(Texts(reverse), ElementsAre("two", "one 1"));

    capture.Clear();
    absl::SetFlag(&FLAGS_suppress_failure_output, true);
    FailureHandlerDumpGlobalEventbuf(FailureContext{});
    absl::SetFlag(&FLAGS_suppress_failure_output, false);
    EXPECT_THAT(capture.Messages(), ElementsAre());
    RunUnsafeFailureCallbacks();
    EXPECT_THAT(capture.Messages(),
                Contains("Global EventBuffer:\n" + reverse + "\nDone"));
  });
}

TEST(StringPrintfTest, LongResultsTakeTheSecondPass) {
  for (int length : {0, 1, 1023, 1024, 5000}) {
    const std::string text(length, 'z');
    EXPECT_EQ(StringPrintf("%s", text.c_str()), text);
    std::string appended = "pre";
    StringAppendF(&appended, "%s%d", text.c_str(), 7);
    EXPECT_EQ(appended, "pre" + text + "7");
  }
}

TEST(HostnameTest, ProductionSuffixIsTrimmed) {
  const std::string suffix = base::hostname_internal::kProdDomainSuffix;
  ASSERT_EQ(suffix.size(), 16u);
  ASSERT_EQ(suffix[0], '.');
  struct Case {
    std::string name;
    std::string trimmed;
  };
  const Case cases[] = {
      {"box" + suffix, "box"},
      {"box" + suffix + "x", "box" + suffix + "x"},
      {"box.other" + suffix, "box.other" + suffix},
      {"box", "box"},
      {suffix, ""},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    base::hostname_internal::TrimProdHostname(&name);
    EXPECT_EQ(name, c.trimmed) << c.name;
  }
  char host[1024] = {};
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  std::string expected = host;
  base::hostname_internal::TrimProdHostname(&expected);
  EXPECT_EQ(base::Hostname(), expected);
  EXPECT_STREQ(Hostname(), expected.c_str());
}

}  // namespace
