// Every target must compute floats the same way: SSE arithmetic, no contraction, no fast-math.
// The build adds MB_FLOAT_MODE together with the flags (cmake/FloatMode.cmake); a target that
// lacks them stops here.
#pragma once

#if !defined(MB_FLOAT_MODE)
#error "built without the project's floating-point flags (link mb_float)"
#endif
#if defined(__FAST_MATH__)
#error "fast-math changes results; the project forbids it"
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "floats must be evaluated in SSE registers (-msse2 -mfpmath=sse on i686)"
#endif
