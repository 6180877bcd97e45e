// The classes a build registers: the common classes at their indices and the edition's own
// signature visual at index 6.
#pragma once

#include "engine/visual_class.h"

namespace mb {

// The class table of edition 0..7; any other edition gets the common classes alone.
ClassTable editionClassTable(int32_t edition);

}  // namespace mb
