// Filled in by the formats work.
#include "formatdecoders.h"
