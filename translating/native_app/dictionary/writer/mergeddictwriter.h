// Writes merged dictionary files: file headers, segment framing with
// dependencies and checksums, side tables, bit-packed data blocks and the End
// segment. Body layouts of the individual kinds are built on top of this by
// their users. Kept out of the engine's libraries; tests and build-time
// programs link it.
//
//   SegmentWriter words = SegmentWriter::WithRecords({kSegSharedWordsLangA, 1, 0, 2, 5});
//   words.AppendWordSideTable(runs, end);
//   words.AppendRecordBytes("abc...");
//   ASSIGN_OR_RETURN(Segment shared, words.Finish());
//   FileWriter file("de", "en");
//   RETURN_IF_ERROR(file.Add(shared));
//   ASSIGN_OR_RETURN(std::string bytes, file.Finish());
#ifndef TRANSLATING_NATIVE_APP_DICTIONARY_WRITER_MERGEDDICTWRITER_H_
#define TRANSLATING_NATIVE_APP_DICTIONARY_WRITER_MERGEDDICTWRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddictformat.h"

namespace translating::native_app::mergeddict::writer {

// A finished segment: its bytes with length and checksum in place.
class Segment {
 public:
  uint16_t type() const { return LoadU16(bytes_.data(), 0); }
  uint32_t length() const { return static_cast<uint32_t>(bytes_.size()); }
  // Also the segment's identity for dependencies.
  uint32_t checksum() const { return LoadU32(bytes_.data(), 12); }
  const std::string& bytes() const { return bytes_; }

  // For tests that damage a segment on purpose: change the bytes, then
  // Reseal to store their length and checksum again.
  std::string* mutable_bytes() { return &bytes_; }
  void Reseal();

 private:
  friend class SegmentWriter;
  std::string bytes_;
};

// The long-form header fields a writer chooses.
struct LongHeader {
  uint16_t segment_type = 0;
  uint8_t version_major = 1;
  uint8_t version_minor = 0;
  uint32_t firstnum = 0;
  uint32_t nextnum = 0;
};

class SegmentWriter {
 public:
  // End and Encoding: the 16-byte header.
  static SegmentWriter Short(uint16_t segment_type, uint8_t version_major = 1,
                             uint8_t version_minor = 0);
  // The 32-byte header; the body follows at 32 (models, options).
  static SegmentWriter Long(const LongHeader& header);
  // The 32-byte header and the record words at 32-44: side-table offset, data
  // offset, field widths and aux word.
  static SegmentWriter WithRecords(const LongHeader& header,
                                   uint32_t bit_widths = 0,
                                   uint32_t aux_word = 0);

  // Names an earlier segment by its kind and checksum.
  void DependOnSource(const Segment& prior);
  void DependOnTarget(const Segment& prior);
  void SetDependSource(uint16_t kind, uint32_t checksum);
  void SetDependTarget(uint16_t kind, uint32_t checksum);

  // Bytes written so far; also the offset of the next append.
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  // Each append returns the offset it wrote at, from the segment start.
  uint32_t Append(absl::string_view bytes);
  uint32_t AppendU32(uint32_t value);
  uint32_t AppendU64(uint64_t value);
  // Zero bytes up to a multiple of `multiple`.
  void AlignTo(uint32_t multiple);
  // Overwrites bytes already written.
  void SetU32(uint32_t offset, uint32_t value);
  void SetU64(uint32_t offset, uint64_t value);

  // A side table with every entry counted, 4-aligned; records its offset in
  // the header when the segment has record words.
  uint32_t AppendSideTable(absl::Span<const SideTableEntry> entries);
  // A word segment's table: the runs counted, then the uncounted entry whose
  // `off` marks where the last run ends.
  uint32_t AppendWordSideTable(absl::Span<const SideTableEntry> runs,
                               const SideTableEntry& end);
  // A bit-packed data block (bit count, then the words), 4-aligned; records
  // its offset as the data offset.
  uint32_t AppendDataBlock(const BitString& bits);
  // Plain record bytes (word and transliteration records); records their
  // offset as the data offset.
  uint32_t AppendRecordBytes(absl::string_view bytes);

  void SetSideTableOffset(uint32_t offset) { SetU32(32, offset); }
  void SetDataOffset(uint32_t offset) { SetU32(36, offset); }
  void SetBitWidths(uint32_t bit_widths) { SetU32(40, bit_widths); }
  void SetAuxWord(uint32_t aux_word) { SetU32(44, aux_word); }

  // Pads with zeros to a multiple of `length_multiple` (4, or 8 when the
  // next segment must start 8-aligned), then stores length and checksum.
  // Fails for a segment over 0x10000000 bytes or a multiple that is not 4 or
  // 8, or when writing past a header the writer does not have.
  absl::StatusOr<Segment> Finish(uint32_t length_multiple = 4);

 private:
  SegmentWriter(uint32_t header_size, uint16_t segment_type);

  std::string bytes_;
  bool has_record_words_ = false;
  bool misused_ = false;
};

// One merged dictionary file: the header, then segments in order, then End.
class FileWriter {
 public:
  FileWriter(absl::string_view lang_a, absl::string_view lang_b,
             uint8_t version_major = 1, uint8_t version_minor = 0);

  // Where the next segment starts.
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  // Appends a finished segment. Kinds 10, 11, 34 and 35 must start on a
  // multiple of 8: finish the segment before them with Finish(8).
  absl::Status Add(const Segment& segment);
  // Appends End and stores the file's length and checksum. Fails for
  // language codes of 16 bytes or more, side A above side B, a major
  // version of 0, or more than 100 segments.
  absl::StatusOr<std::string> Finish();
  // The same without appending End, for files whose last segment the caller
  // supplies. Checks nothing.
  std::string FinishWithoutEnd();

 private:
  absl::Status CheckHeader() const;

  std::string bytes_;
  std::string lang_a_;
  std::string lang_b_;
  int segments_ = 0;
};

// Stores a segment's length and checksum over its bytes (checksum zeroed
// first); the bytes must be a multiple of 4 and at least 16 long.
void SealSegment(std::string* segment);
// Stores a file's length (its whole size) and checksum.
void SealFile(std::string* file);

// The files of one dictionary in 8-aligned buffers, as the checks and the
// readers need them.
class DictionaryFiles {
 public:
  void Add(absl::string_view file);
  size_t size() const { return lengths_.size(); }
  std::vector<MemoryArea> areas() const;

 private:
  std::vector<std::vector<uint64_t>> buffers_;
  std::vector<uint32_t> lengths_;
};

// Writes bytes to a file, replacing it.
absl::Status WriteFileBytes(const std::string& path, absl::string_view bytes);

}  // namespace translating::native_app::mergeddict::writer

#endif  // TRANSLATING_NATIVE_APP_DICTIONARY_WRITER_MERGEDDICTWRITER_H_
