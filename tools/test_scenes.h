// Small scenes built with the scene builders, for the golden-frame tests and the frame tool
// (tools/render_frames): each exercises one part of the renderer and animates with the tick.
#pragma once

#include <cstdint>

#include "base/alloc_tree.h"
#include "render/scene.h"

namespace mb::test {

constexpr int32_t kMaxSceneViews = 4;

struct TestScene {
  const char* name;
  const char* what;
  // Builds the scene as it stands at `tick` in container: its views, back first (the view
  // rendered last lies in front). Returns the number of views, 0 when memory ran out.
  int32_t (*build)(AllocNode* container, int32_t tick, SceneView* views[kMaxSceneViews]);
};

// Every test scene; *count receives their number.
const TestScene* testScenes(int32_t* count);
// The scene of that name, or null.
const TestScene* findTestScene(const char* name);

// A node drawing geometry with the materials at (x, y), appended to the view's roots; null when
// view, geometry or list is null or memory runs out.
SceneNode* appendShapeNode(AllocNode* container, SceneView* view, int32_t transform, uint32_t flags, void* geometry,
                           MaterialList* list, float x, float y);

// beginRenderFrame and renderView of the scene's views. The renderer's arena and viewport must be
// set up. False when the scene could not be built.
bool renderTestScene(const TestScene& scene, AllocNode* container, int32_t tick);

}  // namespace mb::test
