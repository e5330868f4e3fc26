// The base of every exported variable and map, the listing formatter
// interface, and the value writers that print into an IOBuffer.
//
// A derived class builds its own parts, then calls Initialize() to register
// in the process-wide registry; its destructor calls Destroy() first, which
// returns once no listing uses it any more.
#ifndef STATS_IO_INTERNAL_EXPVAR_H_
#define STATS_IO_INTERNAL_EXPVAR_H_

#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "iobuffer/iobuffer.h"

namespace absl {
ABSL_NAMESPACE_BEGIN
class Mutex;
ABSL_NAMESPACE_END
}  // namespace absl

namespace expvar {
class VariableProto;
namespace internal {
class GlobalState;
// The process-wide registry, created on first use and never destroyed.
GlobalState* GetGlobalState();
}  // namespace internal
}  // namespace expvar

// A docstring of an exported variable: the marker byte, the source
// location and the text ("\001path/file.cc:12: text").
#define EV_DOC(text) \
  "\001" __FILE__ ":" EXPVAR_INTERNAL_STRINGIZE(__LINE__) ": " text
#define EXPVAR_INTERNAL_STRINGIZE(x) EXPVAR_INTERNAL_STRINGIZE2(x)
#define EXPVAR_INTERNAL_STRINGIZE2(x) #x

// Keeps line feeds in quoted texts (they are dropped by default).
ABSL_DECLARE_FLAG(bool, expvar_retain_newlines_in_varz_output);

class ExportedVariableList {
 public:
  // What a listing writes of each variable (a bit set).
  enum EmitChoice {
    kEmitValue = 1,
    kEmitDocstring = 2,
    kEmitValueAndDocstring = 3,
  };

  // `mutex` and `docstring` stay with the caller (either may be null). A
  // docstring must come from EV_DOC; any other is logged and dropped.
  ExportedVariableList(absl::string_view name, absl::Mutex* mutex,
                       const char* docstring);
  virtual ~ExportedVariableList();

  ExportedVariableList(const ExportedVariableList&) = delete;
  ExportedVariableList& operator=(const ExportedVariableList&) = delete;

  // Appends the current value, and nothing else.
  virtual void PrintMe(IOBuffer* out) = 0;

  // Registers the list; returns and keeps its id.
  int Initialize();
  // Unregisters the list (waiting until no listing uses it); fatal when it
  // is not registered.
  void Destroy();

  // The name with its labels moved to the end (see CanonicalizeName).
  const std::string& name() const { return name_; }
  // The canonical name without its labels.
  const std::string& base_name() const { return base_name_; }
  // Without the EV_DOC marker; null when there is none.
  const char* docstring() const { return docstring_; }
  int id() const { return id_; }
  bool hidden() const { return hidden_; }

  // "a{x=1}b" becomes "ab{x=1}": text after the last "}" moves before the
  // first "{".
  static std::string CanonicalizeName(absl::string_view name);
  // The part before the first "{", or the whole name.
  static absl::string_view DropLabels(absl::string_view name);

  // Appends `text`, in double quotes when it holds white space; double
  // quotes (and line feeds, unless the flag keeps them) are left out, a run
  // of them that held a line feed becoming one blank. A null C string
  // prints "(null)".
  static void PrintQuotedString(absl::string_view text, IOBuffer* out);
  static void PrintQuotedString(const char* text, IOBuffer* out);

 protected:
  absl::Mutex* mutex() const { return mutex_; }

 private:
  absl::Mutex* mutex_;
  const char* docstring_;
  std::string name_;
  std::string base_name_;
  int id_ = -1;
  bool hidden_;
};

// Number writers: integers in plain decimal (never grouped, whatever the
// locale), double with "%.12g", float with "%g".
template <typename T>
void WriteExportedValue(IOBuffer* out, T value);
template <>
void WriteExportedValue<double>(IOBuffer* out, double value);
template <>
void WriteExportedValue<float>(IOBuffer* out, float value);
template <>
void WriteExportedValue<int>(IOBuffer* out, int value);
template <>
void WriteExportedValue<long>(IOBuffer* out, long value);            // NOLINT
template <>
void WriteExportedValue<long long>(IOBuffer* out, long long value);  // NOLINT
template <>
void WriteExportedValue<unsigned int>(IOBuffer* out, unsigned int value);

// Appends the name with its docstring as a tooltip, both HTML-escaped and
// the docstring's first ": " turned into a line break (location above the
// text): "<span><b>name</b><div>doc</div></span> ".
void EmitNameWithTooltip(IOBuffer* out, const std::string& name,
                         const std::string& docstring);

// A listing's output form: a sweep of the registry hands it each list (or
// exporter variable) in turn.
class ExpVarFormatter {
 public:
  explicit ExpVarFormatter(ExportedVariableList::EmitChoice choice)
      : choice_(choice), scratch_(1024, 16, 0) {}
  virtual ~ExpVarFormatter() = default;

  ExpVarFormatter(const ExpVarFormatter&) = delete;
  ExpVarFormatter& operator=(const ExpVarFormatter&) = delete;

  // Each answers whether the item was written.
  virtual bool Add(ExportedVariableList* list) = 0;
  virtual bool Add(const expvar::VariableProto* variable) = 0;
  virtual void AddNotFound(const std::string& name) = 0;
  // Ends the output; answers the number of items written.
  virtual int Finalize() { return count_; }

  ExportedVariableList::EmitChoice choice() const { return choice_; }
  bool emit_value() const { return (choice_ & ExportedVariableList::kEmitValue) != 0; }
  bool emit_docstring() const {
    return (choice_ & ExportedVariableList::kEmitDocstring) != 0;
  }
  bool include_hidden() const { return include_hidden_; }
  void set_include_hidden(bool include) { include_hidden_ = include; }

 protected:
  IOBuffer* scratch() { return &scratch_; }
  int count_ = 0;

 private:
  const ExportedVariableList::EmitChoice choice_;
  bool include_hidden_ = false;
  // Receives a value before it is escaped or stored.
  IOBuffer scratch_;
};

#endif  // STATS_IO_INTERNAL_EXPVAR_H_
