// Small lists and a recording formatter for the exported-variable tests.
#ifndef STATS_IO_INTERNAL_EXPVAR_TESTING_H_
#define STATS_IO_INTERNAL_EXPVAR_TESTING_H_

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback.h"
#include "stats/io/internal/exporter.h"
#include "stats/io/internal/expvar.h"

namespace expvar_testing {

// Ends a death-test child that checked something process-wide (exporters
// and set-up variables stay registered for good): success when `failures`
// is empty, which is printed otherwise.
[[noreturn]] inline void ExitWithFailures(const std::string& failures) {
  std::fputs(failures.c_str(), stderr);
  std::_Exit(failures.empty() ? 0 : 1);
}

// Prints a fixed text; registers only when asked.
class FixedTextList : public ExportedVariableList {
 public:
  explicit FixedTextList(absl::string_view name, std::string text = "",
                         const char* docstring = nullptr)
      : ExportedVariableList(name, nullptr, docstring),
        text_(std::move(text)) {}
  void PrintMe(IOBuffer* out) override { out->Append(text_); }

 private:
  std::string text_;
};

// Registered from construction to destruction; prints a fixed text after
// running an optional hook (which may block to hold a listing inside).
class RegisteredTextList : public ExportedVariableList {
 public:
  explicit RegisteredTextList(absl::string_view name, std::string text = "",
                              const char* docstring = nullptr)
      : ExportedVariableList(name, nullptr, docstring),
        text_(std::move(text)) {
    Initialize();
  }
  ~RegisteredTextList() override { Destroy(); }
  void PrintMe(IOBuffer* out) override {
    if (on_print) on_print();
    out->Append(text_);
  }

  std::function<void()> on_print;

 private:
  std::string text_;
};

// Exporter callbacks running a function; repeatable.
class FunctionExporter : public Callback1<expvar::ListProto*> {
 public:
  explicit FunctionExporter(std::function<void(expvar::ListProto*)> fn)
      : fn_(std::move(fn)) {}
  bool IsRepeatable() const override { return true; }
  void Run(expvar::ListProto* list) override { fn_(list); }

 private:
  std::function<void(expvar::ListProto*)> fn_;
};

class FunctionSelectiveExporter : public expvar::SelectiveExporterCallback {
 public:
  using Fn = std::function<void(const std::vector<absl::string_view>&,
                                expvar::ListProto*)>;
  explicit FunctionSelectiveExporter(Fn fn) : fn_(std::move(fn)) {}
  bool IsRepeatable() const override { return true; }
  void Run(const std::vector<absl::string_view>& names,
           expvar::ListProto* list) override {
    fn_(names, list);
  }

 private:
  Fn fn_;
};

// Records the names of the lists it is given, optionally running a hook
// inside each call.
class RecordingFormatter : public ExpVarFormatter {
 public:
  RecordingFormatter() : ExpVarFormatter(ExportedVariableList::kEmitValue) {}
  bool Add(ExportedVariableList* list) override {
    added.push_back(list->name());
    if (on_add) on_add(list);
    return true;
  }
  bool Add(const expvar::VariableProto*) override { return false; }
  void AddNotFound(const std::string& name) override {
    not_found.push_back(name);
  }

  std::vector<std::string> added;
  std::vector<std::string> not_found;
  std::function<void(ExportedVariableList*)> on_add;
};

}  // namespace expvar_testing

#endif  // STATS_IO_INTERNAL_EXPVAR_TESTING_H_
