#include "cli/StandardStreams.h"

// The C runtime keeps its descriptors 0 to 2 taken also when the process was
// given no handle for them, so no file it opens later can take their place.
void OpenClosedStandardStreams() {}
