#include "nlp/pagelight/util/platform_utils.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "platform/app_services/app_services.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/file_manager/file_manager.h"
#include "util/utf8/internal/unilib.h"

namespace pagelight {
namespace {

constexpr size_t kUnzipBufferSize = 8192;
constexpr size_t kBundlePathBufferSize = 1024;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* contents) {
  UniqueFile file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) return false;
  struct stat st;
  if (fstat(fileno(file.get()), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::string bytes;
  char chunk[kUnzipBufferSize];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
    bytes.append(chunk, n);
  }
  if (std::ferror(file.get())) return false;
  *contents = std::move(bytes);
  return true;
}

// Replaces the file; a short write or a failing close is a failure.
bool WriteWholeFile(const std::string& path, const char* mode,
                    const void* bytes, size_t length) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) return false;
  const bool written =
      length == 0 || std::fwrite(bytes, 1, length, file) == length;
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && flushed && closed;
}

// An archive entry name that stays below the destination.
bool IsSafeEntryName(const std::string& name) {
  if (name.find('\0') != std::string::npos) return false;
  if (!name.empty() && name[0] == '/') return false;
  for (absl::string_view part : absl::StrSplit(name, '/')) {
    if (part == "..") return false;
  }
  return true;
}

struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};

// Writes the archive's open current entry to `target`.
bool ExtractOpenEntry(unzFile archive, const std::string& target,
                      std::vector<char>* buffer) {
  FILE* out = std::fopen(target.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = true;
  while (true) {
    const int n = unzReadCurrentFile(archive, buffer->data(),
                                     static_cast<unsigned>(buffer->size()));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (std::fwrite(buffer->data(), 1, n, out) != static_cast<size_t>(n)) {
      ok = false;
      break;
    }
  }
  if (std::fclose(out) != 0) ok = false;
  return ok;
}

struct ClockCalibration {
  double seconds_per_tick;
  double offset;
};

const ClockCalibration& Calibration() {
  static const ClockCalibration calibration = [] {
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    platform::AppServices::TickTimebase(&numerator, &denominator);
    const double factor =
        static_cast<double>(numerator) / denominator / 1000000000.0;
    return ClockCalibration{
        factor, factor * static_cast<double>(platform::AppServices::TickCount())};
  }();
  return calibration;
}

}  // namespace

std::string PathAppend(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return absl::StrCat(a, "/", b);
}

std::string FSParentDir(const std::string& path) {
  int64_t i = static_cast<int64_t>(path.size()) - 1;
  while (i >= 0 && path[i] == '/') --i;
  while (i >= 0 && path[i] != '/') --i;
  while (i >= 0 && path[i] == '/') --i;
  if (i < 0) return "";
  return path.substr(0, static_cast<size_t>(i) + 1);
}

char FSGetPathDelim() { return '/'; }

bool FSFileExists(const std::string& path, bool* is_directory) {
  return platform::FileManager::FileExists(path, is_directory);
}

bool FSDirExists(const std::string& path) {
  bool is_directory = false;
  return FSFileExists(path, &is_directory) && is_directory;
}

bool FSMakeDir(const std::string& path) {
  platform::ErrorPtr error;
  return platform::FileManager::CreateDirectory(path, /*intermediates=*/true,
                                                &error);
}

bool FSDeletePath(const std::string& path) {
  platform::ErrorPtr error;
  return platform::FileManager::RemoveItem(path, &error);
}

bool FSReadFileAsText(const std::string& path, std::string* out) {
  std::string contents;
  if (!ReadWholeFile(path, &contents)) return false;
  if (!UniLib::IsStructurallyValid(contents)) return false;
  if (out != nullptr) *out = std::move(contents);
  return true;
}

bool FSReadFileAsBinary(const std::string& path, std::vector<uint8_t>* out) {
  FSAlignedData data;
  data.buffer = out;
  data.alignment = 0;
  return FSReadFileAsBinaryAligned(path, &data);
}

bool FSReadFileAsBinaryAligned(const std::string& path, FSAlignedData* data) {
  if (data == nullptr || data->buffer == nullptr) return false;
  std::string contents;
  if (!ReadWholeFile(path, &contents)) return false;
  if (contents.empty()) return false;
  // Offsets and sizes are 32-bit: a larger file is refused, not cut.
  const int64_t limit = std::numeric_limits<int32_t>::max() -
                        std::max<int32_t>(data->alignment, 0);
  if (static_cast<int64_t>(contents.size()) > limit) return false;
  FSCopyToAlignedData(reinterpret_cast<const uint8_t*>(contents.data()),
                      static_cast<int32_t>(contents.size()), data);
  return true;
}

void FSCopyToAlignedData(const uint8_t* bytes, int32_t length,
                         FSAlignedData* data) {
  if (data == nullptr || data->buffer == nullptr || length < 0) return;
  const size_t alignment =
      data->alignment > 0 ? static_cast<size_t>(data->alignment) : 0;
  std::vector<uint8_t>& buffer = *data->buffer;
  buffer.resize(alignment + static_cast<size_t>(length));
  size_t offset = 0;
  if (alignment != 0) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer.data());
    offset = (alignment - start % alignment) % alignment;
  }
  if (length > 0) std::memcpy(buffer.data() + offset, bytes, length);
  data->offset = static_cast<int32_t>(offset);
  data->size = length;
}

bool FSWriteTextFile(const std::string& path, const std::string& text) {
  return WriteWholeFile(path, "w", text.data(), text.size());
}

bool FSWriteBinaryFile(const std::string& path, const uint8_t* bytes,
                       int32_t length) {
  if (length < 0 || (length > 0 && bytes == nullptr)) return false;
  return WriteWholeFile(path, "wb", bytes, static_cast<size_t>(length));
}

bool FSListDir(const std::string& path, FileType type,
               std::vector<std::string>* out) {
  if (out == nullptr) return false;
  out->clear();
  if (!FSDirExists(path)) return false;
  std::vector<std::string> names;
  platform::ErrorPtr error;
  if (!platform::FileManager::ContentsOfDirectory(path, &names, &error)) {
    return true;
  }
  for (std::string& name : names) {
    bool is_directory = false;
    const bool exists = FSFileExists(PathAppend(path, name), &is_directory);
    const bool take = type == kAny ||
                      (type == kDirectory && exists && is_directory) ||
                      (type == kFile && exists && !is_directory);
    if (take) out->push_back(std::move(name));
  }
  return true;
}

void FSPrintDirContents(const std::string& path) {
  std::vector<std::string> names;
  FSListDir(path, kAny, &names);
}

bool FSUnzip(const std::string& destination, const std::string& archive_path,
             std::vector<std::string>* names) {
  std::unique_ptr<void, ArchiveCloser> archive(unzOpen(archive_path.c_str()));
  if (archive == nullptr) return false;
  unz_global_info global;
  if (unzGetGlobalInfo(archive.get(), &global) != UNZ_OK) return false;
  std::vector<char> buffer(kUnzipBufferSize);
  std::vector<std::string> extracted;
  // An archive without entries has no current entry to read.
  int at = global.number_entry == 0 ? UNZ_END_OF_LIST_OF_FILE : UNZ_OK;
  while (at == UNZ_OK) {
    unz_file_info info;
    if (unzGetCurrentFileInfo(archive.get(), &info, nullptr, 0, nullptr, 0,
                              nullptr, 0) != UNZ_OK) {
      return false;
    }
    // The name buffer fits the stored name, however long.
    std::string name(info.size_filename, '\0');
    if (info.size_filename > 0 &&
        unzGetCurrentFileInfo(archive.get(), &info, name.data(),
                              info.size_filename, nullptr, 0, nullptr,
                              0) != UNZ_OK) {
      return false;
    }
    if (!IsSafeEntryName(name)) return false;
    const std::string target = destination + "/" + name;
    if (target.back() != '/') {
      if (unzOpenCurrentFile(archive.get()) != UNZ_OK) return false;
      const std::string parent = FSParentDir(target);
      bool ok = parent.empty() || FSDirExists(parent) || FSMakeDir(parent);
      ok = ok && ExtractOpenEntry(archive.get(), target, &buffer);
      // Closing also checks the entry's CRC once it was read to the end.
      const int closed = unzCloseCurrentFile(archive.get());
      if (!ok || closed != UNZ_OK) return false;
      extracted.push_back(name);
    }
    at = unzGoToNextFile(archive.get());
  }
  if (at != UNZ_END_OF_LIST_OF_FILE) return false;
  if (names != nullptr) *names = std::move(extracted);
  return true;
}

int64_t CalcFileSizeRecursive(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return static_cast<int64_t>(st.st_size);
  std::vector<std::string> names;
  if (!FSListDir(path, kAny, &names)) return 0;
  int64_t total = 0;
  for (const std::string& name : names) {
    total += CalcFileSizeRecursive(PathAppend(path, name));
  }
  return total;
}

absl::Time ReferenceDate() { return absl::FromUnixSeconds(978307200); }

absl::Time GetFileModificationDate(const std::string& path,
                                   platform::ErrorPtr* error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    return absl::TimeFromTimespec(st.st_mtim);
  }
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return ReferenceDate();
  if (error != nullptr) {
    *error = platform::Error::Make(
        platform::kFileManagerErrorDomain,
        err == EACCES ? platform::kFileReadNoPermissionError
                      : platform::kFileReadUnknownError,
        {{platform::kLocalizedDescriptionKey, std::string(std::strerror(err))},
         {platform::kFileErrorNumberKey, int64_t{err}},
         {platform::kFilePathKey, path}});
  }
  platform::AppServices::WriteSystemLog(
      absl::StrCat("Could not get file attributes for ", path));
  return ReferenceDate();
}

std::string MakeMemorySizeString(int64_t bytes) {
  if (bytes <= 1024) {
    return absl::StrFormat("%.00f bytes", static_cast<double>(bytes));
  }
  double value = static_cast<double>(bytes);
  int divisions = 0;
  while (value > 1024) {
    value /= 1024;
    ++divisions;
  }
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  const char* unit = divisions <= 6 ? kUnits[divisions - 1] : " bytes";
  return absl::StrFormat("%.02f%s", value, unit);
}

std::string GetAppleAppBundlePath() {
  std::string path = platform::AppServices::BundlePath();
  if (path.size() >= kBundlePathBufferSize) return "";
  return path;
}

std::string GetAppleAppDocumentsPath() {
  return platform::AppServices::DocumentsDirectory();
}

std::string GetAppleAppCachesPath() {
  return platform::AppServices::CachesDirectory();
}

void* malloc_128(size_t size) { return std::malloc(size); }

void free_128(void* pointer) { std::free(pointer); }

int GetHardwareThreadCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

double GetTimeSampleSeconds() {
  const ClockCalibration& c = Calibration();
  return c.seconds_per_tick *
             static_cast<double>(platform::AppServices::TickCount()) -
         c.offset;
}

uint64_t SecondsToMillis(double seconds) {
  return static_cast<uint64_t>(seconds * 1000);
}

void SimpleTimer::Start() { start_time_ = mark_time_ = GetTimeSampleSeconds(); }

double SimpleTimer::Mark() {
  if (start_time_ == 0) return 0;
  const double now = GetTimeSampleSeconds();
  const double lap = now - start_time_;
  start_time_ = mark_time_ = now;
  return lap;
}

void SimpleTimer::Reset() { start_time_ = mark_time_ = 0; }

double SimpleTimer::GetElapsedTime() const {
  if (start_time_ == 0) return 0;
  return GetTimeSampleSeconds() - start_time_;
}

double SimpleTimer::GetElapsedTimeSinceMark() const {
  if (start_time_ == 0) return 0;
  return GetTimeSampleSeconds() - mark_time_;
}

ScopedTimerAction::ScopedTimerAction(std::function<void(double, double)> action)
    : action_(std::move(action)), start_time_(GetTimeSampleSeconds()) {}

void ScopedTimerAction::End() {
  if (ended_) return;
  action_(start_time_, GetTimeSampleSeconds());
  ended_ = true;
}

}  // namespace pagelight

namespace {

struct BundleIdCache {
  absl::Mutex mu;
  std::string id ABSL_GUARDED_BY(mu);
};

BundleIdCache& AppBundleId() {
  static BundleIdCache* const cache = new BundleIdCache;
  return *cache;
}

absl::Mutex& LogMutex() {
  static absl::Mutex* const log_mutex = new absl::Mutex;
  return *log_mutex;
}

}  // namespace

std::string GetMainBundleIdentifier() {
  BundleIdCache& cache = AppBundleId();
  absl::MutexLock lock(&cache.mu);
  if (cache.id.empty()) cache.id = platform::BundleInfo::MainBundleIdentifier();
  return cache.id;
}

std::string GetMacAppVersionString() {
  return platform::BundleInfo::MainBundleVersion();
}

const char* StringForBoolean(bool value) { return value ? "YES" : "NO"; }

const char* StringForUserInterfaceIdiom(int idiom) {
  switch (idiom) {
    case 0:
      return "Phone";
    case 1:
      return "Pad";
    case 2:
      return "TV";
    case 3:
      return "CarPlay";
    case 5:
      return "Mac";
    default:
      return "(unknown)";
  }
}

void NSQuietLog(const char* format, ...) {
  if (format == nullptr) {
    std::fputs("nil\n", stdout);
    return;
  }
  va_list args;
  va_start(args, format);
  char* text = nullptr;
  if (vasprintf(&text, format, args) >= 0) std::free(text);
  va_end(args);
}

void iOSThreadSafeLogUTF8(const char* format, ...) {
  absl::MutexLock lock(&LogMutex());
  if (format == nullptr || format[0] == '\0') format = " ";
  va_list args;
  va_start(args, format);
  char* text = nullptr;
  const int n = vasprintf(&text, format, args);
  va_end(args);
  if (n < 0) return;
  platform::AppServices::WriteSystemLog(absl::string_view(text, n));
  std::fflush(stderr);
  std::free(text);
}

void iOSLogCallstack() {
  platform::AppServices::WriteSystemLog(absl::StrCat(
      "\n", absl::StrJoin(platform::AppServices::CallStackSymbols(), "\n")));
}

void iOSPrintDeviceInfo() {
  (void)platform::AppServices::DeviceSupportsMultitasking();
  (void)platform::AppServices::ProcessorCount();
  (void)platform::AppServices::MainScreenBounds();
}

int64_t iOSGetFreeMemory() {
  return platform::AppServices::FreePhysicalMemory();
}
