#include "file/base/scripted_file_system_testing.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "file/base/file.h"
#include "file/path/path.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"

namespace file_testing {
namespace {

class ScriptedFile : public File {
 public:
  ScriptedFile(absl::string_view name, ScriptedFileSystem::Entry entry,
               int64_t position)
      : File(name), entry_(std::move(entry)), position_(position) {}

  using File::PRead;
  using File::PWrite;
  using File::Read;
  using File::Truncate;
  using File::Write;

  absl::Status Close(const file::Options& options) override {
    ScriptedFileSystem::Get().Record({"Close", filename(), "", options});
    const absl::Status status = entry_.script->close_status;
    delete this;
    return status;
  }
  absl::Status Read(absl::Cord* out, int64_t length,
                    const file::Options& options) override {
    const size_t before = out->size();
    const absl::Status status = PRead(position_, out, length, options);
    position_ += static_cast<int64_t>(out->size() - before);
    return status;
  }
  absl::Status Write(const absl::Cord& data, int64_t* bytes_written,
                     const file::Options& options) override {
    ScriptedFileSystem::Get().Record({"Write", filename(), "", options});
    const absl::Status status = PWrite(position_, data, bytes_written, options);
    if (status.ok()) position_ += static_cast<int64_t>(data.size());
    return status;
  }
  absl::Status Flush(const file::Options& options) override {
    ScriptedFileSystem::Get().Record({"Flush", filename(), "", options});
    return entry_.script->flush_status;
  }
  absl::Status Seek(int64_t position, const file::Options& options) override {
    if (position > Length()) return absl::OutOfRangeError("beyond the end");
    position_ = position;
    return absl::OkStatus();
  }
  absl::Status Tell(int64_t* position, const file::Options& options) override {
    *position = position_;
    return absl::OkStatus();
  }
  bool eof() override { return position_ >= Length(); }
  absl::Status PRead(int64_t offset, absl::Cord* out, int64_t length,
                     const file::Options& options) override {
    if (!entry_.script->read_status.ok()) return entry_.script->read_status;
    if (entry_.script->stalled_reads) return absl::OkStatus();
    int64_t n = 0;
    const absl::Status status =
        ValidatePReadBounds(offset, length, Length(), &n, options);
    if (n > 0) out->Append(absl::string_view(*entry_.data).substr(offset, n));
    return status;
  }
  absl::Status PWrite(int64_t offset, const absl::Cord& data,
                      int64_t* bytes_written,
                      const file::Options& options) override {
    if (!entry_.script->write_status.ok()) {
      if (bytes_written != nullptr) *bytes_written = -1;
      return entry_.script->write_status;
    }
    const std::string bytes(data);
    if (static_cast<size_t>(offset) + bytes.size() > entry_.data->size()) {
      entry_.data->resize(offset + bytes.size());
    }
    entry_.data->replace(offset, bytes.size(), bytes);
    if (bytes_written != nullptr) {
      *bytes_written = static_cast<int64_t>(bytes.size());
    }
    return absl::OkStatus();
  }
  absl::Status Truncate(int64_t length, const file::Options& options) override {
    entry_.data->resize(length);
    return absl::OkStatus();
  }
  bool Open() override { return true; }

 private:
  int64_t Length() const { return static_cast<int64_t>(entry_.data->size()); }

  ScriptedFileSystem::Entry entry_;
  int64_t position_;
};

}  // namespace

ScriptedFileSystem& ScriptedFileSystem::Get() {
  static ScriptedFileSystem* const instance = [] {
    auto* fs = new ScriptedFileSystem;
    FileFactory::RegisterFactoryPrefixWithoutDeleteOnFail(fs, kPrefix);
    return fs;
  }();
  return *instance;
}

void ScriptedFileSystem::Reset() {
  absl::MutexLock lock(&mutex_);
  files_.clear();
  directories_.clear();
  calls_.clear();
}

void ScriptedFileSystem::AddFile(absl::string_view path,
                                 absl::string_view contents) {
  absl::MutexLock lock(&mutex_);
  files_[std::string(path)] = {std::make_shared<std::string>(contents),
                               std::make_shared<Script>()};
}

void ScriptedFileSystem::AddDirectory(absl::string_view path) {
  absl::MutexLock lock(&mutex_);
  directories_.emplace(path);
}

ScriptedFileSystem::Script* ScriptedFileSystem::MutableScript(
    absl::string_view path) {
  absl::MutexLock lock(&mutex_);
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : it->second.script.get();
}

bool ScriptedFileSystem::Exists(absl::string_view path) const {
  absl::MutexLock lock(&mutex_);
  return files_.find(path) != files_.end();
}

std::string ScriptedFileSystem::Contents(absl::string_view path) const {
  absl::MutexLock lock(&mutex_);
  auto it = files_.find(path);
  return it == files_.end() ? "" : *it->second.data;
}

std::vector<ScriptedFileSystem::Call> ScriptedFileSystem::calls() const {
  absl::MutexLock lock(&mutex_);
  return calls_;
}

std::vector<std::string> ScriptedFileSystem::methods() const {
  absl::MutexLock lock(&mutex_);
  std::vector<std::string> methods;
  for (const Call& call : calls_) methods.push_back(call.method);
  return methods;
}

void ScriptedFileSystem::Record(Call call) {
  absl::MutexLock lock(&mutex_);
  calls_.push_back(std::move(call));
}

absl::Status ScriptedFileSystem::Open(absl::string_view filename,
                                      absl::string_view mode, File** f,
                                      const file::Options& options) {
  Record({"Open", std::string(filename), std::string(mode), options});
  absl::MutexLock lock(&mutex_);
  auto it = files_.find(filename);
  if (it != files_.end() && !it->second.script->open_status.ok()) {
    return it->second.script->open_status;
  }
  if (mode == "r" || mode == "r+") {
    if (it == files_.end()) {
      return absl::NotFoundError(absl::StrCat(filename, " not found"));
    }
    *f = new ScriptedFile(filename, it->second, 0);
    return absl::OkStatus();
  }
  if (mode != "w" && mode != "a") {
    return absl::InvalidArgumentError(absl::StrCat("mode ", mode));
  }
  if (it != files_.end() && options.open_file().exclusive()) {
    return absl::AlreadyExistsError(absl::StrCat(filename, " exists"));
  }
  if (it == files_.end()) {
    it = files_
             .emplace(std::string(filename),
                      Entry{std::make_shared<std::string>(),
                            std::make_shared<Script>()})
             .first;
  } else if (mode == "w") {
    it->second.data->clear();
  }
  const int64_t position =
      mode == "a" ? static_cast<int64_t>(it->second.data->size()) : 0;
  *f = new ScriptedFile(filename, it->second, position);
  return absl::OkStatus();
}

File* ScriptedFileSystem::Create(const char* filename, const char* mode) {
  return nullptr;
}

absl::Status ScriptedFileSystem::Rename(absl::string_view from,
                                        absl::string_view to,
                                        const file::Options& options) {
  return absl::UnimplementedError("Rename");
}

absl::Status ScriptedFileSystem::CreateDir(absl::string_view path,
                                           const file::Options& options) {
  Record({"CreateDir", std::string(path), "", options});
  absl::MutexLock lock(&mutex_);
  if (directories_.count(path) > 0 || files_.find(path) != files_.end()) {
    return absl::AlreadyExistsError(absl::StrCat(path, " exists"));
  }
  const absl::string_view parent = file::Dirname(path);
  if (parent != "/scripted" && directories_.count(parent) == 0) {
    return absl::NotFoundError(absl::StrCat("No directory ", parent));
  }
  directories_.emplace(path);
  return absl::OkStatus();
}

bool ScriptedFileSystem::Match(const char* pattern,
                               std::vector<std::string>* results,
                               file::MatchType type) {
  return false;
}

absl::Status ScriptedFileSystem::Stat(absl::string_view path,
                                      tech::file::StatProto* stat,
                                      const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  if (directories_.count(path) > 0) {
    stat->set_file_type(tech::file::DIRECTORY);
    stat->set_mode(0755);
    return absl::OkStatus();
  }
  auto it = files_.find(path);
  if (it == files_.end()) {
    return absl::NotFoundError(absl::StrCat(path, " not found"));
  }
  const int64_t reported = it->second.script->reported_size;
  stat->set_length(reported == -2 ? static_cast<int64_t>(it->second.data->size())
                                  : reported);
  stat->set_mode(0644);
  return absl::OkStatus();
}

absl::Status ScriptedFileSystem::FSStat(absl::string_view path,
                                        tech::file::FSStat* stat,
                                        const file::Options& options) {
  return absl::UnimplementedError("FSStat");
}

absl::Status ScriptedFileSystem::Delete(absl::string_view path,
                                        const file::Options& options) {
  Record({"Delete", std::string(path), "", options});
  absl::MutexLock lock(&mutex_);
  if (files_.erase(std::string(path)) == 0) {
    return absl::NotFoundError(absl::StrCat(path, " not found"));
  }
  return absl::OkStatus();
}

}  // namespace file_testing
