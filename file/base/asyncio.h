// The completion interface of asynchronous file operations: whoever starts an
// asynchronous read, write, sync or open hands it an AsyncIO, and the
// operation calls Finish exactly once when it completes.
#ifndef FILE_BASE_ASYNCIO_H_
#define FILE_BASE_ASYNCIO_H_

#include <cstdint>

template <typename A1>
class Callback1;

class AsyncIO {
 public:
  AsyncIO() = default;
  AsyncIO(const AsyncIO&) = delete;
  AsyncIO& operator=(const AsyncIO&) = delete;
  virtual ~AsyncIO() = default;

  // `error` 0 is success; `bytes` is the number of bytes moved.
  virtual void Finish(int error, int64_t bytes) = 0;

  // Takes ownership of `callback`, run with false if the completion is given
  // up before it finishes. A completion that cannot be given up has no use
  // for it and deletes it at once; null is ignored.
  virtual void SetAbandonCallback(Callback1<bool>* callback);
};

#endif  // FILE_BASE_ASYNCIO_H_
