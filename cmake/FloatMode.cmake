# Floating point is part of the system's behaviour: every target computes with SSE arithmetic and
# without contraction, so the native and the i686 builds produce the same frames. The definition
# MB_FLOAT_MODE travels with the flags; engine/float_mode.h refuses to compile without it.
add_library(mb_float INTERFACE)
set(MB_FLOAT_FLAGS -ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i.86" OR CMAKE_CXX_COMPILER MATCHES "i686")
  list(APPEND MB_FLOAT_FLAGS -msse2 -mfpmath=sse)
endif()
target_compile_options(mb_float INTERFACE ${MB_FLOAT_FLAGS})
target_compile_definitions(mb_float INTERFACE MB_FLOAT_MODE=1)
