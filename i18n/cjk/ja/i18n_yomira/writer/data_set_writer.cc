#include "i18n/cjk/ja/i18n_yomira/writer/data_set_writer.h"

#include <sstream>

#include "absl/base/internal/endian.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_interface.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary_file_codec.h"

namespace i18n_yomira {
namespace writer {
namespace {

class BigEndianWriter {
 public:
  void Uint16(uint16_t value) {
    char bytes[2];
    absl::big_endian::Store16(bytes, value);
    out_.append(bytes, sizeof(bytes));
  }
  void Uint32(uint32_t value) {
    char bytes[4];
    absl::big_endian::Store32(bytes, value);
    out_.append(bytes, sizeof(bytes));
  }
  // A 0-terminated string.
  void String(absl::string_view s) {
    if (s.find('\0') != absl::string_view::npos && status_.ok()) {
      status_ = absl::InvalidArgumentError(
          absl::StrCat("string \"", s, "\" holds a 0 byte"));
    }
    out_.append(s.data(), s.size());
    out_.push_back('\0');
  }
  // A uint32 length and the bytes, then filler to a multiple of 4 when
  // asked.
  void Bytes(absl::string_view bytes, bool pad) {
    Uint32(bytes.size());
    out_.append(bytes.data(), bytes.size());
    if (pad) out_.append((4 - bytes.size() % 4) % 4, '\0');
  }
  void Fail(absl::Status status) {
    if (status_.ok()) status_ = std::move(status);
  }

  absl::StatusOr<std::string> Finish() {
    if (!status_.ok()) return status_;
    return std::move(out_);
  }

 private:
  std::string out_;
  absl::Status status_;
};

void WriteStringAndUint16(
    const std::vector<std::pair<std::string, uint16_t>>& entries,
    BigEndianWriter* out) {
  out->Uint32(entries.size());
  for (const auto& [key, value] : entries) {
    out->String(key);
    out->Uint16(value);
  }
}

}  // namespace

std::string WriteDictionaryFile(
    const std::vector<std::pair<std::string, std::string>>& sections) {
  std::vector<dictionary::DictionaryFileSection> table;
  for (const auto& [name, data] : sections) {
    table.push_back({data.data(), static_cast<int32_t>(data.size()), name});
  }
  std::ostringstream stream;
  tokenizer::DictionaryFileCodec().WriteSections(table, &stream);
  return stream.str();
}

absl::StatusOr<std::string> WriteEmbeddedDataSet(
    const EmbeddedDataSetContents& contents) {
  BigEndianWriter out;
  out.Bytes(contents.dictionary, /*pad=*/true);
  out.Bytes(contents.connection, /*pad=*/false);
  out.Uint32(contents.pos_strings.size());
  for (const std::string& s : contents.pos_strings) out.String(s);
  out.Uint32(contents.rule_ids.size());
  for (uint16_t id : contents.rule_ids) out.Uint16(id);
  out.Uint32(contents.pos_ranges.size());
  for (const auto& list : contents.pos_ranges) {
    out.Uint32(list.size());
    for (const auto& [lower, upper] : list) {
      if (lower == 0xFFFF || upper == 0xFFFF) {
        out.Fail(absl::InvalidArgumentError(
            "a range bound of 0xFFFF would end its list"));
      }
      out.Uint16(lower);
      out.Uint16(upper);
    }
  }
  out.Uint32(contents.counter_suffix_pronunciation_types.size());
  for (const auto& [key, value] :
       contents.counter_suffix_pronunciation_types) {
    out.String(key);
    out.String(value);
  }
  out.Uint32(contents.kanji_number_readings.size());
  for (const std::string& s : contents.kanji_number_readings) out.String(s);
  WriteStringAndUint16(contents.kanji_number_large_units, &out);
  WriteStringAndUint16(contents.kanji_number_small_units, &out);
  out.Uint32(contents.kanji_number_euphonic_rules.size());
  for (const auto& [key, value] : contents.kanji_number_euphonic_rules) {
    out.Uint32(key);
    out.Uint32(value);
  }
  WriteStringAndUint16(contents.kanji_number_digits, &out);
  WriteStringAndUint16(contents.kanji_number_counter_suffixes, &out);
  return out.Finish();
}

}  // namespace writer
}  // namespace i18n_yomira
