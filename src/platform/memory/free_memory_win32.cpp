#include "platform/memory/free_memory.h"

namespace platform::memory {

// The C runtime allocates from the one process heap for every thread, so what a thread frees is
// reused by the others as it is.
void ReturnFreedMemory() {}

}  // namespace platform::memory
