// One scope of service instances: each implementation's instance is made
// once per scope, however many threads ask at the same time.
#ifndef SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_MEMOIZING_SCOPE_H_
#define SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_MEMOIZING_SCOPE_H_

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Shared/ServiceRegistry/Source/Private/srl_unfair_lock.h"
#include "platform/type_registry/type_registry.h"

struct _SRLImplementationRegistrationData;

class VANTRx_SRLMemoizingScope {
 public:
  using Instance = std::shared_ptr<platform::TypedObject>;
  using FactoryBlock = std::function<Instance()>;

  VANTRx_SRLMemoizingScope();
  VANTRx_SRLMemoizingScope(const VANTRx_SRLMemoizingScope&) = delete;
  VANTRx_SRLMemoizingScope& operator=(const VANTRx_SRLMemoizingScope&) = delete;

  // The instance kept for `identifier`, else the factory's (kept, even
  // when it is nothing: the factory is not asked again). Concurrent callers
  // for one identifier wait for the first one's factory. The factory must
  // not ask this scope for its own identifier.
  Instance instanceForIdentifier(const _SRLImplementationRegistrationData* identifier,
                                 const FactoryBlock& factoryBlock);
  // The instances kept, without the identifiers whose factory gave nothing.
  std::vector<Instance> instances();

 private:
  VANTRx_SRLUnfairLock lock_;
  std::unordered_map<const _SRLImplementationRegistrationData*, Instance>
      instances_;
  // Present only while that identifier's instance is being made.
  std::unordered_map<const _SRLImplementationRegistrationData*,
                     std::shared_ptr<std::mutex>>
      creation_locks_;
};

#endif  // SHARED_SERVICEREGISTRY_SOURCE_PRIVATE_SRL_MEMOIZING_SCOPE_H_
