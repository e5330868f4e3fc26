// A component specification ("<type>[/<short name>][:<options>]") parsed
// once: the type name that the component registry knows, the short name by
// which todos address the component, and the component's own options. The
// reserved options, which belong to the framework (pipeline passes, service
// names), are taken out so that a component's Initialize only sees its own.
//
//   nlp::ComponentWorkerSpec spec("PreprocLowercaser/lc:proportion_train=0.5");
//   if (!spec.status().ok()) return spec.status();
//   spec.GetShortName();  // "lc"
//   spec.GetOptions();    // "proportion_train=0.5"
//
// A text that does not parse (grammar errors, a non-numeric iteration)
// leaves a non-OK status(); such a specification must not be used.
#ifndef NLP_COMPONENTS_COMPONENT_SPEC_H_
#define NLP_COMPONENTS_COMPONENT_SPEC_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "absl/container/flat_hash_set.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "nlp/components/component_utilities.h"

namespace nlp {

class ComponentBaseSpec {
 public:
  // The reserved option keys.
  static constexpr char kDrovelUser[] = "droveluser";
  static constexpr char kCell[] = "cell";
  static constexpr char kClientName[] = "client_name";
  static constexpr char kJobname[] = "jobname";
  static constexpr char kIteration[] = "iteration";
  static constexpr char kItinerary[] = "itinerary";
  static constexpr char kIsFinalItinerary[] = "is_final_itinerary";
  static constexpr char kIsSequential[] = "is_sequential";
  static constexpr char kServiceId[] = "service_id";
  static constexpr char kServiceName[] = "service_name";
  static constexpr char kServiceName1[] = "service_name1";
  static constexpr char kServiceName2[] = "service_name2";
  static constexpr char kServiceName3[] = "service_name3";
  static constexpr char kServiceName4[] = "service_name4";
  static constexpr char kServiceName5[] = "service_name5";

  explicit ComponentBaseSpec(absl::string_view spec);

  // OK, or why the text is not a usable specification.
  const absl::Status& status() const { return status_; }

  // The normalised text: id, options, then the reserved options in key
  // order.
  std::string GetSpec() const;
  std::string GetName() const { return name_; }
  std::string GetShortName() const { return short_name_; }
  std::string GetId() const { return id_; }
  std::string GetOptions() const { return options_; }

  // "" when absent.
  std::string GetReservedValue(absl::string_view key) const;
  bool HasReservedValue(absl::string_view key) const;
  // The value of the first option with the key, "" when there is none.
  std::string GetValue(absl::string_view key) const;
  bool HasValue(absl::string_view key) const;

  // Rewrites the values of keys already present (options and reserved
  // options; nothing is added) and recomputes everything derived from them.
  absl::Status ReplaceValues(const std::map<std::string, std::string>& values);
  absl::Status ReplaceValue(absl::string_view key, absl::string_view value);

  // Reads iteration, itinerary positions and the two flags from the
  // reserved options.
  absl::Status ParseReservedOptions();

 protected:
  static const absl::flat_hash_set<std::string>& reserved_keys();

  std::string spec_;
  std::string name_;
  std::string short_name_;
  std::string id_;
  std::string options_;
  ComponentUtilities::OptionList option_list_;
  std::map<std::string, std::string, std::less<>> reserved_options_;
  // The current pass of a sequential pipeline.
  int32_t iteration_ = 0;
  // The first and last itinerary entries naming this component.
  int32_t first_itinerary_position_ = -1;
  int32_t last_itinerary_position_ = -1;
  bool is_sequential_ = false;
  bool is_final_itinerary_ = false;

 private:
  absl::Status Parse(absl::string_view spec);

  absl::Status status_;
};

// A component that does the work.
class ComponentWorkerSpec : public ComponentBaseSpec {
 public:
  explicit ComponentWorkerSpec(absl::string_view spec)
      : ComponentBaseSpec(spec) {}

  bool IsSequentialComponent() const { return is_sequential_; }
  // The first, the last and the final pass of a sequential pipeline.
  bool IsStartCondition() const;
  bool IsEndCondition() const;
  bool IsFinalIteration() const;
  bool IsFinalItinerary() const { return is_final_itinerary_; }
};

// A component that calls services. Without any service name it gets
// service_name = NONE.
class ComponentClientSpec : public ComponentBaseSpec {
 public:
  static constexpr char kServiceNone[] = "NONE";

  explicit ComponentClientSpec(absl::string_view spec);

  // The non-empty values of service_name and service_name1 to 5.
  std::set<std::string> GetServiceNames() const;
  bool IsSequentialClient() const;
  // Sequential, at the iteration "0" exactly.
  bool IsStartCondition() const;

 private:
  std::set<std::string> service_name_suffixes_;
};

class ComponentServiceSpec : public ComponentBaseSpec {
 public:
  explicit ComponentServiceSpec(absl::string_view spec)
      : ComponentBaseSpec(spec) {}

  bool IsSequentialService() const;
};

}  // namespace nlp

#endif  // NLP_COMPONENTS_COMPONENT_SPEC_H_
