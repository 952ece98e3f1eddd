#include "freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tolve {

namespace {
constexpr int kTrimDelayMs = 2000;
// glibc raises this threshold to the size of each big block freed, after which blocks of
// megabytes come from the heap and stay there; a fixed threshold keeps them mapped apart.
constexpr int kOwnMappingFromBytes = 256 * 1024;
bool trimPending = false;
}  // namespace

void returnBigBlocksToSystem() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFromBytes);
#endif
}

void releaseFreedMemorySoon() {
#if defined(__GLIBC__)
    if (trimPending) return;
    trimPending = true;
    QTimer::singleShot(kTrimDelayMs, [] {
        trimPending = false;
        malloc_trim(0);
    });
#endif
}

}  // namespace tolve
