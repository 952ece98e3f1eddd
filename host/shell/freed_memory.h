#pragma once
// Gives memory the C allocator keeps after big messages back to the system. A document of
// several megabytes passes through the channel as a few copies; once freed, most of that stays
// with the process (in the pool threads' arenas especially) until it is trimmed.

namespace tolve {

// Keeps big blocks (a document's copies) out of the allocator's heap, so that freeing one gives
// it back to the system at once. Call once, before anything big is allocated.
void returnBigBlocksToSystem();

// Trims the allocator's free memory a moment later, on the UI thread; calls meanwhile share
// the one trim.
void releaseFreedMemorySoon();

}  // namespace tolve
