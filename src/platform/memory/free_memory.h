// platform/memory/free_memory.h
// Handing memory the program has freed back to the system. Where the allocator keeps a pool per
// thread (the GNU C library does), memory freed by work that ran on a thread of its own stays in that
// thread's pool and is not reused by the rest of the program; handing it back keeps the process's
// peak size what it would have been with one thread.
#pragma once

namespace platform::memory {

// Returns the freed memory of every pool to the system where the allocator can; nothing else where
// it cannot or need not.
void ReturnFreedMemory();

}  // namespace platform::memory
