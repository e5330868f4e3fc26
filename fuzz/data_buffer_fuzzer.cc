// Stored bytes read through the positions of a DataBuffer whose blocks the
// input cuts: varints, strings, copies and message parses agree with the
// same reads over the flat bytes, and nothing reads outside a block (each
// block is an allocation of its exact size, so the address sanitizer sees
// any overrun).
//
// Input: one byte k, then k cut bytes (bit 7: an empty block goes first;
// bits 0-6: the length of the next block), then the data; whatever the
// cuts leave is the last block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/cord.h"
#include "fuzz/fuzz_input.h"
#include "iobuffer/data_buffer.h"
#include "iobuffer/iobuffer.h"
#include "iobuffer/message_streams.h"
#include "iobuffer/test_record.pb.h"
#include "strings/cord_byte_sink.h"
#include "strings/memblock.h"
#include "util/coding/varint.h"

namespace {

// Appends `data` as one exactly sized block.
void AppendBlock(DataBuffer* buffer, absl::string_view data) {
  if (data.empty()) return;
  char* copy = new char[data.size()];
  std::memcpy(copy, data.data(), data.size());
  buffer->AppendExternalMemory(absl::string_view(copy, data.size()), copy,
                               &VANTRx_strings::DeleteCharArray);
}

void AppendEmptyBlock(DataBuffer* buffer) {
  char scratch[1];
  size_t size;
  buffer->GetAppendBuffer(1, 1, scratch, sizeof(scratch), &size);
}

void BuildBuffer(const uint8_t* data, size_t size, DataBuffer* buffer,
                 std::string* flat) {
  lw_fuzz::FuzzInput input(data, size);
  const int cuts = input.Byte() % 16;
  uint8_t cut_bytes[16];
  for (int i = 0; i < cuts; ++i) cut_bytes[i] = input.Byte();
  absl::string_view rest = input.TakeRest();
  *flat = std::string(rest);
  for (int i = 0; i < cuts; ++i) {
    if (cut_bytes[i] & 0x80) AppendEmptyBlock(buffer);
    const size_t n = std::min<size_t>(cut_bytes[i] & 0x7f, rest.size());
    AppendBlock(buffer, rest.substr(0, n));
    rest.remove_prefix(n);
  }
  AppendBlock(buffer, rest);
  CHECK_EQ(buffer->length(), static_cast<int64_t>(flat->size()));
  CHECK_EQ(buffer->SlowLength(), buffer->length());
}

void CheckVarints(const DataBuffer& buffer, const std::string& flat) {
  DataPosition pos(&buffer);
  const char* const limit = flat.data() + flat.size();
  while (pos.Available() > 0) {
    const char* at = flat.data() + pos.offset();
    uint64_t want = 0;
    const char* end = Varint::Parse64WithLimit(at, limit, &want);

    DataPosition pos32(pos);
    uint32_t got32 = 0;
    const int used32 = pos32.ReadVarint32Helper(&got32);
    const bool fits32 = end != nullptr && end - at <= Varint::kMax32 &&
                        want <= UINT32_MAX;
    CHECK_EQ(used32 != 0, fits32);
    if (fits32) {
      CHECK_EQ(used32, end - at);
      CHECK_EQ(got32, want);
    } else {
      CHECK_EQ(pos32.offset(), pos.offset());
    }

    uint64_t got = 0;
    const int64_t before = pos.offset();
    const int used = pos.ReadVarint64Helper(&got);
    if (end == nullptr) {
      CHECK_EQ(used, 0);
      CHECK_EQ(pos.offset(), before);
      pos.Skip(1);
    } else {
      CHECK_EQ(used, end - at);
      CHECK_EQ(got, want);
      CHECK_EQ(pos.offset(), before + used);
    }
  }
}

// Reads runs of lengths taken from the bytes themselves, every way a
// position offers, and compares them with the flat bytes.
void CheckReads(const DataBuffer& buffer, const std::string& flat) {
  DataPosition pos(&buffer);
  std::string scratch;
  size_t step = 0;
  while (pos.Available() > 0) {
    const size_t offset = pos.offset();
    const int64_t n = (static_cast<uint8_t>(flat[offset]) & 0x3f) + step++ % 3;
    const bool fits = offset + n <= flat.size();
    const std::string want = fits ? flat.substr(offset, n) : "";

    DataPosition peek(pos);
    const char* p = peek.PeekFallback(n, nullptr, &scratch);
    CHECK_EQ(p != nullptr, fits);
    if (fits) CHECK(std::memcmp(p, want.data(), n) == 0);

    std::string s = "x";
    DataPosition reader(pos);
    CHECK_EQ(reader.ReadToString(&s, n), fits);
    CHECK_EQ(s, "x" + want);
    CHECK_EQ(reader.offset(), static_cast<int64_t>(offset + (fits ? n : 0)));

    if (fits) {
      std::string copied(n, '\0');
      DataPosition copier(pos);
      CHECK(copier.ReadToBuffer(&copied[0], n));
      CHECK_EQ(copied, want);

      DataBuffer sink_buffer(128, 0, 0);
      DataPosition to_buffer(pos);
      CHECK_EQ(to_buffer.CopyTo(&sink_buffer, n), static_cast<size_t>(n));
      DataPosition back(&sink_buffer);
      std::string round;
      CHECK(back.ReadToString(&round, n));
      CHECK_EQ(round, want);

      absl::Cord cord;
      VANTRx_CordByteSink cord_sink(&cord);
      DataPosition to_cord(pos);
      CHECK_EQ(to_cord.CopyTo(&cord_sink, n), static_cast<size_t>(n));
      CHECK_EQ(std::string(cord), want);
    }
    pos.Skip(std::min<size_t>(std::max<int64_t>(n, 1), pos.Available()));
  }
}

void CheckParse(const DataBuffer& buffer, const std::string& flat,
                size_t skip) {
  if (skip > flat.size()) return;
  iobuffer_testing::TestRecord from_flat, from_buffer;
  const bool want =
      from_flat.ParsePartialFromArray(flat.data() + skip, flat.size() - skip);
  DataPosition pos(&buffer);
  pos.Skip(skip);
  const bool got = proto2::bridge::ParsePartialFromDataBuffer(&pos, &from_buffer);
  CHECK_EQ(got, want);
  if (got) {
    CHECK_EQ(pos.offset(), static_cast<int64_t>(flat.size()));
    CHECK_EQ(from_buffer.SerializePartialAsString(),
             from_flat.SerializePartialAsString());
  }
  CHECK_LE(pos.offset(), static_cast<int64_t>(flat.size()));

  // The same bytes through an I/O buffer, consumed as they are parsed.
  IOBuffer io(128, 0, 0);
  DataPosition start(&buffer);
  start.Skip(skip);
  io.buffer()->CopyFrom(&start, flat.size() - skip);
  iobuffer_testing::TestRecord from_io;
  CHECK_EQ(proto2::bridge::ParsePartialFromIOBuffer(&io, &from_io), want);
  CHECK_EQ(io.buffer()->length(), io.UnreadBytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DataBuffer buffer(1024, 0, 0);
  std::string flat;
  BuildBuffer(data, size, &buffer, &flat);
  CheckVarints(buffer, flat);
  CheckReads(buffer, flat);
  CheckParse(buffer, flat, 0);
  CheckParse(buffer, flat, 1);
  return 0;
}
