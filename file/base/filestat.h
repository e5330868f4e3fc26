// The plain status record of a file (FileStat), the 128-bit version
// identifier it carries, the attribute word of the legacy calls, and the
// conversions between the record, tech::file::StatProto and
// file::FileProperties.
#ifndef FILE_BASE_FILESTAT_H_
#define FILE_BASE_FILESTAT_H_

#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>

#include "absl/numeric/int128.h"
#include "absl/status/statusor.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"
#include "file/base/file_properties.pb.h"

namespace tech {
namespace file {
class StatProto;
}  // namespace file
}  // namespace tech

// File attributes: 2 protected, 8 immutable, 32 sticky. 0x7FFFFFFF means that
// none are known (or, passed to a change, that none are to change).
typedef uint32_t Attr_t;

// Identifies a version of a file's contents; travels as decimal text.
class FileStatIdentifier {
 public:
  constexpr FileStatIdentifier() = default;
  // Implicit, as the number types it stands for.
  constexpr FileStatIdentifier(int value) : value_(value) {}           // NOLINT
  constexpr FileStatIdentifier(int64_t value) : value_(value) {}       // NOLINT
  constexpr FileStatIdentifier(absl::int128 value) : value_(value) {}  // NOLINT

  friend bool operator==(const FileStatIdentifier& a,
                         const FileStatIdentifier& b) {
    return a.value_ == b.value_;
  }
  friend bool operator!=(const FileStatIdentifier& a,
                         const FileStatIdentifier& b) {
    return !(a == b);
  }

  absl::int128 value() const { return value_; }

  // INVALID_ARGUMENT when the value lies outside the int64_t range.
  absl::StatusOr<int64_t> ToInt64() const;
  // Decimal, with a leading '-' when negative.
  std::string ToString() const;
  // A base-10 signed 128-bit integer, optionally signed and surrounded by
  // ASCII white space; INVALID_ARGUMENT for anything else or on overflow.
  static absl::StatusOr<FileStatIdentifier> FromVersion(absl::string_view text);

  friend std::ostream& operator<<(std::ostream& os,
                                  const FileStatIdentifier& id) {
    return os << id.ToString();
  }
  friend absl::FormatConvertResult<absl::FormatConversionCharSet::kIntegral |
                                   absl::FormatConversionCharSet::s>
  AbslFormatConvert(const FileStatIdentifier& id,
                    const absl::FormatConversionSpec& spec,
                    absl::FormatSink* sink) {
    sink->Append(id.ToString());
    return {true};
  }

 private:
  absl::int128 value_ = 0;
};

namespace file {

inline constexpr FileStatIdentifier kInvalidFileStatIdentifier{};

}  // namespace file

// The status of a file in the form of the legacy calls. Values meaning "not
// known": length -1, attributes 0x7FFFFFFF, version 0.
struct FileStat {
  // True when the type bits of `mode` say directory.
  bool IsDirectory() const { return (mode & 0xF000) == 0x4000; }
  // Every field back to its value after construction.
  void Clear();

  int64_t length = -1;
  time_t mtime = 0;  // seconds since the Unix epoch
  Attr_t attributes = 0;
  // Type bits (0x1000 named pipe, 0x4000 directory, 0x8000 regular file) ORed
  // with the nine permission bits.
  uint16_t mode = 0;
  std::string owner;
  std::string group;
  int64_t spare = -1;  // copied with the record, set and read by nothing
  std::string encoding;
  int32_t write_quantum = 1;
  FileStatIdentifier version;
  file::FileProperties properties;
};

namespace file {

// seconds * 10^9, clamped to the int64_t range instead of overflowing.
int64_t SaturatingSecondsToNanoseconds(int64_t seconds);

// The record as a status message; the finer time of the properties, when
// they carry one, wins. A null message does nothing.
void ConvertFileStatToStatProto(const FileStat& stat,
                                tech::file::StatProto* proto);
// The message as a record; an unparseable version leaves 0. A null record
// does nothing.
void ConvertStatProtoToFileStat(const tech::file::StatProto& proto,
                                FileStat* stat);
// Copies the present properties into the message, replacing what it had;
// other fields stay. A non-empty list of extended attributes replaces the
// message's list.
void ConvertFilePropertiesToStatProto(const FileProperties& properties,
                                      tech::file::StatProto* proto);
// The same fields the other way; `mtime_nsecs` is always made present.
void ConvertStatProtoToFileProperties(const tech::file::StatProto& proto,
                                      FileProperties* properties);

// 0x7FFFFFFF clears the three attribute fields; any other word sets all
// three, false ones included.
void SetStatProtoAttributes(Attr_t attributes, tech::file::StatProto* proto);
// 0x7FFFFFFF when none of the three fields is present.
Attr_t AttributesFromStatProto(const tech::file::StatProto& proto);
// Only the meaningful bits (0x2A); 0x7FFFFFFF stays.
Attr_t NormalizeAttributes(Attr_t attributes);

}  // namespace file

#endif  // FILE_BASE_FILESTAT_H_
