// Exported maps: one exported name with many keyed values, printed as
// "map:<key name> <key>:<value> <key>:<value> ".
//
// A map has one key column (its key name) or several (key labels); with
// several, a key is given as one element per label and joined by
// ConstructKey ("a.b" and "c" become "a\.b.c").
//
//   ExportedMap errors("rpc_errors", "code", &mu, EV_DOC("Errors by code."));
//   errors.Increment("404", 1);
#ifndef STATS_IO_INTERNAL_EXPVAR_MAP_H_
#define STATS_IO_INTERNAL_EXPVAR_MAP_H_

#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/node_hash_map.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "base/callback.h"
#include "stats/io/internal/expvar.h"

// Keys to doubles. Operations documented "no lock" leave it to a caller
// that shares the map to hold the lock it supplied. A map given no lock
// uses one of its own for every operation, since listings print it from
// any thread; writing through operator[]'s reference is then not covered.
class ExportedMap : public ExportedVariableList {
 public:
  // An empty key name becomes "class".
  ExportedMap(absl::string_view name, absl::string_view key_name);
  ExportedMap(absl::string_view name, absl::string_view key_name,
              absl::Mutex* mutex);
  ExportedMap(absl::string_view name, absl::string_view key_name,
              absl::Mutex* mutex, const char* docstring);
  ExportedMap(absl::string_view name, absl::string_view key_name,
              const char* docstring);
  // Several key columns; a label holding "." or white space, or no label,
  // is fatal.
  ExportedMap(absl::string_view name,
              const std::vector<std::string>& key_labels, absl::Mutex* mutex,
              const char* docstring);
  ExportedMap(absl::string_view name,
              const std::vector<std::string>& key_labels,
              const char* docstring);
  ~ExportedMap() override;

  // Under the supplied lock.
  void set(const std::string& key, double value);
  void set(const std::vector<std::string>& elements, double value);
  // 0.0 for an absent key.
  double get(const std::string& key) const;
  double get(const std::vector<std::string>& elements) const;
  void Increment(const std::string& key, double delta);
  void Increment(const std::vector<std::string>& elements, double delta);
  void Increment(std::initializer_list<std::string> elements, double delta);
  int Size() const;
  bool IsEmpty() const;

  // No lock.
  double& operator[](const std::string& key);
  double& operator[](const std::vector<std::string>& elements);
  void Clear();
  void GetAsMap(std::map<std::string, double>* out) const;
  bool HasKey(const std::string& key) const;
  bool HasKey(const std::vector<std::string>& elements) const;
  void Erase(const std::string& key);
  void Erase(const std::vector<std::string>& elements);
  // Erases every key whose elements match `pattern` position by position;
  // a null entry matches any element.
  void EraseMatchingKeys(const std::vector<const char*>& pattern);

  // Significant digits, clamped into 1..99 (default 17); turns the integer
  // format off.
  void SetPrecision(int precision);
  // Values print rounded to whole numbers.
  void SetIntegerFormat();

  void PrintMe(IOBuffer* out) override;

  // Joins the elements with ".", writing a "." inside one as `escape`.
  // True when an element held "." or white space; white space (only
  // possible to keep out with an escape free of it) becomes "_", with a
  // warning the first time.
  static bool JoinAndEscape(const std::vector<std::string>& elements,
                            absl::string_view escape, std::string* out);
  // The key of one element per label; a wrong count is fatal.
  static std::string ConstructKey(const std::vector<std::string>& elements,
                                  int expected_size);
  // White space becomes "_".
  static std::string Escape(std::string s);
  static std::string Unescape(absl::string_view s);
  // Reads a printed map back (optionally in double quotes); null when the
  // text is not one.
  static std::unique_ptr<std::map<std::string, double>> Decode(
      absl::string_view text, std::string* key_name);
  // "rpc{a=b}" with c=d gives "rpc{a=b,c=d}", "rpc" gives "rpc{c=d}".
  static std::string MapVariableName(absl::string_view base_name,
                                     absl::string_view key,
                                     absl::string_view value);

 private:
  std::string KeyOf(const std::vector<std::string>& elements) const {
    return ConstructKey(elements, expected_size_);
  }
  // The lock of the "no lock" operations: the map's own, or none when the
  // caller supplied one (and holds it).
  absl::Mutex* OwnLockOrNull() const {
    return values_lock_ == &own_lock_ ? &own_lock_ : nullptr;
  }

  // Used when no lock is supplied.
  mutable absl::Mutex own_lock_;
  // The supplied lock, or own_lock_.
  absl::Mutex* const values_lock_;
  absl::node_hash_map<std::string, double> values_;
  std::string key_name_;
  mutable absl::Mutex format_mu_;
  bool integer_format_ ABSL_GUARDED_BY(format_mu_) = false;
  int precision_ ABSL_GUARDED_BY(format_mu_) = 17;
  int expected_size_ = -1;
};

// A per-key count ("<name>-total-count", whole numbers) and sum
// ("<name>-overall-sum") from which a reader divides per-key averages.
class ExportedAvgMap {
 public:
  ExportedAvgMap(absl::string_view name, absl::string_view key_name,
                 const char* docstring);
  ExportedAvgMap(absl::string_view name, absl::string_view key_name,
                 absl::Mutex* mutex, const char* docstring);
  ExportedAvgMap(absl::string_view name,
                 const std::vector<std::string>& key_labels,
                 const char* docstring);
  ExportedAvgMap(absl::string_view name,
                 const std::vector<std::string>& key_labels,
                 absl::Mutex* mutex, const char* docstring);

  void Initialize();
  // Counts one more value for the key and adds it to the sum.
  void Increment(const std::string& key, double value);
  void Increment(const std::vector<std::string>& elements, double value);
  void SetSumIntegerFormat();
  void GetTotalCountMap(std::map<std::string, double>* out) const;
  void GetOverallSumMap(std::map<std::string, double>* out) const;
  void Clear();

 private:
  ExportedMap count_;
  ExportedMap sum_;
};

class ExportedVariableMap;

// What a query callback receives while the map prints.
class ExportedVariableMapExportInterface {
 public:
  ExportedVariableMapExportInterface(const ExportedVariableMap* map,
                                     IOBuffer* buffer)
      : map_(map), buffer_(buffer) {}
  const ExportedVariableMap* map() const { return map_; }
  IOBuffer* buffer() const { return buffer_; }

 private:
  const ExportedVariableMap* const map_;
  IOBuffer* const buffer_;
};

// Keys to value writers. Every operation holds the map's own lock;
// run-unlocked writers and query callbacks run with it released, and
// erasing or replacing waits until none of them is running.
class ExportedVariableMap : public ExportedVariableList {
 public:
  struct ValueNode {
    // The writer runs with the map's lock released.
    bool run_unlocked = false;
    // Owned; repeatable.
    Callback1<IOBuffer*>* writer = nullptr;
  };
  using CallbackList =
      std::list<Callback1<ExportedVariableMapExportInterface*>*>;

  // How a simple value prints: an int in decimal, a text quoted.
  template <typename T>
  struct ValueHandler {
    static void WriteSimpleValueToIOBuffer(T value, IOBuffer* out);
  };

  ExportedVariableMap(absl::string_view name, absl::string_view key_name);
  ExportedVariableMap(absl::string_view name, absl::string_view key_name,
                      const char* docstring);
  ExportedVariableMap(absl::string_view name,
                      const std::vector<std::string>& key_labels,
                      const char* docstring);
  ~ExportedVariableMap() override;

  // Stores an int or a text value under `key`.
  template <typename T>
  void Set(const std::string& key, T value) {
    InternalSet(key, ValueNode{false, NewPermanentCallback(
                                          &ValueHandler<T>::
                                              WriteSimpleValueToIOBuffer,
                                          std::move(value))});
  }
  void Set(const std::string& key, const char* value) {
    Set(key, std::string(value));
  }
  template <typename T>
  void Set(const std::vector<std::string>& elements, T value) {
    Set(ConstructKey(elements), std::move(value));
  }
  // Takes `writer`, which runs with the map's lock released.
  void IOBufferCallback(const std::string& key, Callback1<IOBuffer*>* writer);
  void InternalSet(const std::string& key, const ValueNode& node);

  int Size() const;
  bool HasKey(const std::string& key) const;
  bool HasKey(const std::vector<std::string>& elements) const;
  void GetKeys(std::set<std::string>* out) const;
  void Erase(const std::string& key);
  void Erase(const std::vector<std::string>& elements);
  void EraseMatchingKeys(const std::vector<const char*>& pattern);
  void Clear();

  // Takes `callback` (once per pointer); it runs at the start of each print.
  void RegisterQueryCallback(
      Callback1<ExportedVariableMapExportInterface*>* callback);
  // Deletes a registered callback; an unknown one changes nothing.
  void RemoveQueryCallback(
      Callback1<ExportedVariableMapExportInterface*>* callback);

  void PrintMe(IOBuffer* out) override;

 private:
  std::string ConstructKey(const std::vector<std::string>& elements) const {
    return ExportedMap::ConstructKey(elements, expected_size_);
  }
  // Waits until no writer or callback runs unlocked.
  void WaitForUnlockedPrints() ABSL_EXCLUSIVE_LOCKS_REQUIRED(*lock_);
  void EndUnlockedPrint() ABSL_EXCLUSIVE_LOCKS_REQUIRED(*lock_);

  // Also the list's mutex.
  const std::unique_ptr<absl::Mutex> lock_;
  std::unique_ptr<std::map<std::string, ValueNode>> map_ ABSL_GUARDED_BY(*lock_);
  std::string key_name_;
  std::unique_ptr<CallbackList> callbacks_ ABSL_GUARDED_BY(*lock_);
  int prints_in_progress_ ABSL_GUARDED_BY(*lock_) = 0;
  absl::CondVar no_prints_in_progress_;
  int expected_size_ = -1;
};

template <>
void ExportedVariableMap::ValueHandler<int>::WriteSimpleValueToIOBuffer(
    int value, IOBuffer* out);
template <>
void ExportedVariableMap::ValueHandler<std::string>::WriteSimpleValueToIOBuffer(
    std::string value, IOBuffer* out);

#endif  // STATS_IO_INTERNAL_EXPVAR_MAP_H_
