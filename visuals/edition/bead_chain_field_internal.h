// The instance record and the operations of the class in bead_chain_field.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "visuals/edition/emitter_ring.h"

namespace mb {

struct EngineContext;

struct ElementQuota;

constexpr int32_t kStrandCount = kRingEmitterCount;
constexpr int32_t kBeadsPerStrand = 16;
constexpr int32_t kBeadChainEvenLevel = 54;  // slow mean of the middle bands, channel 1
constexpr int32_t kBeadChainOddLevel = 58;   // ... channel 0

struct Bead {
  BinaryAngle joint0;
  BinaryAngle joint1;
  BinaryAngle joint2;
  int32_t speed0;  // BinaryAngle per tick
  int32_t speed1;
  int32_t speed2;
  SceneNode* square;
  SceneNode* glow;
  float position;  // j / 16
  float brightness;
};

struct Strand {
  BinaryAngle angleA;
  BinaryAngle angleB;
  int32_t speedA;
  int32_t speedB;
  float phase;
  float intensity;  // the activity window value w
  int32_t colour;
  int32_t levelIndex;
  Bead beads[kBeadsPerStrand];
};

// The instance record.
struct BeadChainField {
  EngineContext* context;
  AllocNode* container;
  float cycle;
  BinaryAngle spin;  // the turntable angle of viewpoint 1
  BinaryAngle spinSpeed;
  BinaryAngle strandSpeed[2];
  BinaryAngle jointSpeed[3];
  Strand strands[kStrandCount];
  SceneView* view;
  SceneNode* root;
  SceneNode* turntable;
  SceneNode* beadGroup;
  MaterialList* lists[kRingColourListCount];
};

// A bead's brightness at level L (the audio level times the window): 1 up to L, then falling to 0
// over one sixteenth of the strand, times L.
float beadBrightness(float position, float level);

// The operations of the class.
bool beadChainFieldCreate(BeadChainField* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void beadChainFieldDestroy(BeadChainField* self);
void beadChainFieldStep(BeadChainField* self);
void beadChainFieldDraw(BeadChainField* self, int32_t variant, float scale, float level);

}  // namespace mb
