// Platform utilities of the camera-translation library: whole-file reads and
// writes, aligned reads, directories, listing, deletion and unzipping; the
// application's standard directories; the system log; device and memory
// facts; a size formatter; the hardware thread count; a monotonic clock with
// a stopwatch and a one-shot timing callback. Paths are byte strings handed
// to the file system unchanged; results are true on success and nothing
// throws on a file-system failure.
#ifndef NLP_PAGELIGHT_UTIL_PLATFORM_UTILS_H_
#define NLP_PAGELIGHT_UTIL_PLATFORM_UTILS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "absl/time/time.h"
#include "platform/errors/error.h"

namespace pagelight {

// Data read into a caller-owned buffer at an aligned position.
struct FSAlignedData {
  std::vector<uint8_t>* buffer = nullptr;
  // A power of two; 0 (or below) means none.
  int32_t alignment = 0;
  // Outputs: where the data starts inside `buffer`, and its length.
  int32_t offset = 0;
  int32_t size = 0;
};

// The filter of FSListDir.
enum FileType {
  kAny = 0,
  kDirectory = 1,
  kFile = 2,  // exists and is not a directory
};

// b when a is empty, else a + "/" + b; nothing is collapsed.
std::string PathAppend(const std::string& a, const std::string& b);
// The path without its last component; trailing separators are ignored and
// a single component, with or without a leading separator, gives "".
std::string FSParentDir(const std::string& path);
char FSGetPathDelim();

bool FSFileExists(const std::string& path, bool* is_directory = nullptr);
bool FSDirExists(const std::string& path);
// Creates the directory and missing parents; true also when it exists.
bool FSMakeDir(const std::string& path);
// Removes a file or a whole directory tree.
bool FSDeletePath(const std::string& path);

// The whole file as UTF-8 text; false (and `out` untouched) when it cannot
// be read or is not valid UTF-8.
bool FSReadFileAsText(const std::string& path, std::string* out = nullptr);
// The vector holds exactly the file's bytes; false for an empty file.
bool FSReadFileAsBinary(const std::string& path, std::vector<uint8_t>* out);
// False for a null data, an unreadable or empty file, or one of 2 GiB or
// more; the buffer is untouched then.
bool FSReadFileAsBinaryAligned(const std::string& path, FSAlignedData* data);
// Resizes `buffer` to alignment + length bytes and copies the bytes to its
// first aligned position; nothing for a null data or a negative length.
void FSCopyToAlignedData(const uint8_t* bytes, int32_t length,
                         FSAlignedData* data);
// Replace the file; true only when every byte was written and the file
// closed without error.
bool FSWriteTextFile(const std::string& path, const std::string& text);
bool FSWriteBinaryFile(const std::string& path, const uint8_t* bytes,
                       int32_t length);

// Clears `out`, then appends the names of the entries that pass the filter,
// sorted. True exactly when the path is an existing directory (also when the
// listing itself failed); false for a null out.
bool FSListDir(const std::string& path, FileType type,
               std::vector<std::string>* out);
// Lists the directory and prints nothing.
void FSPrintDirContents(const std::string& path);

// Extracts every file entry of the archive below `destination` (directory
// entries create nothing) and, on success, replaces `names` with the entry
// names. An entry whose name is absolute, has a ".." component or holds a
// NUL byte fails the call; on any failure `names` is untouched, files
// extracted before it stay, and nothing is ever written outside the
// destination.
bool FSUnzip(const std::string& destination, const std::string& archive,
             std::vector<std::string>* names = nullptr);

// The file's size, or the sum over everything below the directory; 0 when
// the path cannot be examined.
int64_t CalcFileSizeRecursive(const std::string& path);
// The reference date, 2001-01-01 00:00:00 UTC.
absl::Time ReferenceDate();
// The modification date; the reference date when the file does not exist
// or its attributes cannot be read (the latter logged, with `error` set).
absl::Time GetFileModificationDate(const std::string& path,
                                   platform::ErrorPtr* error);
// "1024 bytes", "1.00KB", "1024.00KB", "1.00MB", ...
std::string MakeMemorySizeString(int64_t bytes);

// The bundle directory (empty when 1024 bytes or longer), and the user's
// documents and caches directories.
std::string GetAppleAppBundlePath();
std::string GetAppleAppDocumentsPath();
std::string GetAppleAppCachesPath();

void* malloc_128(size_t size);
void free_128(void* pointer);
// At least 1.
int GetHardwareThreadCount();
// Monotonic seconds since the first call.
double GetTimeSampleSeconds();
uint64_t SecondsToMillis(double seconds);

// A stopwatch on GetTimeSampleSeconds; a start time of exactly 0 means not
// started.
class SimpleTimer {
 public:
  void Start();
  // The lap time since the previous Start or Mark; 0 when not started.
  double Mark();
  void Reset();
  double GetElapsedTime() const;
  double GetElapsedTimeSinceMark() const;

 private:
  double start_time_ = 0;
  double mark_time_ = 0;
};

// Calls the action once with (start, end) seconds on the first End; a
// destroyed action that never ended calls nothing.
class ScopedTimerAction {
 public:
  explicit ScopedTimerAction(std::function<void(double, double)> action);
  void End();

 private:
  std::function<void(double, double)> action_;
  bool ended_ = false;
  double start_time_ = 0;
};

}  // namespace pagelight

// The main bundle's identifier (cached after the first non-empty read) and
// version; empty when unset.
std::string GetMainBundleIdentifier();
std::string GetMacAppVersionString();
// "YES" or "NO".
const char* StringForBoolean(bool value);
// 0 "Phone", 1 "Pad", 2 "TV", 3 "CarPlay", 5 "Mac", else "(unknown)".
const char* StringForUserInterfaceIdiom(int idiom);
// Formats and discards the message; a null format prints "nil".
void NSQuietLog(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// One message to the system log; messages of several threads never
// interleave. A null or empty format logs " ".
void iOSThreadSafeLogUTF8(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// The current call stack to the system log.
void iOSLogCallstack();
// Asks the device, process and screen; outputs nothing.
void iOSPrintDeviceInfo();
// Free physical memory in bytes.
int64_t iOSGetFreeMemory();

#endif  // NLP_PAGELIGHT_UTIL_PLATFORM_UTILS_H_
