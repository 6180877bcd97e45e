// The instance record and the operations of the class in fireworks_show.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "render/scene.h"
#include "visuals/edition/emitter_ring.h"

namespace mb {

struct EngineContext;

struct ElementQuota;

constexpr int32_t kFireworkKindCount = 123;   // a BurstSpec kind of 123 or more spawns nothing
constexpr int32_t kFireworkRecipeCount = 57;  // kinds 0..56 are launch recipes (shape 4)
constexpr int32_t kFireworkShapeCount = 4;    // dot, flare, spark and star node trees
constexpr int32_t kFireworkRecipeShape = 4;   // shape value of a launch recipe
constexpr int32_t kLaunchPlanRows = 8;        // effects 0..7
constexpr int32_t kFireworksElementCount = 16000;
constexpr int32_t kFireworksEvenLevel = 42;  // fast mean of the middle bands, channel 1
constexpr int32_t kFireworksOddLevel = 46;   // ... channel 0

enum BurstMode : int32_t { kBurstSphere = 0, kBurstRing = 1, kBurstCone = 2, kBurstStill = 3 };

struct BurstSpec {
  int32_t kind;  // ParticleKind index; 123 or more: none
  int32_t count;
  int32_t mode;  // BurstMode
  float speed;
  float speedRange;
};

// When a trail fires next: {min, max, extra} of computeTrailTime.
struct TrailTimer {
  float min;
  float max;
  float extra;
};

struct ParticleKind {
  float fadeInStart;
  float fadeInEnd;
  float fadeOutStart;
  float lifeEnd;
  int32_t colour1;  // colour variants 0..6
  int32_t colour2;
  int32_t shape;  // 0..3 the node trees; 4 a launch recipe
  float gravity;  // subtracted from vy every tick
  float drag;     // velocity factor every tick
  BurstSpec trail1;
  TrailTimer trail1Timer;
  BurstSpec trail2;
  TrailTimer trail2Timer;
  BurstSpec end[3];
};

struct LaunchEntry {
  float minInterval;  // seconds between launches at full energy ...
  float maxInterval;  // ... and near silence
  int32_t kind;       // the launch recipe
};

using LaunchPlanRow = LaunchEntry[kRingColourCount];

// The static tables: 123 particle kinds and the 8 x 6 launch plan.
const ParticleKind* fireworkKinds();
const LaunchPlanRow* launchPlan();

// A live particle: one pool element, followed in the pool by its top node and children.
struct FireworkParticle : BurstObject {
  const ParticleKind* kind;
  SceneNode* node;   // top node (TransformKind 0); its angle words hold the velocity
  float energy;      // of the launch that started this family of bursts
  float age;         // seconds
  float trail1Time;  // ages at which the trails fire next
  float trail2Time;
};

// The velocity of a particle, kept as three floats in its top node's angle words.
void setParticleVelocity(SceneNode* node, float vx, float vy, float vz);
void particleVelocity(const SceneNode* node, float* vx, float* vy, float* vz);

// Bytes of one pool element: the larger of a particle record and a scene node.
constexpr int32_t kFireworksElementSize =
    static_cast<int32_t>(sizeof(FireworkParticle) > sizeof(SceneNode) ? sizeof(FireworkParticle) : sizeof(SceneNode));

// The instance record.
struct FireworksShow {
  EngineContext* context;
  ElementQuota* quotas;
  AllocNode* container;
  EmitterRing ring;  // clock, current plan row, launchers, live particles
  float lastLaunch;  // now at the last launch of any launcher
  SceneView* view;
  SceneNode* root;
  SceneNode* tilt;
  SceneNode* particleGroup;
  MaterialList* lists[kRingColourListCount];
  Shape shapes[kFireworkShapeCount][kRingColourListCount];  // [node tree part][colour variant]
};

// The particle's fade value at its age: 0 before fading in, rising, 1, then falling to lifeEnd.
float fireworkFade(const ParticleKind& kind, float age);
// The age at which a trail fires next; a fading particle (small a) trails less often. Draws once
// when max is not 0 and extra is above 0.
float computeTrailTime(float fade, float age, float min, float max, float extra);
// Spawns one burst at (x, y, z) into the list *newList (pushed at its head). Ends at the first
// particle whose elements cannot all be taken.
void spawnBurst(FireworksShow* show, FireworkParticle** newList, const BurstSpec& burstSpec, float x, float y, float z,
                float energy);

// The operations of the class.
bool fireworksShowCreate(FireworksShow* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void fireworksShowDestroy(FireworksShow* self);
void fireworksShowStep(FireworksShow* self);
void fireworksShowPrepareFrame(FireworksShow* self);
void fireworksShowDraw(FireworksShow* self, int32_t variant, float scale, float level);
void fireworksShowSetMode(FireworksShow* self, int32_t mode);

}  // namespace mb
