// A table that keeps one copy of each distinct byte string given to it, for
// fixed vocabularies that are filled once and then only queried:
//
//   VANTRx_strings::InternTable table;
//   absl::string_view com = table.InternStringPiece("com");
//   if (table.FindStringPiece(label).data() != nullptr) ...  // a member
//
// Stored strings live in arena blocks as long as the table. Without the
// mutex (the default) the table must be filled before it is shared.
#ifndef STRINGS_INTERN_TABLE_H_
#define STRINGS_INTERN_TABLE_H_

#include <cstddef>
#include <memory>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"

class UnsafeArena;

namespace VANTRx_strings {

class InternTable {
 public:
  // With `thread_safe`, interning and finding may run concurrently
  // (interning takes the table's mutex exclusively, finding shared).
  explicit InternTable(bool thread_safe = false);
  InternTable(const InternTable&) = delete;
  InternTable& operator=(const InternTable&) = delete;
  ~InternTable();

  // The stored copy of `s`, stored first when new. Equal texts always give
  // the same pointer; the empty text gives length 0 and the table's own
  // address.
  absl::string_view InternStringPiece(absl::string_view s);

  // The stored copy of `s`, or a view with a null pointer when `s` was
  // never interned.
  absl::string_view FindStringPiece(absl::string_view s) const;

 private:
  class SizedSet;

  SizedSet* FindSet(size_t length) const;
  absl::string_view EmptyView() const {
    return absl::string_view(reinterpret_cast<const char*>(this), 0);
  }

  std::unique_ptr<UnsafeArena> strings_;
  std::unique_ptr<UnsafeArena> sets_arena_;
  // Per-length sets of pointers into `strings_`; the sets live in
  // `sets_arena_`.
  absl::flat_hash_map<size_t, SizedSet*> sets_;
  bool has_empty_ = false;
  std::unique_ptr<absl::Mutex> mutex_;
};

}  // namespace VANTRx_strings

#endif  // STRINGS_INTERN_TABLE_H_
