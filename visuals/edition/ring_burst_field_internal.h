// The instance record and the operations of the class in ring_burst_field.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "visuals/edition/emitter_ring.h"

namespace mb {

struct EngineContext;

struct ElementQuota;
struct MeshGeometry;

constexpr int32_t kRingBurstModeCount = 11;      // setMode 0..10
constexpr int32_t kRingBurstShapeCount = 11;     // object shapes 0..10
constexpr int32_t kRingBurstGeometryCount = 12;  // shared meshes and arrays g0..g11
constexpr int32_t kRingBurstElementCount = 4000;
constexpr int32_t kRingBurstEvenLevel = 42;  // fast mean of the middle bands, channel 1
constexpr int32_t kRingBurstOddLevel = 46;   // ... channel 0
constexpr int32_t kRingBurstMaxObjectElements = 4;

enum RingMotion : int32_t {
  kRingMotionFixed = 0,   // stays at the release point and grows
  kRingMotionExpand = 1,  // moves out along its ring direction
  kRingMotionSpiral = 2   // moves out while the ring turns back a quarter turn
};

// One emitter colour's entry of an effect row.
struct RingBurstSpec {
  int32_t shape;      // 0..10
  float life;         // seconds
  float minInterval;  // seconds between rings at full energy ...
  float maxInterval;  // ... and in silence
  int32_t count;      // objects per ring
  int32_t colour;     // colour list
  float peak;         // age of full opacity
  float scaleBase;
  float scaleAmp;
  float radiusBase;
  float radiusAmp;
  int32_t motion;  // RingMotion
};

// Row m of the effect table (selected by setMode m; entry c serves emitters of colour c), or null
// for a mode outside 0..10.
const RingBurstSpec* ringBurstSpecRow(int32_t mode);

// One object of a ring: a record in a pool element; its top node (and, for the star, two child
// nodes) are further pool elements.
struct BurstParticle : BurstObject {
  SceneNode* node;  // the object's top node, under burstGroup
  float age;        // 0..1
  float ageStep;    // 1 / (life / 0.025)
  float energy;     // the emitter's energy at release
  const RingBurstSpec* burstSpec;
  float dirX;  // the ring direction
  float dirY;
  float originX;  // the emitter position at release
  float originY;
  float originZ;
};

// The instance record.
struct RingBurstField {
  EngineContext* context;
  ElementQuota* quotas;
  AllocNode* container;
  EmitterRing ring;        // clock, current row, emitters, live objects
  BinaryAngle burstAngle;  // base of the ring directions, +0.025 turn per tick
  BinaryAngle spin;        // stage angle of viewpoint 3
  BinaryAngle spinSpeed;
  SceneView* view;
  SceneNode* root;
  SceneNode* stage;  // turned and scaled per viewpoint
  SceneNode* burstGroup;
  SceneNode* emitterGroup;
  MaterialList* lists[kRingColourListCount];
  MeshGeometry* geometries[kRingBurstGeometryCount];  // g2 is a ParticleArray
};

// Bytes of one pool element of the class: the larger of a record and a node.
int32_t ringBurstElementSize();

// Pool elements an object of the shape takes (2, the star 4).
int32_t ringBurstObjectElements(int32_t shape);

// The fade, size and radius of an object at its age (prepareFrame's laws).
float ringBurstOpacity(const RingBurstSpec& burstSpec, float age, float energy);
float ringBurstGrowth(float age);  // h = (1 - g^2)^2 with g = 1 - (0.9 age + 0.1)

// The operations of the class.
bool ringBurstFieldCreate(RingBurstField* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void ringBurstFieldDestroy(RingBurstField* self);
void ringBurstFieldStep(RingBurstField* self);
void ringBurstFieldPrepareFrame(RingBurstField* self);
void ringBurstFieldDraw(RingBurstField* self, int32_t variant, float scale, float level);
void ringBurstFieldSetMode(RingBurstField* self, int32_t mode);

}  // namespace mb
