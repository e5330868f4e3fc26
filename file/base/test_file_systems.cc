#include "file/base/test_file_systems.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/cord.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "file/base/asyncio.h"
#include "file/base/filestat.h"
#include "file/path/path.h"
#include "iobuffer/iobuffer.h"
#include "tech/file/fs_statistics.pb.h"
#include "tech/file/stat.pb.h"

namespace file_testing {

// ---------------------------------------------------------------------------
// StringTestFile.

StringTestFile::StringTestFile(absl::string_view name,
                               std::shared_ptr<std::string> data,
                               bool writable, int64_t position)
    : File(name),
      data_(std::move(data)),
      writable_(writable),
      position_(position) {}

absl::Status StringTestFile::Close(const file::Options& options) {
  absl::Status status = std::move(close_status_);
  delete this;
  return status;
}

absl::Status StringTestFile::Read(absl::Cord* out, int64_t length,
                                  const file::Options& options) {
  int64_t n = 0;
  const absl::Status status = ValidatePReadBounds(
      position_, length, static_cast<int64_t>(data_->size()), &n, options);
  if (n > 0) out->Append(absl::string_view(*data_).substr(position_, n));
  position_ += n;
  return status;
}

absl::Status StringTestFile::Write(const absl::Cord& data,
                                   int64_t* bytes_written,
                                   const file::Options& options) {
  const absl::Status status = PWrite(position_, data, bytes_written, options);
  if (status.ok()) position_ += static_cast<int64_t>(data.size());
  return status;
}

absl::Status StringTestFile::Flush(const file::Options& options) {
  return absl::OkStatus();
}

absl::Status StringTestFile::Seek(int64_t position,
                                  const file::Options& options) {
  if (position < 0) return absl::InvalidArgumentError("negative position");
  position_ = position;
  return absl::OkStatus();
}

absl::Status StringTestFile::Tell(int64_t* position,
                                  const file::Options& options) {
  *position = position_;
  return absl::OkStatus();
}

bool StringTestFile::eof() {
  return position_ >= static_cast<int64_t>(data_->size());
}

absl::Status StringTestFile::PRead(int64_t offset, absl::Cord* out,
                                   int64_t length,
                                   const file::Options& options) {
  int64_t n = 0;
  const absl::Status status = ValidatePReadBounds(
      offset, length, static_cast<int64_t>(data_->size()), &n, options);
  if (n > 0) out->Append(absl::string_view(*data_).substr(offset, n));
  return status;
}

absl::Status StringTestFile::PWrite(int64_t offset, const absl::Cord& data,
                                    int64_t* bytes_written,
                                    const file::Options& options) {
  if (!writable_) {
    if (bytes_written != nullptr) *bytes_written = -1;
    return absl::PermissionDeniedError(
        absl::StrCat(filename(), " is open for reading"));
  }
  absl::Status status = ValidatePWriteBounds(
      offset, static_cast<int64_t>(data_->size()), data, bytes_written,
      options);
  if (!status.ok() || data.empty()) return status;
  const std::string bytes(data);
  if (static_cast<size_t>(offset) + bytes.size() > data_->size()) {
    data_->resize(offset + bytes.size());
  }
  data_->replace(offset, bytes.size(), bytes);
  if (bytes_written != nullptr) {
    *bytes_written = static_cast<int64_t>(bytes.size());
  }
  return absl::OkStatus();
}

absl::Status StringTestFile::Truncate(int64_t length,
                                      const file::Options& options) {
  if (!writable_) {
    return absl::PermissionDeniedError(
        absl::StrCat(filename(), " is open for reading"));
  }
  if (length < 0) return absl::InvalidArgumentError("negative length");
  data_->resize(length);
  return absl::OkStatus();
}

// ---------------------------------------------------------------------------
// StringReadOnlyFile.

StringReadOnlyFile::StringReadOnlyFile(absl::string_view name,
                                       std::string contents)
    : ReadOnlyFile(name), contents_(std::move(contents)) {}

absl::Status StringReadOnlyFile::Close(const file::Options& options) {
  delete this;
  return absl::OkStatus();
}

absl::Status StringReadOnlyFile::Read(absl::Cord* out, int64_t length,
                                      const file::Options& options) {
  const absl::Status status = PRead(position_, out, length, options);
  position_ = std::min<int64_t>(position_ + length,
                                static_cast<int64_t>(contents_.size()));
  return status;
}

absl::Status StringReadOnlyFile::Seek(int64_t position,
                                      const file::Options& options) {
  if (position < 0) return absl::InvalidArgumentError("negative position");
  position_ = position;
  return absl::OkStatus();
}

absl::Status StringReadOnlyFile::Tell(int64_t* position,
                                      const file::Options& options) {
  *position = position_;
  return absl::OkStatus();
}

bool StringReadOnlyFile::eof() {
  return position_ >= static_cast<int64_t>(contents_.size());
}

absl::Status StringReadOnlyFile::PRead(int64_t offset, absl::Cord* out,
                                       int64_t length,
                                       const file::Options& options) {
  int64_t n = 0;
  const absl::Status status = ValidatePReadBounds(
      offset, length, static_cast<int64_t>(contents_.size()), &n, options);
  if (n > 0) out->Append(absl::string_view(contents_).substr(offset, n));
  return status;
}

// ---------------------------------------------------------------------------
// AsyncWriteTestFile.

AsyncWriteTestFile::AsyncWriteTestFile(absl::string_view name,
                                       Completion completion,
                                       int64_t tell_position)
    : File(name),
      completion_(completion),
      position_(tell_position),
      worker_([this] { RunWorker(); }) {}

AsyncWriteTestFile::~AsyncWriteTestFile() {
  {
    absl::MutexLock lock(&mutex_);
    stopping_ = true;
  }
  worker_.join();
}

void AsyncWriteTestFile::RunWorker() {
  for (;;) {
    Completing next;
    {
      absl::MutexLock lock(&mutex_);
      mutex_.Await(absl::Condition(
          +[](AsyncWriteTestFile* f) ABSL_EXCLUSIVE_LOCKS_REQUIRED(f->mutex_) {
            return f->stopping_ || !f->to_worker_.empty();
          },
          this));
      if (stopping_) return;
      next = to_worker_.front();
      to_worker_.pop_front();
    }
    next.done->Finish(0, next.bytes);
  }
}

void AsyncWriteTestFile::set_completion(Completion completion) {
  absl::MutexLock lock(&mutex_);
  completion_ = completion;
}

std::vector<AsyncWriteTestFile::WriteRecord> AsyncWriteTestFile::writes()
    const {
  absl::MutexLock lock(&mutex_);
  return writes_;
}

std::string AsyncWriteTestFile::contents() const {
  absl::MutexLock lock(&mutex_);
  return contents_;
}

int AsyncWriteTestFile::max_call_depth() const {
  absl::MutexLock lock(&mutex_);
  return max_depth_;
}

int AsyncWriteTestFile::pending() const {
  absl::MutexLock lock(&mutex_);
  return static_cast<int>(deferred_.size());
}

bool AsyncWriteTestFile::CompleteNext(int error) {
  Completing next;
  {
    absl::MutexLock lock(&mutex_);
    if (deferred_.empty()) return false;
    next = deferred_.front();
    deferred_.pop_front();
  }
  next.done->Finish(error, next.bytes);
  return true;
}

bool AsyncWriteTestFile::PWriteAsync(int64_t offset, IOBuffer* data,
                                     int64_t* bytes_written, AsyncIO* done) {
  const std::string bytes = data->ToString();
  const int64_t n = static_cast<int64_t>(bytes.size());
  Completion completion;
  {
    absl::MutexLock lock(&mutex_);
    completion = completion_;
    if (completion == Completion::kRefuse) return false;
    writes_.push_back({offset, bytes, std::this_thread::get_id()});
    if (contents_.size() < static_cast<size_t>(offset + n)) {
      contents_.resize(offset + n);
    }
    contents_.replace(offset, n, bytes);
    if (bytes_written != nullptr) *bytes_written = n;
    switch (completion) {
      case Completion::kOtherThread:
        to_worker_.push_back({done, n});
        return true;
      case Completion::kDeferred:
        deferred_.push_back({done, n});
        return true;
      default:
        break;
    }
    max_depth_ = std::max(max_depth_, ++depth_);
  }
  done->Finish(0, n);
  absl::MutexLock lock(&mutex_);
  --depth_;
  return true;
}

absl::Status AsyncWriteTestFile::Close(const file::Options& options) {
  delete this;
  return absl::OkStatus();
}

absl::Status AsyncWriteTestFile::Read(absl::Cord* out, int64_t length,
                                      const file::Options& options) {
  return absl::UnimplementedError("AsyncWriteTestFile::Read");
}

absl::Status AsyncWriteTestFile::Write(const absl::Cord& data,
                                       int64_t* bytes_written,
                                       const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  const std::string bytes(data);
  const size_t end = static_cast<size_t>(position_) + bytes.size();
  if (contents_.size() < end) contents_.resize(end);
  contents_.replace(position_, bytes.size(), bytes);
  position_ = static_cast<int64_t>(end);
  if (bytes_written != nullptr) *bytes_written = bytes.size();
  return absl::OkStatus();
}

absl::Status AsyncWriteTestFile::Flush(const file::Options& options) {
  return absl::OkStatus();
}

absl::Status AsyncWriteTestFile::Seek(int64_t position,
                                      const file::Options& options) {
  if (position < 0) return absl::InvalidArgumentError("negative position");
  absl::MutexLock lock(&mutex_);
  position_ = position;
  return absl::OkStatus();
}

absl::Status AsyncWriteTestFile::Tell(int64_t* position,
                                      const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  *position = position_;
  return absl::OkStatus();
}

absl::Status AsyncWriteTestFile::Stat(FileStat* stat,
                                      const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  stat->length = static_cast<int64_t>(contents_.size());
  return absl::OkStatus();
}

absl::Status AsyncWriteTestFile::PRead(int64_t offset, absl::Cord* out,
                                       int64_t length,
                                       const file::Options& options) {
  return absl::UnimplementedError("AsyncWriteTestFile::PRead");
}

absl::Status AsyncWriteTestFile::PWrite(int64_t offset, const absl::Cord& data,
                                        int64_t* bytes_written,
                                        const file::Options& options) {
  return absl::UnimplementedError("AsyncWriteTestFile::PWrite");
}

absl::Status AsyncWriteTestFile::Truncate(int64_t length,
                                          const file::Options& options) {
  return absl::UnimplementedError("AsyncWriteTestFile::Truncate");
}

// ---------------------------------------------------------------------------
// MutableMemFileSystem.

namespace {

std::string Key(absl::string_view path) { return file::CleanPath(path); }

FileStat NewStat(bool directory) {
  FileStat stat;
  stat.mode = directory ? 0x41ED : 0x81A4;
  stat.length = 0;
  return stat;
}

}  // namespace

void MutableMemFileSystem::Reset() {
  absl::MutexLock lock(&mutex_);
  nodes_.clear();
  failures_.clear();
  deleted_.clear();
}

void MutableMemFileSystem::AddParentsLocked(const std::string& path) {
  for (std::string dir(file::Dirname(path));
       dir.size() > sizeof(kRoot) - 1 && nodes_.count(dir) == 0;
       dir = std::string(file::Dirname(dir))) {
    Node node;
    node.directory = true;
    node.stat = NewStat(true);
    nodes_[dir] = node;
  }
}

void MutableMemFileSystem::AddFile(absl::string_view path,
                                   absl::string_view contents) {
  absl::MutexLock lock(&mutex_);
  const std::string key = Key(path);
  AddParentsLocked(key);
  Node node;
  node.data = std::make_shared<std::string>(contents);
  node.stat = NewStat(false);
  nodes_[key] = node;
}

void MutableMemFileSystem::AddDirectory(absl::string_view path) {
  absl::MutexLock lock(&mutex_);
  const std::string key = Key(path);
  AddParentsLocked(key);
  Node node;
  node.directory = true;
  node.stat = NewStat(true);
  nodes_[key] = node;
}

void MutableMemFileSystem::AddSymlink(absl::string_view path,
                                      absl::string_view target) {
  absl::MutexLock lock(&mutex_);
  const std::string key = Key(path);
  AddParentsLocked(key);
  Node node;
  node.stat = NewStat(false);
  node.stat.mode = 0xA1FF;  // lrwxrwxrwx
  node.link_target = Key(target);
  nodes_[key] = node;
}

void MutableMemFileSystem::InjectFailure(absl::string_view method,
                                         absl::string_view path,
                                         absl::Status status) {
  absl::MutexLock lock(&mutex_);
  failures_[{std::string(method), std::string(path)}] = std::move(status);
}

bool MutableMemFileSystem::Exists(absl::string_view path) const {
  absl::MutexLock lock(&mutex_);
  return nodes_.count(Key(path)) > 0;
}

std::string MutableMemFileSystem::Contents(absl::string_view path) const {
  absl::MutexLock lock(&mutex_);
  auto it = nodes_.find(Key(path));
  return it != nodes_.end() && it->second.data ? *it->second.data : "";
}

FileStat MutableMemFileSystem::StatOf(absl::string_view path) const {
  absl::MutexLock lock(&mutex_);
  auto it = nodes_.find(Key(path));
  return it != nodes_.end() ? it->second.stat : FileStat();
}

std::vector<std::string> MutableMemFileSystem::deleted() const {
  absl::MutexLock lock(&mutex_);
  return deleted_;
}

absl::Status MutableMemFileSystem::Injected(absl::string_view method,
                                            absl::string_view path) const {
  auto it = failures_.find({std::string(method), std::string(path)});
  return it != failures_.end() ? it->second : absl::OkStatus();
}

std::string MutableMemFileSystem::ResolveLocked(const std::string& path) const {
  std::string resolved = path;
  // Bounded, so that link cycles end.
  for (int hops = 0; hops < 8; ++hops) {
    bool followed = false;
    for (const auto& [name, node] : nodes_) {
      if (!node.link_target.empty() &&
          absl::StartsWith(resolved, absl::StrCat(name, "/"))) {
        resolved = node.link_target + resolved.substr(name.size());
        followed = true;
        break;
      }
    }
    if (!followed) break;
  }
  return resolved;
}

bool MutableMemFileSystem::IsDirectoryLocked(const std::string& path) const {
  if (path == kRoot) return true;
  auto it = nodes_.find(path);
  return it != nodes_.end() && it->second.directory;
}

bool MutableMemFileSystem::HasChildrenLocked(const std::string& path) const {
  const std::string prefix = path + "/";
  auto it = nodes_.lower_bound(prefix);
  return it != nodes_.end() && absl::StartsWith(it->first, prefix);
}

absl::Status MutableMemFileSystem::OpenLocked(absl::string_view filename,
                                              absl::string_view mode,
                                              File** f) {
  const std::string key = ResolveLocked(Key(filename));
  if (absl::Status failure = Injected("Open", filename); !failure.ok()) {
    return failure;
  }
  auto it = nodes_.find(key);
  if (it != nodes_.end() && !it->second.link_target.empty()) {
    return absl::UnimplementedError(
        absl::StrCat(key, ": links are not opened"));
  }
  if (it != nodes_.end() && it->second.directory) {
    return absl::FailedPreconditionError(absl::StrCat(key, " is a directory"));
  }
  if (mode == "r") {
    if (it == nodes_.end()) return absl::NotFoundError(key);
    auto* file = new StringTestFile(filename, it->second.data, false);
    file->set_close_status(Injected("Close", filename));
    *f = file;
    return absl::OkStatus();
  }
  if (mode == "r+") {
    // Reading and writing an existing file, from its start.
    if (it == nodes_.end()) return absl::NotFoundError(key);
    auto* file = new StringTestFile(filename, it->second.data, true);
    file->set_close_status(Injected("Close", filename));
    *f = file;
    return absl::OkStatus();
  }
  if (mode != "w" && mode != "a") {
    return absl::InvalidArgumentError(absl::StrCat("Unsupported mode ", mode));
  }
  if (!IsDirectoryLocked(std::string(file::Dirname(key)))) {
    return absl::NotFoundError(
        absl::StrCat("No directory ", file::Dirname(key)));
  }
  if (it == nodes_.end()) {
    Node node;
    node.data = std::make_shared<std::string>();
    node.stat = NewStat(false);
    it = nodes_.emplace(key, node).first;
  } else if (mode == "w") {
    it->second.data->clear();
  }
  const int64_t position =
      mode == "a" ? static_cast<int64_t>(it->second.data->size()) : 0;
  auto* file = new StringTestFile(filename, it->second.data, true, position);
  file->set_close_status(Injected("Close", filename));
  *f = file;
  return absl::OkStatus();
}

absl::Status MutableMemFileSystem::Open(absl::string_view filename,
                                        absl::string_view mode, File** f,
                                        const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  *f = nullptr;
  return OpenLocked(filename, mode, f);
}

File* MutableMemFileSystem::Create(const char* filename, const char* mode) {
  absl::MutexLock lock(&mutex_);
  File* f = nullptr;
  return OpenLocked(filename, mode, &f).ok() ? f : nullptr;
}

absl::Status MutableMemFileSystem::Rename(absl::string_view from,
                                          absl::string_view to,
                                          const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  if (absl::Status failure = Injected("Rename", from); !failure.ok()) {
    return failure;
  }
  const std::string source = Key(from);
  const std::string target = Key(to);
  if (nodes_.count(source) == 0) return absl::NotFoundError(source);
  if (nodes_.count(target) > 0 && !options.rename_options().overwrite()) {
    return absl::AlreadyExistsError(target);
  }
  if (!IsDirectoryLocked(std::string(file::Dirname(target)))) {
    return absl::NotFoundError(
        absl::StrCat("No directory ", file::Dirname(target)));
  }
  // The node and everything below it.
  std::vector<std::pair<std::string, Node>> moved;
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->first == source || absl::StartsWith(it->first, source + "/")) {
      moved.emplace_back(target + it->first.substr(source.size()),
                         std::move(it->second));
      it = nodes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [path, node] : moved) nodes_[path] = std::move(node);
  return absl::OkStatus();
}

absl::Status MutableMemFileSystem::CreateDir(absl::string_view path,
                                             const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  if (absl::Status failure = Injected("CreateDir", path); !failure.ok()) {
    return failure;
  }
  const std::string key = ResolveLocked(Key(path));
  if (key == kRoot || nodes_.count(key) > 0) {
    return absl::AlreadyExistsError(key);
  }
  if (!IsDirectoryLocked(std::string(file::Dirname(key)))) {
    return absl::NotFoundError(
        absl::StrCat("No directory ", file::Dirname(key)));
  }
  Node node;
  node.directory = true;
  node.stat = NewStat(true);
  nodes_[key] = node;
  return absl::OkStatus();
}

bool MutableMemFileSystem::Match(const char* pattern,
                                 std::vector<std::string>* results,
                                 file::MatchType type) {
  absl::MutexLock lock(&mutex_);
  if (!Injected("Match", pattern).ok()) return false;
  const size_t first = results->size();
  if (fnmatch(pattern, kRoot, FNM_PATHNAME) == 0) results->push_back(kRoot);
  for (const auto& [path, node] : nodes_) {
    if (fnmatch(pattern, path.c_str(), FNM_PATHNAME) == 0) {
      results->push_back(path);
    }
    // The same entry seen through a link to one of its ancestors.
    for (const auto& [name, link] : nodes_) {
      if (link.link_target.empty() ||
          !absl::StartsWith(path, absl::StrCat(link.link_target, "/"))) {
        continue;
      }
      const std::string alias =
          name + path.substr(link.link_target.size());
      if (fnmatch(pattern, alias.c_str(), FNM_PATHNAME) == 0) {
        results->push_back(alias);
      }
    }
  }
  FilterMatches(pattern, results, type, first);
  return true;
}

absl::Status MutableMemFileSystem::Stat(absl::string_view path,
                                        tech::file::StatProto* stat,
                                        const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  if (absl::Status failure = Injected("Stat", path); !failure.ok()) {
    return failure;
  }
  const std::string key = ResolveLocked(Key(path));
  FileStat record;
  if (key == kRoot) {
    record = NewStat(true);
  } else {
    auto it = nodes_.find(key);
    if (it == nodes_.end()) return absl::NotFoundError(key);
    record = it->second.stat;
    if (it->second.data) {
      record.length = static_cast<int64_t>(it->second.data->size());
    }
  }
  file::ConvertFileStatToStatProto(record, stat);
  return absl::OkStatus();
}

absl::Status MutableMemFileSystem::FSStat(absl::string_view path,
                                          tech::file::FSStat* stat,
                                          const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  uint64_t used = 0;
  for (const auto& [name, node] : nodes_) {
    if (node.data) used += node.data->size();
  }
  stat->mutable_total_bytes()->set_low(1 << 20);
  stat->mutable_used_bytes()->set_low(used);
  stat->mutable_available_bytes()->set_low((1 << 20) - used);
  return absl::OkStatus();
}

absl::Status MutableMemFileSystem::Delete(absl::string_view path,
                                          const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  if (absl::Status failure = Injected("Delete", path); !failure.ok()) {
    return failure;
  }
  const std::string key = ResolveLocked(Key(path));
  if (key == kRoot) {
    return absl::PermissionDeniedError("the root cannot be deleted");
  }
  auto it = nodes_.find(key);
  if (it == nodes_.end()) return absl::NotFoundError(key);
  if (it->second.directory && HasChildrenLocked(key)) {
    return absl::FailedPreconditionError(
        absl::StrCat(key, ": directory not empty"));
  }
  nodes_.erase(it);
  deleted_.push_back(key);
  return absl::OkStatus();
}

absl::Status MutableMemFileSystem::SetStat(absl::string_view path,
                                           tech::file::StatMask mask,
                                           const tech::file::StatProto& stat,
                                           const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  if (absl::Status failure = Injected("SetStat", path); !failure.ok()) {
    return failure;
  }
  auto it = nodes_.find(Key(path));
  if (it == nodes_.end()) return absl::NotFoundError(Key(path));
  FileStat& record = it->second.stat;
  if (mask & tech::file::STAT_OWNER) record.owner = stat.owner();
  if (mask & tech::file::STAT_GROUP) record.group = stat.group();
  if (mask & tech::file::STAT_MODE) {
    record.mode = (record.mode & 0xF000) | (stat.mode() & 0xFFF);
  }
  if (mask & (tech::file::STAT_IMMUTABLE | tech::file::STAT_PROTECTED |
              tech::file::STAT_STICKY)) {
    record.attributes = file::AttributesFromStatProto(stat);
  }
  if (mask & tech::file::STAT_MTIME_NSECS) {
    record.mtime = stat.mtime_nsecs() / 1000000000;
  }
  return absl::OkStatus();
}

// ---------------------------------------------------------------------------
// RecordingFileFactory.

RecordingFileFactory::~RecordingFileFactory() {
  absl::MutexLock lock(&mutex_);
  if (stray_ != nullptr) stray_->Close(file::Defaults()).IgnoreError();
}

void RecordingFileFactory::Reset() {
  File* stray;
  {
    absl::MutexLock lock(&mutex_);
    calls_.clear();
    statuses_.clear();
    open_reply_ = OpenReply::kHandleWhenOk;
    match_names_.clear();
    stat_reply_ = FileStat();
    stat_reply_.mode = 0x81A4;
    stat_reply_.length = 0;
    stray = stray_;
    stray_ = nullptr;
  }
  if (stray != nullptr) stray->Close(file::Defaults()).IgnoreError();
}

std::vector<RecordingFileFactory::Call> RecordingFileFactory::calls() const {
  absl::MutexLock lock(&mutex_);
  return calls_;
}

std::vector<std::string> RecordingFileFactory::methods() const {
  absl::MutexLock lock(&mutex_);
  std::vector<std::string> methods;
  for (const Call& call : calls_) methods.push_back(call.method);
  return methods;
}

void RecordingFileFactory::SetStatus(absl::string_view method,
                                     absl::Status status) {
  absl::MutexLock lock(&mutex_);
  statuses_[std::string(method)] = std::move(status);
}

void RecordingFileFactory::SetOpenReply(OpenReply reply) {
  absl::MutexLock lock(&mutex_);
  open_reply_ = reply;
}

void RecordingFileFactory::SetMatchNames(std::vector<std::string> names) {
  absl::MutexLock lock(&mutex_);
  match_names_ = std::move(names);
}

void RecordingFileFactory::SetStatReply(const FileStat& stat) {
  absl::MutexLock lock(&mutex_);
  stat_reply_ = stat;
}

File* RecordingFileFactory::TakeStrayHandle() {
  absl::MutexLock lock(&mutex_);
  File* stray = stray_;
  stray_ = nullptr;
  return stray;
}

absl::Status RecordingFileFactory::Record(absl::string_view method,
                                          std::vector<std::string> paths,
                                          const file::Options& options) {
  absl::MutexLock lock(&mutex_);
  calls_.push_back({std::string(method), std::move(paths), options});
  auto it = statuses_.find(method);
  return it != statuses_.end() ? it->second : absl::OkStatus();
}

absl::Status RecordingFileFactory::Open(absl::string_view filename,
                                        absl::string_view mode, File** f,
                                        const file::Options& options) {
  const absl::Status status = Record("Open", {std::string(filename)}, options);
  absl::MutexLock lock(&mutex_);
  const bool handle = open_reply_ == OpenReply::kAlwaysHandle ||
                      (open_reply_ == OpenReply::kHandleWhenOk && status.ok());
  *f = handle ? new StringTestFile(filename, std::make_shared<std::string>(),
                                   mode != "r")
              : nullptr;
  if (!status.ok() && *f != nullptr) stray_ = *f;
  return status;
}

File* RecordingFileFactory::Create(const char* filename, const char* mode) {
  if (!Record("Create", {filename}, file::Defaults()).ok()) return nullptr;
  return new StringTestFile(filename, std::make_shared<std::string>(),
                            absl::string_view(mode) != "r");
}

absl::Status RecordingFileFactory::Rename(absl::string_view from,
                                          absl::string_view to,
                                          const file::Options& options) {
  return Record("Rename", {std::string(from), std::string(to)}, options);
}

absl::Status RecordingFileFactory::CreateDir(absl::string_view path,
                                             const file::Options& options) {
  return Record("CreateDir", {std::string(path)}, options);
}

bool RecordingFileFactory::Match(const char* pattern,
                                 std::vector<std::string>* results,
                                 file::MatchType type) {
  if (!Record("Match", {pattern}, file::MatchMode(type)).ok()) return false;
  absl::MutexLock lock(&mutex_);
  results->insert(results->end(), match_names_.begin(), match_names_.end());
  return true;
}

absl::Status RecordingFileFactory::Stat(absl::string_view path,
                                        tech::file::StatProto* stat,
                                        const file::Options& options) {
  const absl::Status status = Record("Stat", {std::string(path)}, options);
  if (status.ok()) {
    absl::MutexLock lock(&mutex_);
    file::ConvertFileStatToStatProto(stat_reply_, stat);
  }
  return status;
}

absl::Status RecordingFileFactory::FSStat(absl::string_view path,
                                          tech::file::FSStat* stat,
                                          const file::Options& options) {
  return Record("FSStat", {std::string(path)}, options);
}

absl::Status RecordingFileFactory::Delete(absl::string_view path,
                                          const file::Options& options) {
  return Record("Delete", {std::string(path)}, options);
}

absl::Status RecordingFileFactory::SetStat(absl::string_view path,
                                           tech::file::StatMask mask,
                                           const tech::file::StatProto& stat,
                                           const file::Options& options) {
  file::Options recorded = options;
  // The mask travels in the recorded options' stat mask.
  recorded.mutable_stat()->set_stat_mask(mask);
  return Record("SetStat", {std::string(path)}, recorded);
}

bool RecordingFileFactory::BulkDeleteWithOp(
    const std::vector<std::string>& names, std::vector<bool>* results,
    file::Operation* op) {
  Record("BulkDeleteWithOp", names, file::Defaults()).IgnoreError();
  return FileFactory::BulkDeleteWithOp(names, results, op);
}

}  // namespace file_testing
