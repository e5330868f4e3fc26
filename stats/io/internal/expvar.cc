#include "stats/io/internal/expvar.h"

#include <cstring>
#include <utility>

#include "absl/container/flat_hash_set.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "base/stack_dump.h"
#include "google/protobuf/arena.h"
#include "iobuffer/message_streams.h"
#include "re2/re2.h"
#include "stats/io/internal/exportedvariables.pb.h"
#include "stats/io/internal/expvar.pb.h"
#include "stats/io/internal/expvar_map.h"
#include "stats/io/internal/expvar_state.h"
#include "strings/split.h"
#include "webutil/html/escape.h"

ABSL_FLAG(bool, expvar_retain_newlines_in_varz_output, false,
          "Keep line feeds inside quoted exported-variable values.");
ABSL_FLAG(bool, output_all_variables_with_same_name, false,
          "Selected listings show every variable of a wanted name, newest "
          "first, instead of only the newest.");

namespace expvar {
namespace internal {

GlobalState* GetGlobalState() {
  static GlobalState* const state = new GlobalState;
  return state;
}

}  // namespace internal
}  // namespace expvar

namespace {

// The marker byte that EV_DOC puts first.
constexpr char kDocMarker = '\x01';

}  // namespace

ExportedVariableList::ExportedVariableList(absl::string_view name,
                                           absl::Mutex* mutex,
                                           const char* docstring)
    : mutex_(mutex),
      docstring_(nullptr),
      name_(CanonicalizeName(name)),
      base_name_(DropLabels(name_)),
      hidden_(name_.size() >= 6 && name_.compare(0, 6, "hidden") == 0) {
  if (docstring == nullptr || docstring[0] == '\0') return;
  if (docstring[0] == kDocMarker) {
    docstring_ = docstring + 1;
    return;
  }
  LOG(ERROR) << "/varz docstrings should be created with the EV_DOC macro."
             << "  Ignoring " << name << ": \"" << docstring << "\"";
}

ExportedVariableList::~ExportedVariableList() = default;

int ExportedVariableList::Initialize() {
  VLOG(8) << "Creating exported variable list: " << this
          << "\nStacktrace is: " << base::CurrentStackTrace();
  id_ = expvar::internal::GetGlobalState()->AddExportedVariableList(this);
  return id_;
}

void ExportedVariableList::Destroy() {
  CHECK(id_ >= 0) << "Destroy() called twice, maybe an ODR problem. "
                  << "(exported variable " << name_ << ")";
  expvar::internal::GetGlobalState()->RemoveExportedVariableList(id_, this);
  id_ = -1;
  mutex_ = nullptr;
}

std::string ExportedVariableList::CanonicalizeName(absl::string_view name) {
  const size_t open = name.find('{');
  const size_t close = name.rfind('}');
  if (open == absl::string_view::npos || close == absl::string_view::npos ||
      close < open || close + 1 == name.size()) {
    return std::string(name);
  }
  std::string canonical;
  canonical.reserve(name.size());
  canonical.append(name.data(), open);
  canonical.append(name.data() + close + 1, name.size() - close - 1);
  canonical.append(name.data() + open, close + 1 - open);
  return canonical;
}

absl::string_view ExportedVariableList::DropLabels(absl::string_view name) {
  return name.substr(0, name.find('{'));
}

void ExportedVariableList::PrintQuotedString(absl::string_view text,
                                             IOBuffer* out) {
  if (text.empty()) return;
  const bool quote = text.find_first_of(" \t\n\v\f\r") != absl::string_view::npos;
  const bool drop_line_feeds =
      !absl::GetFlag(FLAGS_expvar_retain_newlines_in_varz_output);
  std::string printed;
  printed.reserve(text.size() + 2);
  if (quote) printed.push_back('"');
  bool run_held_line_feed = false;
  for (const char c : text) {
    if (c == '"' || (c == '\n' && drop_line_feeds)) {
      run_held_line_feed |= c == '\n';
      continue;
    }
    if (run_held_line_feed) printed.push_back(' ');
    run_held_line_feed = false;
    printed.push_back(c);
  }
  if (run_held_line_feed) printed.push_back(' ');
  if (quote) printed.push_back('"');
  out->Append(printed);
}

void ExportedVariableList::PrintQuotedString(const char* text, IOBuffer* out) {
  if (text == nullptr) {
    out->Append("(null)");
    return;
  }
  PrintQuotedString(absl::string_view(text), out);
}

template <>
void WriteExportedValue<double>(IOBuffer* out, double value) {
  static const auto* const format = new absl::ParsedFormat<'g'>("%.12g");
  absl::Format(out, *format, value);
}

template <>
void WriteExportedValue<float>(IOBuffer* out, float value) {
  static const auto* const format = new absl::ParsedFormat<'g'>("%g");
  absl::Format(out, *format, value);
}

namespace {

// Abseil's integer formatting ignores the locale.
template <typename Integer>
void AppendDecimal(IOBuffer* out, Integer value) {
  char digits[absl::numbers_internal::kFastToBufferSize];
  const char* end = absl::numbers_internal::FastIntToBuffer(value, digits);
  out->Append(absl::string_view(digits, end - digits));
}

}  // namespace

template <>
void WriteExportedValue<int>(IOBuffer* out, int value) {
  AppendDecimal(out, value);
}
template <>
void WriteExportedValue<long>(IOBuffer* out, long value) {  // NOLINT
  AppendDecimal(out, value);
}
template <>
void WriteExportedValue<long long>(IOBuffer* out,  // NOLINT
                                   long long value) {  // NOLINT
  AppendDecimal(out, value);
}
template <>
void WriteExportedValue<unsigned int>(IOBuffer* out, unsigned int value) {
  AppendDecimal(out, value);
}

void EmitNameWithTooltip(IOBuffer* out, const std::string& name,
                         const std::string& docstring) {
  const std::string escaped_name = webutil::html::EscapeString(name);
  std::string tooltip = webutil::html::EscapeString(docstring);
  const size_t separator = tooltip.find(": ");
  if (separator != std::string::npos) {
    tooltip.replace(separator, 2, ":<br>");
  }
  absl::Format(out, "<span><b>%s</b><div>%s</div></span> ", escaped_name,
               tooltip);
}

namespace {

// A map pair's value; nothing when the pair has none.
void WritePairValue(const expvar::MapProto::Pairs& pair, IOBuffer* out) {
  if (pair.has_value_int64()) {
    WriteExportedValue<int64_t>(out, pair.value_int64());
  } else if (pair.has_value_double()) {
    WriteExportedValue<double>(out, pair.value_double());
  } else if (pair.has_value_string()) {
    ExportedVariableList::PrintQuotedString(
        absl::string_view(pair.value_string()), out);
  }
}

}  // namespace

bool ExportedVariableList::ConvertValue(const expvar::VariableProto& variable,
                                        IOBuffer* out) {
  if (variable.has_value_int64()) {
    WriteExportedValue<int64_t>(out, variable.value_int64());
  } else if (variable.has_value_double()) {
    WriteExportedValue<double>(out, variable.value_double());
  } else if (variable.has_value_string()) {
    PrintQuotedString(absl::string_view(variable.value_string()), out);
  } else if (variable.has_value_map()) {
    const expvar::MapProto& map = variable.value_map();
    std::string text = "map:" + ExportedMap::Escape(map.key_name());
    out->Append(text);
    for (const expvar::MapProto::Pairs& pair : map.pairs()) {
      text.assign(" ");
      text.append(ExportedMap::Escape(pair.key()));
      text.push_back(':');
      out->Append(text);
      WritePairValue(pair, out);
    }
  } else {
    return false;
  }
  return true;
}

// ---- Sweeps -----------------------------------------------------------------

namespace {

using NameSet = absl::flat_hash_set<absl::string_view>;

// The canonical form of an exporter variable's name, copied only when it
// changes.
absl::string_view CanonicalView(absl::string_view name, std::string* storage) {
  const size_t close = name.rfind('}');
  if (close == absl::string_view::npos || close + 1 == name.size()) {
    return name;
  }
  *storage = ExportedVariableList::CanonicalizeName(name);
  return *storage;
}

// Exporter output, on an arena released as a whole with the sweep.
class ExporterOutput {
 public:
  ExporterOutput()
      : list_(google::protobuf::Arena::CreateMessage<expvar::ListProto>(
            &arena_)) {}
  expvar::ListProto* list() { return list_; }

 private:
  google::protobuf::Arena arena_;
  expvar::ListProto* const list_;
};

// Reports what is still missing (unless the caller said to ignore it);
// answers whether nothing is.
bool ReportMissing(const NameSet& missing, ExpVarFormatter* formatter) {
  if (!missing.contains("ignore_missing_vars")) {
    for (absl::string_view name : missing) {
      formatter->AddNotFound(std::string(name));
    }
  }
  return missing.empty();
}

}  // namespace

void ExportedVariableList::SweepAllVariables(ExpVarFormatter* formatter) {
  expvar::internal::GlobalState* state = expvar::internal::GetGlobalState();
  state->SweepExportedVariableList(formatter);
  ExporterOutput exported;
  state->SweepAllExporterCallback(exported.list());
  formatter->AddListProto(*exported.list());
}

bool ExportedVariableList::SweepSelectedVariables(
    ExpVarFormatter* formatter, const std::vector<std::string>& names) {
  formatter->set_include_hidden(true);
  std::vector<std::string> wanted;
  wanted.reserve(names.size());
  for (const std::string& name : names) {
    const size_t close = name.find('}');
    if (name.find('{') == std::string::npos || close + 1 == name.size()) {
      wanted.push_back(name);
    } else {
      wanted.push_back(CanonicalizeName(name));
    }
  }
  const bool all_with_same_name =
      absl::GetFlag(FLAGS_output_all_variables_with_same_name);
  expvar::internal::GlobalState* state = expvar::internal::GetGlobalState();
  std::vector<std::string> not_found;
  state->SweepExportedVariableListNames(formatter, wanted, all_with_same_name,
                                        &not_found);
  if (not_found.empty() && !all_with_same_name) return true;

  NameSet missing(not_found.begin(), not_found.end());
  std::string storage;
  if (!missing.empty()) {
    const std::vector<absl::string_view> asked(not_found.begin(),
                                               not_found.end());
    ExporterOutput selective;
    state->SweepSelectiveExporterCallback(asked, selective.list());
    for (const expvar::VariableProto& variable : selective.list()->variable()) {
      const absl::string_view name = CanonicalView(variable.name(), &storage);
      if (missing.erase(name) > 0) formatter->Add(&variable);
    }
    // With every variable of a name asked for, the plain exporters may still
    // hold some.
    if (missing.empty() && !all_with_same_name) return true;
  }

  ExporterOutput plain;
  state->SweepExporterCallbackWithoutAlternatives(plain.list());
  NameSet candidates = missing;
  if (all_with_same_name) candidates.insert(wanted.begin(), wanted.end());
  for (const expvar::VariableProto& variable : plain.list()->variable()) {
    const absl::string_view name = CanonicalView(variable.name(), &storage);
    if (!candidates.contains(name)) continue;
    formatter->Add(&variable);
    missing.erase(name);
    if (!all_with_same_name) candidates.erase(name);
  }
  return ReportMissing(missing, formatter);
}

bool ExportedVariableList::SweepMatchedVariables(ExpVarFormatter* formatter,
                                                 const re2::RE2& pattern) {
  if (!pattern.ok()) return false;
  expvar::internal::GlobalState* state = expvar::internal::GetGlobalState();
  int matched = state->SweepExportedVariableListRE(formatter, pattern);
  ExporterOutput exported;
  state->SweepAllExporterCallback(exported.list());
  for (const expvar::VariableProto& variable : exported.list()->variable()) {
    if (!re2::RE2::FullMatch(variable.name(), pattern)) continue;
    formatter->Add(&variable);
    ++matched;
  }
  formatter->Finalize();
  return matched > 0;
}

bool ExportedVariableList::SweepSelectedRawVariables(
    ExpVarFormatter* formatter, const std::vector<std::string>& names) {
  expvar::internal::GlobalState* state = expvar::internal::GetGlobalState();
  std::vector<std::string> not_found;
  state->SweepExportedVariableListRawNames(formatter, names, &not_found);
  NameSet missing(not_found.begin(), not_found.end());
  const NameSet given(names.begin(), names.end());

  ExporterOutput exported;
  state->SweepAllExporterCallback(exported.list());
  std::string storage;
  for (const expvar::VariableProto& variable : exported.list()->variable()) {
    absl::string_view base_name = variable.name();
    if (base_name.find('{') != absl::string_view::npos) {
      base_name = DropLabels(CanonicalView(base_name, &storage));
    }
    if (!given.contains(base_name)) continue;
    formatter->Add(&variable);
    missing.erase(base_name);
  }
  return ReportMissing(missing, formatter);
}

// ---- Listing operations -----------------------------------------------------

namespace {

// Sweeps into a key-value message and appends its wire form.
template <typename Sweep>
auto WriteKeyValueList(IOBuffer* out, ExportedVariableList::EmitChoice choice,
                       Sweep sweep) {
  EV_KeyValueList list;
  ExpVarAccumulateToKeyValuePB formatter(choice, &list);
  const auto result = sweep(&formatter);
  proto2::bridge::OutputToIOBuffer(out, list);
  return result;
}

}  // namespace

void ExportedVariableList::PrintAll(IOBuffer* out, EmitChoice choice) {
  ExpVarTextFormat formatter(choice, out);
  SweepAllVariables(&formatter);
}

void ExportedVariableList::PrintAllInHTML(IOBuffer* out, EmitChoice choice) {
  ExpVarHtmlFormat formatter(out, choice);
  SweepAllVariables(&formatter);
  formatter.Finalize();
}

void ExportedVariableList::PrintAllToPB(IOBuffer* out, EmitChoice choice) {
  WriteKeyValueList(out, choice, [](ExpVarFormatter* formatter) {
    SweepAllVariables(formatter);
    return true;
  });
}

bool ExportedVariableList::PrintSelected(const std::vector<std::string>& names,
                                         IOBuffer* out, EmitChoice choice) {
  ExpVarTextFormat formatter(choice, out);
  return SweepSelectedVariables(&formatter, names);
}

bool ExportedVariableList::PrintSelectedInHTML(
    const std::vector<std::string>& names, IOBuffer* out, EmitChoice choice) {
  ExpVarHtmlFormat formatter(out, choice);
  const bool found = SweepSelectedVariables(&formatter, names);
  formatter.Finalize();
  return found;
}

bool ExportedVariableList::PrintSelectedToPB(
    const std::vector<std::string>& names, IOBuffer* out) {
  EV_KeyValueList list;
  const bool found = ExtractSelected(names, &list);
  proto2::bridge::OutputToIOBuffer(out, list);
  return found;
}

bool ExportedVariableList::PrintSelectedRawNames(
    const std::vector<std::string>& names, IOBuffer* out, EmitChoice choice) {
  ExpVarTextFormat formatter(choice, out);
  return SweepSelectedRawVariables(&formatter, names);
}

bool ExportedVariableList::PrintSelectedRawNamesInHTML(
    const std::vector<std::string>& names, IOBuffer* out, EmitChoice choice) {
  ExpVarHtmlFormat formatter(out, choice);
  const bool found = SweepSelectedRawVariables(&formatter, names);
  formatter.Finalize();
  return found;
}

bool ExportedVariableList::PrintSelectedRawNamesToPB(
    const std::vector<std::string>& names, IOBuffer* out) {
  return WriteKeyValueList(out, kEmitValue, [&names](ExpVarFormatter* f) {
    return SweepSelectedRawVariables(f, names);
  });
}

bool ExportedVariableList::PrintMatched(const re2::RE2& pattern, IOBuffer* out,
                                        EmitChoice choice) {
  return PrintMatched(pattern, false, out, choice);
}

bool ExportedVariableList::PrintMatched(const re2::RE2& pattern,
                                        bool include_hidden, IOBuffer* out,
                                        EmitChoice choice) {
  ExpVarTextFormat formatter(choice, out);
  formatter.set_include_hidden(include_hidden);
  return SweepMatchedVariables(&formatter, pattern);
}

bool ExportedVariableList::PrintMatchedInHTML(const re2::RE2& pattern,
                                              IOBuffer* out,
                                              EmitChoice choice) {
  return PrintMatchedInHTML(pattern, false, out, choice);
}

bool ExportedVariableList::PrintMatchedInHTML(const re2::RE2& pattern,
                                              bool include_hidden,
                                              IOBuffer* out,
                                              EmitChoice choice) {
  ExpVarHtmlFormat formatter(out, choice);
  formatter.set_include_hidden(include_hidden);
  return SweepMatchedVariables(&formatter, pattern);
}

bool ExportedVariableList::Print(const std::string& name, IOBuffer* out,
                                 EmitChoice choice) {
  const bool names_only = name == "hidden";
  ExpVarPrintFormat formatter(choice, out, names_only);
  formatter.set_include_hidden(true);
  bool found = true;
  if (names_only) {
    SweepAllVariables(&formatter);
  } else {
    found = SweepSelectedVariables(&formatter, {name});
  }
  formatter.Finalize();
  return found;
}

bool ExportedVariableList::PrintInHTML(const std::string& name, IOBuffer* out,
                                       EmitChoice choice) {
  IOBuffer text(1024, 16, 0);
  const bool found = Print(name, &text, choice);
  out->Append(webutil::html::EscapeStringForPRE(text.ToString()));
  return found;
}

void ExportedVariableList::ExtractAll(EV_KeyValueList* list) {
  ExpVarAccumulateToKeyValuePB formatter(kEmitValue, list);
  SweepAllVariables(&formatter);
}

void ExportedVariableList::ExtractAll(expvar::ListProto* list) {
  ExpVarAccumulateToListProto formatter(kEmitValue, list);
  SweepAllVariables(&formatter);
}

bool ExportedVariableList::ExtractSelected(
    const std::vector<std::string>& names, EV_KeyValueList* list) {
  ExpVarAccumulateToKeyValuePB formatter(kEmitValue, list);
  return SweepSelectedVariables(&formatter, names);
}

bool ExportedVariableList::ExtractSelected(
    const std::vector<std::string>& names, expvar::ListProto* list) {
  ExpVarAccumulateToListProto formatter(kEmitValue, list);
  return SweepSelectedVariables(&formatter, names);
}

bool ExportedVariableList::ExtractMatched(const re2::RE2& pattern,
                                          EV_KeyValueList* list) {
  return ExtractMatched(pattern, false, list);
}

bool ExportedVariableList::ExtractMatched(const re2::RE2& pattern,
                                          bool include_hidden,
                                          EV_KeyValueList* list) {
  ExpVarAccumulateToKeyValuePB formatter(kEmitValue, list);
  formatter.set_include_hidden(include_hidden);
  return SweepMatchedVariables(&formatter, pattern);
}

bool ExportedVariableList::ExtractMatched(const re2::RE2& pattern,
                                          expvar::ListProto* list) {
  ExpVarAccumulateToListProto formatter(kEmitValue, list);
  return SweepMatchedVariables(&formatter, pattern);
}

// ---- Formatters -------------------------------------------------------------

void ExpVarFormatter::AddListProto(const expvar::ListProto& list) {
  for (const expvar::VariableProto& variable : list.variable()) Add(&variable);
}

const std::string& ExpVarFormatter::GetName(
    const expvar::VariableProto& variable) {
  return variable.name();
}

bool ExpVarFormatter::GetValue(const expvar::VariableProto& variable,
                               IOBuffer* out) {
  return ExportedVariableList::ConvertValue(variable, out);
}

bool ExpVarFormatter::HasDocstring(const expvar::VariableProto& variable) {
  return !variable.docstring().empty();
}

const std::string& ExpVarFormatter::Docstring(
    const expvar::VariableProto& variable) {
  return variable.docstring();
}

bool ExpVarFormatter::Skips(const ExportedVariableList& list,
                            bool docstrings_show_hidden) const {
  if (list.hidden() && !include_hidden_ &&
      !(docstrings_show_hidden && docstrings_only())) {
    return true;
  }
  return docstrings_only() && list.docstring() == nullptr;
}

bool ExpVarFormatter::Skips(const expvar::VariableProto& variable) const {
  return docstrings_only() && !HasDocstring(variable);
}

bool ExpVarFormatter::ValueToScratch(ExportedVariableList* list) {
  scratch_.Clear();
  list->PrintMe(&scratch_);
  return true;
}

bool ExpVarFormatter::ValueToScratch(const expvar::VariableProto& variable) {
  scratch_.Clear();
  return GetValue(variable, &scratch_);
}

namespace {

// Names that a not-found line may echo.
const re2::RE2& ValidName() {
  static const re2::RE2* const valid = new re2::RE2("[a-zA-Z0-9{}()=/+*?!_-]+");
  return *valid;
}

// Cuts `out` back to what it held before a failed item; answers false.
bool TruncateBack(IOBuffer* out, int64_t mark) {
  out->TruncateToLength(mark);
  return false;
}

}  // namespace

bool ExpVarTextFormat::Add(ExportedVariableList* list) {
  if (Skips(*list)) return false;
  out_->Append(list->name());
  out_->Append(" ");
  if (emit_value()) {
    list->PrintMe(out_);
    if (emit_docstring()) out_->Append(" ");
  }
  if (emit_docstring()) {
    ExportedVariableList::PrintQuotedString(list->docstring(), out_);
  }
  out_->Append("\n");
  ++count_;
  return true;
}

bool ExpVarTextFormat::Add(const expvar::VariableProto* variable) {
  if (Skips(*variable)) return false;
  const int64_t mark = out_->UnreadBytes();
  out_->Append(GetName(*variable));
  out_->Append(" ");
  if (emit_value()) {
    if (!GetValue(*variable, out_)) return TruncateBack(out_, mark);
    if (emit_docstring()) out_->Append(" ");
  }
  if (emit_docstring()) {
    ExportedVariableList::PrintQuotedString(
        absl::string_view(Docstring(*variable)), out_);
  }
  out_->Append("\n");
  ++count_;
  return true;
}

void ExpVarTextFormat::AddNotFound(const std::string& name) {
  if (docstrings_only()) return;
  if (re2::RE2::FullMatch(name, ValidName())) {
    out_->Append(name);
    out_->Append(" (Variable not found)\n");
  } else {
    out_->Append("(Variable not found)\n");
  }
}

namespace {

constexpr absl::string_view kTooltipStyle =
    "<style>\n"
    "span {\n"
    "  position: relative;\n"
    "  cursor: hand;\n"
    "}\n"
    "span b {\n"
    "  text-decoration: none;\n"
    "  color: #CC3300;\n"
    "}\n"
    "span div {\n"
    "  display: none;\n"
    "  z-index: 999;\n"
    "  position: absolute;\n"
    "  top: 2em;\n"
    "  left: 80px;\n"
    "  border: 1px solid #3333CC;\n"
    "  padding: 1px;\n"
    "  background-color: #CCCCFF;\n"
    "  font-size: smaller;\n"
    "  width: 400;\n"
    "}\n"
    "span div:first-line {\n"
    "  text-decoration: underline;\n"
    "}\n"
    "span:hover div {\n"
    "  display: block;\n"
    "}\n"
    "body {\n"
    "  padding-bottom: 100px;\n"
    "}\n"
    "</style>\n";

}  // namespace

ExpVarHtmlFormat::ExpVarHtmlFormat(IOBuffer* out,
                                   ExportedVariableList::EmitChoice choice)
    : ExpVarFormatter(choice), out_(out) {
  if (choice == ExportedVariableList::kEmitValueAndDocstring) {
    out_->Append(kTooltipStyle);
  }
  out_->Append("<tt>\n");
}

void ExpVarHtmlFormat::AddNamePart(const std::string& name,
                                   const char* docstring) {
  if (choice() == ExportedVariableList::kEmitValueAndDocstring &&
      docstring != nullptr) {
    EmitNameWithTooltip(out_, name, docstring);
  } else {
    absl::Format(out_, "<b>%s</b> ", name);
  }
}

bool ExpVarHtmlFormat::Add(ExportedVariableList* list) {
  if (Skips(*list)) return false;
  AddNamePart(list->name(), list->docstring());
  if (docstrings_only()) {
    ExportedVariableList::PrintQuotedString(
        absl::string_view(webutil::html::EscapeString(list->docstring())),
        out_);
  } else {
    ValueToScratch(list);
    out_->Append(webutil::html::EscapeString(scratch()->ToString()));
  }
  out_->Append("<br>\n");
  ++count_;
  return true;
}

bool ExpVarHtmlFormat::Add(const expvar::VariableProto* variable) {
  if (Skips(*variable)) return false;
  const int64_t mark = out_->UnreadBytes();
  AddNamePart(GetName(*variable),
              HasDocstring(*variable) ? Docstring(*variable).c_str() : nullptr);
  if (docstrings_only()) {
    ExportedVariableList::PrintQuotedString(
        absl::string_view(webutil::html::EscapeString(Docstring(*variable))),
        out_);
  } else {
    if (!ValueToScratch(*variable)) return TruncateBack(out_, mark);
    out_->Append(webutil::html::EscapeString(scratch()->ToString()));
  }
  out_->Append("<br>\n");
  ++count_;
  return true;
}

void ExpVarHtmlFormat::AddNotFound(const std::string& name) {
  if (docstrings_only()) return;
  absl::Format(out_, "<b>%s</b> (Variable not found)<br>\n",
               webutil::html::EscapeString(name));
}

int ExpVarHtmlFormat::Finalize() {
  out_->Append("</tt>\n");
  return count_;
}

bool ExpVarPrintFormat::Add(ExportedVariableList* list) {
  if (Skips(*list, /*docstrings_show_hidden=*/false)) return false;
  if (count_ > 0) out_->Append(" ");
  if (names_only_) {
    out_->Append(list->name());
  } else if (emit_value()) {
    list->PrintMe(out_);
  } else if (emit_docstring()) {
    ExportedVariableList::PrintQuotedString(list->docstring(), out_);
  }
  ++count_;
  return true;
}

bool ExpVarPrintFormat::Add(const expvar::VariableProto* variable) {
  if (Skips(*variable)) return false;
  const int64_t mark = out_->UnreadBytes();
  if (count_ > 0) out_->Append(" ");
  if (names_only_) {
    out_->Append(GetName(*variable));
  } else if (emit_value()) {
    if (!GetValue(*variable, out_)) return TruncateBack(out_, mark);
  } else if (emit_docstring()) {
    ExportedVariableList::PrintQuotedString(
        absl::string_view(Docstring(*variable)), out_);
  }
  ++count_;
  return true;
}

int ExpVarPrintFormat::Finalize() {
  if (count_ > 0) out_->Append("\n");
  return count_;
}

void ExpVarAccumulateToKeyValuePB::AddPair(const std::string& name,
                                           bool has_docstring,
                                           absl::string_view docstring) {
  EV_KeyValuePair* pair = list_->add_pair();
  pair->set_key(name);
  if (docstrings_only()) {
    pair->set_value("");
  } else {
    pair->set_value(scratch()->ToString());
  }
  if (emit_docstring() && has_docstring) {
    pair->set_docstring(std::string(docstring));
  }
}

bool ExpVarAccumulateToKeyValuePB::Add(ExportedVariableList* list) {
  if (Skips(*list)) return false;
  if (!docstrings_only()) {
    if (!emit_value()) return false;
    ValueToScratch(list);
  }
  const char* docstring = list->docstring();
  AddPair(list->name(), docstring != nullptr,
          docstring != nullptr ? docstring : "");
  return true;
}

bool ExpVarAccumulateToKeyValuePB::Add(const expvar::VariableProto* variable) {
  if (Skips(*variable)) return false;
  if (!docstrings_only()) {
    if (!emit_value() || !ValueToScratch(*variable)) return false;
  }
  AddPair(GetName(*variable), HasDocstring(*variable), Docstring(*variable));
  return true;
}

void ExpVarAccumulateToKeyValuePB::AddNotFound(const std::string& name) {
  if (docstrings_only()) return;
  EV_KeyValuePair* pair = list_->add_pair();
  pair->set_key(name);
  pair->set_value("(Variable not found)");
}

namespace {

// A printed scalar read back: integer, double, or text without enclosing
// double quotes.
template <typename Target>
void SetParsedValue(absl::string_view text, Target* target) {
  int64_t integer;
  double real;
  if (text.empty()) {
    target->set_value_string("");
  } else if (absl::SimpleAtoi(text, &integer)) {
    target->set_value_int64(integer);
  } else if (absl::SimpleAtod(text, &real)) {
    target->set_value_double(real);
  } else {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
      text = text.substr(1, text.size() - 2);
    }
    target->set_value_string(std::string(text));
  }
}

// "map:key_name key:value ..." read back; false when it does not split.
bool SetParsedMap(const std::string& text, expvar::VariableProto* variable) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!VANTRx_strings::SplitStringIntoKeyValuePairs(text, ":", " ", &pairs) ||
      pairs.empty()) {
    return false;
  }
  expvar::MapProto* map = variable->mutable_value_map();
  map->set_key_name(pairs[0].second);
  for (size_t i = 1; i < pairs.size(); ++i) {
    expvar::MapProto::Pairs* pair = map->add_pairs();
    pair->set_key(pairs[i].first);
    SetParsedValue(pairs[i].second, pair);
  }
  return true;
}

}  // namespace

bool ExpVarAccumulateToListProto::Add(ExportedVariableList* list) {
  if (Skips(*list)) return false;
  expvar::VariableProto* variable = list_->add_variable();
  variable->set_name(list->name());
  if (emit_docstring() && list->docstring() != nullptr) {
    variable->set_docstring(list->docstring());
  }
  if (!emit_value()) return true;
  ValueToScratch(list);
  const std::string text = scratch()->ToString();
  if (text.size() > 3 && absl::StartsWith(text, "map:")) {
    if (!SetParsedMap(text, variable)) {
      list_->mutable_variable()->RemoveLast();
      return false;
    }
  } else {
    SetParsedValue(text, variable);
  }
  return true;
}

bool ExpVarAccumulateToListProto::Add(const expvar::VariableProto* variable) {
  if (Skips(*variable)) return false;
  const bool has_value = variable->has_value_int64() ||
                         variable->has_value_double() ||
                         variable->has_value_string() ||
                         variable->has_value_map();
  if (emit_value() && !has_value) return false;
  expvar::VariableProto* copy = list_->add_variable();
  copy->set_name(GetName(*variable));
  if (emit_docstring() && HasDocstring(*variable)) {
    copy->set_docstring(Docstring(*variable));
  }
  if (!emit_value()) return true;
  if (variable->has_value_int64()) {
    copy->set_value_int64(variable->value_int64());
  } else if (variable->has_value_double()) {
    copy->set_value_double(variable->value_double());
  } else if (variable->has_value_string()) {
    copy->set_value_string(variable->value_string());
  } else {
    *copy->mutable_value_map() = variable->value_map();
  }
  return true;
}

void ExpVarAccumulateToListProto::AddNotFound(const std::string& name) {
  if (docstrings_only()) return;
  expvar::VariableProto* variable = list_->add_variable();
  variable->set_name(name);
  variable->set_value_string("(Variable not found)");
}
