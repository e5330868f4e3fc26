// Helpers for tests of the storage and its back ends: an in-memory back end
// (paths are the URIs' cleaned paths; "/" always exists), a tagging
// transform, and a fixture with a fresh directory on disk.
#ifndef STASHBOX_FILE_TEST_BACKEND_H_
#define STASHBOX_FILE_TEST_BACKEND_H_

#include <dirent.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "file/path/path.h"
#include "gtest/gtest.h"
#include "search/common/quillon_uri/uri_builder.h"
#include "stashbox/file/backend.h"
#include "stashbox/file/file_storage.h"
#include "stashbox/file/transform.h"

namespace stashbox {
namespace testing {

inline Uri U(absl::string_view text) { return Uri::Parse(text).value(); }

inline std::vector<std::string> Texts(const std::vector<Uri>& uris) {
  std::vector<std::string> texts;
  for (const Uri& uri : uris) texts.push_back(uri.ToString());
  return texts;
}

inline int CountOpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

// Gives each test a fresh directory, removed with its contents afterwards.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "stashbox_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(absl::string_view name) const {
    return absl::StrCat(dir_, "/", name);
  }
  void WriteFile(absl::string_view name, absl::string_view data) const {
    std::ofstream(PathOf(name), std::ios::binary) << data;
  }
  std::string ReadFile(absl::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

class StringInputStream : public InputStream {
 public:
  explicit StringInputStream(std::string data) : data_(std::move(data)) {}
  absl::Status Read(uint64_t n, absl::string_view* result,
                    char* scratch) override {
    const size_t count = std::min<uint64_t>(n, data_.size() - position_);
    memcpy(scratch, data_.data() + position_, count);
    position_ += count;
    *result = absl::string_view(scratch, count);
    if (count < n) return absl::OutOfRangeError("Read fewer bytes");
    return absl::OkStatus();
  }
  absl::Status Backup(int64_t n) override {
    if (n > static_cast<int64_t>(position_)) {
      return absl::InvalidArgumentError("backup");
    }
    position_ -= n;
    return absl::OkStatus();
  }

 private:
  std::string data_;
  size_t position_ = 0;
};

// Collects appended bytes into a string owned by someone else.
class StringOutputStream : public OutputStream {
 public:
  explicit StringOutputStream(std::string* target) : target_(target) {}
  absl::Status Append(absl::string_view data) override {
    absl::StrAppend(target_, data);
    return absl::OkStatus();
  }
  absl::Status Close() override { return absl::OkStatus(); }
  absl::Status Flush() override { return absl::OkStatus(); }
  absl::Status Sync() override { return absl::OkStatus(); }

 private:
  std::string* target_;
};

class MemoryBackend : public Backend {
 public:
  struct Entry {
    bool is_directory = false;
    std::string data;
  };

  MemoryBackend() { entries_["/"].is_directory = true; }

  static std::string PathOf(const Uri& uri) {
    return file::CleanPath(uri.Path());
  }

  void AddFile(const std::string& path, std::string data) {
    entries_[path].data = std::move(data);
  }
  void AddDirectory(const std::string& path) {
    entries_[path].is_directory = true;
  }
  const std::map<std::string, Entry>& entries() const { return entries_; }
  // Paths whose operations fail with `status` (GetChildren and DeleteFile).
  void FailOn(const std::string& path, absl::Status status) {
    failures_[path] = std::move(status);
  }
  // Directories deleted, in order.
  const std::vector<std::string>& deleted_dirs() const { return deleted_dirs_; }

  absl::StatusOr<std::unique_ptr<InputStream>> OpenForRead(
      const Uri& uri) const override {
    auto it = entries_.find(PathOf(uri));
    if (it == entries_.end()) return absl::NotFoundError(PathOf(uri));
    return std::make_unique<StringInputStream>(it->second.data);
  }
  absl::StatusOr<std::unique_ptr<RandomAccessFile>> OpenForRandomRead(
      const Uri& uri) const override {
    return absl::UnimplementedError("random");
  }
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForWrite(
      const Uri& uri) const override {
    Entry& entry = entries_[PathOf(uri)];
    entry.data.clear();
    return std::make_unique<StringOutputStream>(&entry.data);
  }
  absl::StatusOr<std::unique_ptr<OutputStream>> OpenForAppend(
      const Uri& uri) const override {
    return std::make_unique<StringOutputStream>(&entries_[PathOf(uri)].data);
  }
  absl::StatusOr<std::unique_ptr<ReadOnlyMemoryRegion>>
  OpenForReadOnlyMemoryMap(const Uri& uri) const override {
    return absl::UnimplementedError("map");
  }
  absl::Status FileExists(const Uri& uri) const override {
    if (entries_.count(PathOf(uri)) != 0) return absl::OkStatus();
    return absl::NotFoundError(absl::StrCat(uri.ToString(), " not found"));
  }
  absl::StatusOr<std::vector<Uri>> GetChildren(const Uri& uri) const override {
    const std::string dir = PathOf(uri);
    auto failure = failures_.find(dir);
    if (failure != failures_.end()) return failure->second;
    std::vector<Uri> children;
    for (const auto& entry : entries_) {
      if (entry.first == dir || file::Dirname(entry.first) != dir) continue;
      absl::StatusOr<Uri> child =
          search_common::quillon_uri::UriBuilder(uri)
              .AddPathSegment(file::Basename(entry.first))
              .Build();
      if (!child.ok()) return child.status();
      children.push_back(*std::move(child));
    }
    return children;
  }
  absl::StatusOr<FileStatistics> Stat(const Uri& uri) const override {
    auto it = entries_.find(PathOf(uri));
    if (it == entries_.end()) return absl::NotFoundError(PathOf(uri));
    FileStatistics stats;
    stats.size = it->second.data.size();
    stats.is_directory = it->second.is_directory;
    return stats;
  }
  absl::Status DeleteFile(const Uri& uri) const override {
    auto failure = failures_.find(PathOf(uri));
    if (failure != failures_.end()) return failure->second;
    entries_.erase(PathOf(uri));
    return absl::OkStatus();
  }
  absl::Status CreateDirectory(const Uri& uri) const override {
    const std::string path = PathOf(uri);
    if (entries_.count(path) != 0) return absl::AlreadyExistsError(path);
    if (entries_.count(std::string(file::Dirname(path))) == 0) {
      return absl::NotFoundError(path);
    }
    entries_[path].is_directory = true;
    return absl::OkStatus();
  }
  absl::Status DeleteDirectory(const Uri& uri) const override {
    const std::string path = PathOf(uri);
    for (const auto& entry : entries_) {
      if (entry.first != path && file::Dirname(entry.first) == path) {
        return absl::FailedPreconditionError(
            absl::StrCat(path, ": Directory not empty"));
      }
    }
    entries_.erase(path);
    deleted_dirs_.push_back(path);
    return absl::OkStatus();
  }
  absl::StatusOr<uint64_t> GetFileSize(const Uri& uri) const override {
    auto it = entries_.find(PathOf(uri));
    if (it == entries_.end()) return absl::NotFoundError(PathOf(uri));
    return it->second.data.size();
  }
  absl::Status RenameFile(const Uri& from, const Uri& to) const override {
    auto node = entries_.extract(PathOf(from));
    if (node.empty()) return absl::NotFoundError(PathOf(from));
    node.key() = PathOf(to);
    entries_.insert(std::move(node));
    return absl::OkStatus();
  }

 private:
  mutable std::map<std::string, Entry> entries_;
  mutable std::vector<std::string> deleted_dirs_;
  std::map<std::string, absl::Status> failures_;
};

// Tags data with "<name>": appended to each write on the way out, and to
// the whole content on the way in.
class TagTransform : public Transform {
 public:
  explicit TagTransform(std::string name)
      : tag_(absl::StrCat("<", name, ">")) {}

  absl::Status WrapForWrite(
      const Uri& uri, std::unique_ptr<OutputStream> inner,
      std::unique_ptr<OutputStream>* outer) const override {
    *outer = std::make_unique<TaggingOutputStream>(std::move(inner), tag_);
    return absl::OkStatus();
  }
  absl::Status WrapForRead(const Uri& uri, std::unique_ptr<InputStream> inner,
                           std::unique_ptr<InputStream>* outer) const override {
    absl::StatusOr<std::string> content =
        ReadInputStreamToString(std::move(inner));
    if (!content.ok()) return content.status();
    *outer = std::make_unique<StringInputStream>(*content + tag_);
    return absl::OkStatus();
  }

 private:
  class TaggingOutputStream : public OutputStream {
   public:
    TaggingOutputStream(std::unique_ptr<OutputStream> inner, std::string tag)
        : inner_(std::move(inner)), tag_(std::move(tag)) {}
    absl::Status Append(absl::string_view data) override {
      return inner_->Append(absl::StrCat(data, tag_));
    }
    absl::Status Close() override { return inner_->Close(); }
    absl::Status Flush() override { return inner_->Flush(); }
    absl::Status Sync() override { return inner_->Sync(); }

   private:
    std::unique_ptr<OutputStream> inner_;
    std::string tag_;
  };

  std::string tag_;
};

}  // namespace testing
}  // namespace stashbox

#endif  // STASHBOX_FILE_TEST_BACKEND_H_
