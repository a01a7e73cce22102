#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Hands the memory the allocator keeps free in its pools back to the
// system. After a large text has been read, folded and let go, glibc keeps
// tens of megabytes for the next request, and resident memory does not
// drop. A trim walks every pool: call it off the interface thread, and
// only after such a release. Elsewhere it does nothing.
inline void returnFreeHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
