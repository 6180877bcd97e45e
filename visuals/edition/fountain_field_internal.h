// The instance record and the operations of the class in fountain_field.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "render/scene.h"

namespace mb {

struct ElementQuota;
struct EngineContext;

constexpr int32_t kFountainCount = 21;
constexpr int32_t kFountainViewpointCount = 4;
constexpr int32_t kFountainModeCount = 10;
constexpr int32_t kFountainParticleElements = 8000;
constexpr int32_t kFountainSparkElements = 400;
constexpr int32_t kFountainGlowLevel = 54;  // slow mean of the middle bands, channel 1

struct FountainEmitter {
  float position[3];  // the fountain's base
  SceneNode* glowNode;
  Shape particleShape;  // shown by every particle of this fountain
  Shape sparkShape;     // shown by every spark of this fountain
  float level;          // fade level 0..1
  float rate;           // change of level per tick
  int32_t colour;       // variant of colour set 1
  int32_t levelIndex;   // the audio level that drives the launches
  float speedBase;
  float speedGain;
  float speedSpread;
  int32_t count;     // launch tries per tick
  float skipFactor;  // a try is skipped with probability skipFactor x (1 - L)
  BinaryAngle direction;
  BinaryAngle directionStep;
  float elevation;      // a BinaryAngle's value held as a float
  BinaryAngle spacing;  // between the tries of one tick; 0: a random direction per try
  float jitter;
  float verticalJitter;
};

struct CameraPreset {
  float cameraZ;
  float tiltBase;       // turns
  float tiltAmplitude;  // turns
  float tiltPeriod;     // seconds; 0: no swing
  float spinPerTick;    // turns
  float offsetX;
  float offsetY;
  float orbitX;  // not 0: the field orbits off-centre and the counter-spin turns
  float projectionDistance;
};

extern const CameraPreset kFountainCameraPresets[kFountainViewpointCount];

struct ViewpointState {
  BinaryAngle phaseStep;
  BinaryAngle phase;
  BinaryAngle spinStep;
  BinaryAngle spin;
  // The counter-spin runs at -1.5 times the spin. It is stepped on its own so that it turns
  // steadily when the spin wraps; a product of the wrapped spin would jump half a turn there.
  BinaryAngle counterSpinStep;
  BinaryAngle counterSpin;
};

// The instance record.
struct FountainField {
  EngineContext* context;
  ElementQuota* particleQuota;
  ElementQuota* sparkQuota;
  AllocNode* container;
  ViewpointState viewpoints[kFountainViewpointCount];
  FountainEmitter emitters[kFountainCount];
  SceneView* view;
  SceneNode* tiltGroup;
  SceneNode* counterSpinGroup;
  SceneNode* spinGroup;
  SceneNode* mirroredGroup;
  SceneNode* mirroredParticles;
  SceneNode* glowGroup;
  SceneNode* plainGroup;
  SceneNode* plainParticles;
  SceneNode* sparkGroup;
};

// The floats a particle or spark keeps in its node's angle words.
struct NodeMotion {
  float a;  // particle vx; spark velocity x
  float b;  // particle vy; spark velocity z
  float c;  // particle vz; spark life
};
NodeMotion nodeMotion(const SceneNode* node);
void setNodeMotion(SceneNode* node, const NodeMotion& motion);

// The emitter whose particleShape a particle shows.
FountainEmitter* emitterOfParticle(const SceneNode* particle);

// The two twinkle counters of the draw operation (mirrored, plain), shared by every instance of
// the process. Tests reset them.
int32_t* fountainTwinkleCounters();

// The operations of the class.
bool fountainFieldCreate(FountainField* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void fountainFieldDestroy(FountainField* self);
void fountainFieldStep(FountainField* self);
void fountainFieldPrepareFrame(FountainField* self);
void fountainFieldDraw(FountainField* self, int32_t variant, float scale, float level);
void fountainFieldSetMode(FountainField* self, int32_t mode);

}  // namespace mb
