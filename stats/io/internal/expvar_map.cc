#include "stats/io/internal/expvar_map.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_split.h"
#include "strings/split.h"

namespace {

bool IsAsciiWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// Whether the key's elements (split at unescaped ".") match the pattern
// position by position; a null pattern entry matches any element.
bool KeyMatchesPattern(const std::string& key,
                       const std::vector<const char*>& pattern) {
  std::vector<std::string> elements;
  VANTRx_strings::SplitStringWithEscaping(key, '.', &elements);
  if (elements.size() != pattern.size()) return false;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (pattern[i] != nullptr && elements[i] != pattern[i]) return false;
  }
  return true;
}

// The key name of a map with several key columns: the labels joined by
// "."; a label holding "." or white space, or no label, is fatal.
std::string KeyNameFromLabels(const std::vector<std::string>& key_labels,
                              absl::string_view map_class,
                              absl::string_view name) {
  std::string key_name;
  if (ExportedMap::JoinAndEscape(key_labels, "_", &key_name)) {
    LOG(FATAL) << "Found illegal characters ('.' or whitespace) in key vector "
                  "for "
               << map_class << " '" << name << "'.";
  }
  CHECK(!key_name.empty()) << "Empty key vector provided to " << map_class
                           << " '" << name << "'.";
  return key_name;
}

}  // namespace

// ExportedMap.

ExportedMap::ExportedMap(absl::string_view name, absl::string_view key_name)
    : ExportedMap(name, key_name, static_cast<absl::Mutex*>(nullptr),
                  nullptr) {}

ExportedMap::ExportedMap(absl::string_view name, absl::string_view key_name,
                         absl::Mutex* mutex)
    : ExportedMap(name, key_name, mutex, nullptr) {}

ExportedMap::ExportedMap(absl::string_view name, absl::string_view key_name,
                         const char* docstring)
    : ExportedMap(name, key_name, static_cast<absl::Mutex*>(nullptr),
                  docstring) {}

ExportedMap::ExportedMap(absl::string_view name, absl::string_view key_name,
                         absl::Mutex* mutex, const char* docstring)
    : ExportedVariableList(name, mutex, docstring),
      values_lock_(mutex != nullptr ? mutex : &own_lock_),
      key_name_(key_name.empty() ? "class" : std::string(key_name)) {
  Initialize();
}

ExportedMap::ExportedMap(absl::string_view name,
                         const std::vector<std::string>& key_labels,
                         const char* docstring)
    : ExportedMap(name, key_labels, nullptr, docstring) {}

ExportedMap::ExportedMap(absl::string_view name,
                         const std::vector<std::string>& key_labels,
                         absl::Mutex* mutex, const char* docstring)
    : ExportedVariableList(name, mutex, docstring),
      values_lock_(mutex != nullptr ? mutex : &own_lock_),
      key_name_(KeyNameFromLabels(key_labels, "ExportedMap", name)),
      expected_size_(static_cast<int>(key_labels.size())) {
  Initialize();
}

ExportedMap::~ExportedMap() { Destroy(); }

void ExportedMap::set(const std::string& key, double value) {
  absl::MutexLock lock(values_lock_);
  values_[key] = value;
}
void ExportedMap::set(const std::vector<std::string>& elements, double value) {
  set(KeyOf(elements), value);
}

double ExportedMap::get(const std::string& key) const {
  absl::MutexLock lock(values_lock_);
  auto it = values_.find(key);
  return it == values_.end() ? 0.0 : it->second;
}
double ExportedMap::get(const std::vector<std::string>& elements) const {
  return get(KeyOf(elements));
}

void ExportedMap::Increment(const std::string& key, double delta) {
  absl::MutexLock lock(values_lock_);
  values_[key] += delta;
}
void ExportedMap::Increment(const std::vector<std::string>& elements,
                            double delta) {
  Increment(KeyOf(elements), delta);
}
void ExportedMap::Increment(std::initializer_list<std::string> elements,
                            double delta) {
  Increment(std::vector<std::string>(elements), delta);
}

int ExportedMap::Size() const {
  absl::MutexLock lock(values_lock_);
  return static_cast<int>(values_.size());
}
bool ExportedMap::IsEmpty() const { return Size() == 0; }

double& ExportedMap::operator[](const std::string& key) {
  absl::MutexLockMaybe lock(OwnLockOrNull());
  return values_[key];
}
double& ExportedMap::operator[](const std::vector<std::string>& elements) {
  return (*this)[KeyOf(elements)];
}

void ExportedMap::Clear() {
  absl::MutexLockMaybe lock(OwnLockOrNull());
  values_.clear();
}

void ExportedMap::GetAsMap(std::map<std::string, double>* out) const {
  absl::MutexLockMaybe lock(OwnLockOrNull());
  out->clear();
  out->insert(values_.begin(), values_.end());
}

bool ExportedMap::HasKey(const std::string& key) const {
  absl::MutexLockMaybe lock(OwnLockOrNull());
  return values_.contains(key);
}
bool ExportedMap::HasKey(const std::vector<std::string>& elements) const {
  return HasKey(KeyOf(elements));
}

void ExportedMap::Erase(const std::string& key) {
  absl::MutexLockMaybe lock(OwnLockOrNull());
  values_.erase(key);
}
void ExportedMap::Erase(const std::vector<std::string>& elements) {
  Erase(KeyOf(elements));
}

void ExportedMap::EraseMatchingKeys(const std::vector<const char*>& pattern) {
  absl::MutexLockMaybe lock(OwnLockOrNull());
  std::vector<std::string> matching;
  for (const auto& entry : values_) {
    if (KeyMatchesPattern(entry.first, pattern)) matching.push_back(entry.first);
  }
  for (const std::string& key : matching) values_.erase(key);
}

void ExportedMap::SetPrecision(int precision) {
  absl::MutexLock lock(&format_mu_);
  precision_ = std::min(99, std::max(1, precision));
  integer_format_ = false;
}

void ExportedMap::SetIntegerFormat() {
  absl::MutexLock lock(&format_mu_);
  integer_format_ = true;
}

void ExportedMap::PrintMe(IOBuffer* out) {
  std::vector<std::pair<std::string, double>> entries;
  {
    absl::MutexLock lock(values_lock_);
    entries.assign(values_.begin(), values_.end());
  }
  bool integer_format;
  int precision;
  {
    absl::MutexLock lock(&format_mu_);
    integer_format = integer_format_;
    precision = precision_;
  }
  std::sort(entries.begin(), entries.end());
  out->Append("map:");
  out->Append(Escape(key_name_));
  out->Append(" ");
  for (const auto& [key, value] : entries) {
    if (integer_format) {
      absl::Format(out, "%s:%.0f ", Escape(key), value);
    } else {
      absl::Format(out, "%s:%.*g ", Escape(key), precision, value);
    }
  }
}

bool ExportedMap::JoinAndEscape(const std::vector<std::string>& elements,
                                absl::string_view escape, std::string* out) {
  out->clear();
  if (elements.empty()) return false;
  size_t size = elements.size() - 1;
  for (const std::string& element : elements) {
    size += element.size() +
            std::count(element.begin(), element.end(), '.') *
                (escape.size() - 1);
  }
  if (size == 0) return false;
  out->reserve(size);
  bool saw_dot = false;
  bool saw_whitespace = false;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out->push_back('.');
    for (const char c : elements[i]) {
      if (c == '.') {
        saw_dot = true;
        out->append(escape.data(), escape.size());
      } else {
        saw_whitespace |= IsAsciiWhitespace(c);
        out->push_back(c);
      }
    }
  }
  const bool escape_has_whitespace =
      std::any_of(escape.begin(), escape.end(), IsAsciiWhitespace);
  if (!saw_whitespace && (!saw_dot || !escape_has_whitespace)) return saw_dot;
  std::replace_if(out->begin(), out->end(), IsAsciiWhitespace, '_');
  LOG_FIRST_N(WARNING, 1)
      << "Whitespace found in ExportedMap key. Converting to '_'. New key "
         "value: "
      << *out;
  return true;
}

std::string ExportedMap::ConstructKey(const std::vector<std::string>& elements,
                                      int expected_size) {
  std::string key;
  JoinAndEscape(elements, "\\.", &key);
  CHECK(static_cast<int>(elements.size()) == expected_size)
      << "Incorrect key size provided to ExportedMap.  Expected "
      << expected_size << " but got " << elements.size() << ". (Key = " << key
      << ")";
  return key;
}

std::string ExportedMap::Escape(std::string s) {
  std::replace_if(s.begin(), s.end(), IsAsciiWhitespace, '_');
  return s;
}

std::string ExportedMap::Unescape(absl::string_view s) {
  return std::string(s);
}

std::unique_ptr<std::map<std::string, double>> ExportedMap::Decode(
    absl::string_view text, std::string* key_name) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  const std::vector<absl::string_view> pieces =
      absl::StrSplit(text, absl::ByAnyChar(" \n"), absl::SkipEmpty());
  if (pieces.empty()) return nullptr;
  if (pieces[0].size() < 4 || pieces[0].substr(0, 4) != "map:") return nullptr;
  auto map = std::make_unique<std::map<std::string, double>>();
  for (size_t i = 1; i < pieces.size(); ++i) {
    const size_t colon = pieces[i].rfind(':');
    if (colon == absl::string_view::npos) return nullptr;
    double value;
    if (!absl::SimpleAtod(pieces[i].substr(colon + 1), &value)) return nullptr;
    (*map)[std::string(pieces[i].substr(0, colon))] = value;
  }
  if (key_name != nullptr) *key_name = std::string(pieces[0].substr(4));
  return map;
}

std::string ExportedMap::MapVariableName(absl::string_view base_name,
                                         absl::string_view key,
                                         absl::string_view value) {
  CHECK(!base_name.empty()) << "Cannot add " << key << "=" << value
                            << "to an empty base_name.";
  if (base_name.back() == '}') {
    base_name.remove_suffix(1);
    return absl::StrCat(base_name, ",", key, "=", value, "}");
  }
  return absl::StrCat(base_name, "{", key, "=", value, "}");
}

// ExportedAvgMap.

ExportedAvgMap::ExportedAvgMap(absl::string_view name,
                               absl::string_view key_name,
                               const char* docstring)
    : ExportedAvgMap(name, key_name, nullptr, docstring) {}

ExportedAvgMap::ExportedAvgMap(absl::string_view name,
                               absl::string_view key_name, absl::Mutex* mutex,
                               const char* docstring)
    : count_(absl::StrCat(name, "-total-count"), key_name, mutex, docstring),
      sum_(absl::StrCat(name, "-overall-sum"), key_name, mutex, docstring) {
  Initialize();
}

ExportedAvgMap::ExportedAvgMap(absl::string_view name,
                               const std::vector<std::string>& key_labels,
                               const char* docstring)
    : ExportedAvgMap(name, key_labels, nullptr, docstring) {}

ExportedAvgMap::ExportedAvgMap(absl::string_view name,
                               const std::vector<std::string>& key_labels,
                               absl::Mutex* mutex, const char* docstring)
    : count_(absl::StrCat(name, "-total-count"), key_labels, mutex, docstring),
      sum_(absl::StrCat(name, "-overall-sum"), key_labels, mutex, docstring) {
  Initialize();
}

void ExportedAvgMap::Initialize() { count_.SetIntegerFormat(); }

void ExportedAvgMap::Increment(const std::string& key, double value) {
  count_.Increment(key, 1);
  sum_.Increment(key, value);
}
void ExportedAvgMap::Increment(const std::vector<std::string>& elements,
                               double value) {
  count_.Increment(elements, 1);
  sum_.Increment(elements, value);
}

void ExportedAvgMap::SetSumIntegerFormat() { sum_.SetIntegerFormat(); }

void ExportedAvgMap::GetTotalCountMap(
    std::map<std::string, double>* out) const {
  count_.GetAsMap(out);
}
void ExportedAvgMap::GetOverallSumMap(
    std::map<std::string, double>* out) const {
  sum_.GetAsMap(out);
}

void ExportedAvgMap::Clear() {
  count_.Clear();
  sum_.Clear();
}

// ExportedVariableMap.

template <>
void ExportedVariableMap::ValueHandler<int>::WriteSimpleValueToIOBuffer(
    int value, IOBuffer* out) {
  WriteExportedValue<int>(out, value);
}
template <>
void ExportedVariableMap::ValueHandler<std::string>::WriteSimpleValueToIOBuffer(
    std::string value, IOBuffer* out) {
  ExportedVariableList::PrintQuotedString(value.c_str(), out);
}

ExportedVariableMap::ExportedVariableMap(absl::string_view name,
                                         absl::string_view key_name)
    : ExportedVariableMap(name, key_name, nullptr) {}

ExportedVariableMap::ExportedVariableMap(absl::string_view name,
                                         absl::string_view key_name,
                                         const char* docstring)
    : ExportedVariableList(name, new absl::Mutex, docstring),
      lock_(mutex()),
      map_(new std::map<std::string, ValueNode>),
      key_name_(key_name.empty() ? "class" : std::string(key_name)) {
  Initialize();
}

ExportedVariableMap::ExportedVariableMap(
    absl::string_view name, const std::vector<std::string>& key_labels,
    const char* docstring)
    : ExportedVariableList(name, new absl::Mutex, docstring),
      lock_(mutex()),
      map_(new std::map<std::string, ValueNode>),
      key_name_(KeyNameFromLabels(key_labels, "ExportedVariableMap", name)),
      expected_size_(static_cast<int>(key_labels.size())) {
  Initialize();
}

ExportedVariableMap::~ExportedVariableMap() {
  Destroy();
  Clear();
  absl::MutexLock lock(lock_.get());
  if (callbacks_ != nullptr) {
    for (auto* callback : *callbacks_) delete callback;
  }
}

void ExportedVariableMap::WaitForUnlockedPrints() {
  while (prints_in_progress_ > 0) no_prints_in_progress_.Wait(lock_.get());
}

void ExportedVariableMap::EndUnlockedPrint() {
  if (--prints_in_progress_ == 0) no_prints_in_progress_.SignalAll();
}

void ExportedVariableMap::IOBufferCallback(const std::string& key,
                                           Callback1<IOBuffer*>* writer) {
  InternalSet(key, ValueNode{true, writer});
}

void ExportedVariableMap::InternalSet(const std::string& key,
                                      const ValueNode& node) {
  Callback1<IOBuffer*>* old_writer;
  {
    absl::MutexLock lock(lock_.get());
    ValueNode& slot = (*map_)[key];
    const ValueNode old = slot;
    slot = node;
    old_writer = old.writer;
    // A print may be running the old writer unlocked.
    if (old.run_unlocked) WaitForUnlockedPrints();
  }
  delete old_writer;
}

int ExportedVariableMap::Size() const {
  absl::MutexLock lock(lock_.get());
  return static_cast<int>(map_->size());
}

bool ExportedVariableMap::HasKey(const std::string& key) const {
  absl::MutexLock lock(lock_.get());
  return map_->count(key) != 0;
}
bool ExportedVariableMap::HasKey(
    const std::vector<std::string>& elements) const {
  return HasKey(ConstructKey(elements));
}

void ExportedVariableMap::GetKeys(std::set<std::string>* out) const {
  out->clear();
  absl::MutexLock lock(lock_.get());
  for (const auto& entry : *map_) out->insert(entry.first);
}

void ExportedVariableMap::Erase(const std::string& key) {
  Callback1<IOBuffer*>* writer = nullptr;
  {
    absl::MutexLock lock(lock_.get());
    WaitForUnlockedPrints();
    auto it = map_->find(key);
    if (it == map_->end()) return;
    writer = it->second.writer;
    map_->erase(it);
  }
  delete writer;
}
void ExportedVariableMap::Erase(const std::vector<std::string>& elements) {
  Erase(ConstructKey(elements));
}

void ExportedVariableMap::EraseMatchingKeys(
    const std::vector<const char*>& pattern) {
  std::vector<Callback1<IOBuffer*>*> writers;
  {
    absl::MutexLock lock(lock_.get());
    WaitForUnlockedPrints();
    std::vector<std::string> matching;
    for (const auto& entry : *map_) {
      if (KeyMatchesPattern(entry.first, pattern)) {
        matching.push_back(entry.first);
      }
    }
    for (const std::string& key : matching) {
      auto j = map_->find(key);
      CHECK(j != map_->end());
      writers.push_back(j->second.writer);
      map_->erase(j);
    }
  }
  for (auto* writer : writers) delete writer;
}

void ExportedVariableMap::Clear() {
  std::map<std::string, ValueNode> removed;
  {
    absl::MutexLock lock(lock_.get());
    WaitForUnlockedPrints();
    removed.swap(*map_);
  }
  for (auto& entry : removed) delete entry.second.writer;
}

void ExportedVariableMap::RegisterQueryCallback(
    Callback1<ExportedVariableMapExportInterface*>* callback) {
  absl::MutexLock lock(lock_.get());
  if (callbacks_ == nullptr) callbacks_ = std::make_unique<CallbackList>();
  if (std::find(callbacks_->begin(), callbacks_->end(), callback) ==
      callbacks_->end()) {
    callbacks_->push_back(callback);
  }
}

void ExportedVariableMap::RemoveQueryCallback(
    Callback1<ExportedVariableMapExportInterface*>* callback) {
  {
    absl::MutexLock lock(lock_.get());
    WaitForUnlockedPrints();
    if (callbacks_ == nullptr) return;
    auto it = std::find(callbacks_->begin(), callbacks_->end(), callback);
    if (it == callbacks_->end()) return;
    callbacks_->erase(it);
  }
  delete callback;
}

void ExportedVariableMap::PrintMe(IOBuffer* out) {
  absl::MutexLock lock(lock_.get());
  out->Append("map:");
  out->Append(ExportedMap::Escape(key_name_));
  out->Append(" ");
  if (callbacks_ != nullptr && !callbacks_->empty()) {
    const CallbackList callbacks = *callbacks_;
    ++prints_in_progress_;
    lock_->Unlock();
    ExportedVariableMapExportInterface query(this, out);
    for (auto* callback : callbacks) callback->Run(&query);
    lock_->Lock();
    EndUnlockedPrint();
  }
  auto it = map_->begin();
  while (it != map_->end()) {
    absl::Format(out, "%s:", ExportedMap::Escape(it->first));
    if (it->second.run_unlocked) {
      const std::string key = it->first;
      Callback1<IOBuffer*>* writer = it->second.writer;
      ++prints_in_progress_;
      lock_->Unlock();
      writer->Run(out);
      lock_->Lock();
      // The map may have changed meanwhile.
      it = map_->upper_bound(key);
      EndUnlockedPrint();
    } else {
      it->second.writer->Run(out);
      ++it;
    }
    out->Append(" ");
  }
}
