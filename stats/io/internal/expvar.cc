#include "stats/io/internal/expvar.h"

#include <cstring>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "base/stack_dump.h"
#include "stats/io/internal/expvar_state.h"
#include "webutil/html/escape.h"

ABSL_FLAG(bool, expvar_retain_newlines_in_varz_output, false,
          "Keep line feeds inside quoted exported-variable values.");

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
