#include "translating/native_app/dictionary/mergeddictsanity.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "absl/log/log.h"
#include "translating/native_app/dictionary/mergeddictbits.h"

namespace translating::native_app::mergeddict {
namespace {

// Header word offsets.
constexpr size_t kTypeAt = 0;
constexpr size_t kVersionMajorAt = 2;
constexpr size_t kVersionMinorAt = 3;
constexpr size_t kDependSrcKindAt = 4;
constexpr size_t kDependTargKindAt = 6;
constexpr size_t kLengthAt = 8;
constexpr size_t kChecksumAt = 12;
constexpr size_t kDependSrcAt = 16;
constexpr size_t kDependTargAt = 20;
constexpr size_t kFirstNumAt = 24;
constexpr size_t kNextNumAt = 28;
constexpr size_t kSideTableOffsetAt = 32;
constexpr size_t kDataOffsetAt = 36;
constexpr size_t kTranslitTableAt = 40;
constexpr size_t kBlobSizeAt = 32;
constexpr size_t kBlobAt = 40;
constexpr size_t kCostMapAt = 48;
constexpr size_t kFromUniCountAt = 20;

uint16_t SegmentType(const void* segment) { return LoadU16(segment, kTypeAt); }
uint32_t SegmentLength(const void* segment) {
  return LoadU32(segment, kLengthAt);
}
bool IsShortKind(uint32_t type) {
  return type == kSegEnd || type == kSegEncoding;
}

bool IsWordKind(uint32_t type) { return type >= 4 && type <= 9; }
bool HasSideTable(uint32_t type) {
  return IsWordKind(type) || (type >= 12 && type <= 15) || type == 24 ||
         type == 25;
}
bool HasBitPackedData(uint32_t type) { return type >= 12 && type <= 17; }
bool IsUpdateKind(uint32_t type) {
  return type == kSegUpdateLangA || type == kSegUpdateLangB;
}
bool IsModelKind(uint32_t type) {
  return type == 34 || type == 35 || (type >= 38 && type <= 47);
}

// The offsets and sizes inside a body that the readers follow, for the
// kinds the engine reads. The header checks have passed, so `length` bytes
// of the segment are in the file.
bool SegmentBodyFits(const uint8_t* segment, uint32_t length) {
  const uint32_t type = SegmentType(segment);
  if (type == kSegEncoding) {
    if (length < kEncodingSegmentSize) return false;
    const int32_t fromunicount =
        static_cast<int32_t>(LoadU32(segment, kFromUniCountAt));
    return fromunicount >= 0 && fromunicount <= 256;
  }
  if (HasSideTable(type) || HasBitPackedData(type) || IsUpdateKind(type)) {
    if (length < kRecordSegmentHeaderSize) return false;
    // The readers take side tables and data blocks as 32-bit words; word
    // records are bytes.
    if (HasSideTable(type) && LoadU32(segment, kSideTableOffsetAt) % 4 != 0) {
      return false;
    }
    if ((HasBitPackedData(type) || IsUpdateKind(type)) &&
        LoadU32(segment, kDataOffsetAt) % 4 != 0) {
      return false;
    }
  }
  if (type == kSegPhrasesLangA || type == kSegPhrasesLangB) {
    if (length < kCostMapAt + sizeof(CostMap)) return false;
  }
  if (HasSideTable(type)) {
    const uint64_t table = LoadU32(segment, kSideTableOffsetAt);
    if (table + sizeof(SideTable) > length) return false;
    // Word record tables carry one uncounted entry that marks where the last
    // run ends.
    const uint64_t entries =
        uint64_t{LoadU32(segment, table)} + (HasWordRecords(type) ? 1 : 0);
    const uint64_t first_entry = table + sizeof(SideTable);
    if (first_entry + entries * sizeof(SideTableEntry) > length) return false;
    for (uint64_t k = 1; k < entries; ++k) {
      const size_t at = first_entry + k * sizeof(SideTableEntry);
      const size_t before = at - sizeof(SideTableEntry);
      if (LoadU32(segment, at) < LoadU32(segment, before)) return false;
      if (LoadU32(segment, at + 4) < LoadU32(segment, before + 4)) return false;
    }
    if (HasWordRecords(type)) {
      const uint64_t data = LoadU32(segment, kDataOffsetAt);
      const size_t end_entry = first_entry + (entries - 1) * sizeof(SideTableEntry);
      const uint64_t end_off = LoadU32(segment, end_entry + 4);
      if (data > length || data + end_off / 8 > length) return false;
    }
  }
  if (type == kSegTransliterationLangA || type == kSegTransliterationLangB) {
    if (LoadU32(segment, kTranslitTableAt) > length) return false;
  }
  if (IsUpdateKind(type) && LoadU32(segment, kDataOffsetAt) > length) {
    return false;
  }
  if (HasBitPackedData(type)) {
    const uint64_t data = LoadU32(segment, kDataOffsetAt);
    if (data + 4 > length) return false;
    const uint64_t bits = LoadU32(segment, data);
    if (bits > (length - data - 4) * 8) return false;
  }
  if (IsModelKind(type)) {
    if (length < kBlobAt) return false;
    if (LoadU64(segment, kBlobSizeAt) > length - kBlobAt) return false;
  }
  return true;
}

}  // namespace

uint32_t CalcChecksum(const void* words, uint32_t byte_count) {
  uint32_t sum = 0;
  const uint8_t* p = static_cast<const uint8_t*>(words);
  const uint8_t* const end = p + (byte_count & ~3u);
  for (; p != end; p += 4) sum += LoadU32(p, 0);
  return sum;
}

uint32_t CreateChecksum(const void* words, uint32_t byte_count) {
  return ~CalcChecksum(words, byte_count);
}

bool SanityCheckFile(const void* file, uint32_t size) {
  if (file == nullptr || size < kMinBufferSize || size > kMaxBufferSize) {
    return false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(file);
  const uint32_t length = LoadU32(file, 8);
  if (length > size || length < kFileHeaderSize) return false;
  if (LoadU32(file, 0) != kFileMagic || LoadU16(file, 4) != kFileMagic2) {
    return false;
  }
  if (length % 4 != 0) return false;
  if (bytes[6] == 0) return false;
  if (CalcChecksum(file, length) != 0xFFFFFFFFu) return false;
  if (bytes[31] != 0 || bytes[47] != 0) return false;
  return std::memcmp(bytes + 16, bytes + 32, 16) <= 0;
}

bool SanityCrossCheckTwoFiles(const void* first, const void* other) {
  const uint8_t* a = static_cast<const uint8_t*>(first);
  const uint8_t* b = static_cast<const uint8_t*>(other);
  return std::memcmp(a + 16, b + 16, 32) == 0 && a[6] == b[6];
}

std::string FileLanguagePair(const uint8_t* file, size_t size) {
  if (file == nullptr || size < kFileHeaderSize ||
      LoadU32(file, 0) != kFileMagic || LoadU16(file, 4) != kFileMagic2) {
    return "";
  }
  const auto code = [&](size_t at) {
    const char* text = reinterpret_cast<const char*>(file + at);
    return std::string(text, strnlen(text, 16));
  };
  return code(16) + "_" + code(32);
}

bool SanityCheckFiles(const std::vector<MemoryArea>& files) {
  bool ok = true;
  for (size_t i = 0; i < files.size(); ++i) {
    const MemoryArea& file = files[i];
    if (SanityCheckFile(file.data, file.length)) continue;
    ok = false;
    if (file.data == nullptr || file.length < kFileHeaderSize) {
      LOG(ERROR) << "File not OK: " << i
                 << " File length too short: " << file.length;
    } else {
      LOG(ERROR) << "File not OK: " << i;
      // Standard output may carry a program's results: the dump goes to
      // the log.
      LOG(ERROR) << PrintedText([&file](FILE* out) {
        PrintFileHeader(out, reinterpret_cast<const FileHeader*>(file.data));
      });
    }
  }
  return ok;
}

bool SanityCrossCheckFiles(const std::vector<MemoryArea>& files) {
  bool ok = true;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!SanityCrossCheckTwoFiles(files[0].data, files[i].data)) {
      LOG(ERROR) << "File not OK: " << i;
      ok = false;
    }
  }
  return ok;
}

bool AddSegments(const void* file, std::vector<SegmentArea>* segments) {
  if (file == nullptr) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(file);
  const uint64_t length = LoadU32(file, 8);
  if (length <= kFileHeaderSize) return false;
  uint64_t offset = kFileHeaderSize;
  bool last_is_end = false;
  while (offset < length) {
    if (length - offset < kShortSegmentHeaderSize) return false;
    const uint8_t* segment = bytes + offset;
    const uint32_t segment_length = SegmentLength(segment);
    if (offset + segment_length > length) return false;
    if (segments->size() > kMaxSegments - 1) return false;
    segments->push_back(SegmentArea{segment, segment_length,
                                    static_cast<uint32_t>(offset)});
    offset += segment_length;
    last_is_end = SegmentType(segment) == kSegEnd;
    if (last_is_end) break;
  }
  return last_is_end && offset == length;
}

bool ExtractSegments(const std::vector<MemoryArea>& files,
                     std::vector<SegmentArea>* segments) {
  for (const MemoryArea& file : files) {
    if (!AddSegments(file.data, segments)) return false;
  }
  return true;
}

bool SanityCheckCommon(const SegmentHeaderFull* header) {
  const uint32_t length = SegmentLength(header);
  return SegmentType(header) < kNumSegmentTypes &&
         reinterpret_cast<const uint8_t*>(header)[kVersionMajorAt] != 0 &&
         length % 4 == 0 &&
         LoadU16(header, kDependSrcKindAt) < kNumSegmentTypes &&
         length <= kMaxSegmentLength &&
         LoadU16(header, kDependTargKindAt) < kNumSegmentTypes &&
         CalcChecksum(header, length) == 0xFFFFFFFFu;
}

bool SanityCheckShort(const SegmentHeaderFull* header) {
  if (!SanityCheckCommon(header)) {
    LOG(ERROR) << "Segment header check failed (kind, version, length, "
                  "dependencies or checksum)";
    return false;
  }
  const uint32_t length = SegmentLength(header);
  return LoadU16(header, kDependSrcKindAt) == 0 &&
         LoadU16(header, kDependTargKindAt) == 0 &&
         length <= kMaxShortSegmentLength &&
         (SegmentType(header) != kSegEnd || length == kShortSegmentHeaderSize);
}

bool SanityCheckLong(const SegmentHeaderFull* header) {
  if (!SanityCheckCommon(header)) {
    LOG(ERROR) << "Segment header check failed (kind, version, length, "
                  "dependencies or checksum)";
    return false;
  }
  // The cross-checks read the dependency and number words up to 32.
  return SegmentLength(header) >= kLongSegmentHeaderSize;
}

bool SanityCheckSegment(const void* segment, uint32_t length) {
  if (segment == nullptr || length < kShortSegmentHeaderSize ||
      length > kMaxSegmentLength) {
    return false;
  }
  // The checksum covers the header's length: it must not leave the bytes
  // the caller vouches for.
  if (SegmentLength(segment) > length) return false;
  const auto* header = static_cast<const SegmentHeaderFull*>(segment);
  const bool header_ok = IsShortKind(SegmentType(segment))
                             ? SanityCheckShort(header)
                             : SanityCheckLong(header);
  return header_ok &&
         SegmentBodyFits(static_cast<const uint8_t*>(segment),
                         SegmentLength(segment));
}

bool SanityCheckSegments(const std::vector<SegmentArea>& segments) {
  bool ok = true;
  for (size_t i = 0; i < segments.size(); ++i) {
    const SegmentArea& area = segments[i];
    if (SanityCheckSegment(area.data, area.length)) continue;
    ok = false;
    LOG(ERROR) << "Segment not OK: " << i;
    if (area.length < kShortSegmentHeaderSize) {
      LOG(ERROR) << "Segment length too short: " << area.length;
    } else {
      LOG(ERROR) << PrintedText([&area, i](FILE* out) {
        PrintSegmentHeader(
            out, reinterpret_cast<const SegmentHeaderFull*>(area.data),
            static_cast<int>(i), /*brief=*/true);
      });
    }
  }
  return ok;
}

int FindPriorSegment(const std::vector<SegmentArea>& segments, int i,
                     uint32_t kind, uint32_t checksum) {
  int j = std::min<int64_t>(i, static_cast<int64_t>(segments.size())) - 1;
  for (; j >= 0; --j) {
    const uint8_t* segment = segments[j].data;
    if (SegmentType(segment) == kind &&
        LoadU32(segment, kChecksumAt) == checksum) {
      return j;
    }
  }
  return -1;
}

bool CheckNumGap(const SegmentHeaderFull* prior,
                 const SegmentHeaderFull* dependent) {
  const uint32_t prior_type = SegmentType(prior);
  const uint32_t dependent_type = SegmentType(dependent);
  if (IsShortKind(prior_type) || IsShortKind(dependent_type)) return true;
  if (dependent_type == kSegTargetLangModelLangA ||
      dependent_type == kSegTargetLangModelLangB ||
      dependent_type == kSegTranslatesLangA ||
      dependent_type == kSegTranslatesLangB) {
    return true;
  }
  if ((prior_type ^ dependent_type) & 1) return true;
  return LoadU32(dependent, kFirstNumAt) == LoadU32(prior, kNextNumAt);
}

bool SanityCrossCheckSegment(const std::vector<SegmentArea>& segments, int i,
                             const SegmentHeaderFull* segment) {
  if (IsShortKind(SegmentType(segment))) return true;
  if (LoadU32(segment, kFirstNumAt) > LoadU32(segment, kNextNumAt)) {
    LOG(ERROR) << "FindPriorSegment[" << i
               << "] Source/Target range numbers wrong order.";
    return false;
  }
  bool src_failed = false;
  const uint32_t src_kind = LoadU16(segment, kDependSrcKindAt);
  if (src_kind != 0) {
    const int j = FindPriorSegment(segments, i, src_kind,
                                   LoadU32(segment, kDependSrcAt));
    if (j < 0) {
      LOG(ERROR) << "FindPriorSegment[" << i << "] src not OK.";
      return false;
    }
    if (!CheckNumGap(reinterpret_cast<const SegmentHeaderFull*>(segments[j].data),
                     segment)) {
      LOG(ERROR) << "CheckNumGap[" << i << "," << j << "] src not OK.";
      src_failed = true;
    }
  }
  const uint32_t targ_kind = LoadU16(segment, kDependTargKindAt);
  if (targ_kind != 0) {
    const int k = FindPriorSegment(segments, i, targ_kind,
                                   LoadU32(segment, kDependTargAt));
    if (k < 0) {
      LOG(ERROR) << "FindPriorSegment[" << i << "] targ not OK.";
      return false;
    }
    if (src_failed) return false;
    if (!CheckNumGap(reinterpret_cast<const SegmentHeaderFull*>(segments[k].data),
                     segment)) {
      LOG(ERROR) << "CheckNumGap[" << i << "," << k << "] targ not OK.";
      return false;
    }
  }
  return !src_failed;
}

bool SanityCrossCheckSegments(const std::vector<SegmentArea>& segments) {
  bool ok = true;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (!SanityCrossCheckSegment(
            segments, static_cast<int>(i),
            reinterpret_cast<const SegmentHeaderFull*>(segments[i].data))) {
      LOG(ERROR) << "Segment not OK: " << i;
      ok = false;
    }
  }
  return ok;
}

std::string PrintedText(absl::FunctionRef<void(FILE*)> print) {
  char* data = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  if (memory == nullptr) return "";
  print(memory);
  std::fclose(memory);
  std::string text(data, size);
  std::free(data);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void PrintFileHeader(FILE* out, const FileHeader* header) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(header);
  std::fprintf(out, "signature=%02x%02x%02x%02x%02x%02x ", bytes[0], bytes[1],
               bytes[2], bytes[3], bytes[4], bytes[5]);
  std::fprintf(out, "file_version=%02d.%02d length=%-7d rawchecksum=%08x\n",
               bytes[6], bytes[7], static_cast<int>(LoadU32(bytes, 8)),
               LoadU32(bytes, 12));
  // A code without its terminator must not run on past the header.
  std::fprintf(out, "    langA=%.16s    langB=%.16s\n",
               reinterpret_cast<const char*>(bytes + 16),
               reinterpret_cast<const char*>(bytes + 32));
}

void PrintSegmentHeader(FILE* out, const SegmentHeaderFull* segment, int index,
                        bool brief) {
  const uint32_t type = SegmentType(segment);
  const uint32_t length = SegmentLength(segment);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(segment);
  std::fprintf(out,
               "[%d] segment=[%04x] %-20s version=%02d.%02d length=%-7d "
               "rawchecksum=%08x\n",
               index, type, DictSegmentTypeName(type), bytes[kVersionMajorAt],
               bytes[kVersionMinorAt], static_cast<int>(length),
               LoadU32(segment, kChecksumAt));
  if (!IsShortKind(type)) {
    const uint32_t firstnum = LoadU32(segment, kFirstNumAt);
    const uint32_t nextnum = LoadU32(segment, kNextNumAt);
    std::fprintf(out,
                 "     depend_src=%08x, depend_targ=%08x, firstnum=%d, "
                 "nextnum=%d (%d)\n",
                 LoadU32(segment, kDependSrcAt), LoadU32(segment, kDependTargAt),
                 static_cast<int>(firstnum), static_cast<int>(nextnum),
                 static_cast<int>(nextnum - firstnum));
  }
  if (brief) return;
  if (length >= 48) {
    uint32_t w[6];
    UnpackBitWidths(LoadU32(segment, 40), &w[0], &w[1], &w[2], &w[3], &w[4],
                    &w[5]);
    std::fprintf(out, "     %08x %08x %08x %08x (%d %d %d %d %d %d)\n",
                 LoadU32(segment, 32), LoadU32(segment, 36),
                 LoadU32(segment, 40), LoadU32(segment, 44), w[0], w[1], w[2],
                 w[3], w[4], w[5]);
  }
  for (size_t at : {size_t{48}, size_t{64}, size_t{80}}) {
    const size_t needed = at == 48 ? 64 : 96;
    if (length < needed) break;
    std::fprintf(out, "     %08x %08x %08x %08x\n", LoadU32(segment, at),
                 LoadU32(segment, at + 4), LoadU32(segment, at + 8),
                 LoadU32(segment, at + 12));
  }
  if (type == kSegEnd) std::fprintf(out, "\n");
}

}  // namespace translating::native_app::mergeddict
