// Exporters: repeatable callbacks that add variables to a listing while it
// is made, and the functions they fill the listing's message with.
//
//   void ExportQueue(const Queue* q, expvar::ListProto* list) {
//     expvar::AddInt("queue_length", q->size(), list);
//   }
//   expvar::RegisterVariableExporter exporter(
//       NewPermanentCallback(&ExportQueue, &queue), /*take_ownership=*/true);
//
// Selective exporters are asked only for the names that no registered
// variable and no plain exporter supplied.
#ifndef STATS_IO_INTERNAL_EXPORTER_H_
#define STATS_IO_INTERNAL_EXPORTER_H_

#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/callback.h"

namespace expvar {

class ListProto;
class MapProto;
class VariableProto;

using ExporterCallback = Callback1<ListProto*>;
using SelectiveExporterCallback =
    Callback2<const std::vector<absl::string_view>&, ListProto*>;

// Plain values, copied freely; the default handle registers nothing.
struct ExporterHandle {
  int32_t id = -1;
  ExporterCallback* callback = nullptr;
};
struct SelectiveExporterHandle {
  int32_t id = -1;
  SelectiveExporterCallback* callback = nullptr;
};

// The callback stays with the caller and must be repeatable; a null one is
// fatal.
ExporterHandle RegisterExporter(ExporterCallback* callback);
SelectiveExporterHandle RegisterSelectiveExporter(
    SelectiveExporterCallback* callback);
// Registers `callback` as the stand-in for `plain` in selected listings,
// which then no longer run `plain`.
SelectiveExporterHandle RegisterSelectiveExporterAsAlternative(
    ExporterHandle plain, SelectiveExporterCallback* callback);

// True once the exporter is gone (after any listing that runs it ends);
// false for a default handle, and with a warning for a corrupt one.
bool UnregisterExporter(ExporterHandle handle);
bool UnregisterSelectiveExporter(SelectiveExporterHandle handle);

// Registered for the object's lifetime; with `take_ownership` the callback
// is deleted after unregistering.
class RegisterVariableExporter {
 public:
  RegisterVariableExporter() = default;
  RegisterVariableExporter(ExporterCallback* callback, bool take_ownership);
  ~RegisterVariableExporter();
  RegisterVariableExporter(const RegisterVariableExporter&) = delete;
  RegisterVariableExporter& operator=(const RegisterVariableExporter&) =
      delete;

  // Registers an object made with the default constructor.
  void Init(ExporterCallback* callback, bool take_ownership);
  const ExporterHandle& handle() const { return handle_; }

 private:
  ExporterHandle handle_;
  ExporterCallback* owned_callback_ = nullptr;
};

class RegisterSelectiveVariableExporter {
 public:
  RegisterSelectiveVariableExporter() = default;
  RegisterSelectiveVariableExporter(SelectiveExporterCallback* callback,
                                    bool take_ownership);
  ~RegisterSelectiveVariableExporter();
  RegisterSelectiveVariableExporter(const RegisterSelectiveVariableExporter&) =
      delete;
  RegisterSelectiveVariableExporter& operator=(
      const RegisterSelectiveVariableExporter&) = delete;

  void Init(SelectiveExporterCallback* callback, bool take_ownership);
  const SelectiveExporterHandle& handle() const { return handle_; }

 private:
  SelectiveExporterHandle handle_;
  SelectiveExporterCallback* owned_callback_ = nullptr;
};

// Sets the variable's docstring from an EV_DOC text (marker dropped); any
// other non-empty text is logged and ignored.
void SetDocstring(const char* docstring, VariableProto* variable);

// Each appends one variable (or one pair of a map) with its value.
void AddInt(absl::string_view name, int64_t value, ListProto* list);
void AddInt(absl::string_view name, int64_t value, ListProto* list,
            const char* docstring);
void AddFloat(absl::string_view name, double value, ListProto* list);
void AddFloat(absl::string_view name, double value, ListProto* list,
              const char* docstring);
void AddString(absl::string_view name, absl::string_view value,
               ListProto* list);
void AddString(absl::string_view name, absl::string_view value,
               ListProto* list, const char* docstring);
// Answers the new map, for its pairs.
MapProto* AddMap(absl::string_view name, absl::string_view key_name,
                 ListProto* list);
MapProto* AddMap(absl::string_view name, absl::string_view key_name,
                 ListProto* list, const char* docstring);
void AddMapInt(absl::string_view key, int64_t value, MapProto* map);
void AddMapFloat(absl::string_view key, double value, MapProto* map);
void AddMapString(absl::string_view key, absl::string_view value,
                  MapProto* map);

// Listings call formatters and exporters with the registry's lock held
// from now on.
void SetExportedVariableFormatTestMode();

}  // namespace expvar

#endif  // STATS_IO_INTERNAL_EXPORTER_H_
