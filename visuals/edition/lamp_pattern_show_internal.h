// The instance record and the operations of the class in lamp_pattern_show.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "render/scene.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;

constexpr int32_t kLampChannelCount = 48;
constexpr int32_t kLampShapeCount = 11;
constexpr int32_t kLampColourCount = 15;
constexpr int32_t kLampPatternCount = 15;
constexpr int32_t kLampColouringCount = 6;
constexpr int32_t kSparkleCount = 550;
constexpr int32_t kLampDecorationCount = 1968;
constexpr int32_t kLampShowLevel = 62;        // the audio level the decorations pulse with
constexpr int32_t kLampChannelOff = -1;       // LampStep counter of a channel that shows nothing
constexpr int32_t kLampRandomStart = -2;      // in a pattern: a random start in the timeline
constexpr int32_t kCrossFadeLength = 200;     // sub-steps of one channel's cross-fade
constexpr int32_t kCrossFadeCountdown = 144;  // sub-steps of the channel-by-channel cross-fade

// A channel's timeline, in sub-steps.
struct LampStep {
  int32_t counter;  // position in the timeline; kLampChannelOff; in a pattern kLampRandomStart
  int32_t fadeIn;
  int32_t lit;
  int32_t fadeOut;
  int32_t hidden;
  int32_t shapeIndex;  // 0..10
  int32_t colour;      // 0..14
};

// Flags and geometry of a channel's two Shapes; a null geometry draws nothing.
struct LampShape {
  uint32_t firstFlags;
  void* firstGeometry;
  uint32_t secondFlags;
  void* secondGeometry;
};

struct Sparkle {
  Sparkle* next;
  Sparkle** backLink;  // the link that points at this sparkle
  int32_t driftCount;
  float x;
  float y;
  float z;
  float scale;
  float opacity;
  float velocityX;
  float velocityY;
  float velocityZ;
  float accelerationX;
  float accelerationZ;
  float shrinkStep;
  SceneNode node;  // TransformKind 3 under sparkleGroup, showing shape
  Shape shape;
};

// The instance record.
struct LampPatternShow {
  EngineContext* context;
  AllocNode* container;
  LampStep currentSteps[kLampChannelCount];
  LampStep pendingSteps[kLampChannelCount];
  float rise;
  BinaryAngle starSpin;
  BinaryAngle starSpinStep;
  int32_t decorationCount;
  int32_t crossFadeCounters[kLampChannelCount];
  int32_t crossFadeCountdown;
  int32_t sparkleRerollCount;
  int32_t sparkleLaunchCount;
  int32_t sparkleInterval;
  float sparkleFallSpeed;
  Sparkle sparkles[kSparkleCount];
  Sparkle* freeSparkles;
  Sparkle* liveSparkles;
  BinaryAngle spin;
  BinaryAngle spinStep;
  // Viewpoint 1 turns at half speed the other way. It keeps its own angle, stepped by half the
  // spin step every tick: half of the wrapping spin itself would jump half a turn at each wrap.
  BinaryAngle halfSpin;
  BinaryAngle halfSpinStep;
  SceneView* view;
  SceneNode* riseGroup;
  SceneNode* tiltGroup;
  SceneNode* decorationGroup;
  SceneNode* sparkleGroup;
  LampShape lampShapes[kLampShapeCount];
  Shape* channelShapes[kLampChannelCount][2];
  MaterialList* lampColours[kLampColourCount];
};

// The pattern table entry for pattern p (0..14) and channel k (0..47); colour is 0.
const LampStep& lampPatternEntry(int32_t pattern, int32_t channel);
// The lamp colour of channel k under colouring q (0..5).
int32_t lampColouring(int32_t colouring, int32_t channel);

// Adds one decoration at (x, y, z) showing lamp channel k; null when memory is short.
SceneNode* addLampNode(LampPatternShow* show, float x, float y, float z, int32_t channel);

// The operations of the class.
bool lampPatternShowCreate(LampPatternShow* self, EngineContext* context, ElementQuota* quotas,
                           intptr_t createArgument);
void lampPatternShowDestroy(LampPatternShow* self);
void lampPatternShowStep(LampPatternShow* self);
void lampPatternShowPrepareFrame(LampPatternShow* self);
void lampPatternShowDraw(LampPatternShow* self, int32_t variant, float scale, float level);
void lampPatternShowSetMode(LampPatternShow* self, int32_t mode);

}  // namespace mb
