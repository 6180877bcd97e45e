#include "engine/keys.h"

namespace mb {}  // namespace mb
