// The base class of components that answer lookups through services. A
// client may answer asynchronously in BatchLookup and block in Wait;
// Lookup serves synchronous callers either way.
#ifndef NLP_COMPONENTS_COMPONENT_CLIENT_H_
#define NLP_COMPONENTS_COMPONENT_CLIENT_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/components/component_spec.h"

namespace nlp {

class ComponentClient : public RegistrableNLPComponent {
 public:
  ComponentClient();
  ~ComponentClient() override;
  ComponentClient(const ComponentClient&) = delete;
  ComponentClient& operator=(const ComponentClient&) = delete;

  virtual void Initialize(const std::string& spec);
  // Every client type provides it; the base class stops the process.
  virtual void BatchLookup(const std::string& key,
                           std::vector<std::string>* results, bool* done) const;
  virtual void Wait() const;

  // BatchLookup, then Wait.
  void Lookup(const std::string& key, std::vector<std::string>* results) const;

  // These need the specification.
  std::string GetName() const;
  std::string GetShortName() const;
  bool IsSequentialClient() const;
  bool IsStartCondition() const;

  std::set<std::string> GetServiceIds() const { return service_ids_; }

  // Set by the creator after construction.
  std::unique_ptr<ComponentClientSpec> spec_;

 protected:
  std::set<std::string> service_ids_;
};

}  // namespace nlp

DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::ComponentClient,
                                     "nlp::ComponentClient");

#endif  // NLP_COMPONENTS_COMPONENT_CLIENT_H_
