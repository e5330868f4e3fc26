#include "stats/io/internal/exporter.h"

#include <string>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "base/stack_dump.h"
#include "stats/io/internal/expvar.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_state.h"

namespace expvar {

namespace {

// A handle that never registered; unregistering it is a quiet no-op.
template <typename Handle>
bool IsDefaultHandle(const Handle& handle) {
  return handle.callback == nullptr && handle.id == -1;
}

template <typename Handle>
bool IsLiveHandle(const Handle& handle) {
  return handle.callback != nullptr && handle.id >= 0;
}

template <typename Callback>
void CheckExporterCallback(Callback* callback) {
  CHECK(callback != nullptr);
  callback->CheckIsRepeatable();
}

}  // namespace

ExporterHandle RegisterExporter(ExporterCallback* callback) {
  CheckExporterCallback(callback);
  VLOG(8) << "Registering exported variable exporter: "
          << static_cast<const void*>(callback)
          << "\nStacktrace is: " << base::CurrentStackTrace();
  ExporterHandle handle;
  handle.id = internal::GetGlobalState()->AddExporterCallback(callback);
  handle.callback = callback;
  return handle;
}

namespace {

SelectiveExporterHandle RegisterSelective(int alternative_of,
                                          SelectiveExporterCallback* callback) {
  CheckExporterCallback(callback);
  VLOG(8) << "Registering exported selective variable exporter: "
          << static_cast<const void*>(callback)
          << "\nStacktrace is: " << base::CurrentStackTrace();
  SelectiveExporterHandle handle;
  handle.id = internal::GetGlobalState()->AddSelectiveExporterCallback(
      alternative_of, callback);
  handle.callback = callback;
  return handle;
}

}  // namespace

SelectiveExporterHandle RegisterSelectiveExporter(
    SelectiveExporterCallback* callback) {
  return RegisterSelective(-1, callback);
}

SelectiveExporterHandle RegisterSelectiveExporterAsAlternative(
    ExporterHandle plain, SelectiveExporterCallback* callback) {
  return RegisterSelective(plain.id, callback);
}

bool UnregisterExporter(ExporterHandle handle) {
  if (IsDefaultHandle(handle)) return false;
  if (!IsLiveHandle(handle)) {
    LOG(WARNING) << "Attempting to unregister a corrupt ExporterHandle.\n"
                 << base::CurrentStackTrace();
    return false;
  }
  internal::GetGlobalState()->RemoveExporterCallback(handle.id,
                                                     handle.callback);
  return true;
}

bool UnregisterSelectiveExporter(SelectiveExporterHandle handle) {
  if (IsDefaultHandle(handle)) return false;
  if (!IsLiveHandle(handle)) {
    LOG(WARNING)
        << "Attempting to unregister a corrupt SelectiveExporterHandle.\n"
        << base::CurrentStackTrace();
    return false;
  }
  internal::GetGlobalState()->RemoveSelectiveExporterCallback(
      handle.id, handle.callback);
  return true;
}

RegisterVariableExporter::RegisterVariableExporter(ExporterCallback* callback,
                                                   bool take_ownership) {
  Init(callback, take_ownership);
}

void RegisterVariableExporter::Init(ExporterCallback* callback,
                                    bool take_ownership) {
  handle_ = RegisterExporter(callback);
  owned_callback_ = take_ownership ? callback : nullptr;
}

// An object that was never registered has nothing to give back.
RegisterVariableExporter::~RegisterVariableExporter() {
  if (IsDefaultHandle(handle_)) return;
  CHECK(expvar::UnregisterExporter(handle_));
  delete owned_callback_;
}

RegisterSelectiveVariableExporter::RegisterSelectiveVariableExporter(
    SelectiveExporterCallback* callback, bool take_ownership) {
  Init(callback, take_ownership);
}

void RegisterSelectiveVariableExporter::Init(
    SelectiveExporterCallback* callback, bool take_ownership) {
  handle_ = RegisterSelectiveExporter(callback);
  owned_callback_ = take_ownership ? callback : nullptr;
}

RegisterSelectiveVariableExporter::~RegisterSelectiveVariableExporter() {
  if (IsDefaultHandle(handle_)) return;
  CHECK(expvar::UnregisterSelectiveExporter(handle_));
  delete owned_callback_;
}

void SetDocstring(const char* docstring, VariableProto* variable) {
  if (docstring == nullptr || docstring[0] == '\0') return;
  if (docstring[0] == '\x01') {
    variable->set_docstring(docstring + 1);
    return;
  }
  LOG(ERROR) << "/varz docstrings should be created with the EV_DOC macro.  "
             << "name = [" << variable->name() << "]. "
             << "Ignoring: " << docstring;
}

namespace {

VariableProto* NewVariable(absl::string_view name, ListProto* list) {
  VariableProto* variable = list->add_variable();
  variable->set_name(std::string(name));
  return variable;
}

MapProto::Pairs* NewPair(absl::string_view key, MapProto* map) {
  MapProto::Pairs* pair = map->add_pairs();
  pair->set_key(std::string(key));
  return pair;
}

}  // namespace

// The forms without a docstring pass none.
void AddInt(absl::string_view name, int64_t value, ListProto* list) {
  AddInt(name, value, list, nullptr);
}
void AddInt(absl::string_view name, int64_t value, ListProto* list,
            const char* docstring) {
  VariableProto* variable = NewVariable(name, list);
  variable->set_value_int64(value);
  SetDocstring(docstring, variable);
}

void AddFloat(absl::string_view name, double value, ListProto* list) {
  AddFloat(name, value, list, nullptr);
}
void AddFloat(absl::string_view name, double value, ListProto* list,
              const char* docstring) {
  VariableProto* variable = NewVariable(name, list);
  variable->set_value_double(value);
  SetDocstring(docstring, variable);
}

void AddString(absl::string_view name, absl::string_view value,
               ListProto* list) {
  AddString(name, value, list, nullptr);
}
void AddString(absl::string_view name, absl::string_view value,
               ListProto* list, const char* docstring) {
  VariableProto* variable = NewVariable(name, list);
  variable->set_value_string(std::string(value));
  SetDocstring(docstring, variable);
}

MapProto* AddMap(absl::string_view name, absl::string_view key_name,
                 ListProto* list) {
  return AddMap(name, key_name, list, nullptr);
}
MapProto* AddMap(absl::string_view name, absl::string_view key_name,
                 ListProto* list, const char* docstring) {
  VariableProto* variable = NewVariable(name, list);
  MapProto* map = variable->mutable_value_map();
  map->set_key_name(std::string(key_name));
  SetDocstring(docstring, variable);
  return map;
}

void AddMapInt(absl::string_view key, int64_t value, MapProto* map) {
  NewPair(key, map)->set_value_int64(value);
}
void AddMapFloat(absl::string_view key, double value, MapProto* map) {
  NewPair(key, map)->set_value_double(value);
}
void AddMapString(absl::string_view key, absl::string_view value,
                  MapProto* map) {
  NewPair(key, map)->set_value_string(std::string(value));
}

void SetExportedVariableFormatTestMode() {
  internal::GetGlobalState()->SetTestMode();
}

}  // namespace expvar
