// The registry's signpost log. This platform has no signposts: the log
// names its subsystem and category and records nothing.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_SIGNPOST_LOG_H_
#define SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_SIGNPOST_LOG_H_

struct VANTRx_SRLSignpostLogObject {
  const char* subsystem;
  const char* category;
  bool signpostsEnabled() const { return false; }
};

// One object for the whole process.
const VANTRx_SRLSignpostLogObject& VANTRx_SRLSignpostLog();

#endif  // SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_SIGNPOST_LOG_H_
