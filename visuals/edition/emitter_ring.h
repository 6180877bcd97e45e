// The emitter ring: the skeleton four edition visuals share. Eighteen emitters take turns on a
// 100-second ring clock, each tied to one of six colours and one audio level, each moving on its
// own rotating angles; the burst classes release objects built from element-pool elements. The
// steps are separate functions so that each class calls them where its own tick needs them.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct MaterialList;
struct MeshGeometry;
struct SceneNode;
struct SceneView;

constexpr int32_t kRingEmitterCount = 18;
constexpr int32_t kRingColourCount = 6;
constexpr int32_t kRingColourListCount = 7;
constexpr float kRingCycleLength = 100.0f;    // seconds per turn of the ring clock
constexpr float kRingPhaseStep = 5.5555553f;  // 100 / 18 as a float

// The per-class values of the ring.
struct EmitterRingValues {
  int32_t evenLevelIndex;    // AudioLevelTable index of emitters of even colour
  int32_t oddLevelIndex;     // ... and of odd colour
  bool stepWindow;           // true: w = 1 when t > 75, else 0 (no rise)
  float riseStart;           // the activity window rises from here ...
  float riseEnd;             // ... to here (unused with stepWindow)
  float angleSpeedTurns[3];  // turns per tick of angles A, B, C
  double adoptBelow;         // a pending mode row is adopted while t is below this
  float p1, p2, k, p3, z0;   // emitter position factors
  float markerOpacityFactor;
  int32_t animatorSet;  // colour set of the seven colour lists
};

struct BurstEmitter {
  BinaryAngle angleA;
  BinaryAngle angleB;
  BinaryAngle angleC;
  int32_t speedA;  // BinaryAngle per tick
  int32_t speedB;
  int32_t speedC;
  SceneNode* marker;  // null for classes without markers
  SceneNode* halo;
  float phase;      // i x 100/18
  float intensity;  // the activity window value of the current tick
  uint8_t pending;  // a new mode row waits to be adopted
  const void* row;  // the mode-table row the emitter works with; null until it adopts one
  float lastRelease;
  int32_t colour;  // 0..5
  int32_t levelIndex;
};

// A burst object's record starts with these two links; the class's own fields follow.
struct BurstObject {
  BurstObject* next;
  BurstObject** backLink;  // the link that points at this record
};

// The ring state a class instance embeds.
struct EmitterRing {
  float cycle;             // ring clock, 0 to 100 seconds
  float now;               // seconds since create
  const void* currentRow;  // the mode-table row of the last setMode; null before the first
  BinaryAngle angleSpeeds[3];
  BurstEmitter emitters[kRingEmitterCount];
  BurstObject* objects;  // live objects, newest first
};

// Ring colour and level of emitter (or strand) i.
inline int32_t ringColour(int32_t i) { return i % kRingColourCount; }
inline int32_t ringLevelIndex(int32_t colour, int32_t evenIndex, int32_t oddIndex) {
  return colour % 2 == 0 ? evenIndex : oddIndex;
}

// Step 1: the emitters' colours, levels, phases, random angles and signed speeds, drawn in that
// order per emitter; no markers.
void setUpRingEmitters(EmitterRing* ring, const EmitterRingValues& values);
// Step 2: a marker and a halo per emitter at the head of group's children (additive smooth discs
// in the emitter's colour list, opacity 0). False when memory ran out.
bool buildRingMarkers(EmitterRing* ring, AllocNode* container, SceneNode** groupChildren,
                      MaterialList* const lists[kRingColourListCount]);

// Step 3: cycle += 0.025, wrapping past 100; now += 0.025. Once now has reached 2048 s it moves
// back by 1024 s together with every emitter's lastRelease (engine/clock_rebase.h); the result is
// the seconds it moved back (0 or 1024), for the class's own stamps taken on now.
float advanceRingClock(EmitterRing* ring);
// The ring clock alone (classes without releases).
float advanceRingCycle(float cycle);
// The emitter's local time: phase + cycle, minus 100 above 100.
float ringLocalTime(float phase, float cycle);
// Step 4 for one emitter: local time, window, angles, mode adoption. Returns t.
float advanceRingEmitter(BurstEmitter* emitter, float cycle, const EmitterRingValues& values, const void* currentRow);

// Step 5: rises from riseStart over 1.2 s, holds until 97 and falls to 0 at 100.
float emitterWindow(float t, float riseStart, float riseEnd);
// Step 6: 1 - (1 - L w)^2.
float emitterEnergy(float level, float window);
// Step 7: the emitter position from its angles.
void emitterPosition(const BurstEmitter& emitter, const EmitterRingValues& values, float out[3]);
// Step 8 for one emitter (classes with markers).
void updateRingMarker(BurstEmitter* emitter, const EmitterRingValues& values, float now, const float position[3],
                      float level50, float level60);
// Step 9: the direction angle of object k of a ring of n, and its direction (sine, cosine).
BinaryAngle ringDirectionAngle(BinaryAngle burstAngle, int32_t n, int32_t k);
void ringDirection(BinaryAngle burstAngle, int32_t n, int32_t k, float* dirX, float* dirY);

// setMode of a ring class: the row becomes current and every emitter gets pending.
void setRingMode(EmitterRing* ring, const void* row);

// Step 10: takes count elements into elements[] one at a time; when a take fails, those already
// taken go back in reverse order and the result is false.
bool takeObjectElements(ElementQuota* quota, void** elements, int32_t count);
// Step 11: pushes the record at the head of the object list.
void linkBurstObject(EmitterRing* ring, BurstObject* record);
// Step 12: the top node's child chain and the top node (when there is one), then the record, go
// back to the quota.
void removeBurstObject(ElementQuota* quota, BurstObject* record, SceneNode* topNode);
// Step 13, first half: every live object (topNodeOf gives a record's top node, or null) goes back
// to the quota; the class then frees its container.
void destroyBurstObjects(EmitterRing* ring, ElementQuota* quota, SceneNode* (*topNodeOf)(BurstObject*));

// The standard view: projection distance 100, white light from (-3, 4, -5), the camera given.
SceneView* newRingView(AllocNode* container, float cameraX, float cameraY, float cameraZ);
// Seven two-entry lists: entry 0 the animated colour (set, shade 0, variant k), entry 1 the fully
// transparent fixed material. False when memory ran out.
bool buildRingColourLists(AllocNode* container, EngineContext* context, int32_t animatorSet,
                          MaterialList* lists[kRingColourListCount]);

}  // namespace mb
