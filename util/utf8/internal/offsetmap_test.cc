#include "util/utf8/internal/offsetmap.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/escaping.h"
#include "util/task/status_matchers.h"

namespace {

using util::testing::StatusIs;

std::string Header() { return "OffEdits1"; }

TEST(OffsetMapTest, SerializesToTheDocumentedBytes) {
  // Unchanged 200 (0xBF, varint 200), then 3 bytes replaced by 1.
  std::string expected = Header() + "\x02\xBF\xC8\x01\xD9";
  absl::StatusOr<OffsetMap> parsed = OffsetMap::Parse(expected);
  ASSERT_OK(parsed.status());
  EXPECT_EQ(parsed->DebugString(), "{Offsetmap icu::Edits: =200 3->1}");
  EXPECT_EQ(parsed->Serialize(), expected);
}

TEST(OffsetMapTest, ChangedSpansWithLongLengths) {
  struct {
    std::string bytes;
    const char* debug;
  } cases[] = {
      {"\x01\xFA\x0A", "{Offsetmap icu::Edits: 10->2}"},
      {"\x01\xD7\x09", "{Offsetmap icu::Edits: 2->9}"},
      {"\x01\xFF\x08\x09", "{Offsetmap icu::Edits: 8->9}"},
      {"\x03\x05\xC3\xD8", "{Offsetmap icu::Edits: =5 +3 -3}"},
      // Adjacent unchanged spans merge when recorded.
      {"\x02\xBE\xBF\xBF\x01", "{Offsetmap icu::Edits: =381}"},
  };
  for (const auto& test : cases) {
    absl::StatusOr<OffsetMap> map = OffsetMap::Parse(Header() + test.bytes);
    ASSERT_OK(map.status());
    EXPECT_EQ(map->DebugString(), test.debug);
  }
}

TEST(OffsetMapTest, RoundTripsRecordedEdits) {
  OffsetMap map;
  map.Copy(3);
  map.Delete(2);
  map.Insert(300);
  map.Copy(1000);
  map.Delete(1);
  absl::StatusOr<OffsetMap> parsed = OffsetMap::Parse(map.Serialize());
  ASSERT_OK(parsed.status());
  EXPECT_EQ(parsed->DebugString(), map.DebugString());
  EXPECT_EQ(map.DebugString(),
            "{Offsetmap icu::Edits: =3 -2 +300 =1000 -1}");
}

TEST(OffsetMapTest, MalformedSerializationsAreErrors) {
  const std::string cases[] = {
      "",
      "OffEdits2\x01\x05",
      "OffEdits",
      Header(),                     // no count
      Header() + "\x02\x05",        // fewer spans than announced
      Header() + "\x01\xBF",        // missing varint
      Header() + "\x01\xBF\x80",    // truncated varint
      Header() + "\x01\xFF\x0A",    // old length given, new length missing
      Header() + "\x01\xBF\xFF\xFF\xFF\xFF\x0F",  // beyond int32
      Header() + "\x01\x05\x05",    // bytes after the last span
      Header() + "\x80",            // truncated count
  };
  for (const std::string& bytes : cases) {
    EXPECT_THAT(OffsetMap::Parse(bytes),
                StatusIs(absl::StatusCode::kInvalidArgument, testing::_))
        << absl::CHexEscape(bytes);
  }
  // Lengths that add up past 2^31 are refused as well.
  std::string huge = Header() + "\x02";
  for (int i = 0; i < 2; ++i) huge += "\xBF\xFF\xFF\xFF\xFF\x07";
  EXPECT_THAT(OffsetMap::Parse(huge),
              StatusIs(absl::StatusCode::kInvalidArgument, testing::_));
}

TEST(OffsetMapTest, MapsOffsetsBothWays) {
  // "aXYb" became "aZb": X and Y (2 bytes) replaced by Z (1 byte) as
  // unchanged 1, delete 1.
  OffsetMap map;
  map.Copy(2);
  map.Delete(1);
  map.Copy(1);
  EXPECT_EQ(map.MapBack(0), 0);
  EXPECT_EQ(map.MapBack(2), 3);
  EXPECT_EQ(map.MapBack(3), 4);
  EXPECT_EQ(map.MapForward(4), 3);
  map.Insert(2);  // invalidates the cached iterator
  EXPECT_EQ(map.MapForward(4), 5);
}

TEST(OffsetMapTest, AlignedMappingStopsAtCharacterStarts) {
  OffsetMap identity;
  identity.Copy(6);
  const std::string text = "\xC3\xA9" "a\xE2\x82\xAC";  // é a €
  EXPECT_EQ(identity.MapBackAligned(1, text, text), 0);
  EXPECT_EQ(identity.MapBackAligned(2, text, text), 2);
  EXPECT_EQ(identity.MapForwardAligned(5, text, text), 3);
  EXPECT_EQ(identity.MapForwardAligned(6, text, text), 6);
  EXPECT_EQ(identity.MapBackAligned(1, "\x80\x80", "\x80\x80"), 0);
}

TEST(OffsetMapTest, ComposeAndAppend) {
  OffsetMap first;  // 4 bytes -> 3 bytes
  first.Copy(2);
  first.Delete(1);
  first.Copy(1);
  OffsetMap second;  // 3 bytes -> 5 bytes
  second.Copy(3);
  second.Insert(2);
  OffsetMap composed;
  EXPECT_TRUE(OffsetMap::ComposeOffsetMap(second, first, &composed));
  EXPECT_EQ(composed.MapBack(5), 4);
  EXPECT_EQ(composed.MapForward(4), 5);

  // ICU's refusal is the answer, not an error to log.
  absl::CaptureLogSink capture;
  OffsetMap mismatched;
  mismatched.Copy(7);
  EXPECT_FALSE(OffsetMap::ComposeOffsetMap(mismatched, first, &composed));
  EXPECT_TRUE(capture.Lines().empty());

  OffsetMap appended = first;
  appended.AppendAll(second);
  EXPECT_EQ(appended.DebugString(),
            "{Offsetmap icu::Edits: =2 -1 =4 +2}");
}

}  // namespace
