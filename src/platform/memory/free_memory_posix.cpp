#include "platform/memory/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the library is the GNU one

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::memory {

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace platform::memory
