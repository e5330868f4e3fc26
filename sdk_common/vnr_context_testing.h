// Contexts whose name a test chooses: a persistence-key component, registered
// in every test program that includes this, names the contexts made while a
// name is set.
//
//   std::shared_ptr<VNRContext> context = vnr_testing::ContextNamed("other");
#ifndef SDK_COMMON_VNR_CONTEXT_TESTING_H_
#define SDK_COMMON_VNR_CONTEXT_TESTING_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/components/component_container.h"
#include "sdk_common/vnr_component_interop.h"
#include "sdk_common/vnr_context.h"

namespace vnr_testing {
namespace internal {

inline std::string& NextContextName() {
  static auto* const name = new std::string;
  return *name;
}

inline std::vector<platform::Component> PersistenceKeyRegistrant() {
  struct Key : VNRPersistenceKeyInterop {
    explicit Key(std::string key) : key_(std::move(key)) {}
    std::string persistenceKey() const override { return key_; }
    std::string key_;
  };
  platform::Component component;
  component.protocol = &VNRPersistenceKeyInteropProtocol;
  component.creation_block = [](platform::ComponentContainer*,
                                bool* cacheable) -> std::shared_ptr<void> {
    if (NextContextName().empty()) return nullptr;
    *cacheable = true;
    return std::static_pointer_cast<void>(
        std::static_pointer_cast<VNRPersistenceKeyInterop>(
            std::make_shared<Key>(NextContextName())));
  };
  return {component};
}

inline platform::ComponentRegistration persistence_key_registration(
    "TestPersistenceKey", &PersistenceKeyRegistrant);

}  // namespace internal

// A new context named `name`; its key is made at once and kept.
inline std::shared_ptr<VNRContext> ContextNamed(const std::string& name) {
  internal::NextContextName() = name;
  std::shared_ptr<VNRContext> context = VNRContext::init();
  context->name();
  internal::NextContextName().clear();
  return context;
}

}  // namespace vnr_testing

#endif  // SDK_COMMON_VNR_CONTEXT_TESTING_H_
