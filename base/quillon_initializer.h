// Module initialisers: start-up work that runs once, after flags are parsed
// and before the process does real work, in dependency order.
//
//   REGISTER_MODULE_INITIALIZER(my_module, { BuildTables(); });
//   REGISTER_MODULE_INITIALIZER_SEQUENCE(file, my_module);  // file first
//
// The static objects only record themselves; process initialisation runs
// every "module" initialiser (QuillonInitializer::RunInitializers), and
// REQUIRE_MODULE_INITIALIZED(name) runs one (with its dependencies) early.
// Each initialiser runs at most once.
#ifndef BASE_QUILLON_INITIALIZER_H_
#define BASE_QUILLON_INITIALIZER_H_

#include <set>
#include <string>

#include "absl/flags/declare.h"

// Suppresses informational start-up lines.
ABSL_DECLARE_FLAG(bool, silent_init);

namespace base {
namespace internal {
// Marks the text arguments that follow as string literals: they are kept by
// pointer, not copied.
struct LiteralTag {};
}  // namespace internal
}  // namespace base

class QuillonInitializer {
 public:
  using VoidFunction = void (*)();

  // Another initialiser (of the same type), by name and object.
  struct Dependency {
    Dependency(const char* name, QuillonInitializer* initializer)
        : name(name), initializer(initializer) {}
    const char* name;
    QuillonInitializer* initializer;
  };

  // Declares that the initialiser `name` runs after `dependency`.
  class DependencyRegisterer {
   public:
    DependencyRegisterer(base::internal::LiteralTag, const char* type,
                         const char* name, QuillonInitializer* initializer,
                         const Dependency& dependency);
  };

  // Registers the initialiser. A second initialiser of one type and name is
  // fatal.
  QuillonInitializer(base::internal::LiteralTag, const char* type,
                     const char* name, VoidFunction function);
  QuillonInitializer(const QuillonInitializer&) = delete;
  QuillonInitializer& operator=(const QuillonInitializer&) = delete;

  // Runs every registered initialiser of `type` that has not run yet, each
  // after its dependencies. Another thread's run of the same type waits.
  static void RunInitializers(base::internal::LiteralTag, const char* type);

  // Runs this initialiser (after its dependencies) unless it already ran.
  void Require();

  const char* type() const { return type_; }
  const char* name() const { return name_; }

 private:
  struct InitializerData;
  class TypeData;

  const char* const type_;
  const char* const name_;
  const VoidFunction function_;
  bool done_ = false;
  bool is_active_ = false;
};

// Replaces *running with the names of the "module" initialisers whose
// functions are executing at this moment.
void QuillonInitializerGetModuleRunning(std::set<std::string>* running);

#define REGISTER_INITIALIZER(type, name, body)                         \
  static void quillon_init_##type##_##name() { body; }                 \
  QuillonInitializer quillon_initializer_##type##_##name(              \
      ::base::internal::LiteralTag(), #type, #name,                    \
      &quillon_init_##type##_##name)

// Makes an initialiser of another source file known here, for sequences
// and REQUIRE_MODULE_INITIALIZED.
#define DECLARE_INITIALIZER(type, name) \
  extern QuillonInitializer quillon_initializer_##type##_##name

// `name1` runs before `name2`.
#define REGISTER_INITIALIZER_SEQUENCE(type, name1, name2)                  \
  QuillonInitializer::DependencyRegisterer                                 \
      quillon_initializer_dependency_##type##_##name1##_##name2(           \
          ::base::internal::LiteralTag(), #type, #name2,                   \
          &quillon_initializer_##type##_##name2,                           \
          QuillonInitializer::Dependency(                                  \
              #name1, &quillon_initializer_##type##_##name1))

#define REQUIRE_INITIALIZED(type, name) \
  quillon_initializer_##type##_##name.Require()

#define REGISTER_MODULE_INITIALIZER(name, body) \
  REGISTER_INITIALIZER(module, name, body)
#define DECLARE_MODULE_INITIALIZER(name) DECLARE_INITIALIZER(module, name)
#define REGISTER_MODULE_INITIALIZER_SEQUENCE(name1, name2) \
  REGISTER_INITIALIZER_SEQUENCE(module, name1, name2)
#define REQUIRE_MODULE_INITIALIZED(name) REQUIRE_INITIALIZED(module, name)

#endif  // BASE_QUILLON_INITIALIZER_H_
