#pragma once

namespace brovanta {

// Asks the C library to keep the memory a run frees for the run's next photo, in place
// of handing large blocks back to the system and faulting fresh pages in for each photo.
// Process-wide and idempotent; does nothing where the C library offers no such setting.
void keepFreedMemoryForReuse();

}  // namespace brovanta
