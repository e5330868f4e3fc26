#include "base/quillon_initializer.h"

#include <map>
#include <thread>

#include "absl/base/const_init.h"
#include "absl/base/thread_annotations.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/logging_dirs.h"

ABSL_FLAG(bool, silent_init, false,
          "Suppresses the informational lines written during start-up.");

namespace {

// Guards every table and flag below, and the done and active flags of the
// initialiser objects.
ABSL_CONST_INIT absl::Mutex table_lock(absl::kConstInit);

// Names of the "module" initialisers whose functions are executing now;
// created on first use.
std::set<std::string>* running_modules ABSL_GUARDED_BY(table_lock) = nullptr;

std::set<std::string>& RunningModules()
    ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock) {
  if (running_modules == nullptr) running_modules = new std::set<std::string>;
  return *running_modules;
}

bool IsModuleType(absl::string_view type) { return type == "module"; }

}  // namespace

// One name within a type.
struct QuillonInitializer::InitializerData {
  QuillonInitializer* initializer_obj = nullptr;
  std::set<std::string> dependencies;  // names that run first
  // False while only a dependency declaration has named the entry.
  bool initializer_obj_constructed = false;
};

// The initialisers of one type and the state of its runs.
class QuillonInitializer::TypeData {
 public:
  // The type's data, created on first need; null when `create` is false and
  // the type has none.
  static TypeData* InitializerTypeData(const char* type, bool create)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock);

  InitializerData* GetInitializerData(const char* type, const char* name,
                                      QuillonInitializer* initializer)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock);

  void RunAll() ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock);
  void RunOne(QuillonInitializer* init)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock);

 private:
  // Waits until no other thread runs this type, then enters the run.
  void BeginRun() ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock);
  void EndRun() ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock) { --run_depth_; }
  bool MayRun() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock) {
    return run_depth_ == 0 || run_owner_ == std::this_thread::get_id();
  }
  // Runs `init` (named `name`) after its dependencies, unless done.
  void RunIfNecessary(const std::string& name, QuillonInitializer* init)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_lock);

  // Type name to its data; created on first registration.
  static std::map<std::string, TypeData*>* type_table_
      ABSL_GUARDED_BY(table_lock);

  std::string type_;
  // Bytewise name order, which is also the order of a full run.
  std::map<std::string, InitializerData> initializer_by_name_;
  QuillonInitializer* current_ = nullptr;
  bool has_run_ = false;
  int run_depth_ = 0;
  std::thread::id run_owner_;
};

std::map<std::string, QuillonInitializer::TypeData*>*
    QuillonInitializer::TypeData::type_table_ = nullptr;

QuillonInitializer::TypeData* QuillonInitializer::TypeData::InitializerTypeData(
    const char* type, bool create) {
  if (type_table_ == nullptr) {
    if (!create) return nullptr;
    type_table_ = new std::map<std::string, TypeData*>;
  }
  auto it = type_table_->find(type);
  if (it != type_table_->end()) return it->second;
  if (!create) return nullptr;
  auto* data = new TypeData;
  data->type_ = type;
  type_table_->emplace(type, data);
  return data;
}

QuillonInitializer::InitializerData*
QuillonInitializer::TypeData::GetInitializerData(
    const char* type, const char* name, QuillonInitializer* initializer) {
  if (has_run_) {
    LOG(ERROR) << "Registering initializer '" << name
               << "' too late: some initializers of type '" << type
               << "' have executed";
  }
  InitializerData* idata = &initializer_by_name_[name];
  if (idata->initializer_obj == nullptr) idata->initializer_obj = initializer;
  CHECK(idata->initializer_obj == initializer)
      << "There is more than one initializer with name '" << name << "'";
  return idata;
}

void QuillonInitializer::TypeData::BeginRun() {
  table_lock.Await(absl::Condition(this, &TypeData::MayRun));
  if (run_depth_ != 0) {
    ++run_depth_;
  } else {
    run_owner_ = std::this_thread::get_id();
    run_depth_ = 1;
  }
}

void QuillonInitializer::TypeData::RunAll() {
  BeginRun();
  // Entries added while an initialiser runs (the lock is released then) are
  // picked up too: map iterators stay valid across insertions.
  for (auto it = initializer_by_name_.begin(); it != initializer_by_name_.end();
       ++it) {
    RunIfNecessary(it->first, it->second.initializer_obj);
  }
  EndRun();
}

void QuillonInitializer::TypeData::RunOne(QuillonInitializer* init) {
  BeginRun();
  if (VLOG_IS_ON(4)) {
    if (current_ != nullptr) {
      VLOG(4) << "Requiring     " << type_ << ":" << init->name_ << " from "
              << type_ << ":" << current_->name_;
    } else {
      VLOG(4) << "Requiring     " << type_ << ":" << init->name_;
    }
  }
  RunIfNecessary(init->name_, init);
  EndRun();
}

void QuillonInitializer::TypeData::RunIfNecessary(const std::string& name,
                                                  QuillonInitializer* init) {
  // Registration is checked first so that an object whose constructor never
  // ran is not read; an active initialiser is always registered.
  auto it = initializer_by_name_.find(name);
  CHECK(it != initializer_by_name_.end() &&
        it->second.initializer_obj_constructed)
      << ": Wow! We've managed to attempt to run initializer '" << name
      << "' of type " << type_
      << " before it has been registered via "
         "its global QuillonInitializer object constructor execution.";
  CHECK(!init->is_active_)
      << ": Cycle involving initializer '" << name << "'of type " << type_;
  if (init->done_) return;

  VLOG(4) << "Initializing  " << type_ << ":" << name;
  init->is_active_ = true;
  const absl::Time start = absl::Now();
  has_run_ = true;
  QuillonInitializer* const previous = current_;
  current_ = init;

  // A copy: running a dependency releases the lock, and a dependency
  // declared meanwhile must not disturb this walk.
  const std::set<std::string> dependencies = it->second.dependencies;
  for (const std::string& dep : dependencies) {
    VLOG(4) << "Dependency on " << type_ << ":" << dep << " from " << type_
            << ":" << name;
    auto dep_init = initializer_by_name_.find(dep);
    CHECK(dep_init != initializer_by_name_.end());
    RunIfNecessary(dep, dep_init->second.initializer_obj);
  }

  const bool is_module = IsModuleType(type_);
  if (is_module) RunningModules().insert(name);
  table_lock.Unlock();
  init->function_();
  table_lock.Lock();
  if (is_module) RunningModules().erase(name);

  current_ = previous;
  init->done_ = true;
  init->is_active_ = false;

  const int64_t ms = absl::ToInt64Milliseconds(absl::Now() - start);
  const bool report = ms > 100 &&
                      VANTRx_base_logging::logging_internal::
                          LoggingFlagsParsed() &&
                      !absl::GetFlag(FLAGS_silent_init);
  if (report) {
    LOG(INFO) << "Finished      " << type_ << ":" << name << " in " << ms
              << " ms";
  } else {
    VLOG(4) << "Finished      " << type_ << ":" << name << " in " << ms
            << " ms";
  }
}

QuillonInitializer::QuillonInitializer(base::internal::LiteralTag,
                                       const char* type, const char* name,
                                       VoidFunction function)
    : type_(type), name_(name), function_(function) {
  absl::MutexLock lock(&table_lock);
  InitializerData* idata =
      TypeData::InitializerTypeData(type, /*create=*/true)
          ->GetInitializerData(type, name, this);
  CHECK(!idata->initializer_obj_constructed)
      << ": Multiple occurrences of initializer '" << name << "'";
  idata->initializer_obj_constructed = true;
}

QuillonInitializer::DependencyRegisterer::DependencyRegisterer(
    base::internal::LiteralTag, const char* type, const char* name,
    QuillonInitializer* initializer, const Dependency& dependency) {
  absl::MutexLock lock(&table_lock);
  TypeData* data = TypeData::InitializerTypeData(type, /*create=*/true);
  InitializerData* idata =
      data->GetInitializerData(type, name, initializer);
  if (!idata->dependencies.insert(dependency.name).second) {
    LOG(ERROR) << "Repeated dependency declaration to run '" << dependency.name
               << "' before '" << name << "'";
  }
  data->GetInitializerData(type, dependency.name, dependency.initializer);
}

void QuillonInitializer::RunInitializers(base::internal::LiteralTag,
                                         const char* type) {
  absl::MutexLock lock(&table_lock);
  TypeData* data = TypeData::InitializerTypeData(type, /*create=*/false);
  if (data != nullptr) data->RunAll();
}

void QuillonInitializer::Require() {
  absl::MutexLock lock(&table_lock);
  TypeData::InitializerTypeData(type_, /*create=*/false)->RunOne(this);
}

void QuillonInitializerGetModuleRunning(std::set<std::string>* running) {
  absl::MutexLock lock(&table_lock);
  if (running_modules == nullptr) {
    running->clear();
  } else {
    *running = *running_modules;
  }
}
