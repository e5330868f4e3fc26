#include "translating/native_app/dictionary/writer/mergeddictwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "translating/native_app/dictionary/mergeddictsanity.h"
#include "util/task/status_builder.h"

namespace translating::native_app::mergeddict::writer {
namespace {

void PutU16(std::string* bytes, size_t offset, uint16_t value) {
  std::memcpy(&(*bytes)[offset], &value, sizeof(value));
}
void PutU32(std::string* bytes, size_t offset, uint32_t value) {
  std::memcpy(&(*bytes)[offset], &value, sizeof(value));
}

bool NeedsEightAlignment(uint16_t type) {
  return type == kSegTargetLangModelLangA || type == kSegTargetLangModelLangB ||
         type == kSegReorderModelLangA || type == kSegReorderModelLangB;
}

}  // namespace

void SealSegment(std::string* segment) {
  PutU32(segment, 8, static_cast<uint32_t>(segment->size()));
  PutU32(segment, 12, 0);
  PutU32(segment, 12, CreateChecksum(segment->data(), segment->size()));
}

void SealFile(std::string* file) {
  PutU32(file, 8, static_cast<uint32_t>(file->size()));
  PutU32(file, 12, 0);
  PutU32(file, 12, CreateChecksum(file->data(), file->size()));
}

void Segment::Reseal() { SealSegment(&bytes_); }

SegmentWriter::SegmentWriter(uint32_t header_size, uint16_t segment_type)
    : bytes_(header_size, '\0') {
  PutU16(&bytes_, 0, segment_type);
}

SegmentWriter SegmentWriter::Short(uint16_t segment_type, uint8_t version_major,
                                   uint8_t version_minor) {
  SegmentWriter writer(kShortSegmentHeaderSize, segment_type);
  writer.bytes_[2] = static_cast<char>(version_major);
  writer.bytes_[3] = static_cast<char>(version_minor);
  return writer;
}

SegmentWriter SegmentWriter::Long(const LongHeader& header) {
  SegmentWriter writer(kLongSegmentHeaderSize, header.segment_type);
  writer.bytes_[2] = static_cast<char>(header.version_major);
  writer.bytes_[3] = static_cast<char>(header.version_minor);
  PutU32(&writer.bytes_, 24, header.firstnum);
  PutU32(&writer.bytes_, 28, header.nextnum);
  return writer;
}

SegmentWriter SegmentWriter::WithRecords(const LongHeader& header,
                                         uint32_t bit_widths,
                                         uint32_t aux_word) {
  SegmentWriter writer = Long(header);
  writer.bytes_.resize(kRecordSegmentHeaderSize, '\0');
  writer.has_record_words_ = true;
  writer.SetBitWidths(bit_widths);
  writer.SetAuxWord(aux_word);
  return writer;
}

void SegmentWriter::DependOnSource(const Segment& prior) {
  SetDependSource(prior.type(), prior.checksum());
}

void SegmentWriter::DependOnTarget(const Segment& prior) {
  SetDependTarget(prior.type(), prior.checksum());
}

void SegmentWriter::SetDependSource(uint16_t kind, uint32_t checksum) {
  if (size() < kLongSegmentHeaderSize) {
    misused_ = true;
    return;
  }
  PutU16(&bytes_, 4, kind);
  PutU32(&bytes_, 16, checksum);
}

void SegmentWriter::SetDependTarget(uint16_t kind, uint32_t checksum) {
  if (size() < kLongSegmentHeaderSize) {
    misused_ = true;
    return;
  }
  PutU16(&bytes_, 6, kind);
  PutU32(&bytes_, 20, checksum);
}

uint32_t SegmentWriter::Append(absl::string_view bytes) {
  const uint32_t offset = size();
  bytes_.append(bytes.data(), bytes.size());
  return offset;
}

uint32_t SegmentWriter::AppendU32(uint32_t value) {
  char raw[sizeof(value)];
  std::memcpy(raw, &value, sizeof(value));
  return Append(absl::string_view(raw, sizeof(raw)));
}

uint32_t SegmentWriter::AppendU64(uint64_t value) {
  char raw[sizeof(value)];
  std::memcpy(raw, &value, sizeof(value));
  return Append(absl::string_view(raw, sizeof(raw)));
}

void SegmentWriter::AlignTo(uint32_t multiple) {
  if (multiple == 0) return;
  while (bytes_.size() % multiple != 0) bytes_.push_back('\0');
}

void SegmentWriter::SetU32(uint32_t offset, uint32_t value) {
  if (uint64_t{offset} + sizeof(value) > bytes_.size()) {
    misused_ = true;
    return;
  }
  PutU32(&bytes_, offset, value);
}

void SegmentWriter::SetU64(uint32_t offset, uint64_t value) {
  if (uint64_t{offset} + sizeof(value) > bytes_.size()) {
    misused_ = true;
    return;
  }
  std::memcpy(&bytes_[offset], &value, sizeof(value));
}

uint32_t SegmentWriter::AppendSideTable(
    absl::Span<const SideTableEntry> entries) {
  AlignTo(4);
  const uint32_t offset = AppendU32(static_cast<uint32_t>(entries.size()));
  AppendU32(0);
  for (const SideTableEntry& e : entries) {
    AppendU32(e.num);
    AppendU32(e.off);
    AppendU32(e.wid);
    AppendU32(e.ex);
  }
  if (has_record_words_) SetSideTableOffset(offset);
  return offset;
}

uint32_t SegmentWriter::AppendWordSideTable(
    absl::Span<const SideTableEntry> runs, const SideTableEntry& end) {
  const uint32_t offset = AppendSideTable(runs);
  AppendU32(end.num);
  AppendU32(end.off);
  AppendU32(end.wid);
  AppendU32(end.ex);
  return offset;
}

uint32_t SegmentWriter::AppendDataBlock(const BitString& bits) {
  AlignTo(4);
  const uint32_t offset = size();
  for (uint32_t word : bits.words()) AppendU32(word);
  if (has_record_words_) SetDataOffset(offset);
  return offset;
}

uint32_t SegmentWriter::AppendRecordBytes(absl::string_view bytes) {
  const uint32_t offset = Append(bytes);
  if (has_record_words_) SetDataOffset(offset);
  return offset;
}

absl::StatusOr<Segment> SegmentWriter::Finish(uint32_t length_multiple) {
  if (misused_) {
    return util::FailedPreconditionErrorBuilder()
           << "segment of kind " << LoadU16(bytes_.data(), 0)
           << " written beyond its bytes or header";
  }
  if (length_multiple != 4 && length_multiple != 8) {
    return util::InvalidArgumentErrorBuilder()
           << "segment length multiple must be 4 or 8, not " << length_multiple;
  }
  AlignTo(length_multiple);
  if (bytes_.size() > kMaxSegmentLength) {
    return util::InvalidArgumentErrorBuilder()
           << "segment of kind " << LoadU16(bytes_.data(), 0) << " has "
           << bytes_.size() << " bytes, more than " << kMaxSegmentLength;
  }
  Segment segment;
  segment.bytes_ = std::move(bytes_);
  bytes_.clear();
  SealSegment(&segment.bytes_);
  return segment;
}

FileWriter::FileWriter(absl::string_view lang_a, absl::string_view lang_b,
                       uint8_t version_major, uint8_t version_minor)
    : bytes_(kFileHeaderSize, '\0'), lang_a_(lang_a), lang_b_(lang_b) {
  PutU32(&bytes_, 0, kFileMagic);
  PutU16(&bytes_, 4, kFileMagic2);
  bytes_[6] = static_cast<char>(version_major);
  bytes_[7] = static_cast<char>(version_minor);
  std::memcpy(&bytes_[16], lang_a_.data(), std::min<size_t>(lang_a_.size(), 16));
  std::memcpy(&bytes_[32], lang_b_.data(), std::min<size_t>(lang_b_.size(), 16));
}

absl::Status FileWriter::Add(const Segment& segment) {
  if (NeedsEightAlignment(segment.type()) && bytes_.size() % 8 != 0) {
    return util::FailedPreconditionErrorBuilder()
           << "segment of kind " << segment.type() << " must start at a "
           << "multiple of 8, not at " << bytes_.size()
           << "; finish the segment before it with Finish(8)";
  }
  bytes_.append(segment.bytes());
  ++segments_;
  return absl::OkStatus();
}

absl::Status FileWriter::CheckHeader() const {
  if (lang_a_.size() >= 16 || lang_b_.size() >= 16) {
    return util::InvalidArgumentErrorBuilder()
           << "language codes must be shorter than 16 bytes: \"" << lang_a_
           << "\", \"" << lang_b_ << "\"";
  }
  if (std::memcmp(&bytes_[16], &bytes_[32], 16) > 0) {
    return util::InvalidArgumentErrorBuilder()
           << "side A \"" << lang_a_ << "\" must not sort after side B \""
           << lang_b_ << "\"";
  }
  if (bytes_[6] == 0) {
    return util::InvalidArgumentErrorBuilder() << "major file version 0";
  }
  if (segments_ + 1 > kMaxSegments) {
    return util::InvalidArgumentErrorBuilder()
           << segments_ << " segments and End exceed " << kMaxSegments;
  }
  return absl::OkStatus();
}

absl::StatusOr<std::string> FileWriter::Finish() {
  absl::Status status = CheckHeader();
  if (!status.ok()) return status;
  absl::StatusOr<Segment> end = SegmentWriter::Short(kSegEnd).Finish();
  if (!end.ok()) return end.status();
  bytes_.append(end->bytes());
  if (bytes_.size() > kMaxBufferSize) {
    return util::InvalidArgumentErrorBuilder()
           << "file of " << bytes_.size() << " bytes exceeds " << kMaxBufferSize;
  }
  return FinishWithoutEnd();
}

std::string FileWriter::FinishWithoutEnd() {
  std::string file = std::move(bytes_);
  bytes_.clear();
  SealFile(&file);
  return file;
}

void DictionaryFiles::Add(absl::string_view file) {
  std::vector<uint64_t> buffer((file.size() + 7) / 8, 0);
  std::memcpy(buffer.data(), file.data(), file.size());
  buffers_.push_back(std::move(buffer));
  lengths_.push_back(static_cast<uint32_t>(file.size()));
}

std::vector<MemoryArea> DictionaryFiles::areas() const {
  std::vector<MemoryArea> areas;
  for (size_t i = 0; i < buffers_.size(); ++i) {
    areas.push_back(MemoryArea{
        reinterpret_cast<const uint8_t*>(buffers_[i].data()), lengths_[i]});
  }
  return areas;
}

absl::Status WriteFileBytes(const std::string& path, absl::string_view bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return util::ErrnoToCanonicalStatusBuilder(errno, "cannot open for writing")
           << ": \"" << path << "\"";
  }
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const int write_errno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    return util::ErrnoToCanonicalStatusBuilder(written ? errno : write_errno,
                                               "cannot write")
           << ": \"" << path << "\"";
  }
  return absl::OkStatus();
}

}  // namespace translating::native_app::mergeddict::writer
