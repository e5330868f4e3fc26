#include "file/base/checkpointing.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/callback.h"
#include "file/base/file.h"
#include "file/base/filesystem.h"
#include "file/base/operation.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "re2/re2.h"
#include "util/hash/hash.h"

ABSL_DECLARE_FLAG(int64_t, checkpointing_hack_initial_suffix_bytes);

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kDir[] = "/mmemfile/ckpt";
constexpr char kPath[] = "/mmemfile/ckpt/progress";

// A record as the writer lays it out, with the body's fingerprint (or the
// one given).
std::string RecordText(absl::string_view body) {
  return absl::StrFormat(
      "*** CHECKPOINT %d %016x ***\n%s", body.size(),
      FingerprintInterleavedImplementation(body.data(), body.size()), body);
}
std::string RecordTextWithFingerprint(absl::string_view body,
                                      uint64_t fingerprint) {
  return absl::StrFormat("*** CHECKPOINT %d %016x ***\n%s", body.size(),
                         fingerprint, body);
}

bool LoggedWith(const absl::CaptureLogSink& sink, absl::string_view text) {
  for (const std::string& message : sink.Messages()) {
    if (absl::StrContains(message, text)) return true;
  }
  return false;
}

std::string ValueOf(const CheckpointRecord& record, absl::string_view key) {
  std::string value;
  record.GetEntry(key, &value);
  return value;
}

class CheckpointReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_testing::MutableMem().Reset();
    file_testing::MutableMem().AddDirectory(kDir);
  }
  void TearDown() override { DeleteAll(); }

  // The readers empty `all` without deleting what it held.
  void DeleteAll() {
    for (CheckpointRecord* record : all_) delete record;
    all_.clear();
  }

  static void WriteFile(absl::string_view contents) {
    file_testing::MutableMem().AddFile(kPath, contents);
  }

  // Writes a good record "n 1" and then `defective`: the good one is read
  // back, after `message`.
  static void ExpectDefectSkipped(const std::string& defective,
                                  absl::string_view message) {
    WriteFile(RecordText("n 1\n") + defective);
    absl::CaptureLogSink sink;
    std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
    ASSERT_NE(record, nullptr) << message;
    EXPECT_EQ(record->GetInt("n"), 1) << message;
    EXPECT_TRUE(LoggedWith(sink, message)) << message;
  }

  std::vector<CheckpointRecord*> all_;
};

TEST_F(CheckpointReadTest, NewestValidRecordWins) {
  WriteFile(RecordText("n 1\n") + RecordText("n 2\n"));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetInt("n"), 2);

  ASSERT_NE(CheckpointRecord::ReadAll(kPath, &all_), nullptr);
  ASSERT_EQ(all_.size(), 2);
  EXPECT_EQ(all_[0]->GetInt("n"), 1);
}

TEST_F(CheckpointReadTest, CutLastRecordGivesTheOneBefore) {
  const std::string last = RecordText("n 2\nmore 3\n");
  ExpectDefectSkipped(last.substr(0, last.size() - 3),
                      "Truncated checkpoint: *** CHECKPOINT 11 ");
}

TEST_F(CheckpointReadTest, FingerprintZeroIsNotCheckedAndAWrongOneSkipped) {
  WriteFile(RecordTextWithFingerprint("n 1\n", 0));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetInt("n"), 1);

  ExpectDefectSkipped(
      RecordTextWithFingerprint("n 2\n", 12345),
      "Checkpoint data corrupted: *** CHECKPOINT 4 0000000000003039 ***");
}

TEST_F(CheckpointReadTest, BadHeadersAreSkipped) {
  for (const char* header :
       {"*** CHECKPOINT 0 0000000000000000 ***",
        "*** CHECKPOINT -4 0000000000000000 ***",
        "*** CHECKPOINT 4 10000000000000000 ***",  // above 64 bits
        "*** CHECKPOINT 99999999999 0000000000000000 ***",
        "*** CHECKPOINT x 0000000000000000 ***"}) {
    ExpectDefectSkipped(absl::StrCat(header, "\nn 2\n"),
                        absl::StrCat("Malformed checkpoint header ", header));
  }
  // Text after the closing stars is ignored; garbage lines are skipped.
  WriteFile("garbage\n\n" + RecordText("n 1\n") + "more garbage\n" +
            absl::StrFormat("*** CHECKPOINT 4 %016x *** trailing\nn 2\n",
                            FingerprintInterleavedImplementation("n 2\n", 4)));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetInt("n"), 2);
}

TEST_F(CheckpointReadTest, HugeAnnouncedSizeIsTruncatedWithoutAllocating) {
  // Under the address sanitizer a 2 GB allocation would fail the test.
  ExpectDefectSkipped("*** CHECKPOINT 2000000000 0000000000000000 ***\nn 2\n",
                      "Truncated checkpoint: *** CHECKPOINT 2000000000");
}

TEST_F(CheckpointReadTest, ParseRecord) {
  struct Case {
    std::string body;
    bool ok;
    CheckpointRecord::Entries entries;
  };
  const Case cases[] = {
      {"", true, {}},
      {"a 1\nb 2\n", true, {{"a", "1"}, {"b", "2"}}},
      {"empty \n", true, {{"empty", ""}}},
      {"no-line-feed 7", true, {{"no-line-feed", "7"}}},
      {"key-only", true, {{"key-only", ""}}},
      {"a-b-n 3\n%+,-./:=[]_~ !\"#$%&'()*+,-./0~\n",
       true,
       {{"a-b-n", "3"}, {"%+,-./:=[]_~", "!\"#$%&'()*+,-./0~"}}},
      {"no_blank\n", false, {}},
      {" leading-blank\n", false, {}},
      {"a two blanks\n", false, {}},
      {"a\ttab\n", false, {}},
      {"k*y 1\n", false, {}},
      {"a \x7f\n", false, {}},
      {"a \x80\n", false, {}},
      {"a 1\n\n", false, {}},
  };
  for (const Case& c : cases) {
    CheckpointRecord::Entries entries = {{"old", "entry"}};
    EXPECT_EQ(
        CheckpointRecord::parse_record(&entries, c.body.data(), c.body.size()),
        c.ok)
        << c.body;
    if (c.ok) {
      EXPECT_EQ(entries, c.entries) << c.body;
    }
  }

  ExpectDefectSkipped(RecordText("n 2\nbad\n"),
                      "Could not parse checkpoint data: ");
}

TEST_F(CheckpointReadTest, ReadNKeepsTheNewestInFileOrder) {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += RecordText(absl::StrCat("n ", i, "\n"));
  WriteFile(text);
  CheckpointRecord* last = CheckpointRecord::ReadN(kPath, &all_, 3, nullptr);
  ASSERT_EQ(all_.size(), 3);
  EXPECT_EQ(all_[0]->GetInt("n"), 8);
  EXPECT_EQ(all_[1]->GetInt("n"), 9);
  EXPECT_EQ(all_[2]->GetInt("n"), 10);
  EXPECT_EQ(last, all_[2]);

  // A small window is widened until enough records are found.
  absl::SetFlag(&FLAGS_checkpointing_hack_initial_suffix_bytes, 10);
  DeleteAll();
  last = CheckpointRecord::ReadN(kPath, &all_, 4, nullptr);
  ASSERT_EQ(all_.size(), 4);
  EXPECT_EQ(all_[0]->GetInt("n"), 7);
  std::unique_ptr<CheckpointRecord> newest(CheckpointRecord::Read(kPath));
  EXPECT_EQ(newest->GetInt("n"), 10);
  absl::SetFlag(&FLAGS_checkpointing_hack_initial_suffix_bytes, 2048576);
}

bool IsOdd(const CheckpointRecord& record) { return record.GetInt("n") % 2; }

TEST_F(CheckpointReadTest, FilterDecidesWhichRecordsCount) {
  std::string text;
  for (int i = 1; i <= 6; ++i) text += RecordText(absl::StrCat("n ", i, "\n"));
  WriteFile(text);
  std::unique_ptr<CheckpointRecord::Filter> odd(NewPermanentCallback(&IsOdd));
  CheckpointRecord* last = CheckpointRecord::ReadN(kPath, &all_, 2, odd.get());
  ASSERT_EQ(all_.size(), 2);
  EXPECT_EQ(all_[0]->GetInt("n"), 3);
  EXPECT_EQ(last->GetInt("n"), 5);
  std::unique_ptr<CheckpointRecord> record(
      CheckpointRecord::ReadN(kPath, nullptr, 1, odd.get()));
  EXPECT_EQ(record->GetInt("n"), 5);
}

TEST_F(CheckpointReadTest, LargeRecordAtTheEndIsFoundByTheDoubledWindow) {
  std::string body;
  for (int i = 0; body.size() < 3000000; ++i) {
    absl::StrAppend(&body, "key", i, " ", std::string(100, 'v'), "\n");
  }
  body += "n 2\n";
  WriteFile(RecordText("n 1\n") + RecordText(body));
  absl::CaptureLogSink sink;
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetInt("n"), 2);
  int scans = 0;
  for (const std::string& message : sink.Messages()) {
    scans += absl::StartsWith(message, "Trying to read checkpoint");
  }
  EXPECT_EQ(scans, 2);  // 2048576 bytes, then 4097152: the whole file
}

TEST_F(CheckpointReadTest, StartPositionSkipsTheRestOfItsLine) {
  const std::string first = RecordText("n 1\n");
  WriteFile(first + RecordText("n 2\n"));
  CheckpointRecord::Read(kPath, first.size(), &all_, nullptr);
  // The position is the start of the second header, which is discarded.
  EXPECT_THAT(all_, IsEmpty());
  CheckpointRecord::Read(kPath, first.size() - 1, &all_, nullptr);
  ASSERT_EQ(all_.size(), 1);
  EXPECT_EQ(all_[0]->GetInt("n"), 2);
}

TEST_F(CheckpointReadTest, MissingFile) {
  absl::CaptureLogSink sink;
  EXPECT_EQ(CheckpointRecord::Read("/mmemfile/ckpt/none"), nullptr);
  EXPECT_EQ(CheckpointRecord::ReadAll("/mmemfile/ckpt/none", &all_), nullptr);
  EXPECT_TRUE(LoggedWith(sink, "Could not open checkpoint file "));
}

// Closing a file that was only read loses nothing: the records read stand.
// A start position the buffer cannot seek to finds none.
TEST_F(CheckpointReadTest, FailedCloseOrSeekDoesNotStop) {
  WriteFile(RecordText("n 1\n") + RecordText("n 2\n"));
  file_testing::MutableMem().InjectFailure("Close", kPath,
                                           absl::DataLossError("lost"));
  {
    absl::CaptureLogSink sink;
    std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetInt("n"), 2);
    ASSERT_NE(CheckpointRecord::ReadAll(kPath, &all_), nullptr);
    EXPECT_EQ(all_.size(), 2);
    EXPECT_TRUE(LoggedWith(
        sink, absl::StrCat("Checkpoint file couldn't be closed after reading ",
                           kPath)));
  }
  file_testing::MutableMem().InjectFailure("Close", kPath, absl::OkStatus());
  DeleteAll();
  absl::CaptureLogSink sink;
  EXPECT_EQ(CheckpointRecord::Read(kPath, -5, &all_, nullptr), nullptr);
  EXPECT_TRUE(all_.empty());
  EXPECT_TRUE(LoggedWith(sink, "Failed seek to -5"));
}

TEST_F(CheckpointReadTest, TypedAccessAndBlocks) {
  WriteFile(
      RecordText("internal.timestamp_secs 1700000000\ni -7\nbig 9000000000\n"
                 "u 18446744073709551615\nd 0.33333333333333331\nb aGVsbG8=\n"
                 "notb a\na-name x\na-b-name y\n"));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetRecordTime(), 1700000000);
  EXPECT_EQ(record->GetInt("i"), -7);
  EXPECT_EQ(record->GetInt64("big"), 9000000000);
  EXPECT_EQ(record->GetUint64("u"), 18446744073709551615u);
  EXPECT_EQ(record->GetDouble("d"), 1.0 / 3);
  std::string bytes;
  EXPECT_TRUE(record->GetBinaryEntry("b", &bytes));
  EXPECT_EQ(bytes, "hello");
  EXPECT_FALSE(record->GetBinaryEntry("notb", &bytes));
  char buffer[3];
  EXPECT_EQ(record->GetEntry("i", buffer, sizeof(buffer)), 2);
  EXPECT_STREQ(buffer, "-7");
  std::string key, value;
  record->GetEntryPair(1, &key, &value);
  EXPECT_EQ(key, "i");
  EXPECT_EQ(record->GetEntryValue(2), "9000000000");

  absl::CaptureLogSink sink;
  EXPECT_FALSE(record->Contains("absent"));
  EXPECT_THAT(sink.Messages(), IsEmpty());
  record->EnterNestedBlock("a");
  EXPECT_EQ(ValueOf(*record, "name"), "x");
  EXPECT_FALSE(record->Contains("i"));
  EXPECT_EQ(record->GetRecordTime(), 0);
  record->EnterNestedBlock("b");
  EXPECT_EQ(ValueOf(*record, "name"), "y");
  record->ExitNestedBlock("b");
  record->ExitNestedBlock("a");
  EXPECT_EQ(ValueOf(*record, "a-name"), "x");

  int64_t n = 5;
  EXPECT_FALSE(record->GetInt64IfExists("absent", &n));
  EXPECT_FALSE(record->GetInt64IfExists("notb", &n));
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(LoggedWith(sink, "Failed to find key absent. no value assigned"));
  EXPECT_TRUE(record->GetInt64IfExists("big", &n));
  EXPECT_EQ(n, 9000000000);
}

TEST_F(CheckpointReadTest, LastOfDuplicateKeysWins) {
  WriteFile(RecordText("k 1\nk 2\n"));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  EXPECT_EQ(record->GetInt("k"), 2);
  std::string key, value;
  record->GetEntryPair(0, &key, &value);
  EXPECT_EQ(value, "1");
}

using CheckpointReadDeathTest = CheckpointReadTest;

TEST_F(CheckpointReadDeathTest, MisuseIsFatal) {
  WriteFile(RecordText("i x\nlong 12345\n"));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_DEATH(ValueOf(*record, "absent"), "Could not find key: absent");
  EXPECT_DEATH(record->GetInt("i"), "Value is not an int");
  EXPECT_DEATH(record->GetInt64("i"), "Value is not an int64_t");
  EXPECT_DEATH(record->GetUint64("i"), "Value is not a uint64_t");
  EXPECT_DEATH(record->GetDouble("i"), "Value is not a double");
  char buffer[5];
  EXPECT_DEATH(record->GetEntry("long", buffer, sizeof(buffer)),
               "Value is too large.  size\\(\\)=5 n=5");
  EXPECT_DEATH(record->GetEntryValue(2), "idx < length_");
  EXPECT_DEATH(record->ExitNestedBlock("a"),
               "id.size\\(\\) <= scope->size\\(\\)");
  EXPECT_DEATH(record->EnterNestedBlock("a b"),
               "Scope name contains invalid char");
  EXPECT_DEATH(record->GetBulkDataFileName(buffer, sizeof(buffer)),
               "No bulk data in record");
}

// Side files.

std::string BulkRecordBody(absl::string_view side_file, int64_t size) {
  return absl::StrCat("internal.bulk_data_filex 0+3\n",
                      "internal.bulk_data_filey 3+4\n",
                      "internal.bulk_data_file.size ", size, "\n",
                      "internal.bulk_data_file ", side_file, "\n");
}

TEST_F(CheckpointReadTest, SideFileMustHaveTheRecordedSize) {
  const std::string side = "/mmemfile/ckpt/progress_bulk";
  file_testing::MutableMem().AddFile(side, "abcdefg");
  WriteFile(RecordText("n 1\n") + RecordText(BulkRecordBody(side, 7)));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  std::string name;
  record->GetBulkDataFileName(&name);
  EXPECT_EQ(name, side);
  std::string value;
  record->GetBulkDataEntry("x", &value);
  EXPECT_EQ(value, "abc");
  record->GetBulkDataEntry("y", &value);
  EXPECT_EQ(value, "defg");

  for (const char* contents : {"abcdef", "abcdefgh"}) {
    file_testing::MutableMem().AddFile(side, contents);
    absl::CaptureLogSink sink;
    record.reset(CheckpointRecord::Read(kPath));
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->Contains("internal.bulk_data_file"));
    EXPECT_TRUE(LoggedWith(
        sink, absl::StrCat("Bulk data file has ", std::strlen(contents),
                           " bytes. Expected 7 bytes.")));
  }
}

TEST_F(CheckpointReadTest, SideFileRecordedInTheCurrentDirectory) {
  file_testing::MutableMem().AddFile("/mmemfile/ckpt/side", "abcdefg");
  WriteFile(RecordText(BulkRecordBody("./side", 7)));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  std::string value;
  record->GetBulkDataEntry("y", &value);
  EXPECT_EQ(value, "defg");

  // Only "./": another relative directory is not looked up.
  WriteFile(RecordText(BulkRecordBody("sub/side", 7)));
  EXPECT_EQ(CheckpointRecord::Read(kPath), nullptr);
}

TEST_F(CheckpointReadTest, SideFileWithoutUsableSizeIsRefused) {
  const std::string side = "/mmemfile/ckpt/side";
  file_testing::MutableMem().AddFile(side, "abcdefg");
  const struct {
    std::string size_entry;
    const char* message;
  } cases[] = {
      {"", "No size found for bulk data file /mmemfile/ckpt/side"},
      {"internal.bulk_data_file.size -1\n",
       "No size found for bulk data file /mmemfile/ckpt/side"},
      {"internal.bulk_data_file.size 7x\n",
       "Bulk data Size Value internal.bulk_data_file.size is not an int64_t: "
       "7x"},
  };
  for (const auto& c : cases) {
    ExpectDefectSkipped(
        RecordText(absl::StrCat(c.size_entry, "internal.bulk_data_file ", side,
                                "\nn 2\n")),
        c.message);
  }
  // A missing side file.
  WriteFile(RecordText("n 1\n") +
            RecordText(BulkRecordBody("/mmemfile/ckpt/gone", 7)));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  EXPECT_EQ(record->GetInt("n"), 1);
}

TEST_F(CheckpointReadTest, BadBulkItemsGiveNull) {
  const std::string side = "/mmemfile/ckpt/side";
  file_testing::MutableMem().AddFile(side, "abcdefg");
  WriteFile(RecordText(absl::StrCat(
      "internal.bulk_data_fileneg -1+2\ninternal.bulk_data_filetext 1+x\n",
      "internal.bulk_data_file.size 7\ninternal.bulk_data_file ", side, "\n")));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  absl::CaptureLogSink sink;
  EXPECT_EQ(record->GetBulkDataFile("neg"), nullptr);
  EXPECT_EQ(record->GetBulkDataFile("text"), nullptr);
  EXPECT_TRUE(LoggedWith(sink, "Bad entry 1+x for key text"));

  // The side file vanished after reading.
  std::unique_ptr<CheckpointRecord> again(CheckpointRecord::Read(kPath));
  ASSERT_EQ(file::Delete(side, file::Defaults()), absl::OkStatus());
  EXPECT_EQ(again->GetBulkDataFile("neg"), nullptr);
  EXPECT_TRUE(LoggedWith(sink, "Could not open bulk data file "));
}

// Recovery.

TEST_F(CheckpointReadTest, GetTruncatedFileCutsBackToTheRecordedLength) {
  const std::string output = "/mmemfile/ckpt/output";
  WriteFile(RecordText(absl::StrCat(output, " 50\n")));
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);

  file_testing::MutableMem().AddFile(output, std::string(150, 'x'));
  File* file = record->GetTruncatedFile(output);
  ASSERT_NE(file, nullptr);
  int64_t position = -1;
  EXPECT_TRUE(file->Tell(&position, file::Defaults()).ok());
  EXPECT_EQ(position, 50);
  EXPECT_TRUE(file->Close(file::Defaults()).ok());
  EXPECT_EQ(file_testing::MutableMem().Contents(output), std::string(50, 'x'));

  // Exactly the recorded length: only positioned.
  file = record->GetTruncatedFile(output);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Tell(&position, file::Defaults()).ok());
  EXPECT_EQ(position, 50);
  EXPECT_TRUE(file->Close(file::Defaults()).ok());

  // Shorter: never extended.
  file_testing::MutableMem().AddFile(output, std::string(49, 'x'));
  absl::CaptureLogSink sink;
  EXPECT_EQ(record->GetTruncatedFile(output), nullptr);
  EXPECT_TRUE(LoggedWith(sink, absl::StrCat("Failed to truncate '", output,
                                            "' to 50 (based on checkpoint): "
                                            "file-size is only 49")));
  EXPECT_EQ(record->GetTruncatedFile("/mmemfile/ckpt/unrecorded"), nullptr);
  file_testing::MutableMem().Reset();
  EXPECT_EQ(record->GetTruncatedFile(output), nullptr);
}

// Writing.

// The body of the only record of kPath, checked against its header.
std::string OnlyRecordBody() {
  const std::string text = file_testing::MutableMem().Contents(kPath);
  const size_t header_end = text.find('\n') + 1;
  const std::string body = text.substr(header_end);
  EXPECT_EQ(text.substr(0, header_end),
            absl::StrFormat("*** CHECKPOINT %d %016x ***\n", body.size(),
                            FingerprintInterleavedImplementation(body.data(),
                                                                 body.size())));
  return body;
}

// The body without the three reserved entries.
std::string CallerEntries(const std::string& body) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) at = body.find('\n', at) + 1;
  return body.substr(at);
}

class CheckpointWriteTest : public CheckpointReadTest {};

TEST_F(CheckpointWriteTest, ConstructionCreatesTheFileEmpty) {
  CheckpointWriter writer(kPath);
  EXPECT_TRUE(file_testing::MutableMem().Exists(kPath));
  EXPECT_EQ(file_testing::MutableMem().Contents(kPath), "");
  EXPECT_EQ(CheckpointRecord::Read(kPath), nullptr);
}

TEST_F(CheckpointWriteTest, RecordWithoutEntriesHoldsTheReservedOnes) {
  CheckpointWriter writer(kPath);
  const int64_t before = absl::ToUnixSeconds(absl::Now());
  writer.StartRecord();
  writer.EndRecord();
  const std::string body = OnlyRecordBody();
  EXPECT_EQ(CallerEntries(body), "");
  CheckpointRecord::Entries entries;
  ASSERT_TRUE(
      CheckpointRecord::parse_record(&entries, body.data(), body.size()));
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0].first, "internal.hostname");
  char hostname[200] = "";
  gethostname(hostname, sizeof(hostname));
  EXPECT_EQ(entries[0].second, CheckpointHostnameValue(hostname));
  EXPECT_EQ(entries[1].first, "internal.timestamp");
  EXPECT_TRUE(RE2::FullMatch(entries[1].second,
                             R"(\d{4}/\d\d/\d\d_\d\d:\d\d:\d\d[+-]\d{4})"))
      << entries[1].second;
  EXPECT_EQ(entries[2].first, "internal.timestamp_secs");

  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_GE(record->GetRecordTime(), before);
  EXPECT_LE(record->GetRecordTime(), before + 60);
}

// A host name may hold bytes a value cannot: they are escaped, so that
// every record can start.
TEST(CheckpointHostnameTest, BytesOutsideValuesAreEscaped) {
  struct Case {
    absl::string_view hostname;
    const char* value;
  };
  for (const Case& c :
       {Case{"host-1.example", "host-1.example"}, Case{"", ""},
        Case{"my host", "my%20host"}, Case{"h\xC3\xA9", "h%C3%A9"},
        Case{"50%", "50%25"}, Case{"t\tx\x7F", "t%09x%7F"},
        Case{absl::string_view("a\0b", 3), "a%00b"}}) {
    const std::string value = CheckpointHostnameValue(c.hostname);
    EXPECT_EQ(value, c.value);
    const std::string line = "internal.hostname " + value + "\n";
    CheckpointRecord::Entries entries;
    EXPECT_TRUE(
        CheckpointRecord::parse_record(&entries, line.data(), line.size()))
        << value;
  }
}

TEST_F(CheckpointWriteTest, EntriesAsWritten) {
  CheckpointWriter writer(kPath);
  writer.StartRecord();
  writer.AddEntry("empty", "");
  writer.StartNestedBlock("a");
  writer.StartNestedBlock("b");
  writer.AddInt("n", 3);
  writer.EndNestedBlock("b");
  writer.EndNestedBlock("a");
  writer.AddFilepos("/dev/null", 10);
  writer.AddFilepos("/mmemfile/out", 10);
  writer.AddInt64("i64", -9000000000);
  writer.AddUint64("u64", 18446744073709551615u);
  writer.AddDouble("tenth", 0.1);
  writer.AddDouble("third", 1.0 / 3);
  writer.AddBinaryEntry("bin", absl::string_view("\0\xff", 2));
  writer.AddEntry("cord", absl::Cord("!~"));
  writer.EndRecord();
  EXPECT_EQ(CallerEntries(OnlyRecordBody()),
            "empty \n"
            "a-b-n 3\n"
            "/mmemfile/out 10\n"
            "i64 -9000000000\n"
            "u64 18446744073709551615\n"
            "tenth 0.1\n"
            "third 0.33333333333333331\n"
            "bin AP8=\n"
            "cord !~\n");

  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetDouble("third"), 1.0 / 3);
  EXPECT_EQ(record->GetInt64("i64"), -9000000000);
  std::string bytes;
  ASSERT_TRUE(record->GetBinaryEntry("bin", &bytes));
  EXPECT_EQ(bytes, absl::string_view("\0\xff", 2));
}

TEST_F(CheckpointWriteTest, BinaryCordIsEncodedInPieces) {
  std::string bytes(10000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  // A cord of several chunks whose boundaries are not multiples of 3.
  absl::Cord cord;
  for (size_t at = 0; at < bytes.size(); at += 1000) {
    cord.Append(absl::Cord(bytes.substr(at, 1000)));
  }
  CheckpointWriter writer(kPath);
  writer.StartRecord();
  writer.AddBinaryEntry("cord", cord);
  writer.AddBinaryEntry("flat", bytes);
  writer.EndRecord();
  std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(ValueOf(*record, "cord"), ValueOf(*record, "flat"));
  std::string decoded;
  ASSERT_TRUE(record->GetBinaryEntry("cord", &decoded));
  EXPECT_EQ(decoded, bytes);
}

TEST_F(CheckpointWriteTest, BulkItemsGoToOneSideFilePerRecord) {
  CheckpointWriter writer(kPath);
  std::string side_files[2];
  for (int r = 0; r < 2; ++r) {
    writer.StartRecord();
    File* side = writer.StartAddingBulkDataEntry("first");
    int64_t written = 0;
    ASSERT_TRUE(side->Write(absl::Cord(std::string(10, 'a' + r)), &written,
                            file::Defaults())
                    .ok());
    ASSERT_TRUE(writer.FinishAddingBulkDataEntry("first"));
    writer.AddInt("between", r);
    side = writer.StartAddingBulkDataEntry("second");
    ASSERT_TRUE(side->Write(absl::Cord(std::string(20, 'x')), &written,
                            file::Defaults())
                    .ok());
    ASSERT_TRUE(writer.FinishAddingBulkDataEntry("second"));
    writer.EndRecord();

    std::unique_ptr<CheckpointRecord> record(CheckpointRecord::Read(kPath));
    ASSERT_NE(record, nullptr);
    record->GetBulkDataFileName(&side_files[r]);
    EXPECT_TRUE(RE2::FullMatch(
        side_files[r], absl::StrCat(RE2::QuoteMeta(kPath),
                                    R"(_bulk_\d{8}_\d{6}_\d+_[0-9a-f]+)")))
        << side_files[r];
    std::string value;
    record->GetBulkDataEntry("first", &value);
    EXPECT_EQ(value, std::string(10, 'a' + r));
    record->GetBulkDataEntry("second", &value);
    EXPECT_EQ(value, std::string(20, 'x'));
  }
  EXPECT_NE(side_files[0], side_files[1]);
  const std::string text = file_testing::MutableMem().Contents(kPath);
  const std::string last_body = text.substr(text.rfind("***\n") + 4);
  EXPECT_EQ(CallerEntries(last_body),
            absl::StrCat("internal.bulk_data_filefirst 0+10\n"
                         "between 1\n"
                         "internal.bulk_data_filesecond 10+20\n"
                         "internal.bulk_data_file.size 30\n"
                         "internal.bulk_data_file ",
                         side_files[1], "\n"));
}

TEST_F(CheckpointWriteTest, FailingOpenOrCloseLosesOnlyThatRecord) {
  CheckpointWriter writer(kPath);
  file_testing::MutableMem().InjectFailure(
      "Open", kPath, absl::PermissionDeniedError("read-only"));
  writer.StartRecord();
  writer.AddInt("n", 1);
  {
    absl::CaptureLogSink sink;
    EXPECT_FALSE(writer.TryEndRecord());
    EXPECT_TRUE(
        LoggedWith(sink, absl::StrCat("could not Open() file ", kPath, ": ")));
  }
  file_testing::MutableMem().InjectFailure("Open", kPath, absl::OkStatus());
  writer.StartRecord();
  writer.AddInt("n", 2);
  writer.EndRecord();

  file_testing::MutableMem().InjectFailure("Close", kPath,
                                           absl::DataLossError("lost"));
  writer.StartRecord();
  writer.AddInt("n", 3);
  {
    absl::CaptureLogSink sink;
    EXPECT_FALSE(writer.TryEndRecord());
    EXPECT_TRUE(LoggedWith(
        sink, absl::StrCat(" Checkpoint file couldn't be Close()ed ", kPath)));
  }
  file_testing::MutableMem().InjectFailure("Close", kPath, absl::OkStatus());
  ASSERT_NE(CheckpointRecord::ReadAll(kPath, &all_), nullptr);
  ASSERT_EQ(all_.size(), 2);
  EXPECT_EQ(all_[0]->GetInt("n"), 2);
  EXPECT_EQ(all_[1]->GetInt("n"), 3);  // written, but not known to be
}

TEST_F(CheckpointWriteTest, WrittenRecordsReadBackInOrder) {
  CheckpointWriter writer(kPath);
  for (int i = 1; i <= 10; ++i) {
    writer.StartRecord();
    writer.AddInt("n", i);  // the same key in every record
    writer.EndRecord();
  }
  CheckpointRecord* last = CheckpointRecord::ReadN(kPath, &all_, 3, nullptr);
  ASSERT_EQ(all_.size(), 3);
  EXPECT_EQ(all_[0]->GetInt("n"), 8);
  EXPECT_EQ(last->GetInt("n"), 10);
}

using CheckpointWriteDeathTest = CheckpointWriteTest;

TEST_F(CheckpointWriteDeathTest, MisuseIsFatal) {
  CheckpointWriter writer(kPath);
  EXPECT_DEATH(writer.AddInt("n", 1),
               "record_ != nullptr.* Called AddEntry without calling "
               "StartRecord");
  EXPECT_DEATH(writer.EndRecord(), "Called EndRecord without calling");
  writer.StartRecord();
  EXPECT_DEATH(writer.StartRecord(), "Did not end previous record");
  EXPECT_DEATH(writer.AddEntry("k", "a b"),
               "legal_value_char\\(piece\\[i\\]\\).* Value contains invalid "
               "char in key k, value a b");
  EXPECT_DEATH(writer.AddEntry("k", "\x7f"), "Value contains invalid char");
  EXPECT_DEATH(writer.AddEntry("k", "\xc3\xa9"), "Value contains invalid char");
  EXPECT_DEATH(writer.AddEntry("k*", "v"),
               "legal_key_char\\(key\\[i\\]\\).* Key contains invalid char\\* "
               "in key k\\*,  value v");
  EXPECT_DEATH(writer.AddEntry("k y", "v"), "Key contains invalid char");
  EXPECT_DEATH(writer.StartNestedBlock("a*"),
               "Scope name contains invalid char");
  EXPECT_DEATH(
      {
        writer.AddInt("n", 1);
        writer.AddInt("n", 2);
      },
      "keys_->insert\\(scoped_key\\).second.*: Key n is duplicated");
  EXPECT_DEATH(
      {
        writer.StartNestedBlock("a");
        writer.StartNestedBlock("b");
        writer.EndNestedBlock("a");
      },
      "Name: a Scope: a-b-");
  EXPECT_DEATH(
      {
        writer.StartNestedBlock("a");
        writer.EndRecord();
      },
      "scope_prefix_.empty\\(\\).* Need to call EndNestedBlock for a-");
  EXPECT_DEATH(
      {
        writer.StartAddingBulkDataEntry("x");
        writer.StartAddingBulkDataEntry("y");
      },
      "Is adding bulk data for key x; New key: y");
  EXPECT_DEATH(
      {
        writer.StartAddingBulkDataEntry("x");
        writer.EndRecord();
      },
      "Need to call FinishAddingBulkDataEntry for x");
  EXPECT_DEATH(
      {
        writer.StartAddingBulkDataEntry("x");
        writer.FinishAddingBulkDataEntry("y");
      },
      "bulkdata_key_ == key");
  // An item under ".size" collides with the record's own size entry.
  EXPECT_DEATH(
      {
        writer.StartAddingBulkDataEntry(".size");
        writer.FinishAddingBulkDataEntry(".size");
        writer.EndRecord();
      },
      "Key internal.bulk_data_file.size is duplicated");
}

TEST(CheckpointWriterDeathTest, UnopenablePathIsFatal) {
  EXPECT_DEATH(CheckpointWriter("/mmemfile/no/such/dir/file"),
               "logfile != nullptr");
}

}  // namespace
