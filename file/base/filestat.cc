#include "file/base/filestat.h"

#include <cstdint>
#include <limits>
#include <string>

#include "absl/numeric/int128.h"
#include "absl/status/statusor.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"
#include "tech/file/stat.pb.h"
#include "util/task/status_builder.h"

namespace {

constexpr Attr_t kNoAttributes = 0x7FFFFFFF;
constexpr Attr_t kProtected = 0x2;
constexpr Attr_t kImmutable = 0x8;
constexpr Attr_t kSticky = 0x20;

constexpr uint16_t kTypeBits = 0xF000;
constexpr uint16_t kNamedPipe = 0x1000;
constexpr uint16_t kDirectory = 0x4000;
constexpr uint16_t kRegularFile = 0x8000;

constexpr int64_t kNanosPerSecond = 1000000000;

// The fields that FileProperties shares with StatProto, under the same names,
// copied when present in `from`; mtime_nsecs is left to the callers, whose
// rules for it differ.
template <typename From, typename To>
void CopyPresentSharedProperties(const From& from, To* to) {
  if (from.has_crc32c()) to->set_crc32c(from.crc32c());
  if (from.has_ttl_secs()) to->set_ttl_secs(from.ttl_secs());
  if (from.has_expiration_time()) to->set_expiration_time(from.expiration_time());
  if (from.has_gc_delay_secs()) to->set_gc_delay_secs(from.gc_delay_secs());
  if (from.has_target_encoding()) to->set_target_encoding(from.target_encoding());
  if (from.has_partition()) to->set_partition(from.partition());
  if (from.has_encryption_properties()) {
    *to->mutable_encryption_properties() = from.encryption_properties();
  }
  if (from.has_content_properties()) {
    *to->mutable_content_properties() = from.content_properties();
  }
  if (from.has_space_used()) *to->mutable_space_used() = from.space_used();
  if (from.has_blob_v2_object()) {
    *to->mutable_blob_v2_object() = from.blob_v2_object();
  } else if (from.has_blob_v2_bucket()) {
    *to->mutable_blob_v2_bucket() = from.blob_v2_bucket();
  }
  if (from.has_locality()) to->set_locality(from.locality());
  if (from.has_fifo()) to->set_fifo(from.fifo());
  if (from.has_already_encrypted()) {
    to->set_already_encrypted(from.already_encrypted());
  }
  if (from.has_quota_accounting()) {
    *to->mutable_quota_accounting() = from.quota_accounting();
  }
  if (from.extended_attributes_size() > 0) {
    *to->mutable_extended_attributes() = from.extended_attributes();
  }
}

// Rounds towards negative infinity, also below zero.
int64_t FloorNanosToSeconds(int64_t nanos) {
  int64_t seconds = nanos / kNanosPerSecond;
  if (nanos % kNanosPerSecond < 0) --seconds;
  return seconds;
}

}  // namespace

absl::StatusOr<int64_t> FileStatIdentifier::ToInt64() const {
  if (value_ < std::numeric_limits<int64_t>::min() ||
      value_ > std::numeric_limits<int64_t>::max()) {
    return util::InvalidArgumentErrorBuilder()
           << "FileStatIdentifier '" << value_
           << "' can not be converted to an int64_t.";
  }
  return static_cast<int64_t>(value_);
}

std::string FileStatIdentifier::ToString() const {
  return absl::StrFormat("%d", value_);
}

absl::StatusOr<FileStatIdentifier> FileStatIdentifier::FromVersion(
    absl::string_view text) {
  absl::int128 value;
  if (!absl::SimpleAtoi(text, &value)) {
    return util::InvalidArgumentErrorBuilder()
           << "Unparseable file version '" << text << "'";
  }
  return FileStatIdentifier(value);
}

void FileStat::Clear() { *this = FileStat(); }

namespace file {

int64_t SaturatingSecondsToNanoseconds(int64_t seconds) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  if (seconds > kMax / kNanosPerSecond) return kMax;
  if (seconds < kMin / kNanosPerSecond) return kMin;
  return seconds * kNanosPerSecond;
}

void ConvertFileStatToStatProto(const FileStat& stat,
                                tech::file::StatProto* proto) {
  if (proto == nullptr) return;
  proto->Clear();
  proto->set_length(stat.length);
  proto->set_mtime_nsecs(SaturatingSecondsToNanoseconds(stat.mtime));
  proto->set_mode(stat.mode & 0x1FF);
  proto->set_owner(stat.owner);
  proto->set_group(stat.group);
  proto->set_encoding(stat.encoding);
  SetStatProtoAttributes(stat.attributes, proto);
  proto->set_write_quantum(stat.write_quantum);
  switch (stat.mode & kTypeBits) {
    case kNamedPipe:
      proto->set_file_type(tech::file::FILE);
      proto->set_fifo(true);
      break;
    case kDirectory:
      proto->set_file_type(tech::file::DIRECTORY);
      break;
    default:
      proto->set_file_type(tech::file::FILE);
      break;
  }
  proto->set_version(stat.version.ToString());
  ConvertFilePropertiesToStatProto(stat.properties, proto);
}

void ConvertStatProtoToFileStat(const tech::file::StatProto& proto,
                                FileStat* stat) {
  if (stat == nullptr) return;
  stat->Clear();
  stat->length = proto.length();
  stat->mtime = FloorNanosToSeconds(proto.mtime_nsecs());
  stat->attributes = AttributesFromStatProto(proto);
  stat->write_quantum = proto.write_quantum();
  uint16_t type_bits = kRegularFile;
  if (proto.file_type() == tech::file::DIRECTORY) {
    type_bits = kDirectory;
  } else if (proto.fifo()) {
    type_bits = kNamedPipe;
  }
  stat->mode = static_cast<uint16_t>(type_bits | proto.mode());
  stat->owner = proto.owner();
  stat->group = proto.group();
  stat->encoding = proto.encoding();
  if (proto.has_version()) {
    // An unparseable version is no error here: the record keeps 0.
    absl::StatusOr<FileStatIdentifier> version =
        FileStatIdentifier::FromVersion(proto.version());
    if (version.ok()) stat->version = *version;
  }
  ConvertStatProtoToFileProperties(proto, &stat->properties);
}

void ConvertFilePropertiesToStatProto(const FileProperties& properties,
                                      tech::file::StatProto* proto) {
  if (proto == nullptr) return;
  if (properties.has_mtime_nsecs()) {
    proto->set_mtime_nsecs(properties.mtime_nsecs());
  }
  CopyPresentSharedProperties(properties, proto);
}

void ConvertStatProtoToFileProperties(const tech::file::StatProto& proto,
                                      FileProperties* properties) {
  if (properties == nullptr) return;
  properties->set_mtime_nsecs(proto.mtime_nsecs());
  CopyPresentSharedProperties(proto, properties);
}

void SetStatProtoAttributes(Attr_t attributes, tech::file::StatProto* proto) {
  if (proto == nullptr) return;
  if (attributes == kNoAttributes) {
    proto->clear_immutable();
    proto->clear_protected_();
    proto->clear_sticky();
    return;
  }
  proto->set_protected_((attributes & kProtected) != 0);
  proto->set_immutable((attributes & kImmutable) != 0);
  proto->set_sticky((attributes & kSticky) != 0);
}

Attr_t AttributesFromStatProto(const tech::file::StatProto& proto) {
  if (!proto.has_protected_() && !proto.has_immutable() && !proto.has_sticky()) {
    return kNoAttributes;
  }
  return (proto.protected_() ? kProtected : 0) |
         (proto.immutable() ? kImmutable : 0) | (proto.sticky() ? kSticky : 0);
}

Attr_t NormalizeAttributes(Attr_t attributes) {
  if (attributes == kNoAttributes) return attributes;
  return attributes & (kProtected | kImmutable | kSticky);
}

}  // namespace file
