// Closure: a unit of work with no arguments and no result, handed to
// executors, thread pools and timers. A one-shot closure deletes itself when
// run; a repeatable one may run any number of times and its holder deletes
// it.
#ifndef BASE_CALLBACK_H_
#define BASE_CALLBACK_H_

class Closure {
 public:
  Closure() = default;
  Closure(const Closure&) = delete;
  Closure& operator=(const Closure&) = delete;
  virtual ~Closure() = default;

  virtual bool IsRepeatable() const { return false; }
  // Stops the process when the closure is one-shot; for operations that run
  // it more than once (e.g. periodic timers).
  virtual void CheckIsRepeatable() const {}
  virtual void Run() = 0;
  // Out of line so that the class's virtual table has one home.
  virtual void UnusedKeyMethod();
};

struct CallbackUtils_ {
  // Fatal: "A <kind> made with NewCallback() is not a repeatable callback!".
  [[noreturn]] static void FailIsRepeatable(const char* kind);
};

#endif  // BASE_CALLBACK_H_
