// The process-wide table from which components are created by name. A key
// is a group (one per component base class), "::" and a type (the class
// name without namespace); its value creates a new, uninitialised
// component. Component classes fill the table from static initialisers:
//
//   // In the header of the base class, at global scope:
//   DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(nlp::PreprocComponent,
//                                        "nlp::PreprocComponent");
//
//   // In the source file of a component, inside its namespace:
//   REGISTER_NLP_COMPONENT(nlp::PreprocComponent, PreprocLowercaser);
//
// A library whose object files register components must be linked whole
// (lw_library ALWAYSLINK), or the linker drops the registrations of files
// that nothing references.
#ifndef NLP_COMMON_INTERNAL_NLP_COMPONENT_REGISTRAR_H_
#define NLP_COMMON_INTERNAL_NLP_COMPONENT_REGISTRAR_H_

#include <string>
#include <type_traits>
#include <vector>

#include "absl/log/check.h"
#include "absl/strings/string_view.h"

// The root of every class the registrar creates. Each registrable class
// declares `virtual void Initialize(const std::string& options)` as its
// first virtual function; the factories call it once after creation.
class RegistrableNLPComponent {
 public:
  virtual ~RegistrableNLPComponent() = default;
};

class NLPComponentRegistrarImpl {
 public:
  using Creator = RegistrableNLPComponent* (*)();

  static constexpr char kGroupSeparator[] = "::";

  // Only static initialisers register. A key registered twice is an error
  // (fatal in debug builds); the last registration wins.
  static void RegisterComponent(const char* group, const char* type,
                                Creator creator);

  static bool IsValidName(const char* group, const char* type);
  // A new component owned by the caller, or null for an unknown key.
  static RegistrableNLPComponent* TryCreateByName(absl::string_view group,
                                                  absl::string_view type);
  // An unknown key is fatal.
  static RegistrableNLPComponent* CreateByName(absl::string_view group,
                                               absl::string_view type);
  // Replaces `*components` with the keys of the group ("<group>::<type>"),
  // in key order.
  static void ListComponents(absl::string_view group,
                             std::vector<std::string>* components);
};

// The registrar's face for one base class T; kGroupName is set by
// DEFINE_NLP_COMPONENT_REGISTRAR_GROUP.
template <typename T>
class NLPComponentRegistrar {
 public:
  static const char* const kGroupName;

  // Null for a type not registered in the group.
  static T* TryCreateByName(absl::string_view type) {
    CHECK(kGroupName) << "Did you forget to include "
                         "DEFINE_NLP_COMPONENT_REGISTRAR_GROUP()?"
                      << " component:" << type;
    return static_cast<T*>(
        NLPComponentRegistrarImpl::TryCreateByName(kGroupName, type));
  }
};

template <typename T>
const char* const NLPComponentRegistrar<T>::kGroupName = nullptr;

#define DEFINE_NLP_COMPONENT_REGISTRAR_GROUP(base, group_name)          \
  template <>                                                            \
  inline const char* const NLPComponentRegistrar<base>::kGroupName =     \
      group_name

// Defines the creator `__<type>__create` in the current namespace and
// registers it under the group of `base`.
#define REGISTER_NLP_COMPONENT(base, type)                                 \
  static_assert(std::is_base_of<base, type>::value,                        \
                #type " must derive from " #base);                         \
  RegistrableNLPComponent* __##type##__create() { return new type; }       \
  static const bool __##type##__registered [[maybe_unused]] = [] {         \
    NLPComponentRegistrarImpl::RegisterComponent(                          \
        NLPComponentRegistrar<base>::kGroupName, #type, &__##type##__create); \
    return true;                                                           \
  }()

#endif  // NLP_COMMON_INTERNAL_NLP_COMPONENT_REGISTRAR_H_
