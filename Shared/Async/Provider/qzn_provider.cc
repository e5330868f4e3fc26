#include "Shared/Async/Provider/qzn_provider.h"

#include "Shared/ServiceRegistry/Source/Private/srl_report.h"

VANTRx_QZNProvider::Ptr VANTRx_QZNProvider::initWithBlock(Block block) {
  if (!block) {
    SRL_REPORT("QZNProvider expects a block.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_QZNProvider>(std::move(block));
}

VANTRx_QZNProvider::Ptr VANTRx_QZNProvider::providerWithObject(
    std::shared_ptr<void> object) {
  return initWithBlock([object = std::move(object)] { return object; });
}

VANTRx_QZNAccountScopedProvider::Ptr VANTRx_QZNAccountScopedProvider::initWithBlock(
    Block block) {
  if (!block) {
    SRL_REPORT("QZNAccountScopedProvider expects a block.");
    return nullptr;
  }
  return std::make_shared<const VANTRx_QZNAccountScopedProvider>(std::move(block));
}

std::shared_ptr<void> VANTRx_QZNAccountScopedProvider::getWithAccountID(
    const SRLAccountIDPtr& accountID) const {
  if (accountID == nullptr) {
    SRL_REPORT("accountID must not be nil.");
    return nullptr;
  }
  return block_ ? block_(accountID) : nullptr;
}

VANTRx_QZNAccountScopedProvider::Ptr VANTRx_SRLScopeTransitioningProvider(
    SRLAccountProviderFunction provider) {
  // A missing function is a missing callback.
  VANTRx_QZNAccountScopedProvider::Block block;
  if (provider != nullptr) {
    block = [provider](const SRLAccountIDPtr& accountID) { return provider(accountID); };
  }
  return VANTRx_QZNAccountScopedProvider::initWithBlock(std::move(block));
}

VANTRx_QZNProvider::Ptr VANTRx_SRLAccountScopedProvider(SRLAccountProviderFunction provider,
                                                        SRLAccountIDPtr accountID) {
  VANTRx_QZNProvider::Block block;
  if (provider != nullptr) {
    block = [provider, accountID = std::move(accountID)] { return provider(accountID); };
  }
  return VANTRx_QZNProvider::initWithBlock(std::move(block));
}

VANTRx_QZNProvider::Ptr VANTRx_SRLAppScopedProvider(SRLAppProviderFunction provider) {
  VANTRx_QZNProvider::Block block;
  if (provider != nullptr) block = [provider] { return provider(); };
  return VANTRx_QZNProvider::initWithBlock(std::move(block));
}
