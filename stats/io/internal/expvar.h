// The base of every exported variable and map, the listing formatter
// interface, and the value writers that print into an IOBuffer.
//
// A derived class builds its own parts, then calls Initialize() to register
// in the process-wide registry; its destructor calls Destroy() first, which
// returns once no listing uses it any more.
#ifndef STATS_IO_INTERNAL_EXPVAR_H_
#define STATS_IO_INTERNAL_EXPVAR_H_

#include <string>
#include <vector>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"
#include "iobuffer/iobuffer.h"

namespace absl {
ABSL_NAMESPACE_BEGIN
class Mutex;
ABSL_NAMESPACE_END
}  // namespace absl

class EV_KeyValueList;
class ExpVarFormatter;
namespace re2 {
class RE2;
}  // namespace re2

namespace expvar {
class ListProto;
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
// Selected listings show every list and exporter variable of a wanted name,
// not only the newest list (or first variable).
ABSL_DECLARE_FLAG(bool, output_all_variables_with_same_name);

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

  // The value text of an exporter variable: its first value field (a map as
  // "map:key_name key:value ..."). False, writing nothing, when it has none.
  static bool ConvertValue(const expvar::VariableProto& variable,
                           IOBuffer* out);

  // Sweeps: each hands the formatter the registered lists and the exporter
  // variables the listing asks for.
  //
  // Every list in id order, then every plain exporter's variables.
  static void SweepAllVariables(ExpVarFormatter* formatter);
  // The lists (newest first) and exporter variables under each wanted name,
  // hidden ones included; names found nowhere go to AddNotFound unless
  // "ignore_missing_vars" is among them. True when every name was found.
  static bool SweepSelectedVariables(ExpVarFormatter* formatter,
                                     const std::vector<std::string>& names);
  // Everything whose canonical name fully matches; finalises the formatter.
  // True when anything matched; false, touching nothing, for a pattern that
  // did not compile.
  static bool SweepMatchedVariables(ExpVarFormatter* formatter,
                                    const re2::RE2& pattern);
  // Everything whose name without labels is one of `names`.
  static bool SweepSelectedRawVariables(ExpVarFormatter* formatter,
                                        const std::vector<std::string>& names);

  // Listing operations. The plain forms write text lines, the HTML forms a
  // fragment, the PB forms the wire form of an EV_KeyValueList.
  static void PrintAll(IOBuffer* out, EmitChoice choice);
  static void PrintAllInHTML(IOBuffer* out, EmitChoice choice);
  static void PrintAllToPB(IOBuffer* out, EmitChoice choice);
  static bool PrintSelected(const std::vector<std::string>& names,
                            IOBuffer* out, EmitChoice choice);
  static bool PrintSelectedInHTML(const std::vector<std::string>& names,
                                  IOBuffer* out, EmitChoice choice);
  static bool PrintSelectedToPB(const std::vector<std::string>& names,
                                IOBuffer* out);
  static bool PrintSelectedRawNames(const std::vector<std::string>& names,
                                    IOBuffer* out, EmitChoice choice);
  static bool PrintSelectedRawNamesInHTML(const std::vector<std::string>& names,
                                          IOBuffer* out, EmitChoice choice);
  static bool PrintSelectedRawNamesToPB(const std::vector<std::string>& names,
                                        IOBuffer* out);
  static bool PrintMatched(const re2::RE2& pattern, IOBuffer* out,
                           EmitChoice choice);
  static bool PrintMatched(const re2::RE2& pattern, bool include_hidden,
                           IOBuffer* out, EmitChoice choice);
  static bool PrintMatchedInHTML(const re2::RE2& pattern, IOBuffer* out,
                                 EmitChoice choice);
  static bool PrintMatchedInHTML(const re2::RE2& pattern, bool include_hidden,
                                 IOBuffer* out, EmitChoice choice);
  // The bare values of one variable, blank-separated with a final line
  // feed; "hidden" prints the names of all variables instead.
  static bool Print(const std::string& name, IOBuffer* out, EmitChoice choice);
  // Print's text, escaped for preformatted HTML.
  static bool PrintInHTML(const std::string& name, IOBuffer* out,
                          EmitChoice choice);
  static void ExtractAll(EV_KeyValueList* list);
  static void ExtractAll(expvar::ListProto* list);
  static bool ExtractSelected(const std::vector<std::string>& names,
                              EV_KeyValueList* list);
  static bool ExtractSelected(const std::vector<std::string>& names,
                              expvar::ListProto* list);
  static bool ExtractMatched(const re2::RE2& pattern, EV_KeyValueList* list);
  static bool ExtractMatched(const re2::RE2& pattern, bool include_hidden,
                             EV_KeyValueList* list);
  static bool ExtractMatched(const re2::RE2& pattern, expvar::ListProto* list);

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

  // Add(variable) for each variable of the list, in order.
  void AddListProto(const expvar::ListProto& list);

 protected:
  static const std::string& GetName(const expvar::VariableProto& variable);
  // The value text (ExportedVariableList::ConvertValue).
  static bool GetValue(const expvar::VariableProto& variable, IOBuffer* out);
  static bool HasDocstring(const expvar::VariableProto& variable);
  static const std::string& Docstring(const expvar::VariableProto& variable);

  // Whether the rules leave the item out: a hidden list unless hidden ones
  // are included (or, with `docstrings_show_hidden`, the listing is of
  // docstrings only), and anything without a docstring in such a listing.
  bool Skips(const ExportedVariableList& list,
             bool docstrings_show_hidden = true) const;
  bool Skips(const expvar::VariableProto& variable) const;
  bool docstrings_only() const {
    return choice_ == ExportedVariableList::kEmitDocstring;
  }
  // The item's value text in the cleared scratch buffer; false when the
  // variable has no value.
  bool ValueToScratch(ExportedVariableList* list);
  bool ValueToScratch(const expvar::VariableProto& variable);

  IOBuffer* scratch() { return &scratch_; }
  int count_ = 0;

 private:
  const ExportedVariableList::EmitChoice choice_;
  bool include_hidden_ = false;
  // Receives a value before it is escaped or stored.
  IOBuffer scratch_;
};

// Text lines: "name value docstring" as the choice asks, one per item.
class ExpVarTextFormat : public ExpVarFormatter {
 public:
  ExpVarTextFormat(ExportedVariableList::EmitChoice choice, IOBuffer* out)
      : ExpVarFormatter(choice), out_(out) {}
  bool Add(ExportedVariableList* list) override;
  bool Add(const expvar::VariableProto* variable) override;
  void AddNotFound(const std::string& name) override;

 private:
  IOBuffer* const out_;
};

// An HTML fragment inside <tt>; with values and docstrings the names carry
// their docstrings as tooltips, styled by a block written first.
class ExpVarHtmlFormat : public ExpVarFormatter {
 public:
  ExpVarHtmlFormat(IOBuffer* out, ExportedVariableList::EmitChoice choice);
  bool Add(ExportedVariableList* list) override;
  bool Add(const expvar::VariableProto* variable) override;
  void AddNotFound(const std::string& name) override;
  int Finalize() override;

 private:
  void AddNamePart(const std::string& name, const char* docstring);
  IOBuffer* const out_;
};

// Bare values (or docstrings, or with `names_only` the names) separated by
// blanks; Finalize ends a non-empty output with a line feed.
class ExpVarPrintFormat : public ExpVarFormatter {
 public:
  ExpVarPrintFormat(ExportedVariableList::EmitChoice choice, IOBuffer* out,
                    bool names_only)
      : ExpVarFormatter(choice), out_(out), names_only_(names_only) {}
  bool Add(ExportedVariableList* list) override;
  bool Add(const expvar::VariableProto* variable) override;
  void AddNotFound(const std::string& name) override {}
  int Finalize() override;

 private:
  IOBuffer* const out_;
  const bool names_only_;
};

// One key/value text pair per item.
class ExpVarAccumulateToKeyValuePB : public ExpVarFormatter {
 public:
  ExpVarAccumulateToKeyValuePB(ExportedVariableList::EmitChoice choice,
                               EV_KeyValueList* list)
      : ExpVarFormatter(choice), list_(list) {}
  bool Add(ExportedVariableList* list) override;
  bool Add(const expvar::VariableProto* variable) override;
  void AddNotFound(const std::string& name) override;

 private:
  // Adds the pair once the value (unless docstrings only) is in scratch.
  void AddPair(const std::string& name, bool has_docstring,
               absl::string_view docstring);
  EV_KeyValueList* const list_;
};

// One typed variable per item; a list's printed value is read back as an
// integer, a double, a map or a text.
class ExpVarAccumulateToListProto : public ExpVarFormatter {
 public:
  ExpVarAccumulateToListProto(ExportedVariableList::EmitChoice choice,
                              expvar::ListProto* list)
      : ExpVarFormatter(choice), list_(list) {}
  bool Add(ExportedVariableList* list) override;
  bool Add(const expvar::VariableProto* variable) override;
  void AddNotFound(const std::string& name) override;

 private:
  expvar::ListProto* const list_;
};

#endif  // STATS_IO_INTERNAL_EXPVAR_H_
