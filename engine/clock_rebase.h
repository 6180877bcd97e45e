// Clocks that count float seconds for as long as the visualizer is shown. A float's step grows with
// its value: 0.025 s added to it rounds by at most 0.1 % below 2^11 s, by 0.4 % from 2^11 s and by
// 1.6 % from 2^13 s, and from 2^19 s the addition changes nothing at all. Every such clock
// therefore moves back by kClockRebaseStep whenever it has reached kClockRebaseAt, and every time
// stamp taken on it moves with it. Both are powers of two, so the move itself rounds no value
// between 512 s and 4096 s, and a clock that never reaches kClockRebaseAt runs as it always did.
#pragma once

namespace mb {

constexpr float kClockRebaseAt = 2048.0f;
constexpr float kClockRebaseStep = 1024.0f;

// The seconds a clock that reads `clock` moves back now: kClockRebaseStep once it has reached
// kClockRebaseAt, otherwise 0.
inline float clockRebaseShift(float clock) { return clock >= kClockRebaseAt ? kClockRebaseStep : 0.0f; }

}  // namespace mb
