#include "host/engine_calls.h"

#include "engine/engine.h"
#include "engine/visual_class.h"

namespace mb {

namespace {

const EngineCalls kRealEngine = {
    engineInit,   engineFree,    engineResize,    engineKey, engineCommand,     engineIdle,
    engineRender, engineCleanup, sizeElementPool, nullptr,   engineRebaseClock,
};

const EngineCalls* gCalls = nullptr;

}  // namespace

const EngineCalls& realEngineCalls() { return kRealEngine; }

const EngineCalls& engine() { return gCalls ? *gCalls : kRealEngine; }

void setEngineCalls(const EngineCalls* calls) { gCalls = calls; }

}  // namespace mb
