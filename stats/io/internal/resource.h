// The process's resource limits as exported variables, read afresh at
// every listing.
#ifndef STATS_IO_INTERNAL_RESOURCE_H_
#define STATS_IO_INTERNAL_RESOURCE_H_

// Registers, for the life of the process, an exporter that adds the soft
// and hard limit of each resource ("rlimit-...-current", "-maximum") and
// "rlimit-infinity". An unlimited resource shows as -1 on Linux.
void ResourceLimitExportVariables();

// A hook for further process-wide variables; there are none.
void SetupOtherGlobalExportedVariables();

#endif  // STATS_IO_INTERNAL_RESOURCE_H_
