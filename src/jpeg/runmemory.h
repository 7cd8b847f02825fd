#pragma once

namespace brovanta {

// Asks the C library to keep the memory a run frees for the run's next photo, in place
// of handing large blocks back to the system and faulting fresh pages in for each photo,
// and to keep it in one heap for every thread. Process-wide and idempotent; does nothing
// where the C library offers no such setting. The program calls it first thing in
// main(), before any thread starts, and every run calls it again.
void keepFreedMemoryForReuse();

}  // namespace brovanta
