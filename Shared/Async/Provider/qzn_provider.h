// Providers: objects that defer a service look-up until it is wanted. The
// generated provider functions they wrap are injector functions.
#ifndef SHARED_ASYNC_PROVIDER_QZN_PROVIDER_H_
#define SHARED_ASYNC_PROVIDER_QZN_PROVIDER_H_

#include <functional>
#include <memory>

#include "Shared/ServiceRegistry/Source/Entities/Metadata/srl_scope_tag_set.h"

using SRLAccountIDPtr = std::shared_ptr<const SRLAccountID>;

class VANTRx_QZNProvider {
 public:
  using Ptr = std::shared_ptr<const VANTRx_QZNProvider>;
  using Block = std::function<std::shared_ptr<void>()>;

  // Without a callback: reported, no provider.
  static Ptr providerWithBlock(Block block) { return initWithBlock(std::move(block)); }
  static Ptr initWithBlock(Block block);
  // A provider answering `object` (held strongly).
  static Ptr providerWithObject(std::shared_ptr<void> object);

  explicit VANTRx_QZNProvider(Block block) : block_(std::move(block)) {}
  std::shared_ptr<void> get() const { return block_ ? block_() : nullptr; }

 private:
  const Block block_;
};

class VANTRx_QZNAccountScopedProvider {
 public:
  using Ptr = std::shared_ptr<const VANTRx_QZNAccountScopedProvider>;
  using Block = std::function<std::shared_ptr<void>(const SRLAccountIDPtr&)>;

  static Ptr providerWithBlock(Block block) { return initWithBlock(std::move(block)); }
  static Ptr initWithBlock(Block block);

  explicit VANTRx_QZNAccountScopedProvider(Block block) : block_(std::move(block)) {}
  // Without an account identifier: reported, nothing (the callback is not
  // called).
  std::shared_ptr<void> getWithAccountID(const SRLAccountIDPtr& accountID) const;

 private:
  const Block block_;
};

using SRLAccountProviderFunction = std::shared_ptr<void> (*)(const SRLAccountIDPtr&);
using SRLAppProviderFunction = std::shared_ptr<void> (*)();

// An account-scoped provider answering `provider` of the account it is
// given.
VANTRx_QZNAccountScopedProvider::Ptr VANTRx_SRLScopeTransitioningProvider(
    SRLAccountProviderFunction provider);
// A provider answering `provider` of `accountID` (held strongly).
VANTRx_QZNProvider::Ptr VANTRx_SRLAccountScopedProvider(SRLAccountProviderFunction provider,
                                                        SRLAccountIDPtr accountID);
VANTRx_QZNProvider::Ptr VANTRx_SRLAppScopedProvider(SRLAppProviderFunction provider);

#endif  // SHARED_ASYNC_PROVIDER_QZN_PROVIDER_H_
