#include "Shared/ServiceRegistry/Source/srl_registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Shared/ServiceRegistry/Source/Private/srl_memoizing_scope.h"
#include "Shared/ServiceRegistry/Source/Private/srl_report.h"
#include "Shared/ServiceRegistry/Source/Private/srl_signpost_log.h"
#include "Shared/ServiceRegistry/Source/Private/srl_unfair_lock.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"

namespace {

constexpr uint8_t kNotRegistered = 0;
constexpr uint8_t kRegistering = 1;
constexpr uint8_t kRegistered = 2;

constexpr char kNilApiMessage[] = "|apiIdentifier| cannot be nil!";
constexpr char kBeforeRegistrationMessage[] =
    "A service injector was called prior to service bindings being registered. "
    "Service injectors may not be called prior to `main()`.\n\nService: %s";
constexpr char kMissingTagSetMessage[] = "Missing tag set for service:\n%@.";
constexpr char kUnknownApiMessage[] = "Unknown API %@";

using ImplementationSet =
    std::unordered_set<VANTRx_SRLImplementation::Ptr, SRLImplementationHasher,
                       SRLImplementationEqual>;

absl::string_view Identifier(const _SRLAPIRegistrationData* api) {
  return absl::string_view(api->identifier, api->identifierLength);
}

// The factory, bracketed by a signpost interval where the platform has
// signposts (this one has none).
SRLServiceInstance CallFactory(SRLFactoryFunction factory,
                               const SRLScopeTagSet& tags) {
  (void)VANTRx_SRLSignpostLog();
  return factory == nullptr ? nullptr : factory(tags);
}

}  // namespace

struct VANTRx_SRLRegistryIvars {
  VANTRx_SRLRegistryIvars() {
    singleBound.max_load_factor(1.0);
    multiBound.max_load_factor(1.0);
    scopes.max_load_factor(1.0);
    configurationFactories.max_load_factor(1.0);
  }

  // An entry without implementation: looked up, nothing bound.
  std::unordered_map<const _SRLAPIRegistrationData*, VANTRx_SRLImplementation::Ptr>
      singleBound;
  std::unordered_map<const _SRLAPIRegistrationData*, ImplementationSet> multiBound;
  std::unordered_map<SRLScopeTagSet, std::shared_ptr<VANTRx_SRLMemoizingScope>,
                     SRLScopeTagSetHasher, SRLScopeTagSetEqual>
      scopes;
  absl::optional<_SRLBindingsRegistrationData> module;
  // Written only while the module is registered; read without the lock.
  SRLConfigurationFactoryMap configurationFactories;
  std::atomic<uint8_t> registrationState{kNotRegistered};
  VANTRx_SRLUnfairLock lock;
};

VANTRx_SRLRegistry::VANTRx_SRLRegistry()
    : ivars_(std::make_unique<VANTRx_SRLRegistryIvars>()),
      config_scope_(std::make_unique<VANTRx_SRLMemoizingScope>()) {}

// Destroyed at once on any thread: nothing in the state needs the main
// thread.
VANTRx_SRLRegistry::~VANTRx_SRLRegistry() = default;

VANTRx_SRLRegistry& VANTRx_SRLRegistry::sharedInstance() {
  static VANTRx_SRLRegistry* const shared = initPrivate().release();
  return *shared;
}

VANTRx_SRLRegistry* VANTRx_SRLRegistrySharedInstanceForProviders() {
  return &VANTRx_SRLRegistry::sharedInstance();
}

std::unique_ptr<VANTRx_SRLRegistry> VANTRx_SRLRegistry::initPrivate() {
  return std::unique_ptr<VANTRx_SRLRegistry>(new VANTRx_SRLRegistry());
}

uint8_t VANTRx_SRLRegistry::registrationState() const {
  return ivars_->registrationState.load(std::memory_order_acquire);
}

VANTRx_SRLUnfairLock* VANTRx_SRLRegistry::lock() { return &ivars_->lock; }

void VANTRx_SRLRegistry::internalRegisterBindings(
    const _SRLBindingsRegistrationData* module) {
  if (registrationState() != kNotRegistered) {
    SRL_REPORT_AND_ABORT(
        "Trying to register bindings module data twice. This is likely caused "
        "by loading multiple bindings modules in the same app or test.");
  }
  ivars_->registrationState.store(kRegistering, std::memory_order_release);
  if (module != nullptr) {
    ivars_->configurationFactories = module->configurationFactoryBuilder != nullptr
                                         ? module->configurationFactoryBuilder()
                                         : SRLConfigurationFactoryMap();
    ivars_->configurationFactories.max_load_factor(1.0);
    ivars_->module = *module;
  }
  ivars_->registrationState.store(kRegistered, std::memory_order_release);
}

const _SRLBindingRegistrationData* VANTRx_SRLRegistry::registrationDataForAPI(
    const _SRLAPIRegistrationData* api) const {
  if (api == nullptr || !ivars_->module) return nullptr;
  const absl::string_view key = Identifier(api);
  // Sorted by length, then bytes.
  auto before = [](const _SRLBindingRegistrationData& entry, absl::string_view key) {
    const absl::string_view id = Identifier(entry.api);
    if (id.size() != key.size()) return id.size() < key.size();
    return std::memcmp(id.data(), key.data(), id.size()) < 0;
  };
  const _SRLBindingRegistrationData* end = ivars_->module->bindingsEnd;
  const _SRLBindingRegistrationData* found =
      std::lower_bound(ivars_->module->bindingsBegin, end, key, before);
  if (found == end || Identifier(found->api) != key) return nullptr;
  return found;
}

bool VANTRx_SRLRegistry::lazilyRegisterBindingsForAPI(
    const _SRLAPIRegistrationData* api) {
  const _SRLBindingRegistrationData* binding = registrationDataForAPI(api);
  if (binding == nullptr) return false;
  registerBindings(*binding);
  return true;
}

void VANTRx_SRLRegistry::registerBindings(const _SRLBindingRegistrationData& binding) {
  ivars_->lock.AssertOwned();
  const _SRLAPIRegistrationData* api = binding.api;
  if (binding.implementations == nullptr || binding.implementations[0] == nullptr) {
    // Bound to nothing: later look-ups need not search the module again.
    if (api->multiBound) {
      ivars_->multiBound.emplace(api, ImplementationSet());
    } else {
      ivars_->singleBound.emplace(api, nullptr);
    }
    return;
  }
  for (const _SRLImplementationRegistrationData* const* record =
           binding.implementations;
       *record != nullptr; ++record) {
    const _SRLImplementationRegistrationData* impl = *record;
    VANTRx_SRLImplementationConfiguration::Ptr configuration;
    if (impl->hasConfiguration) {
      configuration =
          VANTRx_SRLImplementationConfiguration::initWithConfigurationInstanceType(
              VANTRx_SRLImplementationRegistrationDataConfigInstanceType(impl),
              impl->configurationRequired);
    }
    SRLInstanceType::Ptr instance_type =
        VANTRx_SRLImplementationRegistrationDataInstanceType(impl);
    VANTRx_SRLImplementation::FactoryBlock factory = scopedBlockForFactory(
        impl->factory, impl, api->scopeType, impl->scopeType, impl->lifetime);
    RegisterServiceAPILocked(
        api, VANTRx_SRLImplementation::initWithInstanceType(
                 std::move(instance_type), impl->lifetime, impl->scopeType,
                 std::move(factory), std::move(configuration)));
  }
}

void VANTRx_SRLRegistry::internalRegisterServiceAPI(
    const _SRLAPIRegistrationData* api, const VANTRx_SRLImplementation::Ptr& impl) {
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  RegisterServiceAPILocked(api, impl);
}

void VANTRx_SRLRegistry::internalRegisterImplementationForSingleboundAPI(
    const VANTRx_SRLImplementation::Ptr& impl, const _SRLAPIRegistrationData* api,
    bool allowOverridingExistingBinding) {
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  RegisterSingleboundLocked(impl, api, allowOverridingExistingBinding);
}

void VANTRx_SRLRegistry::internalRegisterImplementationForMultiboundAPI(
    const VANTRx_SRLImplementation::Ptr& impl, const _SRLAPIRegistrationData* api) {
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  RegisterMultiboundLocked(impl, api);
}

void VANTRx_SRLRegistry::RegisterServiceAPILocked(const _SRLAPIRegistrationData* api,
                                                  const VANTRx_SRLImplementation::Ptr& impl) {
  ivars_->lock.AssertOwned();
  if (api == nullptr) {
    SRL_REPORT("apiData cannot be nil!");
    return;
  }
  if (impl == nullptr) {
    SRL_REPORT("implMetadata cannot be nil!");
    return;
  }
  if (auto* class_type =
          dynamic_cast<const VANTRx_SRLClassType*>(impl->instanceType().get())) {
    SRLInstanceType::Ptr api_type = VANTRx_SRLAPIRegistrationDataInstanceType(api);
    if (api_type == nullptr ||
        !api_type->doesRepresentSupertypeOfClass(class_type->concreteClass())) {
      SRL_REPORT("Implementation %@ should conform to %@", impl->instanceType(),
                 api_type);
      return;
    }
  }
  if ((api->scopeType & impl->scopeType()) != impl->scopeType()) {
    SRL_REPORT(
        "Cannot bind a implementation to APIs that require a superset of "
        "scopes:\nImplementation: %@,\nService API: %s",
        impl, Identifier(api));
    return;
  }
  if (api->multiBound) {
    RegisterMultiboundLocked(impl, api);
  } else {
    RegisterSingleboundLocked(impl, api, false);
  }
}

void VANTRx_SRLRegistry::RegisterSingleboundLocked(const VANTRx_SRLImplementation::Ptr& impl,
                                                   const _SRLAPIRegistrationData* api,
                                                   bool allowOverridingExistingBinding) {
  ivars_->lock.AssertOwned();
  if (api == nullptr) {
    SRL_REPORT("apiData cannot be nil!");
    return;
  }
  if (api->multiBound) {
    SRL_REPORT("Incorrect binding type for %s", Identifier(api));
    return;
  }
  VANTRx_SRLImplementation::Ptr& bound = ivars_->singleBound[api];
  if (bound != nullptr && !allowOverridingExistingBinding) {
    SRL_REPORT(
        "Service API is already registered\nService API: %s\nExisting binding "
        "implementation: %@\nNew binding implementation: %@",
        Identifier(api), bound, impl);
    return;
  }
  bound = impl;
}

void VANTRx_SRLRegistry::RegisterMultiboundLocked(const VANTRx_SRLImplementation::Ptr& impl,
                                                  const _SRLAPIRegistrationData* api) {
  ivars_->lock.AssertOwned();
  if (api == nullptr) {
    SRL_REPORT("apiData cannot be nil!");
    return;
  }
  if (!api->multiBound) {
    SRL_REPORT("Incorrect binding type for %s", Identifier(api));
    return;
  }
  ivars_->multiBound[api].insert(impl);
}

VANTRx_SRLImplementation::Ptr VANTRx_SRLRegistry::implementationForSingleBoundService(
    const _SRLAPIRegistrationData* api) {
  if (api == nullptr) {
    SRL_REPORT(kNilApiMessage);
    return nullptr;
  }
  auto found = ivars_->singleBound.find(api);
  if (found != ivars_->singleBound.end()) return found->second;
  if (!lazilyRegisterBindingsForAPI(api)) return nullptr;
  // A multi-bound API never gets a single-bound entry.
  if (api->multiBound) return nullptr;
  return ivars_->singleBound[api];
}

SRLServiceInstance VANTRx_SRLRegistry::internalService(
    const _SRLAPIRegistrationData* api, SRLScopeTagSet scopeTags) {
  return SingleBoundService(api, scopeTags, /*required=*/true);
}

SRLServiceInstance VANTRx_SRLRegistry::internalOptionalService(
    const _SRLAPIRegistrationData* api, SRLScopeTagSet scopeTags) {
  return SingleBoundService(api, scopeTags, /*required=*/false);
}

SRLServiceInstance VANTRx_SRLRegistry::SingleBoundService(
    const _SRLAPIRegistrationData* api, const SRLScopeTagSet& scopeTags,
    bool required) {
  if (api == nullptr) {
    SRL_REPORT(kNilApiMessage);
    return nullptr;
  }
  std::unique_lock<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  VANTRx_SRLImplementation::Ptr impl = implementationForSingleBoundService(api);
  if (impl == nullptr || !impl->factoryBlock()) {
    const uint8_t state = registrationState();
    lock.unlock();
    // Optional look-ups are silent, except while the module is being
    // registered.
    if (required && state == kRegistered) {
      SRL_REPORT("No binding was found for required, single-bound service: %s",
                 Identifier(api));
    } else if (required || state == kRegistering) {
      SRL_REPORT(kBeforeRegistrationMessage, Identifier(api));
    }
    return nullptr;
  }
  lock.unlock();
  SRLServiceInstance instance = impl->factoryBlock()(scopeTags);
  if (instance == nullptr && required) {
    SRL_REPORT(
        "Implementation of %@, bound to required service %s, returned "
        "nil.\nImplementation metadata: %@",
        impl->instanceType(), Identifier(api), impl);
  }
  return instance;
}

absl::optional<VANTRx_SRLRegistry::Instances>
VANTRx_SRLRegistry::internalMultiBoundService(const _SRLAPIRegistrationData* api,
                                              SRLScopeTagSet scopeTags) {
  if (api == nullptr) {
    SRL_REPORT(kNilApiMessage);
    return absl::nullopt;
  }
  std::unique_lock<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  auto found = ivars_->multiBound.find(api);
  if (found == ivars_->multiBound.end() && lazilyRegisterBindingsForAPI(api)) {
    found = ivars_->multiBound.find(api);
  }
  ImplementationSet implementations;
  if (found != ivars_->multiBound.end()) {
    implementations = found->second;
  } else if (registrationState() == kRegistering) {
    lock.unlock();
    SRL_REPORT(kBeforeRegistrationMessage, Identifier(api));
    return absl::nullopt;
  }
  lock.unlock();

  Instances instances;
  instances.reserve(implementations.size());
  for (const VANTRx_SRLImplementation::Ptr& impl : implementations) {
    SRLServiceInstance instance =
        impl->factoryBlock() ? impl->factoryBlock()(scopeTags) : nullptr;
    if (instance == nullptr) {
      SRL_REPORT(
          "Implementation of %@, bound to multi-bound service %s, returned "
          "nil.\nImplementation metadata: %@",
          impl->instanceType(), Identifier(api), impl);
      continue;
    }
    instances.push_back(std::move(instance));
  }
  return instances;
}

bool VANTRx_SRLRegistry::internalHasImplementationForService(
    const _SRLAPIRegistrationData* api) {
  if (api == nullptr) {
    SRL_REPORT(kNilApiMessage);
    return false;
  }
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  return implementationForSingleBoundService(api) != nullptr;
}

const _SRLAPIRegistrationData* VANTRx_SRLRegistry::apiIdentifierFromString(
    absl::optional<absl::string_view> identifier) {
  if (!identifier) {
    SRL_REPORT("apiIdentifierString must not be nil");
    return nullptr;
  }
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  if (!ivars_->module) return nullptr;
  for (const _SRLBindingRegistrationData* entry = ivars_->module->bindingsBegin;
       entry != ivars_->module->bindingsEnd; ++entry) {
    if (Identifier(entry->api) == *identifier) return entry->api;
  }
  return nullptr;
}

const _SRLAPIRegistrationData* VANTRx_SRLRegistry::apiIdentifierForProtocol(
    const platform::ComponentProtocol& protocol) {
  ivars_->lock.AssertOwned();
  if (!ivars_->module) return nullptr;
  for (const _SRLBindingRegistrationData* entry = ivars_->module->bindingsBegin;
       entry != ivars_->module->bindingsEnd; ++entry) {
    const _SRLAPIRegistrationData* api = entry->api;
    if (api->kind == kSRLTypeKindNames && api->type.names.className == nullptr &&
        api->type.names.protocolName != nullptr &&
        absl::string_view(api->type.names.protocolName) == protocol.name) {
      return api;
    }
  }
  return nullptr;
}

SRLServiceInstance VANTRx_SRLRegistry::td_internalService(
    absl::string_view identifier,
    const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags) {
  return TdSingleBoundService(identifier, scopeTags, /*required=*/true);
}

SRLServiceInstance VANTRx_SRLRegistry::td_internalOptionalService(
    absl::string_view identifier,
    const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags) {
  return TdSingleBoundService(identifier, scopeTags, /*required=*/false);
}

SRLServiceInstance VANTRx_SRLRegistry::TdSingleBoundService(
    absl::string_view identifier,
    const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags, bool required) {
  if (scopeTags == nullptr) {
    SRL_REPORT(kMissingTagSetMessage, identifier);
    return nullptr;
  }
  const _SRLAPIRegistrationData* api = apiIdentifierFromString(identifier);
  if (api == nullptr) {
    if (required) SRL_REPORT(kUnknownApiMessage, identifier);
    return nullptr;
  }
  return SingleBoundService(api, VANTRx_SRLScopeTagSetCreateWithTags(scopeTags->tags()),
                            required);
}

absl::optional<VANTRx_SRLRegistry::Instances>
VANTRx_SRLRegistry::td_internalMultiBoundService(
    absl::string_view identifier,
    const VANTRx_SRLScopeTagSetCodableWrapper* scopeTags) {
  if (scopeTags == nullptr) {
    SRL_REPORT(kMissingTagSetMessage, identifier);
    return absl::nullopt;
  }
  const _SRLAPIRegistrationData* api = apiIdentifierFromString(identifier);
  if (api == nullptr) return Instances();
  return internalMultiBoundService(
      api, VANTRx_SRLScopeTagSetCreateWithTags(scopeTags->tags()));
}

bool VANTRx_SRLRegistry::td_internalHasImplementationForService(
    absl::string_view identifier) {
  const _SRLAPIRegistrationData* api = apiIdentifierFromString(identifier);
  if (api == nullptr) {
    SRL_REPORT(kUnknownApiMessage, identifier);
    return false;
  }
  return internalHasImplementationForService(api);
}

std::unique_ptr<VANTRx_SRLRegistry> VANTRx_SRLRegistry::mutableCopy() const {
  std::unique_ptr<VANTRx_SRLRegistry> copy = initPrivate();
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  copy->ivars_->singleBound = ivars_->singleBound;
  copy->ivars_->configurationFactories = ivars_->configurationFactories;
  copy->ivars_->module = ivars_->module;
  copy->ivars_->registrationState.store(registrationState());
  for (const auto& entry : ivars_->multiBound) {
    copy->ivars_->multiBound.emplace(entry.first, entry.second);
  }
  return copy;
}

std::string VANTRx_SRLRegistry::description() const {
  // As the platform prints a dictionary and a set, keys in order.
  std::map<std::string, std::string> single;
  std::map<std::string, std::string> multi;
  {
    std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
    for (const auto& entry : ivars_->singleBound) {
      single[std::string(Identifier(entry.first))] =
          entry.second == nullptr ? "<null>" : entry.second->description();
    }
    for (const auto& entry : ivars_->multiBound) {
      std::string set = "{(";
      bool first = true;
      for (const auto& impl : entry.second) {
        absl::StrAppend(&set, first ? "\n    " : ",\n    ", impl->description());
        first = false;
      }
      absl::StrAppend(&set, "\n)}");
      multi[std::string(Identifier(entry.first))] = set;
    }
  }
  auto dictionary = [](const std::map<std::string, std::string>& entries) {
    std::string text = "{\n";
    for (const auto& entry : entries) {
      absl::StrAppend(&text, "    ", entry.first, " = ", entry.second, ";\n");
    }
    return absl::StrCat(text, "}");
  };
  return absl::StrFormat("<VANTRx_SRLRegistry: %p>\nSingle bindings:\n%s\nMulti bindings:\n%s",
                         static_cast<const void*>(this), dictionary(single),
                         dictionary(multi));
}

std::shared_ptr<VANTRx_SRLMemoizingScope> VANTRx_SRLRegistry::scopeWithTags(
    SRLScopeTagSet tags) {
  std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
  auto found = ivars_->scopes.find(tags);
  if (found != ivars_->scopes.end()) return found->second;
  VANTRx_SRLScopeTagSetRetainRefs(tags);
  auto scope = std::make_shared<VANTRx_SRLMemoizingScope>();
  ivars_->scopes.emplace(std::move(tags), scope);
  return scope;
}

void VANTRx_SRLRegistry::removeScopesWithTag(const SRLScopeTagPtr& tag) {
  if (tag == nullptr) {
    SRL_REPORT("tag cannot be nil!");
    return;
  }
  std::vector<std::shared_ptr<VANTRx_SRLMemoizingScope>> removed;
  absl::optional<std::vector<std::weak_ptr<platform::TypedObject>>> instances;
  if (scopeLifecycleDelegate() != nullptr) instances.emplace();
  {
    std::lock_guard<VANTRx_SRLUnfairLock> lock(ivars_->lock);
    for (auto it = ivars_->scopes.begin(); it != ivars_->scopes.end();) {
      if (!VANTRx_SRLScopeTagSetContainsTag(it->first, *tag)) {
        ++it;
        continue;
      }
      VANTRx_SRLScopeTagSetReleaseRefs(it->first);
      removed.push_back(it->second);
      if (instances && scopeLifecycleDelegate() != nullptr) {
        for (const SRLServiceInstance& instance : it->second->instances()) {
          instances->push_back(instance);
        }
      }
      it = ivars_->scopes.erase(it);
    }
  }
  // Scopes and the instances nothing else holds go here, outside the lock.
  removed.clear();
  if (std::shared_ptr<SRLScopeLifecycleDelegate> delegate = scopeLifecycleDelegate()) {
    delegate->didRemoveScopesWithTag(tag, instances ? &*instances : nullptr);
  }
}

void VANTRx_SRLRegistry::removeScopeWithAccountID(
    const std::shared_ptr<const SRLAccountID>& accountID) {
  removeScopesWithTag(accountID);
}

SRLServiceInstance VANTRx_SRLRegistry::internalImplementationConfigForIdentifier(
    const _SRLImplementationRegistrationData* identifier) {
  auto found = ivars_->configurationFactories.find(identifier);
  if (found == ivars_->configurationFactories.end() || !found->second) {
    return nullptr;
  }
  return config_scope_->instanceForIdentifier(identifier, found->second);
}

VANTRx_SRLImplementation::FactoryBlock VANTRx_SRLRegistry::scopedBlockForFactory(
    SRLFactoryFunction factory,
    const _SRLImplementationRegistrationData* implementationIdentifier,
    SRLScopeType apiScope, SRLScopeType implScope, uint64_t lifetime) {
  if (lifetime == kSRLLifetimePerRequest) {
    return [factory, apiScope, implScope](const SRLScopeTagSet& tags) {
      return CallFactory(factory,
                         VANTRx_SRLScopeTagSetMaskingWithScopes(tags, apiScope, implScope));
    };
  }
  return [factory, implementationIdentifier, apiScope,
          implScope](const SRLScopeTagSet& tags) {
    const SRLScopeTagSet masked =
        VANTRx_SRLScopeTagSetMaskingWithScopes(tags, apiScope, implScope);
    // Always the shared registry's scopes, also for a copy.
    return sharedInstance().scopeWithTags(masked)->instanceForIdentifier(
        implementationIdentifier,
        [factory, &masked] { return CallFactory(factory, masked); });
  };
}

std::shared_ptr<SRLScopeLifecycleDelegate> VANTRx_SRLRegistry::scopeLifecycleDelegate()
    const {
  std::lock_guard<std::mutex> lock(delegate_mutex_);
  return scope_lifecycle_delegate_.lock();
}

void VANTRx_SRLRegistry::setScopeLifecycleDelegate(
    std::weak_ptr<SRLScopeLifecycleDelegate> delegate) {
  std::lock_guard<std::mutex> lock(delegate_mutex_);
  scope_lifecycle_delegate_ = std::move(delegate);
}
