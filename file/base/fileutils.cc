#include "file/base/fileutils.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "file/base/file.h"
#include "file/base/filecloser.h"
#include "file/base/filefactory.h"
#include "file/base/helpers.h"
#include "file/base/operation.h"
#include "google/protobuf/io/tokenizer.h"
#include "google/protobuf/message.h"
#include "google/protobuf/text_format.h"
#include "iobuffer/iobuffer.h"
#include "util/task/status.h"

namespace file {
namespace {

constexpr int64_t kLargestIOBufferFile = int64_t{1} << 31;
constexpr int64_t kUnknownSizeChunk = 4096;

bool FillFromFile(File* file, char* data, int64_t n) {
  int64_t filled = 0;
  while (filled < n) {
    const int64_t got = file->Read(data + filled, n - filled);
    if (got <= 0) {
      LOG(INFO) << "Error occurred during reading"
                << " portion of data from file " << file->filename();
      return false;
    }
    filled += got;
  }
  return true;
}

class DiscardingErrorCollector : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int line, google::protobuf::io::ColumnNumber column,
                const std::string& message) override {}
};

// Opens `file_name` with `mode`, writes the buffer and closes the file.
bool WriteIOBufferToPath(IOBuffer* data, absl::string_view file_name,
                         const char* mode) {
  File* file = nullptr;
  if (!Open(file_name, mode, &file, Defaults()).ok()) {
    LOG(INFO) << "Failed to open file " << file_name;
    return false;
  }
  const bool written = WriteIOBufferToFile(data, file);
  if (!file->Close(Defaults()).ok()) {
    LOG(INFO) << "Failed to close file " << file_name;
    return false;
  }
  return written;
}

}  // namespace

bool ReadFileToString(File* file, std::string* output) {
  const bool known_size = file->Size() > 0;
  const absl::Status status = ReadFileToString(file, output, Defaults());
  if (status.ok()) return true;
  if (known_size) {
    LOG(INFO) << "Failed to read file " << file->filename() << " to a string";
  } else {
    LOG(INFO) << status.message();
  }
  return false;
}

bool ReadFileToIOBuffer(File* file, IOBuffer* output) {
  const int64_t size = file->Size();
  if (size >= kLargestIOBufferFile) {
    LOG(INFO) << "File " << file->filename()
              << " is too large to read it into IOBuffer";
    return false;
  }
  output->Clear();
  if (size == 0) return true;
  if (size < 0) {
    // Of unknown size: read until the end, as into a string.
    char chunk[kUnknownSizeChunk];
    while (true) {
      const int64_t n = file->Read(chunk, sizeof(chunk));
      if (n == 0) return true;
      if (n < 0) {
        LOG(INFO) << "Error occurred during reading"
                  << " portion of data from file " << file->filename();
        return false;
      }
      std::copy(chunk, chunk + n, output->AppendN(n));
    }
  }
  int64_t remaining = size;
  while (remaining > 0) {
    const int64_t piece =
        std::min<int64_t>(remaining, output->max_block_size());
    if (!FillFromFile(file, output->AppendN(piece), piece)) return false;
    remaining -= piece;
  }
  return true;
}

bool ReadFileToIOBuffer(absl::string_view file_name, IOBuffer* output) {
  FileCloser file(File::Open(file_name, "r"));
  if (file == nullptr) {
    LOG(INFO) << "Failed to open file " << file_name;
    return false;
  }
  return ReadFileToIOBuffer(file.get(), output);
}

void ReadFileToIOBufferOrDie(absl::string_view file_name, IOBuffer* output) {
  CHECK(ReadFileToIOBuffer(file_name, output)) << "file_name: " << file_name;
}

bool WriteIOBufferToFile(IOBuffer* data, File* file) {
  while (!data->IsEmpty()) {
    const int64_t n =
        std::min<int64_t>(data->UnreadBytes(), data->max_block_size());
    const char* piece = data->ReadContiguous(n);
    if (piece == nullptr) {
      LOG(INFO) << "Read of " << n << "bytes from IOBuffer failed";
      return false;
    }
    int64_t written = 0;
    while (written < n) {
      const int64_t result = file->Write(piece + written, n - written);
      if (result <= 0) {
        LOG(INFO) << "Write of " << n << " bytes in file " << file->filename()
                  << " failed (" << file->GetCurrentErrorMessage() << ")";
        return false;
      }
      written += result;
    }
  }
  return true;
}

bool WriteIOBufferToFile(IOBuffer* data, absl::string_view file_name) {
  return WriteIOBufferToPath(data, file_name, "w");
}

bool AppendIOBufferToFile(IOBuffer* data, absl::string_view file_name) {
  return WriteIOBufferToPath(data, file_name, "a");
}

void WriteIOBufferToFileOrDie(IOBuffer* data, absl::string_view file_name) {
  CHECK(WriteIOBufferToFile(data, file_name)) << "file_name: " << file_name;
}

void AppendIOBufferToFileOrDie(IOBuffer* data, absl::string_view file_name) {
  CHECK(AppendIOBufferToFile(data, file_name)) << "file_name: " << file_name;
}

bool ReadFileToProto(absl::string_view file_name,
                     google::protobuf::Message* proto) {
  std::string contents;
  const absl::Status status = GetContents(file_name, &contents, Defaults());
  if (!status.ok()) {
    LOG(INFO) << util::StatusToString(status);
    return false;
  }
  DiscardingErrorCollector discard;
  google::protobuf::TextFormat::Parser quiet;
  quiet.RecordErrorsTo(&discard);
  if (quiet.ParseFromString(contents, proto)) return true;
  if (proto->ParseFromString(contents)) return true;
  // Once more with the default parser, which reports its errors.
  google::protobuf::TextFormat::ParseFromString(contents, proto);
  LOG(INFO) << "Could not parse contents of " << file_name;
  return false;
}

void ReadFileToProtoOrDie(absl::string_view file_name,
                          google::protobuf::Message* proto) {
  CHECK(ReadFileToProto(file_name, proto)) << "file_name: " << file_name;
}

int CountPathDepth(absl::string_view path) {
  int depth = 0;
  for (absl::string_view piece :
       absl::StrSplit(path, '/', absl::SkipEmpty())) {
    if (piece == ".") continue;
    if (piece == "..") {
      if (depth > 0) --depth;
    } else {
      ++depth;
    }
  }
  return depth;
}

void BreadthFirstSplitIndex(const std::vector<std::string>& paths,
                            std::vector<std::vector<int>>* out) {
  out->clear();
  if (paths.empty()) return;
  std::vector<std::pair<int, int>> by_depth;  // (depth, index)
  by_depth.reserve(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    by_depth.emplace_back(CountPathDepth(paths[i]), static_cast<int>(i));
  }
  std::sort(by_depth.begin(), by_depth.end());
  const size_t depths =
      static_cast<size_t>(by_depth.back().first - by_depth.front().first) + 1;
  out->reserve(std::min(depths, paths.size()));
  for (size_t i = 0; i < by_depth.size(); ++i) {
    if (i == 0 || by_depth[i].first != by_depth[i - 1].first) {
      out->emplace_back();
    }
    out->back().push_back(by_depth[i].second);
  }
}

void BreadthFirstSplit(const std::vector<std::string>& paths,
                       std::vector<std::vector<std::string>>* out) {
  std::vector<std::vector<int>> groups;
  BreadthFirstSplitIndex(paths, &groups);
  out->clear();
  out->reserve(groups.size());
  for (const std::vector<int>& group : groups) {
    out->emplace_back();
    out->back().reserve(group.size());
    for (int index : group) out->back().push_back(paths[index]);
  }
}

}  // namespace file
