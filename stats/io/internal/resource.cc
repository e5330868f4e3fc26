#include "stats/io/internal/resource.h"

#include <sys/resource.h>

#include <cstdint>
#include <limits>

#include "absl/log/log.h"
#include "base/callback.h"
#include "stats/io/internal/exporter.h"
#include "stats/io/internal/expvar.h"

namespace {

struct ResourceLimitRow {
  int resource;
  const char* current_name;
  const char* maximum_name;
  const char* docstring;
};

const ResourceLimitRow kResourceLimitRows[] = {
    {RLIMIT_AS, "rlimit-virtual-memory-bytes-current",
     "rlimit-virtual-memory-bytes-maximum",
     EV_DOC("(bytes) Maximum size of this process's virtual memory.")},
    {RLIMIT_CORE, "rlimit-core-file-bytes-current",
     "rlimit-core-file-bytes-maximum",
     EV_DOC("(bytes) Maximum size of core file.")},
    {RLIMIT_CPU, "rlimit-cpu-seconds-current", "rlimit-cpu-seconds-maximum",
     EV_DOC("(seconds) CPU time limit.")},
    {RLIMIT_DATA, "rlimit-data-segment-bytes-current",
     "rlimit-data-segment-bytes-maximum",
     EV_DOC("(bytes) Maximum size of this process's data segment.")},
    {RLIMIT_FSIZE, "rlimit-file-size-bytes-current",
     "rlimit-file-size-bytes-maximum",
     EV_DOC("(bytes) Maximum size of files that this process may create.")},
    {RLIMIT_MEMLOCK, "rlimit-memory-lock-bytes-current",
     "rlimit-memory-lock-bytes-maximum",
     EV_DOC("(bytes) Maximum memory that may be locked into RAM.")},
    {RLIMIT_NOFILE, "rlimit-open-files-current", "rlimit-open-files-maximum",
     EV_DOC("Maximum number of files that can be opened by this process.")},
    {RLIMIT_NPROC, "rlimit-processes-for-user-current",
     "rlimit-processes-for-user-maximum",
     EV_DOC("Maximum number of processes that can be created by this user.")},
    {RLIMIT_RSS, "rlimit-resident-set-size-bytes-current",
     "rlimit-resident-set-size-bytes-maximum",
     EV_DOC("(pages) Maximum number of virtual pages that may be resident in "
            "RAM for this process.")},
    {RLIMIT_STACK, "rlimit-stack-size-bytes-current",
     "rlimit-stack-size-bytes-maximum",
     EV_DOC("(bytes) Maximum size of the process stack.")},
};

void ResourceLimitExporter(expvar::ListProto* list) {
  for (const ResourceLimitRow& row : kResourceLimitRows) {
    struct rlimit limit;
    // A failed query exports nothing for the row.
    if (getrlimit(row.resource, &limit) != 0) {
      VLOG(1) << "getrlimit failed for " << row.current_name;
      continue;
    }
    expvar::AddInt(row.current_name, static_cast<int64_t>(limit.rlim_cur), list,
                   row.docstring);
    expvar::AddInt(row.maximum_name, static_cast<int64_t>(limit.rlim_max), list,
                   row.docstring);
  }
  expvar::AddInt("rlimit-infinity", std::numeric_limits<int64_t>::max(), list,
                 EV_DOC("Value of infinity, for an rlimit"));
}

}  // namespace

void ResourceLimitExportVariables() {
  // Qualified: argument-dependent lookup would also find protobuf's
  // NewPermanentCallback, through the base class of ListProto.
  expvar::RegisterExporter(::NewPermanentCallback(&ResourceLimitExporter));
}

void SetupOtherGlobalExportedVariables() {}
