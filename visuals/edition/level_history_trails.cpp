#include "visuals/edition/level_history_trails.h"

#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "base/alloc_tree.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/clock_rebase.h"
#include "engine/tick.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/renderer.h"
#include "visuals/edition/level_history_trails_internal.h"

namespace mb {

namespace {

constexpr float kShiftInterval = 1.0f / 30.0f;  // 0.033333335
constexpr float kRebuildInterval = 0.1f;
constexpr int32_t kMaxCatchUp = 10;  // shifts, and rebuilds, per tick
constexpr float kCameraZ = -120000.0f;

// How modes 0 to 4 build a row: its distance d = distanceStep x i + 3000 along x (mirrored in
// bank 2), turned about the vertical axis by arcStart + arcStep x i turns; n elements stacked
// from yStart in steps of yStep.
struct TrailFigure {
  float distanceStep;
  float arcStart;
  float arcStep;
  int32_t elementCount;
  int32_t transformKind;
  int32_t shapeKind;
  MeshGeometry* LevelHistoryTrails::*geometry;
  int32_t list1;  // colour list in bank 1
  int32_t list2;  // ... in bank 2
  float yStart;
  float yStep;
};

constexpr TrailFigure kFigures[] = {
    {2500.0f, 0.2f, -0.015f, 1, kTransformTranslateAligned, kShapeSmoothMesh, &LevelHistoryTrails::diamond, 1, 2, 0.0f,
     0.0f},
    {3500.0f, 0.2f, -0.015f, 2, kTransformTranslateAligned, kShapeFlatMesh, &LevelHistoryTrails::bar, 3, 4, 0.0f, 0.0f},
    {3500.0f, 0.2f, -0.01f, 13, kTransformTranslateAligned, kShapeSmoothMesh, &LevelHistoryTrails::pip, 1, 2, -50000.0f,
     100000.0f / 13.0f},
    // The slats alone turn the other way, with no start angle.
    {2500.0f, 0.0f, 0.015f, 19, kTransformTranslateAligned, kShapeSmoothMesh, &LevelHistoryTrails::slat, 1, 2,
     -75000.0f, 150000.0f / 19.0f},
    {3000.0f, 0.2f, -0.005f, 13, kTransformTranslate, kShapeFlatMesh, &LevelHistoryTrails::brick, 1, 2, -25000.0f,
     50000.0f / 13.0f},
};
constexpr int32_t kShellsFigure = static_cast<int32_t>(std::size(kFigures));  // the last mode, after the figures

void showShape(HistoryRow& row, int32_t k, int32_t transformKind, int32_t shapeKind, void* geometry, MaterialList* list,
               float y) {
  SceneNode& e = row.elements[k];
  e.transformKind = transformKind;
  e.y = y;
  Shape& s = row.elementShapes[k];
  s.shapeFlags = kShapeAdditive | static_cast<uint32_t>(shapeKind);
  s.geometry = geometry;
  s.materials = list;
}

void rebuildRow(LevelHistoryTrails* t, HistoryRow& row, int32_t i, bool firstBank) {
  row.rowNode.x = row.rowNode.y = row.rowNode.z = 0.0f;
  row.rowNode.scale = 1.0f;
  for (int32_t k = 0; k < kRowElements; ++k) {
    SceneNode& e = row.elements[k];
    row.elementShapes[k].geometry = nullptr;
    e.x = e.y = e.z = 0.0f;
    e.scale = 1.0f;
  }
  const int32_t mode = t->mode;
  if (mode == kShellsFigure) {
    // The rows stay at the centre: channel 1's shells nest around it, and channel 0 shows two
    // medallions in front.
    if (firstBank)
      showShape(row, 0, kTransformTranslate, kShapeParticleDiscs, t->shells[i], t->lists[4], 0.0f);
    else if (i < 2)
      showShape(row, 0, kTransformTranslateAligned, kShapeSmoothMesh, t->medallion, t->lists[5 + i], 0.0f);
    return;
  }
  const TrailFigure& f = kFigures[mode];
  const float fi = static_cast<float>(i);
  const float d = f.distanceStep * fi + 3000.0f;
  const float x = firstBank ? d : -d;
  const float z = 0.0f;
  float sinA, cosA;
  sinCos(turnsToAngleWrapped(f.arcStart + f.arcStep * fi), &sinA, &cosA);
  row.rowNode.x = x * cosA + z * sinA;
  row.rowNode.z = -x * sinA + z * cosA;
  MaterialList* list = t->lists[firstBank ? f.list1 : f.list2];
  for (int32_t k = 0; k < f.elementCount; ++k)
    showShape(row, k, f.transformKind, f.shapeKind, t->*f.geometry, list, f.yStart + static_cast<float>(k) * f.yStep);
}

void shiftHistory(HistoryRow* bank, float slow, float fast) {
  for (int32_t i = kHistoryRows - 1; i >= 1; --i) {
    bank[i].slow = bank[i - 1].slow;
    bank[i].fast = bank[i - 1].fast;
  }
  bank[0].slow = slow;
  bank[0].fast = fast;
}

void setElement(SceneNode& e, float opacity, float scale) {
  e.opacity = opacity;
  e.scale = scale;
}

// A row's stored level at distance d from the figure's centre: what is left of it past d.
float levelPast(float level, float d) { return d <= level && level - d <= 1.0f ? level - d : 0.0f; }

// The opacities and scales of one row of modes 0 to 4 from its own levels and its age factor A.
void prepareRow(HistoryRow& row, int32_t mode, float a) {
  const float ageScale = 0.7f * a + 0.3f;
  SceneNode* e = row.elements;
  switch (mode) {
    case 0:
      setElement(e[0], trailEase((0.9f * row.fast + 0.1f) * a), trailEase((0.8f * row.slow + 0.2f) * ageScale));
      break;
    case 1:
      setElement(e[0], trailEase(row.fast * a), (0.8f * row.slow + 0.2f) * ageScale);
      setElement(e[1], trailEase(0.2f * a), trailEase(ageScale));  // the dim full bar behind
      break;
    case 2:
    case 3: {
      const int32_t centre = mode == 2 ? 6 : 9;
      const float level = mode == 2 ? row.slow : row.fast;
      for (int32_t k = 0; k <= 2 * centre; ++k) {
        const float d = static_cast<float>(std::abs(k - centre)) / static_cast<float>(centre);
        const float v = levelPast(level, d);
        setElement(e[k], trailEase((0.9f * v + 0.1f) * a), trailEase((0.8f * v + 0.2f) * ageScale));
      }
      break;
    }
    case 4:
      for (int32_t k = 0; k < 13; ++k) {
        const float t = static_cast<float>(k) / 13.0f;
        const float w = t < row.fast ? 1.0f : t < row.slow ? 0.3f : 0.0f;
        setElement(e[k], trailEase((0.9f * w + 0.1f) * a), 1.0f);
      }
      break;
    default:
      break;
  }
}

bool buildFigures(LevelHistoryTrails* t) {
  AllocNode* c = t->container;
  t->diamond = buildDiamondMesh(c, 1000.0f, 75000.0f);
  if (!t->diamond) return false;
  // Swapped so that the side corners carry the colour and the tips fade out.
  for (int32_t v = 0; v < t->diamond->vertexCount; ++v) {
    int32_t& m = t->diamond->vertices[v].materialIndex;
    m = m == 0 ? 1 : m == 1 ? 0 : m;
  }
  t->bar = buildRectMesh(c, 500.0f, 65000.0f);
  t->pip = buildDiscMesh(c, 1500.0f, PointCount{4});
  t->slat = buildGradientRectMesh(c, 600.0f, 5500.0f, 1, 0, 1, 0);
  t->brick = buildBoxMesh(c, 1500.0f, 500.0f, 1500.0f);
  if (!t->bar || !t->pip || !t->slat || !t->brick) return false;
  rotateMesh(t->slat, 0.0f, 0.0f, 0.3f);
  for (int32_t k = 0; k < kHistoryRows; ++k) {
    ParticleArray* shell = newMeshGeometry(c, kShellParticles, 0, 0, 0);
    if (!shell) return false;
    t->shells[k] = shell;
    Particle* p = particlesOf(shell);
    for (int32_t j = 0; j < kShellParticles; ++j) {
      const float radius = randomRange(3000.0f * static_cast<float>(k + 1), 3000.0f);
      randomOnSphere(radius, &p[j].x, &p[j].y, &p[j].z);
      p[j].y = p[j].y * 0.2f;  // flattened: a disc of points seen nearly edge-on
      p[j].z = p[j].z * 0.8f;
      p[j].size = 220.0f;
      p[j].materialIndex = 0;
    }
  }
  t->medallion = buildDiscMesh(c, 1000.0f, PointCount{12});
  return t->medallion != nullptr;
}

void initRow(HistoryRow& row, SceneNode** turntableChildren) {
  row.slow = row.fast = 0.0f;
  initSceneNode(&row.rowNode, kTransformTranslate);
  linkNodeAtHead(turntableChildren, &row.rowNode);
  for (int32_t k = 0; k < kRowElements; ++k) {
    SceneNode& e = row.elements[k];
    initSceneNode(&e, kTransformTranslate);
    row.elementShapes[k] = Shape{0, nullptr, nullptr};
    e.shape = &row.elementShapes[k];
    linkNodeAtHead(&row.rowNode.firstChild, &e);
  }
}

bool buildScene(LevelHistoryTrails* t) {
  AllocNode* c = t->container;
  if (!buildRingColourLists(c, t->context, 1, t->lists)) return false;
  t->view = newRingView(c, 0.0f, 0.0f, kCameraZ);
  t->root = newSceneNode(c);
  t->tilt = newSceneNode(c);
  t->turntable = newSceneNode(c);
  if (!t->view || !t->root || !t->tilt || !t->turntable) return false;
  for (SceneNode* group : {t->root, t->tilt, t->turntable}) group->transformKind = kTransformRotateZYX;
  linkNodeAtHead(&t->view->roots, t->root);
  linkNodeAtHead(&t->root->firstChild, t->tilt);
  linkNodeAtHead(&t->tilt->firstChild, t->turntable);
  for (int32_t i = 0; i < kHistoryRows; ++i) {
    initRow(t->bank1[i], &t->turntable->firstChild);
    initRow(t->bank2[i], &t->turntable->firstChild);
  }
  return buildFigures(t);
}

struct Viewpoint {
  bool reversed;  // the turntable runs against the spin
  float tiltTurns;
};
constexpr Viewpoint kViewpoints[] = {{false, 0.1f}, {false, 0.0f}, {true, 0.1f}, {true, -0.15f}};

}  // namespace

float trailEase(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }

bool levelHistoryTrailsCreate(LevelHistoryTrails* t, EngineContext* context, ElementQuota*, intptr_t) {
  t->context = context;
  t->container = allocNodeCreate();
  if (!t->container) return false;
  t->time = t->shiftTime = t->rebuildTime = 0.0f;
  t->rebuildNext = kHistoryRows;
  for (int32_t& shape : t->rowShape) shape = kNoFigure;
  t->spin = 0;
  t->spinSpeed = turnsToAngleWrapped(-0.0002f);
  if (!buildScene(t)) {
    levelHistoryTrailsDestroy(t);
    return false;
  }
  return true;
}

void levelHistoryTrailsDestroy(LevelHistoryTrails* t) {
  if (t->container) allocNodeFree(t->container);
  t->container = nullptr;
}

void levelHistoryTrailsStep(LevelHistoryTrails* t) {
  t->time += kTickLength;
  // The clock moves back before it loses the tick, and the two times it is compared with move along.
  const float shift = clockRebaseShift(t->time);
  t->time -= shift;
  t->shiftTime -= shift;
  t->rebuildTime -= shift;
  for (int32_t n = 0; n < kMaxCatchUp && t->time - t->shiftTime > kShiftInterval; ++n) {
    shiftHistory(t->bank1, audioLevel(t->context, kTrailSlowLevel1), audioLevel(t->context, kTrailFastLevel1));
    shiftHistory(t->bank2, audioLevel(t->context, kTrailSlowLevel2), audioLevel(t->context, kTrailFastLevel2));
    t->shiftTime += kShiftInterval;
  }
  for (int32_t n = 0; n < kMaxCatchUp && t->time - t->rebuildTime > kRebuildInterval; ++n) {
    if (t->rebuildNext < kHistoryRows) {
      const int32_t i = t->rebuildNext;
      t->rowShape[i] = t->mode;
      rebuildRow(t, t->bank1[i], i, true);
      rebuildRow(t, t->bank2[i], i, false);
      ++t->rebuildNext;
    }
    t->rebuildTime += kRebuildInterval;
  }
  t->spin += t->spinSpeed;
}

void levelHistoryTrailsPrepareFrame(LevelHistoryTrails* t) {
  for (int32_t i = 0; i < kHistoryRows; ++i) {
    const float a = 1.0f - static_cast<float>(i) / 30.0f;
    const int32_t shape = t->rowShape[i];
    if (shape == kShellsFigure) {
      setElement(t->bank1[i].elements[0], (0.9f * t->bank1[i].fast + 0.1f) * a, t->bank1[i].elements[0].scale);
      // The two medallions take their brightness from channel 1 and their size from channel 0.
      if (i == 0)
        setElement(t->bank2[0].elements[0], (0.9f * t->bank1[0].slow + 0.1f) * 0.3f, 15.0f * t->bank2[0].slow);
      else if (i == 1)
        setElement(t->bank2[1].elements[0], (0.9f * t->bank1[1].fast + 0.1f) * 0.5f, 15.0f * t->bank2[1].fast);
      continue;
    }
    prepareRow(t->bank1[i], shape, a);
    prepareRow(t->bank2[i], shape, a);
  }
}

void levelHistoryTrailsDraw(LevelHistoryTrails* t, int32_t variant, float, float level) {
  const Viewpoint& vp = kViewpoints[variant];
  setViewFade(t->view, level);
  t->view->sampleStep = 1.0f;
  t->turntable->angleY = vp.reversed ? 0u - t->spin : t->spin;
  t->tilt->angleX = turnsToAngleWrapped(vp.tiltTurns);
  renderView(t->view);
}

void levelHistoryTrailsSetMode(LevelHistoryTrails* t, int32_t mode) {
  t->mode = mode;
  t->rebuildNext = 0;  // every row again, even when the figure is unchanged
}

constexpr ClassOperations<LevelHistoryTrails> kOperations = {.create = levelHistoryTrailsCreate,
                                                             .destroy = levelHistoryTrailsDestroy,
                                                             .step = levelHistoryTrailsStep,
                                                             .prepareFrame = levelHistoryTrailsPrepareFrame,
                                                             .draw = levelHistoryTrailsDraw,
                                                             .setMode = levelHistoryTrailsSetMode};

const VisualClass* levelHistoryTrailsClass() {
  static const VisualClass kClass = makeVisualClass<LevelHistoryTrails, kOperations>(
      {.maxDrawVariant = lastIndex(kViewpoints), .maxMode = kShellsFigure});
  return &kClass;
}

}  // namespace mb
