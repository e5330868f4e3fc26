// The service registry: a process-wide dependency-injection container. A
// host application may register one bindings module; library code then
// asks for services by API record and scope tags. Bindings are made
// lazily, per API, on first look-up; instances are memoized in scopes, one
// per tag set. Nothing in the framework registers a module, so optional
// and multi-bound look-ups answer nothing (no instance, an empty list).
#ifndef SHARED_SERVICEREGISTRY_SOURCE_SRL_REGISTRY_H_
#define SHARED_SERVICEREGISTRY_SOURCE_SRL_REGISTRY_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_implementation.h"
#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_registration_data.h"
#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

class VANTRx_SRLMemoizingScope;
class VANTRx_SRLUnfairLock;
struct VANTRx_SRLRegistryIvars;

// Told when scopes go away (an account signed out), with weak references
// to the instances they held.
class SRLScopeLifecycleDelegate {
 public:
  virtual ~SRLScopeLifecycleDelegate() = default;
  // `serviceInstances` is null when no delegate was set as the removal
  // began.
  virtual void didRemoveScopesWithTag(
      const SRLScopeTagPtr& tag,
      const std::vector<std::weak_ptr<platform::TypedObject>>* serviceInstances) = 0;
};

class VANTRx_SRLRegistry : public platform::Describable {
 public:
  using Instances = std::vector<SRLServiceInstance>;

  // The process-wide registry, made on first use and never destroyed.
  static VANTRx_SRLRegistry& sharedInstance();
  // A new, empty registry.
  static std::unique_ptr<VANTRx_SRLRegistry> initPrivate();
  ~VANTRx_SRLRegistry() override;
  VANTRx_SRLRegistry(const VANTRx_SRLRegistry&) = delete;
  VANTRx_SRLRegistry& operator=(const VANTRx_SRLRegistry&) = delete;

  // Once, before any look-up and without the lock; a second module stops
  // the process.
  void internalRegisterBindings(const _SRLBindingsRegistrationData* module);

  // Look-ups. None of them runs a factory under the registry lock.
  SRLServiceInstance internalService(const _SRLAPIRegistrationData* api,
                                     SRLScopeTagSet scopeTags);
  SRLServiceInstance internalOptionalService(const _SRLAPIRegistrationData* api,
                                             SRLScopeTagSet scopeTags);
  absl::optional<Instances> internalMultiBoundService(
      const _SRLAPIRegistrationData* api, SRLScopeTagSet scopeTags);
  // Single-bound APIs only.
  bool internalHasImplementationForService(const _SRLAPIRegistrationData* api);

  // Caller holds the lock.
  VANTRx_SRLImplementation::Ptr implementationForSingleBoundService(
      const _SRLAPIRegistrationData* api);
  // Caller holds the lock. Whether the module has an entry for `api` (then
  // registered).
  bool lazilyRegisterBindingsForAPI(const _SRLAPIRegistrationData* api);
  // The module's entry for `api`, or null.
  const _SRLBindingRegistrationData* registrationDataForAPI(
      const _SRLAPIRegistrationData* api) const;
  // Caller holds the lock (asserted).
  void registerBindings(const _SRLBindingRegistrationData& binding);
  // Bind under the lock, so that look-ups on other threads see whole
  // bindings; not while holding it.
  void internalRegisterServiceAPI(const _SRLAPIRegistrationData* api,
                                  const VANTRx_SRLImplementation::Ptr& impl);
  void internalRegisterImplementationForSingleboundAPI(
      const VANTRx_SRLImplementation::Ptr& impl,
      const _SRLAPIRegistrationData* api, bool allowOverridingExistingBinding);
  void internalRegisterImplementationForMultiboundAPI(
      const VANTRx_SRLImplementation::Ptr& impl,
      const _SRLAPIRegistrationData* api);

  // The module's API record of that identifier; no text is reported.
  const _SRLAPIRegistrationData* apiIdentifierFromString(
      absl::optional<absl::string_view> identifier);
  // Caller holds the lock (asserted). The module's API named by that
  // interface alone.
  const _SRLAPIRegistrationData* apiIdentifierForProtocol(
      const platform::ComponentProtocol& protocol);

  // Look-ups by identifier text, for a test driver in another process.
  SRLServiceInstance td_internalService(
      absl::string_view identifier,
      const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags);
  SRLServiceInstance td_internalOptionalService(
      absl::string_view identifier,
      const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags);
  absl::optional<Instances> td_internalMultiBoundService(
      absl::string_view identifier,
      const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags);
  bool td_internalHasImplementationForService(absl::string_view identifier);

  // For callers of the operations whose caller holds the lock.
  VANTRx_SRLUnfairLock* lock();
  std::string description() const override;
  // A registry with the same bindings and module, and no scopes.
  std::unique_ptr<VANTRx_SRLRegistry> mutableCopy() const;

  // Scopes.
  // The scope of `tags`, made on first use.
  std::shared_ptr<VANTRx_SRLMemoizingScope> scopeWithTags(SRLScopeTagSet tags);
  // Removes every scope whose tag set holds `tag`; its instances are
  // released outside the lock, then the delegate is told.
  void removeScopesWithTag(const SRLScopeTagPtr& tag);
  void removeScopeWithAccountID(const std::shared_ptr<const SRLAccountID>& accountID);
  // The implementation's configuration object, made once per registry.
  SRLServiceInstance internalImplementationConfigForIdentifier(
      const _SRLImplementationRegistrationData* identifier);
  // The factory callback of an implementation: masks the tags to its scope
  // kinds and makes a new instance (lifetime 1) or the one memoized in the
  // shared registry's scope of the masked tags.
  VANTRx_SRLImplementation::FactoryBlock scopedBlockForFactory(
      SRLFactoryFunction factory,
      const _SRLImplementationRegistrationData* implementationIdentifier,
      SRLScopeType apiScope, SRLScopeType implScope, uint64_t lifetime);

  VANTRx_SRLMemoizingScope& configScope() { return *config_scope_; }
  std::shared_ptr<SRLScopeLifecycleDelegate> scopeLifecycleDelegate() const;
  void setScopeLifecycleDelegate(std::weak_ptr<SRLScopeLifecycleDelegate> delegate);

 private:
  VANTRx_SRLRegistry();
  uint8_t registrationState() const;
  // The binding operations above, with the lock held (asserted).
  void RegisterServiceAPILocked(const _SRLAPIRegistrationData* api,
                                const VANTRx_SRLImplementation::Ptr& impl);
  void RegisterSingleboundLocked(const VANTRx_SRLImplementation::Ptr& impl,
                                 const _SRLAPIRegistrationData* api,
                                 bool allowOverridingExistingBinding);
  void RegisterMultiboundLocked(const VANTRx_SRLImplementation::Ptr& impl,
                                const _SRLAPIRegistrationData* api);
  // The required or optional look-up.
  SRLServiceInstance SingleBoundService(const _SRLAPIRegistrationData* api,
                                        const SRLScopeTagSet& scopeTags, bool required);
  SRLServiceInstance TdSingleBoundService(
      absl::string_view identifier,
      const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags, bool required);

  const std::unique_ptr<VANTRx_SRLRegistryIvars> ivars_;
  const std::unique_ptr<VANTRx_SRLMemoizingScope> config_scope_;
  mutable std::mutex delegate_mutex_;
  std::weak_ptr<SRLScopeLifecycleDelegate> scope_lifecycle_delegate_;
};

// The shared registry, as injector functions reach it.
VANTRx_SRLRegistry* VANTRx_SRLRegistrySharedInstanceForProviders();

#endif  // SHARED_SERVICEREGISTRY_SOURCE_SRL_REGISTRY_H_
