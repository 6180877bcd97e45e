// The instance record and the operations of the class in level_history_trails.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "render/scene.h"
#include "visuals/edition/emitter_ring.h"

namespace mb {

struct EngineContext;

struct ElementQuota;

constexpr int32_t kHistoryRows = 30;
constexpr int32_t kRowElements = 20;
constexpr int32_t kTrailFigures = 6;  // modes 0..5
constexpr int32_t kNoFigure = 6;      // a row not yet built
constexpr int32_t kShellParticles = 120;

// AudioLevelTable entries: bank 1 records channel 1, bank 2 channel 0.
constexpr int32_t kTrailSlowLevel1 = 54;  // slow mean of the middle bands, channel 1
constexpr int32_t kTrailFastLevel1 = 42;  // fast mean of the middle bands, channel 1
constexpr int32_t kTrailSlowLevel2 = 58;  // ... channel 0
constexpr int32_t kTrailFastLevel2 = 46;

struct HistoryRow {
  float slow;
  float fast;
  SceneNode rowNode;                  // TransformKind 0, a child of the turntable
  SceneNode elements[kRowElements];   // children of rowNode; element k shows elementShapes[k]
  Shape elementShapes[kRowElements];  // no geometry until the row is built
};

// The instance record.
struct LevelHistoryTrails {
  EngineContext* context;
  AllocNode* container;
  float time;         // seconds, +0.025 per tick
  float shiftTime;    // the time up to which the history shift has run
  float rebuildTime;  // ... and the row rebuild
  BinaryAngle spin;
  BinaryAngle spinSpeed;
  int32_t mode;         // the figure asked for by the last setMode
  int32_t rebuildNext;  // the next row to rebuild; 30 when all are done
  int32_t rowShape[kHistoryRows];
  HistoryRow bank1[kHistoryRows];  // channel 1, on the positive side
  HistoryRow bank2[kHistoryRows];  // channel 0, mirrored
  SceneView* view;
  SceneNode* root;
  SceneNode* tilt;       // draw sets its angleX
  SceneNode* turntable;  // draw sets its angleY; the parent of every row node
  MaterialList* lists[kRingColourListCount];
  MeshGeometry* diamond;
  MeshGeometry* bar;
  MeshGeometry* pip;
  MeshGeometry* slat;
  MeshGeometry* brick;
  ParticleArray* shells[kHistoryRows];
  MeshGeometry* medallion;
};

// ease(x) = 1 - (1 - x)^2.
float trailEase(float x);

// The operations of the class.
bool levelHistoryTrailsCreate(LevelHistoryTrails* self, EngineContext* context, ElementQuota* quotas,
                              intptr_t createArgument);
void levelHistoryTrailsDestroy(LevelHistoryTrails* self);
void levelHistoryTrailsStep(LevelHistoryTrails* self);
void levelHistoryTrailsPrepareFrame(LevelHistoryTrails* self);
void levelHistoryTrailsDraw(LevelHistoryTrails* self, int32_t variant, float scale, float level);
void levelHistoryTrailsSetMode(LevelHistoryTrails* self, int32_t mode);

}  // namespace mb
