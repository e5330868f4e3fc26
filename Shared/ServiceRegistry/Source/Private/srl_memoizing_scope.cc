#include "Shared/ServiceRegistry/Source/Private/srl_memoizing_scope.h"

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"
#include "absl/log/check.h"

VANTRx_SRLMemoizingScope::VANTRx_SRLMemoizingScope() {
  instances_.max_load_factor(1.0);
  creation_locks_.max_load_factor(1.0);
}

VANTRx_SRLMemoizingScope::Instance VANTRx_SRLMemoizingScope::instanceForIdentifier(
    const _SRLImplementationRegistrationData* identifier,
    const FactoryBlock& factoryBlock) {
  std::unique_lock<VANTRx_SRLUnfairLock> scope_lock(lock_);
  auto found = instances_.find(identifier);
  if (found != instances_.end()) return found->second;

  auto creating = creation_locks_.find(identifier);
  if (creating != creation_locks_.end()) {
    // Another thread is making it: wait until it is done.
    const std::shared_ptr<std::mutex> creation_lock = creating->second;
    scope_lock.unlock();
    creation_lock->lock();
    creation_lock->unlock();
    scope_lock.lock();
    found = instances_.find(identifier);
    if (found != instances_.end()) return found->second;
    scope_lock.unlock();
    SRL_REPORT("We blocked waiting on instance creation but no instance was created.");
    return nullptr;
  }

  const auto creation_lock = std::make_shared<std::mutex>();
  creation_locks_.emplace(identifier, creation_lock);
  // No other thread can reach the new lock before the scope lock is
  // released, so taking it cannot wait. A try-lock says so: the only
  // blocking order stays creation lock, then scope lock (the deadlock
  // detector of the thread sanitizer reported the blocking form).
  std::unique_lock<std::mutex> creating_now(*creation_lock, std::try_to_lock);
  CHECK(creating_now.owns_lock());
  scope_lock.unlock();
  Instance instance = factoryBlock ? factoryBlock() : nullptr;
  scope_lock.lock();
  instances_[identifier] = instance;
  creation_locks_.erase(identifier);
  scope_lock.unlock();
  creating_now.unlock();
  return instance;
}

std::vector<VANTRx_SRLMemoizingScope::Instance>
VANTRx_SRLMemoizingScope::instances() {
  std::lock_guard<VANTRx_SRLUnfairLock> scope_lock(lock_);
  std::vector<Instance> instances;
  instances.reserve(instances_.size());
  for (const auto& entry : instances_) {
    if (entry.second != nullptr) instances.push_back(entry.second);
  }
  return instances;
}
