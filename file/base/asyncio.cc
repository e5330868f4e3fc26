#include "file/base/asyncio.h"

#include "base/callback.h"

void AsyncIO::SetAbandonCallback(Callback1<bool>* callback) {
  delete callback;
}
