// Basic types shared by every module of the core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/float_mode.h"

namespace mb {

using BinaryAngle = uint32_t;  // 2^32 per full turn, wrapping modulo one turn

}  // namespace mb
