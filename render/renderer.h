// The renderer's two stages as the engine calls them each frame: after beginRenderFrame, every
// draw hands its views to renderView (one render layer each, the newest in front); composeFrame
// then rasterises all layers into the frame buffer and presents the frame.
#pragma once

#include "render/scene.h"

namespace mb {

void renderView(const SceneView* view);
void composeFrame();

}  // namespace mb
