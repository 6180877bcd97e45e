#include "host/engine_calls.h"

#include "base/text.h"
#include "engine/engine.h"
#include "engine/host_services.h"
#include "engine/visual_class.h"
#include "host/debug_overlay.h"
#include "host/frame_buffer.h"
#include "host/options_dialog.h"
#include "host/song_font.h"
#include "render/frame_target.h"
#include "visuals/class_table.h"

namespace mb {

namespace {

const HostServices kHostServices = {createSongFont, destroySongFont, buildGlyphOutline, setDebugTextColour,
                                    drawDebugLine};

const EngineCalls kRealEngine = {
    engineInit,   engineFree,    engineResize,  engineKey,        engineCommand,     engineIdle,
    engineRender, engineCleanup, prepareEngine, runOptionsDialog, engineRebaseClock,
};

const EngineCalls* gCalls = nullptr;

}  // namespace

void connectHostServices() {
  setHostServices(&kHostServices);
  setFrameOutput(&frameBufferOutput());
}

void prepareEngine() {
  connectHostServices();
  sizeElementPool(editionClassTable(editionIndex()));
}

const EngineCalls& engine() { return gCalls ? *gCalls : kRealEngine; }

void setEngineCalls(const EngineCalls* calls) { gCalls = calls; }

}  // namespace mb
