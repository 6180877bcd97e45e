// The instance record and the operations of the class in cluster_burst_field.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "visuals/edition/emitter_ring.h"

namespace mb {

struct EngineContext;

struct ElementQuota;
struct MeshGeometry;

constexpr int32_t kClusterBurstModeCount = 9;  // setMode 0..8
constexpr int32_t kClusterBurstShapeCount = 9;
constexpr int32_t kClusterBurstElementCount = 4000;
constexpr int32_t kClusterBurstEvenLevel = 42;  // fast mean of the middle bands, channel 1
constexpr int32_t kClusterBurstOddLevel = 46;   // ... channel 0
constexpr int32_t kClusterBurstMaxObjectElements = 4;
constexpr int32_t kClusterPointCount = 600;
constexpr int32_t kClusterPointColours = 7;

enum ClusterMotion : int32_t {
  kClusterMotionRadial = 1,  // out along the ring direction
  kClusterMotionSpiral = 2   // out while the direction turns a quarter turn over the life
};

// The shared geometries, by index into ClusterBurstField::geometries.
enum ClusterGeometry : int32_t {
  kClusterSpark = 0,  // ParticleArray: one particle of size 1000
  kClusterFlare,      // ParticleArray: one particle of size 3000
  kClusterTile,
  kClusterBlade,
  kClusterPillar,
  kClusterBeam,
  kClusterFrame,
  kClusterHoop,
  kClusterStar,
  kClusterHalo6,
  kClusterGeometryCount
};

// One emitter colour's entry of an effect row.
struct ClusterBurstSpec {
  int32_t shape;       // 0..8
  float interval;      // seconds between releases
  int32_t count;       // objects per release
  int32_t colour;      // colour list
  float jitter;        // spread of the origin
  float radiusBase;    // distance from the origin at age 0 ...
  float radiusGrowth;  // ... plus this times the age
  int32_t motion;      // ClusterMotion
};

// Row m of the effect table (entry c serves emitters of colour c), or null for a mode outside 0..8.
const ClusterBurstSpec* clusterBurstSpecRow(int32_t mode);

// One cluster object: a record in a pool element; its top node and its one or two children are
// further pool elements.
struct ClusterParticle : BurstObject {
  SceneNode* node;  // the object's top node, under fieldGroup
  float age;        // 0..1
  float energy;     // the emitter's energy at release
  const ClusterBurstSpec* burstSpec;
  float originX;
  float originY;
  float originZ;
  float dirX;  // the ring direction
  float dirY;
};

// The instance record.
struct ClusterBurstField {
  EngineContext* context;
  ElementQuota* quotas;
  AllocNode* container;
  EmitterRing ring;        // clock, current row, emitters, live objects
  BinaryAngle burstAngle;  // base of the ring directions, +0.025 turn per tick
  BinaryAngle objectSpin;  // angleZ of every object's top node, +1/2800 turn per tick
  BinaryAngle spin;        // stage angleZ of viewpoint 3
  BinaryAngle spinSpeed;
  SceneView* view;
  SceneNode* root;
  SceneNode* stage;  // angles set per viewpoint
  SceneNode* fieldGroup;
  SceneNode* emitterGroup;
  MaterialList* lists[kRingColourListCount];
  MaterialList* starList;
  MeshGeometry* pointField;  // a ParticleArray of 600 points
  SceneNode* pointNode;
  MeshGeometry* geometries[kClusterGeometryCount];
};

// Bytes of one pool element of the class: the larger of a record and a node.
int32_t clusterBurstElementSize();
// Pool elements an object of the shape takes (3, shape 8 four).
int32_t clusterBurstObjectElements(int32_t shape);

// prepareFrame's laws: the top node's opacity and scale at an age and energy, and the object's
// distance from its origin.
float clusterBurstOpacity(float age, float energy);
float clusterBurstScale(float energy);
float clusterBurstDepth(float originZ, float age);

// Gives every node of a chain of pool nodes back to the quota, each after its own children.
void releaseNodeTree(ElementQuota* quota, SceneNode* chain);

// The operations of the class.
bool clusterBurstFieldCreate(ClusterBurstField* self, EngineContext* context, ElementQuota* quotas,
                             intptr_t createArgument);
void clusterBurstFieldDestroy(ClusterBurstField* self);
void clusterBurstFieldStep(ClusterBurstField* self);
void clusterBurstFieldPrepareFrame(ClusterBurstField* self);
void clusterBurstFieldDraw(ClusterBurstField* self, int32_t variant, float scale, float level);
void clusterBurstFieldSetMode(ClusterBurstField* self, int32_t mode);

}  // namespace mb
