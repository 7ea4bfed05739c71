// The exclusive advisory lock (flock) of a report file, so that runs side by
// side (GNU parallel jobs appending to one file) write their blocks whole.
#pragma once
#include <cstdint>

#include "platform/text_file.h"

// Takes the exclusive lock of `file`, opened for appending, waiting while
// another process holds it. Before it waits, `on_wait` (may be null) is
// called once with `context`, so the caller can say that the file is in use
// by another run. A terminating signal that comes while it waits ends the
// program as at any other wait. False when the lock cannot be taken at all
// (a file system without locks): the caller writes without it.
bool lock_text_file(TextFile* file, void (*on_wait)(void* context), void* context);

// Gives the lock back, after text_file_commit has written what was pending.
void unlock_text_file(TextFile* file);

// The size in bytes of the file as it is now (under the lock: with every
// other run's blocks); -1 when it cannot be told.
int64_t text_file_size(TextFile* file);
