// The SDK context: owns a component container; its name keys every
// per-context table, user-defaults key and directory.
#ifndef SDK_COMMON_VNR_CONTEXT_H_
#define SDK_COMMON_VNR_CONTEXT_H_

#include <memory>
#include <string>

#include "platform/components/component_container.h"

inline constexpr char VNRDefaultContextName[] = "__VANTOR_DEFAULT";

class VNRContext : public platform::ComponentHost,
                   public std::enable_shared_from_this<VNRContext> {
 public:
  // The process-wide context, made on first call. An eager component that
  // calls it while the context is being made gets that context (its
  // container not yet through its eager components) instead of waiting for
  // itself.
  static std::shared_ptr<VNRContext> defaultContext();
  // A new context whose container has created its eager components.
  static std::shared_ptr<VNRContext> init();

  // The persistence key of the container's VNRPersistenceKeyInterop
  // component, else "__VANTOR_DEFAULT".
  std::string name() const;
  platform::ComponentContainer* container() const { return container_.get(); }
  // Drops the container's cached instances and forgets the process-wide
  // default context (the next defaultContext() makes a new one).
  void Delete();

 private:
  VNRContext() = default;
  static std::shared_ptr<VNRContext> MakeWithoutEagerComponents();
  std::unique_ptr<platform::ComponentContainer> container_;
};

#endif  // SDK_COMMON_VNR_CONTEXT_H_
