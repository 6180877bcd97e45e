#include "engine/settings.h"

namespace mb {}  // namespace mb
