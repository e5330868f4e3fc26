// Reporting a tool invocation to the local system log: a sender to a
// Unix-domain socket, a one-line tool-log record in protocol-buffer text
// form, and a rate limiter on marker files. The start-up reports do
// nothing on this platform.
#ifndef BASE_SYSLOG_UTIL_H_
#define BASE_SYSLOG_UTIL_H_

#include <map>
#include <string>
#include <vector>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(std::string, syslog_util_log_sockaddr);

// Field name to its values, already in text-format syntax.
using ToolLogProtoMap = std::map<std::string, std::vector<std::string>>;

// Sends `message` to the --syslog_util_log_sockaddr socket.
bool SendSyslog(const char* message, bool retry);

// A string value is quoted and C-escaped unless it already starts with a
// double quote or "{" (or the key is "os", an enumeration name).
void ToolLogProtoMapInsert(ToolLogProtoMap* map, const std::string& key,
                           const std::string& value);
void ToolLogProtoMapInsert(ToolLogProtoMap* map, const std::string& key,
                           long long value);

// True at most once per `interval_seconds` for a name (per user), by the
// time of a marker file under /tmp/initquillon_syslog_dir.<uid>.
bool IsTimeToSyslog(const std::string& name, int interval_seconds);

void SyslogOnStart(const ToolLogProtoMap& fields);
void SyslogOnStartWithRateLimit(const ToolLogProtoMap& fields,
                                int interval_seconds);
void SyslogOnStart(const char* log_path, const char* language);

namespace base {
namespace internal {

// Whether a socket at `path` ("@name" for the abstract namespace) could be
// connected, datagram first, then stream (which also gets the NUL). Not
// whether the message arrived.
bool SendUnixSocketMessage(const std::string& path, const char* message,
                           bool retry);

// The caller's fields plus each default field they do not name.
ToolLogProtoMap AddDefaultsToProtoMap(const ToolLogProtoMap& fields);

// " name:value" per value in name order, on one line.
std::string GetToolLogProtoString(const ToolLogProtoMap& fields);

// IsTimeToSyslog with another marker directory.
bool IsTimeToSyslogInDirectory(const std::string& directory,
                               const std::string& name, int interval_seconds);

}  // namespace internal
}  // namespace base

#endif  // BASE_SYSLOG_UTIL_H_
