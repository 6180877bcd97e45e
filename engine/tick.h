// The fixed-step simulation: advanceTicks catches the simulation up with the host's time, one
// tick of 0.025 s at a time, at most 200 ticks per call.
#pragma once

#include "base/types.h"

namespace mb {

struct EngineContext;

// Seconds of simulation time per tick.
constexpr float kTickLength = 0.025f;
constexpr int32_t kMaxTicksPerAdvance = 200;

// Runs ticks while fewer than 200 ran in this call and now is later than simTime.
void advanceTicks(EngineContext* context, float now);

// One tick: layer counting, promotion and state machines, class steps, colour animators, audio
// decay, timers, then simTime and tickCount.
void runTick(EngineContext* context);

// The timers' periods in seconds.
constexpr float kLogoPeriod = 5.0f;
constexpr float kSongInfoPeriod = 25.0f;
constexpr float kDigitEntryPeriod = 5.0f;
constexpr float kHighlightPeriod = 5.5f;
constexpr float kSettingsOsdPeriod = 15.0f;
constexpr float kHelpPeriod = 15.0f;
constexpr int32_t kPolicyTimerCount = 7;  // policies 1..7
constexpr float kPolicyPeriods[kPolicyTimerCount] = {30.0f, 60.0f, 120.0f, 180.0f, 240.0f, 300.0f, 600.0f};

// The policy timers call switchSettings(context, policy) through this hook; tests put a recorder
// in its place. Null restores switchSettings.
using PolicySwitch = void (*)(EngineContext* context, int32_t policy);
void setPolicySwitch(PolicySwitch policySwitch);

}  // namespace mb
