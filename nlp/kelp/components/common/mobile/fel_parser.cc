#include "nlp/kelp/components/common/mobile/fel_parser.h"

#include <cstdint>

#include "nlp/kelp/components/common/mobile/feature_descriptors.h"
#include "nlp/kelp/components/common/mobile/lite_logging.h"
#include "nlp/kelp/components/common/mobile/lite_strings.h"

namespace nlp_kelp {
namespace mobile {
namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool StartsName(int c) { return IsLetter(c) || c == '_' || c == '/'; }
bool ContinuesName(int c) { return StartsName(c) || IsDigit(c) || c == '-'; }

}  // namespace

bool FELParser::Initialize(const std::string& source) {
  source_ = source;
  current_ = 0;
  line_start_ = 0;
  item_start_ = 0;
  line_number_ = 1;
  item_line_number_ = 1;
  depth_ = 0;
  return NextItem();
}

void FELParser::ReportError(const std::string& message) const {
  const int64_t position = static_cast<int64_t>(item_start_) -
                           static_cast<int64_t>(line_start_) + 1;
  KELPM_LOG(ERROR) << "Error in feature model, line " << item_line_number_
                   << ", position " << position << ": " << message << "\n    "
                   << source_.substr(line_start_, current_ - line_start_)
                   << " <--HERE";
}

int FELParser::CurrentChar() const {
  if (current_ >= source_.size()) {
    ReportError("Unsafe char read");
    return 0;
  }
  return static_cast<unsigned char>(source_[current_]);
}

int FELParser::Next() {
  const int c = CurrentChar();
  if (current_ < source_.size()) {
    ++current_;
    if (c == '\n') {
      ++line_number_;
      line_start_ = current_;
    }
  }
  return c;
}

bool FELParser::NextItem() {
  const size_t size = source_.size();
  while (current_ < size) {
    const int c = CurrentChar();
    if (IsAsciiWhitespace(c)) {
      Next();
    } else if (c == '#') {
      while (current_ < size && CurrentChar() != '\n') Next();
    } else {
      break;
    }
  }

  item_start_ = current_;
  item_line_number_ = line_number_;
  if (current_ == size) {
    item_type_ = END;
    item_text_.clear();
    return true;
  }

  const int c = Next();
  if (IsDigit(c) || c == '-' || c == '+') {
    while (current_ < size &&
           (IsDigit(CurrentChar()) || CurrentChar() == '.')) {
      Next();
    }
    item_type_ = NUMBER;
    item_text_ = source_.substr(item_start_, current_ - item_start_);
  } else if (c == '"') {
    const size_t text_start = current_;
    while (current_ < size && CurrentChar() != '"') Next();
    if (current_ == size) {
      ReportError("Unterminated string");
      return false;
    }
    item_type_ = STRING;
    item_text_ = source_.substr(text_start, current_ - text_start);
    Next();
  } else if (StartsName(c)) {
    while (current_ < size && ContinuesName(CurrentChar())) Next();
    item_type_ = NAME;
    item_text_ = source_.substr(item_start_, current_ - item_start_);
  } else {
    item_type_ = c;
    item_text_.assign(1, static_cast<char>(c));
  }
  return true;
}

bool FELParser::Parse(const std::string& source,
                      FeatureExtractorDescriptor* result) {
  if (!Initialize(source)) return false;
  while (item_type_ != END) {
    if (item_type_ != NAME) {
      ReportError("Feature type name expected");
      return false;
    }
    const std::string type = item_text_;
    if (!NextItem()) return false;
    if (item_type_ == '=') {
      ReportError("Invalid syntax: feature expected");
      return false;
    }
    FeatureFunctionDescriptor* feature = result->add_feature();
    feature->set_type(type);
    depth_ = 1;
    if (!ParseFeature(feature)) return false;
  }
  return true;
}

bool FELParser::ParseFeature(FeatureFunctionDescriptor* result) {
  if (item_type_ == '(') {
    if (!NextItem()) return false;
    if (!ParseParameter(result)) return false;
    while (item_type_ == ',') {
      if (!NextItem()) return false;
      if (!ParseParameter(result)) return false;
    }
    if (item_type_ != ')') {
      ReportError(") expected");
      return false;
    }
    if (!NextItem()) return false;
  }

  if (item_type_ == ':') {
    if (!NextItem()) return false;
    if (item_type_ != NAME && item_type_ != STRING) {
      ReportError("Feature name expected");
      return false;
    }
    result->set_name(item_text_);
    if (!NextItem()) return false;
  }

  if (item_type_ == '{') {
    if (!NextItem()) return false;
    while (item_type_ == NAME) {
      if (!ParseNested(result)) return false;
    }
    if (item_type_ != '}') {
      ReportError("Feature type name expected");
      return false;
    }
    return NextItem();
  }
  if (item_type_ == '.') {
    if (!NextItem()) return false;
    if (item_type_ != NAME) {
      ReportError("Feature type name expected");
      return false;
    }
    return ParseNested(result);
  }
  return true;
}

// The current item names a nested feature of `parent`. The depth bound keeps
// the recursion finite on hostile texts.
bool FELParser::ParseNested(FeatureFunctionDescriptor* parent) {
  if (depth_ >= kMaxNestingDepth) {
    ReportError("Feature nesting too deep");
    return false;
  }
  FeatureFunctionDescriptor* nested = parent->add_feature();
  nested->set_type(item_text_);
  if (!NextItem()) return false;
  ++depth_;
  const bool parsed = ParseFeature(nested);
  --depth_;
  return parsed;
}

bool FELParser::ParseParameter(FeatureFunctionDescriptor* result) {
  if (item_type_ == NAME) {
    const std::string name = item_text_;
    if (!NextItem()) return false;
    if (item_type_ != '=') {
      ReportError("= expected");
      return false;
    }
    if (!NextItem()) return false;
    if (item_type_ != NAME && item_type_ != NUMBER && item_type_ != STRING) {
      ReportError("Parameter value expected");
      return false;
    }
    const std::string value = item_text_;
    if (!NextItem()) return false;
    Parameter* parameter = result->add_parameter();
    parameter->set_name(name);
    parameter->set_value(value);
    return true;
  }
  if (item_type_ == NUMBER) {
    int argument = 0;
    if (!LiteAtoi(item_text_.c_str(), &argument)) {
      ReportError("Unable to parse number");
      return false;
    }
    if (!NextItem()) return false;
    result->set_argument(argument);
    return true;
  }
  ReportError("Syntax error in parameter list");
  return false;
}

}  // namespace mobile
}  // namespace nlp_kelp
