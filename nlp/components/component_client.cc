#include "nlp/components/component_client.h"

#include "absl/log/check.h"
#include "absl/log/log.h"

namespace nlp {

ComponentClient::ComponentClient() = default;

ComponentClient::~ComponentClient() = default;

void ComponentClient::Initialize(const std::string& spec) {}

void ComponentClient::BatchLookup(const std::string& key,
                                  std::vector<std::string>* results,
                                  bool* done) const {
  LOG(FATAL) << "MUST BE IMPLEMENTED:" << GetName();
}

void ComponentClient::Wait() const {}

void ComponentClient::Lookup(const std::string& key,
                             std::vector<std::string>* results) const {
  bool done = false;
  BatchLookup(key, results, &done);
  Wait();
}

std::string ComponentClient::GetName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetName();
}

std::string ComponentClient::GetShortName() const {
  CHECK(spec_ != nullptr);
  return spec_->GetShortName();
}

bool ComponentClient::IsSequentialClient() const {
  CHECK(spec_ != nullptr);
  return spec_->IsSequentialClient();
}

bool ComponentClient::IsStartCondition() const {
  CHECK(spec_ != nullptr);
  return spec_->IsStartCondition();
}

}  // namespace nlp
