#include "platform/toolbox_log/log_arguments.h"

#include <cstdio>

#include "absl/strings/str_cat.h"

namespace platform {

int32_t LogArgument::kind() const {
  switch (type_) {
    case Type::kText:
      return 0;
    case Type::kError:
    case Type::kObject:
      return 1;
    case Type::kSigned:
      return 2;
    case Type::kUnsigned:
      return 3;
    case Type::kPointer:
      return 4;
  }
  return 0;
}

std::string LogArgument::Text() const {
  switch (type_) {
    case Type::kText:
      return text_;
    case Type::kSigned:
      return absl::StrCat(signed_);
    case Type::kUnsigned:
      return absl::StrCat(unsigned_);
    case Type::kError:
      return error_ != nullptr ? error_->DebugString() : "(null)";
    case Type::kObject:
      return object_ != nullptr ? object_->description() : "(null)";
    case Type::kPointer: {
      char buffer[32];
      std::snprintf(buffer, sizeof(buffer), "%p", pointer_);
      return buffer;
    }
  }
  return "";
}

int64_t LogArgument::AsSigned() const {
  switch (type_) {
    case Type::kSigned:
      return signed_;
    case Type::kUnsigned:
      return static_cast<int64_t>(unsigned_);
    case Type::kPointer:
      return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer_));
    default:
      return 0;
  }
}

uint64_t LogArgument::AsUnsigned() const {
  return static_cast<uint64_t>(AsSigned());
}

namespace {

bool IsFlag(char c) {
  return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Runs snprintf with a conversion built from checked pieces only.
template <typename T>
void AppendFormatted(std::string* out, const std::string& spec, T value) {
  char small[128];
  int needed = std::snprintf(small, sizeof(small), spec.c_str(), value);
  if (needed < 0) return;
  if (static_cast<size_t>(needed) < sizeof(small)) {
    out->append(small, needed);
    return;
  }
  std::string big(static_cast<size_t>(needed) + 1, '\0');
  std::snprintf(&big[0], big.size(), spec.c_str(), value);
  out->append(big.data(), needed);
}

}  // namespace

std::string FormatLogString(absl::string_view format,
                            absl::Span<const LogArgument> arguments) {
  std::string out;
  out.reserve(format.size());
  size_t next_argument = 0;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    const size_t start = i++;
    std::string flags_width;  // flags, width and precision, already checked
    while (i < format.size() && IsFlag(format[i])) flags_width += format[i++];
    // Width and precision are bounded so a format cannot ask for huge output.
    size_t digits = 0;
    while (i < format.size() && IsDigit(format[i]) && digits < 4) {
      flags_width += format[i++];
      ++digits;
    }
    if (i < format.size() && format[i] == '.') {
      flags_width += format[i++];
      digits = 0;
      while (i < format.size() && IsDigit(format[i]) && digits < 4) {
        flags_width += format[i++];
        ++digits;
      }
    }
    while (i < format.size() &&
           (format[i] == 'l' || format[i] == 'h' || format[i] == 'q' ||
            format[i] == 'z' || format[i] == 't' || format[i] == 'j')) {
      ++i;
    }
    if (i >= format.size()) {
      out.append(format.data() + start, format.size() - start);
      break;
    }
    const char conversion = format[i++];
    if (conversion == '%') {
      out.push_back('%');
      continue;
    }
    const bool known = conversion == '@' || conversion == 's' ||
                       conversion == 'd' || conversion == 'i' ||
                       conversion == 'u' || conversion == 'x' ||
                       conversion == 'X' || conversion == 'p';
    if (!known) {
      out.append(format.data() + start, i - start);
      continue;
    }
    if (next_argument >= arguments.size()) {
      AppendFormatted(&out, "%" + flags_width + "s", "(null)");
      continue;
    }
    const LogArgument& argument = arguments[next_argument++];
    const bool numeric_argument =
        argument.type() == LogArgument::Type::kSigned ||
        argument.type() == LogArgument::Type::kUnsigned ||
        argument.type() == LogArgument::Type::kPointer;
    switch (conversion) {
      case 'd':
      case 'i':
        if (numeric_argument) {
          AppendFormatted(&out, "%" + flags_width + "lld",
                          static_cast<long long>(argument.AsSigned()));
        } else {
          AppendFormatted(&out, "%" + flags_width + "s",
                          argument.Text().c_str());
        }
        break;
      case 'u':
      case 'x':
      case 'X':
        if (numeric_argument) {
          AppendFormatted(&out, "%" + flags_width + "ll" + conversion,
                          static_cast<unsigned long long>(argument.AsUnsigned()));
        } else {
          AppendFormatted(&out, "%" + flags_width + "s",
                          argument.Text().c_str());
        }
        break;
      case 'p':
        if (numeric_argument) {
          AppendFormatted(&out, "%" + flags_width + "p",
                          reinterpret_cast<const void*>(
                              static_cast<uintptr_t>(argument.AsUnsigned())));
        } else {
          AppendFormatted(&out, "%" + flags_width + "s",
                          argument.Text().c_str());
        }
        break;
      default:  // '@' and 's'
        AppendFormatted(&out, "%" + flags_width + "s", argument.Text().c_str());
        break;
    }
  }
  return out;
}

}  // namespace platform
