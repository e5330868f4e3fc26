// Application services of the phone platform that the camera-translation
// utilities wrap: the bundle directory, the user's documents and caches
// directories, the system log, device and screen queries, free physical
// memory and the monotonic tick clock. Identifier and version of the main
// bundle come from platform/bundle_info.
#ifndef PLATFORM_APP_SERVICES_APP_SERVICES_H_
#define PLATFORM_APP_SERVICES_APP_SERVICES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace platform {

class AppServices {
 public:
  // The directory of the running executable unless set; an empty text
  // restores that default.
  static std::string BundlePath();
  static void SetBundlePath(const std::string& path);

  // The set root, else $XDG_DOCUMENTS_DIR, else $HOME/Documents.
  static std::string DocumentsDirectory();
  static void SetDocumentsDirectory(const std::string& path);
  // The set root, else $XDG_CACHE_HOME, else $HOME/.cache.
  static std::string CachesDirectory();
  static void SetCachesDirectory(const std::string& path);

  // One message of the system log: written to standard error as a line, or
  // to the active capture instead.
  static void WriteSystemLog(absl::string_view message);

  // Device, process and screen queries; there is nothing to ask here, so
  // they answer fixed values.
  static bool DeviceSupportsMultitasking() { return true; }
  static int ProcessorCount();
  struct ScreenBounds {
    double x = 0, y = 0, width = 0, height = 0;
  };
  static ScreenBounds MainScreenBounds() { return ScreenBounds(); }

  // The current thread's call-stack symbols, innermost first.
  static std::vector<std::string> CallStackSymbols();

  // Available physical memory in bytes (sysconf), 0 when unknown.
  static int64_t FreePhysicalMemory();

  // Monotonic ticks; seconds = ticks * numerator / denominator / 1e9.
  static uint64_t TickCount();
  static void TickTimebase(uint32_t* numerator, uint32_t* denominator);
};

// While one exists, system-log messages go to it instead of standard error.
// For tests; captures do not nest.
class SystemLogCapture {
 public:
  SystemLogCapture();
  ~SystemLogCapture();
  SystemLogCapture(const SystemLogCapture&) = delete;
  SystemLogCapture& operator=(const SystemLogCapture&) = delete;

  std::vector<std::string> Messages() const;
};

}  // namespace platform

#endif  // PLATFORM_APP_SERVICES_APP_SERVICES_H_
