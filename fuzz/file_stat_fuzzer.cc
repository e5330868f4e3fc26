// Stored file status records: any bytes that parse as a tech.file.StatProto
// convert to a FileStat and back without overflow, one round normalises the
// record (a second changes nothing), and a version that parses prints back
// to an equal identifier.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/status/statusor.h"
#include "file/base/filestat.h"
#include "tech/file/stat.pb.h"

namespace {

std::string Describe(const FileStat& s) {
  return std::to_string(s.length) + "|" + std::to_string(s.mtime) + "|" +
         std::to_string(s.attributes) + "|" + std::to_string(s.mode) + "|" +
         s.owner + "|" + s.group + "|" + std::to_string(s.spare) + "|" +
         s.encoding + "|" + std::to_string(s.write_quantum) + "|" +
         s.version.ToString() + "|" + s.properties.SerializeAsString();
}

FileStat RoundTrip(const FileStat& stat) {
  tech::file::StatProto proto;
  file::ConvertFileStatToStatProto(stat, &proto);
  FileStat back;
  file::ConvertStatProtoToFileStat(proto, &back);
  return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tech::file::StatProto proto;
  if (!proto.ParseFromArray(data, static_cast<int>(size))) return 0;

  FileStat stat;
  file::ConvertStatProtoToFileStat(proto, &stat);
  CHECK_EQ(stat.attributes, file::NormalizeAttributes(stat.attributes));
  const FileStat once = RoundTrip(stat);
  CHECK_EQ(Describe(RoundTrip(once)), Describe(once));

  const absl::StatusOr<FileStatIdentifier> version =
      FileStatIdentifier::FromVersion(proto.version());
  if (version.ok()) {
    CHECK(stat.version == *version);
    const absl::StatusOr<FileStatIdentifier> again =
        FileStatIdentifier::FromVersion(version->ToString());
    CHECK(again.ok() && *again == *version);
    const absl::StatusOr<int64_t> narrow = version->ToInt64();
    if (narrow.ok()) CHECK(FileStatIdentifier(*narrow) == *version);
  } else {
    CHECK(stat.version == file::kInvalidFileStatIdentifier);
  }
  return 0;
}
