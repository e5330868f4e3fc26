// Whether an object closes or deletes what it was given.
#ifndef FILE_BASE_OWNERSHIP_H_
#define FILE_BASE_OWNERSHIP_H_

enum Ownership { DO_NOT_TAKE_OWNERSHIP = 0, TAKE_OWNERSHIP = 1 };

#endif  // FILE_BASE_OWNERSHIP_H_
