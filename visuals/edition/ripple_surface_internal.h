// The instance record and the operations of the class in ripple_surface.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "render/scene.h"

namespace mb {

struct ElementQuota;
struct EngineContext;

constexpr int32_t kSurfaceColumns = 45;
constexpr int32_t kSurfaceRows = 34;
constexpr int32_t kSurfaceCellCount = kSurfaceColumns * kSurfaceRows;  // 1530
constexpr int32_t kMoverCount = 6;
constexpr int32_t kMoverPlanCount = 8;
constexpr int32_t kRippleLevel = 62;  // slow mean of the middle bands, both channels

// Link directions of a cell, in this order.
enum SurfaceLink : int32_t { kLinkLeft = 0, kLinkLower = 1, kLinkRight = 2, kLinkUpper = 3 };

struct SurfaceCell {
  SurfaceCell* links[4];  // left, below, right, above; null where the grid ends
  float weight;           // 1 / number of neighbours
  float velocity;
  float height;
  float nextVelocity;  // the wave step's results before damping
  float nextHeight;
  float displayHeight;  // smoothed height for lighting
  Material material;    // transparency 0, the lit colour of the cell's vertex
};

// How the movers travel (one of eight static records, chosen by the effect).
struct MoverPlan {
  int32_t kind;  // 1: each mover may reverse its drift at random
  float circleRadius;
  float circleSpeed;  // turns per second
  float speedX;       // units per second
  float speedY;
  float fadeIn;  // seconds
  float hold;
  float fadeOut;
  float pause;
};

struct Mover {
  const MoverPlan* plan;
  float time;  // seconds into its cycle
  float x;
  float y;
  BinaryAngle angle;
  float velocityX;  // per tick
  float velocityY;
  BinaryAngle angleSpeed;  // per tick
  float radius;
  float fadeIn;
  float fadeOut;
  float holdEnd;
  float fadeOutEnd;
  float period;
};

struct SurfaceLight {
  float direction[3];  // unit vector
  float bias;          // -0.999 x direction z
};

// The instance record.
struct RippleSurface {
  EngineContext* context;
  AllocNode* container;
  SurfaceCell cells[kSurfaceCellCount];  // 34 rows of 45, bottom row first; index row x 45 + column
  float neighbourOffsets[8];             // x-offsets of the four link directions, then y-offsets
  Mover movers[kMoverCount];
  const MoverPlan* currentPlan;  // none until the first setMode
  SurfaceLight lightA;
  SurfaceLight lightB;
  SceneView* view;
  SceneNode* surfaceNode;
  MeshGeometry* mesh;
  MaterialList* vertexMaterials;  // entry i is the material of cell i
};

// The eight plans, indexed by the effect.
extern const MoverPlan kMoverPlans[kMoverPlanCount];

// A mover's impulse envelope at its time: fading in, holding, fading out, then 0 for the pause.
float moverEnvelope(const Mover& mover);

// Pushes the surface down at a point of the picture plane, spread over the four cells around it.
void splatImpulse(RippleSurface* surface, float x, float y, float amount);

// The operations of the class.
bool rippleSurfaceCreate(RippleSurface* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void rippleSurfaceDestroy(RippleSurface* self);
void rippleSurfaceStep(RippleSurface* self);
void rippleSurfacePrepareFrame(RippleSurface* self);
void rippleSurfaceDraw(RippleSurface* self, int32_t variant, float scale, float level);
void rippleSurfaceSetMode(RippleSurface* self, int32_t mode);

}  // namespace mb
