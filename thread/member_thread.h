// MemberThread: a Thread whose body is a member function of its owner.
//
//   class Worker {
//     void Loop();
//     MemberThread<Worker> thread_{options, "worker", this, &Worker::Loop};
//   };
#ifndef THREAD_MEMBER_THREAD_H_
#define THREAD_MEMBER_THREAD_H_

#include "absl/strings/string_view.h"
#include "thread/thread.h"
#include "thread/thread_options.h"

template <typename T>
class MemberThread : public Thread {
 public:
  using Method = void (T::*)();

  // `owner` must outlive the thread's run.
  MemberThread(const thread::Options& options, absl::string_view name,
               T* owner, Method method)
      : Thread(options, name), owner_(owner), method_(method) {}

 protected:
  void Run() override { (owner_->*method_)(); }

 private:
  T* const owner_;
  const Method method_;
};

#endif  // THREAD_MEMBER_THREAD_H_
