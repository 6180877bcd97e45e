// Pieces shared by the six backgrounds: the full-picture rectangle, the orbits of the diamond and
// ring backgrounds and the per-view draw. Backgrounds live in the common scene space of 100 x 75
// units centred on the origin, take no audio input and are coloured only by colour set 0.
#pragma once

#include "base/types.h"
#include "render/scene.h"

namespace mb {

struct EngineContext;
struct MeshGeometry;

constexpr float kBackgroundWidth = 100.0f;
constexpr float kBackgroundHeight = 75.0f;
constexpr int32_t kBackgroundColourSet = 0;

// One moving centre: its group node circles (centreX, centreY) at kOrbitRadius.
struct Orbit {
  float centreX;  // scene units
  float centreY;
  BinaryAngle angle;
  BinaryAngle speed;  // added every tick
};

constexpr float kOrbitRadius = 40.0f;

// Where the orbit centres are drawn from: centre = base + r * range, r uniform in [0, 1).
struct OrbitRanges {
  float yBase;
  float yRange;
  float xBase;
  float xRange;
};

// A material list of the given colour set 0 shades, variant 0 each; null when memory is short.
MaterialList* backgroundMaterials(AllocNode* container, EngineContext* context, const int32_t* shades, int32_t count);

// A translate node holding a mesh shape of kind (kShapeSmoothMesh or kShapeFlatMesh), linked at
// the head of list; null when memory is short or mesh or materials is null.
SceneNode* addMeshNode(AllocNode* container, SceneNode** list, int32_t transformKind, uint32_t kind, MeshGeometry* mesh,
                       MaterialList* materials);

// An orthographic, unlit view holding one flat 100 x 75 rectangle in set 0 shade 0 variant 0.
// The rectangle's node goes to *rectangle when it is not null. Null when memory is short.
SceneView* buildBackdropView(AllocNode* container, EngineContext* context, SceneNode** rectangle);

// The orbits' draws at create, per orbit in index order: centre y, centre x, angle, speed.
void setUpOrbits(Orbit* orbits, int32_t count, const OrbitRanges& ranges);
// New random orbits near the middle of the picture (centres x [-30, 30), y [-21, 21)).
void redrawOrbits(Orbit* orbits, int32_t count);
// One tick: every angle moves by its speed (wrapping).
void stepOrbits(Orbit* orbits, int32_t count);
// Places group i at centre + kOrbitRadius (sin, cos) of orbit i; with turnGroups the group also
// takes the orbit angle as its z angle.
void placeOrbitGroups(const Orbit* orbits, SceneNode* const* groups, int32_t count, bool turnGroups);

// Renders one view at the given sample step with the layer's fade level; a null view draws nothing.
void drawBackgroundView(SceneView* view, float sampleStep, float level);

}  // namespace mb
