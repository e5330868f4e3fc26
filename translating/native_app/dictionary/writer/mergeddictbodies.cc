#include "translating/native_app/dictionary/writer/mergeddictbodies.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "translating/native_app/dictionary/bitstring.h"
#include "translating/native_app/dictionary/mergeddicttrans.h"
#include "util/task/status_macros.h"

namespace translating::native_app::mergeddict::writer {
namespace {

// The base letter of a Latin-1 letter, or 0 for none.
char LatinBase(int c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  static const char* const kAccented[] = {
      "a\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5",
      "c\xC7\xE7",
      "e\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB",
      "i\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF",
      "n\xD1\xF1",
      "o\xD2\xD3\xD4\xD5\xD6\xF2\xF3\xF4\xF5\xF6",
      "u\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC",
      "y\xDD\xFD\xFF",
  };
  for (const char* row : kAccented) {
    if (std::strchr(row + 1, static_cast<char>(c)) != nullptr && c >= 0x80) {
      return row[0];
    }
  }
  return 0;
}

// Run entries and record bytes of words laid out one run per length.
struct Runs {
  std::vector<SideTableEntry> entries;
  SideTableEntry end;
  std::string bytes;
  std::map<std::string, uint32_t> numbers;
  uint32_t nextnum = 0;
};

Runs LayOutRuns(uint32_t firstnum, std::vector<std::string> words,
                const EncodingSegment* encoding) {
  std::stable_sort(words.begin(), words.end(),
                   [encoding](const std::string& a, const std::string& b) {
                     if (a.size() != b.size()) return a.size() < b.size();
                     const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
                     const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
                     if (encoding != nullptr && encoding->charactersize == 1) {
                       return MemCmpWithHashNearby(*encoding, pa, pb, a.size()) < 0;
                     }
                     return a < b;
                   });
  Runs runs;
  size_t longest = 0;
  for (const std::string& w : words) longest = std::max(longest, w.size());
  uint32_t number = firstnum;
  size_t next = 0;
  for (size_t length = 1; length <= longest; ++length) {
    runs.entries.push_back(SideTableEntry{
        number, static_cast<uint32_t>(8 * runs.bytes.size()),
        static_cast<uint32_t>(8 * length), 0});
    while (next < words.size() && words[next].size() == length) {
      runs.numbers.emplace(words[next], number++);
      runs.bytes += words[next++];
    }
  }
  runs.end = SideTableEntry{number, static_cast<uint32_t>(8 * runs.bytes.size()),
                            static_cast<uint32_t>(8 * (longest + 1)), 0};
  runs.nextnum = number;
  return runs;
}

absl::Status CheckNoEmptyWord(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w.empty()) return absl::InvalidArgumentError("empty word record");
  }
  return absl::OkStatus();
}

}  // namespace

EncodingSegment LatinOneByteEncoding() {
  EncodingSegment enc;
  std::memset(&enc, 0, sizeof(enc));
  enc.charactersize = 1;
  int count = 0;
  for (int c = 0; c < 256; ++c) {
    enc.touni[c] = static_cast<uint16_t>(c);
    enc.up[c] = enc.lo[c] = enc.un[c] = static_cast<uint8_t>(c);
    enc.ha[c] = -1;
    if (c >= 0x80) {
      enc.fromuni[count] = static_cast<uint16_t>(c);
      enc.cp[count] = static_cast<uint8_t>(c);
      ++count;
    }
  }
  enc.fromunicount = count;
  for (int c = 0; c < 256; ++c) {
    const bool upper = (c >= 'A' && c <= 'Z') ||
                       (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    if (upper) {
      enc.lo[c] = static_cast<uint8_t>(c + 0x20);
      enc.up[c + 0x20] = static_cast<uint8_t>(c);
    }
    const char base = LatinBase(c);
    if (base != 0) {
      const bool is_upper = upper;
      enc.un[c] = static_cast<uint8_t>(is_upper ? base - 'a' + 'A' : base);
      enc.ha[c] = static_cast<int8_t>(base - 'a' + 1);
      enc.fromhash[base - 'a' + 1] = static_cast<uint8_t>(base);
    }
  }
  return enc;
}

EncodingSegment TwoByteEncoding(std::vector<uint16_t> pages) {
  EncodingSegment enc;
  std::memset(&enc, 0, sizeof(enc));
  enc.charactersize = 2;
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  if (pages.size() > 255) pages.resize(255);
  for (int c = 0; c < 256; ++c) {
    enc.up[c] = enc.lo[c] = enc.un[c] = static_cast<uint8_t>(c);
    enc.ha[c] = -1;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    enc.fromuni[i] = pages[i];
    enc.cp[i] = static_cast<uint8_t>(i + 1);
    enc.touni[i + 1] = pages[i];
  }
  enc.fromunicount = static_cast<int32_t>(pages.size());
  return enc;
}

absl::StatusOr<Segment> EncodingBody(const EncodingSegment& encoding) {
  SegmentWriter writer = SegmentWriter::Short(kSegEncoding);
  writer.Append(absl::string_view(
      reinterpret_cast<const char*>(&encoding) + kShortSegmentHeaderSize,
      sizeof(EncodingSegment) - kShortSegmentHeaderSize));
  return writer.Finish();
}

absl::StatusOr<NumberedSegment> WordBody(uint16_t kind, uint32_t firstnum,
                                         const EncodingSegment& encoding,
                                         std::vector<std::string> words) {
  if (absl::Status s = CheckNoEmptyWord(words); !s.ok()) return s;
  Runs runs = LayOutRuns(firstnum, std::move(words), &encoding);
  SegmentWriter writer =
      SegmentWriter::WithRecords({kind, 1, 0, firstnum, runs.nextnum});
  writer.AppendWordSideTable(runs.entries, runs.end);
  writer.AppendRecordBytes(runs.bytes);
  NumberedSegment out;
  absl::StatusOr<Segment> segment = writer.Finish();
  if (!segment.ok()) return segment.status();
  out.segment = *std::move(segment);
  out.numbers = std::move(runs.numbers);
  out.nextnum = runs.nextnum;
  return out;
}

absl::StatusOr<NumberedSegment> TranslitBody(
    uint16_t kind, uint32_t firstnum, std::vector<std::string> texts,
    const std::vector<uint32_t>& number_table) {
  if (absl::Status s = CheckNoEmptyWord(texts); !s.ok()) return s;
  Runs runs = LayOutRuns(firstnum, std::move(texts), nullptr);
  SegmentWriter writer =
      SegmentWriter::WithRecords({kind, 1, 0, firstnum, runs.nextnum});
  writer.AppendWordSideTable(runs.entries, runs.end);
  writer.AppendRecordBytes(runs.bytes);
  writer.AlignTo(4);
  // Header word 40 holds the number table's offset in these kinds.
  writer.SetBitWidths(writer.size());
  for (uint32_t v : number_table) writer.AppendU32(v);
  NumberedSegment out;
  absl::StatusOr<Segment> segment = writer.Finish();
  if (!segment.ok()) return segment.status();
  out.segment = *std::move(segment);
  out.numbers = std::move(runs.numbers);
  out.nextnum = runs.nextnum;
  return out;
}

uint32_t TargetReference(uint32_t target, uint32_t cost_code) {
  return (target & 0x7FFFFF) | ((cost_code / 8) << 23);
}

absl::StatusOr<Segment> TranslatesBody(uint16_t kind, uint32_t firstnum,
                                       const std::vector<uint32_t>& references,
                                       uint32_t w1, uint32_t w2) {
  if (w1 + w2 == 0 || w1 + w2 > 32 || w1 > 31 || w2 > 31) {
    return absl::InvalidArgumentError("reference width must be 1 to 32 bits");
  }
  BitString bits;
  for (uint32_t ref : references) {
    const uint32_t width = w1 + w2;
    bits.append(width == 32 ? ref : ref & ((1u << width) - 1), width);
  }
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kind, 1, 0, firstnum,
       firstnum + static_cast<uint32_t>(references.size())},
      PackBitWidths(0, w1, w2, 0, 0, 0));
  writer.AppendDataBlock(bits);
  return writer.Finish();
}

absl::StatusOr<Segment> PhrasesBody(uint16_t kind, uint32_t firstnum,
                                    const std::vector<PhraseRecord>& records,
                                    const PhraseWidths& w,
                                    const CostMap& cost_map) {
  BitString bits;
  std::vector<SideTableEntry> runs;
  uint32_t number = firstnum;
  for (const PhraseRecord& record : records) {
    const uint32_t start = bits.words()[0];
    uint32_t ex = 0;
    if (record.compact) {
      if (record.options.empty() || record.options.size() > 4) {
        return absl::InvalidArgumentError("compact records hold 1-4 options");
      }
      ex = static_cast<uint32_t>(record.options.size()) << 8;
      for (size_t j = 0; j < record.options.size(); ++j) {
        const size_t n = record.options[j].targets.size();
        if (n < 1 || n > 4) {
          return absl::InvalidArgumentError("compact options hold 1-4 words");
        }
        ex |= static_cast<uint32_t>(n - 1) << (2 * j);
      }
      for (size_t j = 1; j < record.options.size(); ++j) {
        bits.append(record.options[j].delta_byte, w.w3);
      }
      for (const PhraseOption& option : record.options) {
        for (uint32_t t : option.targets) bits.append(t, w.w1);
      }
    } else {
      for (size_t j = 0; j < record.options.size(); ++j) {
        const PhraseOption& option = record.options[j];
        if (j > 0) bits.append(option.delta_byte, w.w3);
        bits.append(static_cast<uint32_t>(option.targets.size()), w.w4);
        for (uint32_t t : option.targets) bits.append(t, w.w1);
      }
    }
    if (record.ex_override != 0) ex = record.ex_override;
    runs.push_back(
        SideTableEntry{number++, start, bits.words()[0] - start, ex});
  }
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kind, 1, 0, firstnum, number}, PackBitWidths(0, w.w1, 0, w.w3, w.w4, 0));
  writer.Append(absl::string_view(reinterpret_cast<const char*>(cost_map.bytes),
                                  sizeof(cost_map.bytes)));
  writer.AppendSideTable(runs);
  writer.AppendDataBlock(bits);
  return writer.Finish();
}

CostMap FloatCostMap(const float slopes[4], const float bases[4]) {
  CostMap map;
  std::memcpy(map.bytes, slopes, 16);
  std::memcpy(map.bytes + 16, bases, 16);
  return map;
}

CostMap IntegerCostMap(const uint16_t slopes[8], const uint16_t bases[8]) {
  CostMap map;
  std::memcpy(map.bytes, slopes, 16);
  std::memcpy(map.bytes + 16, bases, 16);
  return map;
}

absl::StatusOr<Segment> NgramsBody(uint16_t kind, uint32_t firstnum,
                                   const std::vector<NgramRecord>& records,
                                   uint32_t w0, uint32_t w1, uint32_t w2,
                                   std::vector<uint32_t>* numbers) {
  const uint32_t ref_width = w1 + w2;
  if (w0 == 0 || ref_width == 0 || ref_width > 32) {
    return absl::InvalidArgumentError("bad n-gram field widths");
  }
  BitString bits;
  std::vector<SideTableEntry> runs;
  uint32_t number = firstnum;
  for (const NgramRecord& record : records) {
    const uint32_t start = bits.words()[0];
    bits.append(static_cast<uint32_t>(record.pairs.size()), w0);
    bits.append(record.default_reference, ref_width);
    for (const auto& [key, ref] : record.pairs) {
      bits.append(key, w0);
      bits.append(ref, ref_width);
    }
    runs.push_back(SideTableEntry{number, start, bits.words()[0] - start, 0});
    if (numbers != nullptr) numbers->push_back(number);
    number += static_cast<uint32_t>(record.pairs.size()) + 1;
  }
  SegmentWriter writer = SegmentWriter::WithRecords(
      {kind, 1, 0, firstnum, number}, PackBitWidths(w0, w1, w2, 0, 0, 0));
  writer.AppendSideTable(runs);
  writer.AppendDataBlock(bits);
  return writer.Finish();
}

absl::StatusOr<Segment> UpdateBody(uint16_t kind, const Segment& original,
                                   const Segment& patched) {
  const std::string& t = original.bytes();
  const std::string& p = patched.bytes();
  if (t.size() < kRecordSegmentHeaderSize ||
      p.size() < kRecordSegmentHeaderSize || p.size() < t.size()) {
    return absl::InvalidArgumentError(
        "the patched segment must be at least as long as the original");
  }
  const uint32_t t_data = LoadU32(t.data(), 36);
  const uint32_t p_data = LoadU32(p.data(), 36);
  if (t_data > t.size()) {
    return absl::InvalidArgumentError("original data offset out of range");
  }
  const uint64_t words = (t.size() - t_data) / 4;
  if (uint64_t{p_data} + 4 * words > p.size()) {
    return absl::InvalidArgumentError("patched data would run past its end");
  }
  Segment update = patched;
  std::string& u = *update.mutable_bytes();
  u[0] = static_cast<char>(kind & 0xFF);
  u[1] = static_cast<char>(kind >> 8);
  for (uint64_t j = 0; j < words; ++j) {
    const uint32_t word =
        LoadU32(p.data(), p_data + 4 * j) ^ LoadU32(t.data(), t_data + 4 * j);
    std::memcpy(&u[p_data + 4 * j], &word, sizeof(word));
  }
  update.Reseal();
  return update;
}

absl::StatusOr<Segment> DecoderOptionsBody(uint16_t kind,
                                           absl::string_view serialized,
                                           uint8_t version_major,
                                           uint8_t version_minor) {
  SegmentWriter writer =
      SegmentWriter::Long({kind, version_major, version_minor, 0, 0});
  writer.Append(absl::StrCat(serialized.size(), ":"));
  writer.Append(serialized);
  return writer.Finish();
}

absl::StatusOr<Segment> LanguageModelBody(uint16_t kind,
                                          absl::string_view model,
                                          uint8_t version_major,
                                          uint8_t version_minor,
                                          uint32_t padding) {
  SegmentWriter writer =
      SegmentWriter::Long({kind, version_major, version_minor, 0, 0});
  writer.Append(model);
  writer.Append(std::string(padding, '\0'));
  return writer.Finish(8);
}

absl::StatusOr<Segment> ModelBlobBody(uint16_t kind, absl::string_view blob) {
  SegmentWriter writer = SegmentWriter::Long({kind, 1, 0, 0, 0});
  writer.AppendU64(blob.size());
  writer.Append(blob);
  return writer.Finish(8);
}

absl::StatusOr<Segment> CompoundSplitterBody(uint16_t kind,
                                             absl::string_view body) {
  SegmentWriter writer = SegmentWriter::Short(kind);
  writer.Append(body);
  if (writer.size() < kLongSegmentHeaderSize) {
    writer.Append(std::string(kLongSegmentHeaderSize - writer.size(), '\0'));
  }
  ASSIGN_OR_RETURN(Segment segment, writer.Finish());
  if (LoadU32(segment.bytes().data(), 24) > LoadU32(segment.bytes().data(), 28)) {
    return absl::InvalidArgumentError(
        "the body makes the number range words descend");
  }
  return segment;
}

std::string CompoundSplitterText(absl::string_view model) {
  return absl::StrCat("length=", model.size(), ":", model);
}

}  // namespace translating::native_app::mergeddict::writer
