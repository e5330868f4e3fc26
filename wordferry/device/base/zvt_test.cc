#include "wordferry/device/base/zvt.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "wordferry/device/base/tracing_disabled.h"

namespace zvt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A trace file read back: the optional file header and the chunks.
struct TraceChunk {
  uint32_t id, type, length, start, end;
  struct Part {
    uint32_t type;
    std::string bytes;
  };
  std::vector<Part> parts;

  std::vector<uint32_t> EventSlots() const {
    std::vector<uint32_t> slots(parts[1].bytes.size() / 4);
    if (!slots.empty()) std::memcpy(slots.data(), parts[1].bytes.data(), parts[1].bytes.size());
    return slots;
  }
  std::vector<std::string> Strings() const {
    std::vector<std::string> out;
    const std::string& b = parts[0].bytes;
    for (size_t i = 0; i < b.size();) {
      const size_t end = b.find('\0', i);
      out.push_back(b.substr(i, end - i));
      i = end + 1;
    }
    return out;
  }
};

struct TraceFile {
  bool has_magic = false;
  std::vector<TraceChunk> chunks;
};

uint32_t Word(const std::string& bytes, size_t* at) {
  uint32_t w = 0;
  std::memcpy(&w, bytes.data() + *at, 4);
  *at += 4;
  return w;
}

TraceFile ReadTrace(const std::string& bytes) {
  TraceFile file;
  size_t at = 0;
  if (bytes.size() >= 12 && Word(bytes, &at) == 0xDEADBEEF) {
    EXPECT_EQ(Word(bytes, &at), 0xE8214400u);
    EXPECT_EQ(Word(bytes, &at), 10u);
    file.has_magic = true;
  } else {
    at = 0;
  }
  while (at < bytes.size()) {
    const size_t chunk_start = at;
    TraceChunk chunk;
    chunk.id = Word(bytes, &at);
    chunk.type = Word(bytes, &at);
    chunk.length = Word(bytes, &at);
    chunk.start = Word(bytes, &at);
    chunk.end = Word(bytes, &at);
    const uint32_t count = Word(bytes, &at);
    std::vector<uint32_t> offsets, lengths;
    for (uint32_t i = 0; i < count; ++i) {
      TraceChunk::Part part;
      part.type = Word(bytes, &at);
      offsets.push_back(Word(bytes, &at));
      lengths.push_back(Word(bytes, &at));
      chunk.parts.push_back(part);
    }
    for (uint32_t i = 0; i < count; ++i) {
      chunk.parts[i].bytes = bytes.substr(at + offsets[i], lengths[i]);
    }
    at = chunk_start + chunk.length;
    EXPECT_LE(at, bytes.size());
    EXPECT_EQ(at % 4, 0u);
    file.chunks.push_back(chunk);
  }
  return file;
}

// Wire ids defined by a definitions chunk, with their names.
std::vector<std::string> DefinedNames(const TraceChunk& chunk) {
  std::vector<std::string> names;
  const std::vector<std::string> strings = chunk.Strings();
  const std::vector<uint32_t> slots = chunk.EventSlots();
  for (size_t i = 0; i < slots.size();) {
    if (slots[i] == 1) {
      names.push_back(strings.at(slots[i + 5]));
      i += 7;
    } else {
      i += 6;  // create-zone
    }
  }
  return names;
}

TEST(StringTableTest, EmptyTextHasNoIdAndRepeatsShareOne) {
  StringTable table;
  EXPECT_EQ(table.GetStringId(""), -1);
  EXPECT_EQ(table.GetStringId("a"), 0);
  EXPECT_EQ(table.GetStringId("bc"), 1);
  EXPECT_EQ(table.GetStringId("a"), 0);
  OutputBuffer::PartHeader header;
  table.PopulateHeader(&header);
  EXPECT_EQ(header.type, 0x30000u);
  EXPECT_EQ(header.length, 5u);
  std::ostringstream stream;
  OutputBuffer out(&stream);
  ASSERT_TRUE(table.WriteTo(&header, &out));
  EXPECT_EQ(stream.str(), std::string("a\0bc\0\0\0", 8));
  header.length = 3;  // "bc" no longer fits
  std::ostringstream short_stream;
  OutputBuffer short_out(&short_stream);
  EXPECT_FALSE(table.WriteTo(&header, &short_out));
}

TEST(EventDefinitionTest, NamesAndArguments) {
  EventDefinition definition;
  definition.text = "a::b::c:x,y";
  definition.zipper =
      &EventDefinition::ArgumentZipper<uint16_t, const char*, int32_t>::Zip;
  std::string name, args;
  definition.AppendName(&name);
  definition.AppendArguments(&args);
  EXPECT_EQ(name, "a#b#c");
  EXPECT_EQ(args, "uint16 x, ascii y, int32 a2");

  EventDefinition plain;
  plain.text = "ns::Run";
  plain.zipper = &EventDefinition::ArgumentZipper<uint32_t>::Zip;
  name.clear();
  args.clear();
  plain.AppendName(&name);
  plain.AppendArguments(&args);
  EXPECT_EQ(name, "ns#Run");
  EXPECT_EQ(args, "uint32 a0");

  EventDefinition zone;
  zone.text = "zvt.zone#create:zoneId,name, type ,location";
  zone.zipper = &EventDefinition::ArgumentZipper<uint16_t, const char*,
                                                 const char*, const char*>::Zip;
  args.clear();
  zone.AppendArguments(&args);
  EXPECT_EQ(args, "uint16 zoneId, ascii name, ascii type, ascii location");
}

TEST(EventBufferTest, ChunkCapacityAndOverflow) {
  EXPECT_EQ(EventBuffer(100).chunk_capacity(), 256u);
  EXPECT_EQ(EventBuffer(16384).chunk_capacity(), 4096u);

  EventBuffer buffer(100);
  for (int i = 0; i < 85; ++i) StandardEvents::FrameStart(&buffer, i);  // 255
  OutputBuffer::PartHeader header;
  buffer.PopulateHeader(&header);
  EXPECT_EQ(header.length, 255u * 4);
  StandardEvents::FrameEnd(&buffer, 85);  // starts a second chunk
  buffer.PopulateHeader(&header);
  EXPECT_EQ(header.length, 258u * 4);
  std::ostringstream stream;
  OutputBuffer out(&stream);
  ASSERT_TRUE(buffer.WriteTo(&header, &out, false));
  std::vector<uint32_t> slots(258);
  std::memcpy(slots.data(), stream.str().data(), 258 * 4);
  EXPECT_EQ(slots[2], 0u);
  EXPECT_EQ(slots[254], 84u);
  EXPECT_EQ(slots[257], 85u);

  // Draining frees the spent first chunk; a second drain finds nothing.
  ASSERT_TRUE(buffer.WriteTo(&header, nullptr, true));
  buffer.PopulateHeader(&header);
  EXPECT_EQ(header.length, 0u);
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = Runtime::GetInstance();
    runtime_->DisableCurrentThread();
    runtime_->ResetForTesting();
  }
  void TearDown() override {
    runtime_->DisableCurrentThread();
    runtime_->ResetForTesting();
  }
  TraceFile SaveNow(const Runtime::SaveOptions& options) {
    std::ostringstream stream;
    EXPECT_TRUE(runtime_->Save(&stream, options));
    return ReadTrace(stream.str());
  }
  Runtime* runtime_;
};

TEST_F(RuntimeTest, SaveWritesHeaderDefinitionsAndThreadChunk) {
  runtime_->EnableCurrentThread("main", "THREAD", "here");
  EventBuffer* buffer = PlatformGetThreadLocalEventBuffer();
  ASSERT_NE(buffer, nullptr);
  StandardEvents::FrameStart(buffer, 7);

  std::ostringstream stream;
  ASSERT_TRUE(runtime_->Save(&stream, Runtime::SaveOptions::kDefault));
  const std::string bytes = stream.str();
  uint32_t first[3];
  std::memcpy(first, bytes.data(), 12);
  EXPECT_EQ(first[0], 0xDEADBEEFu);
  EXPECT_EQ(first[1], 0xE8214400u);
  EXPECT_EQ(first[2], 10u);

  const TraceFile file = ReadTrace(bytes);
  ASSERT_THAT(file.chunks, SizeIs(3));
  const TraceChunk& header = file.chunks[0];
  EXPECT_EQ(header.id, 1u);
  EXPECT_EQ(header.start, 0xFFFFFFFFu);
  ASSERT_THAT(header.parts, SizeIs(1));
  EXPECT_EQ(header.parts[0].type, 0x10000u);
  EXPECT_EQ(header.parts[0].bytes,
            "{\"type\": \"file_header\",\"timebase\": 0,\"flags\": "
            "[\"has_high_resolution_times\"],\"contextInfo\": "
            "{\"contextType\": \"script\",\"title\": \"C++ Trace\"}}");

  const std::vector<std::string> defined = DefinedNames(file.chunks[1]);
  EXPECT_THAT(defined, ::testing::Contains("zvt.scope#leave"));
  EXPECT_THAT(defined, ::testing::Contains("zvt.timing#frameStart"));
  EXPECT_THAT(file.chunks[1].Strings(),
              ::testing::Contains(::testing::EndsWith(":main")));

  // The thread chunk: the zone-set prefix, then the frame record.
  const std::vector<uint32_t> slots = file.chunks[2].EventSlots();
  ASSERT_THAT(slots, SizeIs(6));
  EXPECT_EQ(slots[5], 7u);
  EXPECT_EQ(file.chunks[2].parts[0].type, 0x30000u);
  EXPECT_EQ(file.chunks[2].parts[1].type, 0x20002u);
}

TEST_F(RuntimeTest, CheckpointSkipsHeaderAndOldDefinitions) {
  // Event definitions are made once per process: the new one must be new.
  lw_testing::ExpectInFreshProcess([this] {
    Runtime::SaveCheckpoint checkpoint;
    Runtime::SaveOptions options;
    options.checkpoint = &checkpoint;
    const TraceFile first = SaveNow(options);
    EXPECT_TRUE(first.has_magic);
    EXPECT_FALSE(checkpoint.write_header);
    EXPECT_GT(checkpoint.definitions_saved, 0u);
    // The first save may have registered the define-event itself.
    EXPECT_FALSE(SaveNow(options).has_magic);

    static const EventIf<true, int32_t> fresh("test::Fresh:value", 1, 0);
    const TraceFile third = SaveNow(options);
    EXPECT_FALSE(third.has_magic);
    ASSERT_THAT(third.chunks, SizeIs(1));
    EXPECT_THAT(DefinedNames(third.chunks[0]), ElementsAre("test#Fresh"));
    EXPECT_THAT(third.chunks[0].Strings(), ::testing::Contains("int32 value"));
  });
}

TEST_F(RuntimeTest, ClearingKeepsPrefixAndNewerRecordsOnly) {
  EventBuffer* buffer = runtime_->PopTaskEventBuffer("job");
  StandardEvents::FrameStart(buffer, 1);
  Runtime::SaveOptions options;
  options.clear_thread_data = true;
  EXPECT_THAT(SaveNow(options).chunks.back().EventSlots(), SizeIs(6));
  StandardEvents::FrameEnd(buffer, 2);
  const std::vector<uint32_t> slots = SaveNow(options).chunks.back().EventSlots();
  ASSERT_THAT(slots, SizeIs(6));
  EXPECT_EQ(slots[5], 2u);

  // Task buffers come back most recent first.
  runtime_->PushTaskEventBuffer("job", buffer);
  EXPECT_EQ(runtime_->PopTaskEventBuffer("job"), buffer);
  EventBuffer* other = runtime_->PopTaskEventBuffer("job");
  EXPECT_NE(other, buffer);

  runtime_->ClearThreadData();
  EXPECT_THAT(SaveNow(Runtime::SaveOptions::kDefault).chunks.back().EventSlots(),
              SizeIs(3));
}

TEST_F(RuntimeTest, AppendToEmptyFileWritesHeaderAgain) {
  const std::string path = ::testing::TempDir() + "/zvt_append.trace";
  std::remove(path.c_str());
  std::ofstream(path).close();
  Runtime::SaveCheckpoint checkpoint;
  checkpoint.write_header = false;
  checkpoint.definitions_saved = 1000;
  Runtime::SaveOptions options;
  options.checkpoint = &checkpoint;
  options.open_mode = std::ios_base::app;
  ASSERT_TRUE(runtime_->SaveToFile(path, options));
  ASSERT_TRUE(runtime_->SaveToFile(path, options));
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  const TraceFile file = ReadTrace(contents.str());
  EXPECT_TRUE(file.has_magic);
  // Header chunk, then one definitions chunk per save.
  ASSERT_THAT(file.chunks, SizeIs(3));
  EXPECT_THAT(DefinedNames(file.chunks[1]), ::testing::Not(IsEmpty()));
  EXPECT_THAT(DefinedNames(file.chunks[2]),
              ::testing::Not(::testing::Contains("zvt.scope#leave")));
  std::remove(path.c_str());

  EXPECT_FALSE(runtime_->SaveToFile("/nonexistent-dir/x.trace",
                                    Runtime::SaveOptions::kDefault));
}

TEST(TracingDisabledTest, WarnsOnlyWhenATraceIsRequested) {
  absl::CaptureLogSink capture;
  wordferry::device::InitializeTracing();
  EXPECT_THAT(capture.Lines(), IsEmpty());
  absl::SetFlag(&FLAGS_wordferry_save_zvt, "/tmp/x.zvt");
  wordferry::device::InitializeTracing();
  absl::SetFlag(&FLAGS_wordferry_save_zvt, "");
  const auto lines = capture.Lines();
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_EQ(lines[0].severity, absl::LogSeverity::kWarning);
  EXPECT_EQ(lines[0].file, "wordferry/device/base/tracing_disabled");
  EXPECT_EQ(lines[0].line, 24);
  EXPECT_EQ(lines[0].message,
            "ZVT trace save requested but ZVT is not compiled in. Enable by "
            "building with --define=GLOBAL_ZVT_ENABLE=1.");
  wordferry::device::FlushTrace();
}

}  // namespace
}  // namespace zvt
