#include "base/syslog_util.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "absl/flags/flag.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_replace.h"

ABSL_FLAG(std::string, syslog_util_log_sockaddr, "/dev/log", "");

namespace {

// The implementation language as the tool-log record names it.
constexpr char kLanguageTag[] = "cpp";
constexpr size_t kMaxSocketPath = 104;

void AppendValue(ToolLogProtoMap* map, const std::string& key,
                 std::string value) {
  (*map)[key].push_back(std::move(value));
}

}  // namespace

bool SendSyslog(const char* message, bool retry) {
  return base::internal::SendUnixSocketMessage(
      absl::GetFlag(FLAGS_syslog_util_log_sockaddr), message, retry);
}

void ToolLogProtoMapInsert(ToolLogProtoMap* map, const std::string& key,
                           const std::string& value) {
  if ((!value.empty() && (value[0] == '"' || value[0] == '{')) ||
      key == "os") {
    AppendValue(map, key, value);
  } else {
    AppendValue(map, key, "\"" + absl::CEscape(value) + "\"");
  }
}

void ToolLogProtoMapInsert(ToolLogProtoMap* map, const std::string& key,
                           long long value) {
  AppendValue(map, key, std::to_string(value));
}

bool IsTimeToSyslog(const std::string& name, int interval_seconds) {
  char directory[64];
  snprintf(directory, sizeof(directory), "/tmp/initquillon_syslog_dir.%d",
           static_cast<int>(getuid()));
  return base::internal::IsTimeToSyslogInDirectory(directory, name,
                                                   interval_seconds);
}

void SyslogOnStart(const ToolLogProtoMap&) {}

void SyslogOnStartWithRateLimit(const ToolLogProtoMap&, int) {}

void SyslogOnStart(const char* log_path, const char* language) {
  ToolLogProtoMap fields;
  ToolLogProtoMapInsert(&fields, "log_path", log_path == nullptr ? "" : log_path);
  ToolLogProtoMapInsert(&fields, "language", language == nullptr ? "" : language);
  SyslogOnStart(fields);
}

namespace base {
namespace internal {

bool SendUnixSocketMessage(const std::string& path, const char* message,
                           bool retry) {
  if (path.size() > kMaxSocketPath) return false;
  sockaddr_un address;
  memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, path.data(), path.size());
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  const socklen_t address_length = static_cast<socklen_t>(path.size() + 2);

  int fd = -1;
  int type = 0;
  for (int candidate : {SOCK_DGRAM, SOCK_STREAM}) {
    fd = socket(AF_UNIX, candidate, 0);
    if (fd < 0) continue;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address),
                address_length) == 0) {
      type = candidate;
      break;
    }
    close(fd);
    fd = -1;
  }
  if (fd < 0) return false;

  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const size_t length = strlen(message) + (type == SOCK_STREAM ? 1 : 0);
  size_t sent = 0;
  while (sent < length) {
    const ssize_t result =
        send(fd, message + sent, length - sent, MSG_NOSIGNAL);
    if (result < 0 && errno == EINTR && retry) continue;
    if (result <= 0) break;
    sent += static_cast<size_t>(result);
  }
  close(fd);
  return true;
}

ToolLogProtoMap AddDefaultsToProtoMap(const ToolLogProtoMap& fields) {
  ToolLogProtoMap defaults;
  char host[1024] = {};
  gethostname(host, sizeof(host));
  host[sizeof(host) - 1] = '\0';
  ToolLogProtoMapInsert(&defaults, "host_name", std::string(host));
  ToolLogProtoMapInsert(&defaults, "log_timestamp",
                        static_cast<long long>(time(nullptr)));
  ToolLogProtoMapInsert(&defaults, "uid", static_cast<long long>(getuid()));
  ToolLogProtoMapInsert(&defaults, "language", std::string(kLanguageTag));
  ToolLogProtoMapInsert(&defaults, "tool_type", std::string("cmdline"));
  ToolLogProtoMapInsert(&defaults, "logger",
                        std::string("syslog_") + kLanguageTag);
  ToolLogProtoMapInsert(&defaults, "os", std::string("LINUX"));

  ToolLogProtoMap result = fields;
  for (auto& field : defaults) {
    if (fields.count(field.first) == 0) result.insert(std::move(field));
  }
  return result;
}

std::string GetToolLogProtoString(const ToolLogProtoMap& fields) {
  std::string text;
  for (const auto& field : fields) {
    for (const std::string& value : field.second) {
      text.append(" ").append(field.first).append(":").append(value);
    }
  }
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

bool IsTimeToSyslogInDirectory(const std::string& directory,
                               const std::string& name, int interval_seconds) {
  char marker[320];
  const int written = snprintf(marker, sizeof(marker), "%s/%s",
                               directory.c_str(), name.c_str());
  if (written < 0) return false;
  // The name cannot leave the directory or name anything but a plain file.
  const size_t used =
      std::min(static_cast<size_t>(written), sizeof(marker) - 1);
  for (size_t i = std::min(directory.size() + 1, used); i < used; ++i) {
    const unsigned char c = static_cast<unsigned char>(marker[i]);
    if (!isalnum(c) && !isspace(c) && c != '-' && c != '.') marker[i] = '_';
  }

  mkdir(directory.c_str(), 0700);
  struct stat info;
  if (lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != getuid() || (info.st_mode & 0777) != 0700) {
    return false;
  }
  if (stat(marker, &info) == 0 &&
      info.st_mtime >= time(nullptr) - interval_seconds) {
    return false;
  }
  const int fd = open(marker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  return close(fd) == 0;
}

}  // namespace internal
}  // namespace base
