#include "visuals/edition/emitter_ring.h"

#include <initializer_list>

#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/clock_rebase.h"
#include "engine/colours.h"
#include "engine/tick.h"
#include "render/mesh_generators.h"
#include "render/scene.h"

namespace mb {

namespace {

SceneNode* newMarkerNode(AllocNode* container, MeshGeometry* mesh, MaterialList* list) {
  SceneNode* node = newShapeNode(container, kTransformRotateZYX);
  if (!node) return nullptr;
  node->shape->shapeFlags = kShapeAdditive | kShapeSmoothMesh;
  node->shape->geometry = mesh;
  node->shape->materials = list;
  node->opacity = 0.0f;
  return node;
}

}  // namespace

void setUpRingEmitters(EmitterRing* ring, const EmitterRingValues& values) {
  for (int32_t i = 0; i < 3; ++i) ring->angleSpeeds[i] = turnsToAngleWrapped(values.angleSpeedTurns[i]);
  for (int32_t i = 0; i < kRingEmitterCount; ++i) {
    BurstEmitter& e = ring->emitters[i];
    e.colour = ringColour(i);
    e.levelIndex = ringLevelIndex(e.colour, values.evenLevelIndex, values.oddLevelIndex);
    e.phase = static_cast<float>(i) * kRingPhaseStep;
    e.angleA = randomAngle();
    e.angleB = randomAngle();
    e.angleC = randomAngle();
    e.speedA = signedSpeed(ring->angleSpeeds[0]);
    e.speedB = signedSpeed(ring->angleSpeeds[1]);
    e.speedC = signedSpeed(ring->angleSpeeds[2]);
    e.pending = 0;
    e.row = nullptr;
    e.lastRelease = 0.0f;
  }
}

bool buildRingMarkers(EmitterRing* ring, AllocNode* container, SceneNode** groupChildren,
                      MaterialList* const lists[kRingColourListCount]) {
  MeshGeometry* markerMesh = buildDiscMesh(container, 2000.0f, PointCount{4});
  MeshGeometry* haloMesh = buildDiscMesh(container, 50000.0f, PointCount{16});
  if (!markerMesh || !haloMesh) return false;
  for (BurstEmitter& e : ring->emitters) {
    e.marker = newMarkerNode(container, markerMesh, lists[e.colour]);
    e.halo = newMarkerNode(container, haloMesh, lists[e.colour]);
    if (!e.marker || !e.halo) return false;
    linkNodeAtHead(groupChildren, e.marker);
    linkNodeAtHead(groupChildren, e.halo);
  }
  return true;
}

float advanceRingCycle(float cycle) {
  cycle += kTickLength;
  if (cycle > kRingCycleLength) cycle -= kRingCycleLength;
  return cycle;
}

float advanceRingClock(EmitterRing* ring) {
  ring->cycle = advanceRingCycle(ring->cycle);
  ring->now += kTickLength;
  const float shift = clockRebaseShift(ring->now);
  if (shift != 0.0f) {
    ring->now -= shift;
    for (BurstEmitter& e : ring->emitters) e.lastRelease -= shift;
  }
  return shift;
}

float ringLocalTime(float phase, float cycle) {
  float t = phase + cycle;
  if (t > kRingCycleLength) t -= kRingCycleLength;
  return t;
}

float advanceRingEmitter(BurstEmitter* e, float cycle, const EmitterRingValues& values, const void* currentRow) {
  const float t = ringLocalTime(e->phase, cycle);
  if (values.stepWindow)
    e->intensity = t > 75.0f ? 1.0f : 0.0f;
  else
    e->intensity = emitterWindow(t, values.riseStart, values.riseEnd);
  e->angleA += static_cast<BinaryAngle>(e->speedA);
  e->angleB += static_cast<BinaryAngle>(e->speedB);
  e->angleC += static_cast<BinaryAngle>(e->speedC);
  if (e->pending && static_cast<double>(t) < values.adoptBelow) {
    e->pending = 0;
    e->row = currentRow;
  }
  return t;
}

float emitterWindow(float t, float riseStart, float riseEnd) {
  if (t > 97.0f) return 1.0f - (t - 97.0f) / 3.0f;
  if (t > riseEnd) return 1.0f;
  if (t > riseStart) return (t - riseStart) / 1.2f;
  return 0.0f;
}

float emitterEnergy(float level, float window) {
  const float u = 1.0f - level * window;
  return 1.0f - u * u;
}

void emitterPosition(const BurstEmitter& e, const EmitterRingValues& values, float out[3]) {
  float sinA, cosA, sinB, cosB, sinC, cosC;
  sinCos(e.angleA, &sinA, &cosA);
  sinCos(e.angleB, &sinB, &cosB);
  sinCos(e.angleC, &sinC, &cosC);
  out[0] = values.p1 * sinA + values.p2 * sinB;
  out[1] = values.k * (values.p1 + values.p2) * cosB;  // angle B in both terms
  out[2] = values.p3 * sinC + values.z0;
}

void updateRingMarker(BurstEmitter* e, const EmitterRingValues& values, float now, const float position[3],
                      float level50, float level60) {
  if (!e->marker || !e->halo) return;
  const float w = e->intensity;
  if (w <= 0.001f) {
    e->marker->opacity = 0.0f;
    e->halo->opacity = 0.0f;
    e->lastRelease = now;
    return;
  }
  for (SceneNode* node : {e->marker, e->halo}) {
    node->x = position[0];
    node->y = position[1];
    node->z = position[2];
  }
  e->marker->opacity = values.markerOpacityFactor * w;
  const float u = 1.0f - level50;
  e->marker->scale = (1.0f - u * u) * 6.0f + 1.5f;
  e->halo->opacity = 0.5f * w * (0.8f * level60 + 0.2f);
}

BinaryAngle ringDirectionAngle(BinaryAngle burstAngle, int32_t n, int32_t k) {
  const BinaryAngle step = turnsToAngleWrapped(1.0f / static_cast<float>(n));
  return burstAngle + turnsToAngleWrapped(0.25f) + static_cast<BinaryAngle>(k) * step;
}

void ringDirection(BinaryAngle burstAngle, int32_t n, int32_t k, float* dirX, float* dirY) {
  sinCos(ringDirectionAngle(burstAngle, n, k), dirX, dirY);
}

void setRingMode(EmitterRing* ring, const void* row) {
  ring->currentRow = row;
  for (BurstEmitter& e : ring->emitters) e.pending = 1;
}

bool takeObjectElements(ElementQuota* quota, void** elements, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    elements[i] = takeElement(quota);
    if (!elements[i]) {
      while (i-- > 0) returnElement(quota, elements[i]);
      return false;
    }
  }
  return true;
}

void linkBurstObject(EmitterRing* ring, BurstObject* record) {
  record->next = ring->objects;
  if (ring->objects) ring->objects->backLink = &record->next;
  ring->objects = record;
  record->backLink = &ring->objects;
}

void removeBurstObject(ElementQuota* quota, BurstObject* record, SceneNode* topNode) {
  if (topNode) {
    if (topNode->firstChild) returnElementChain(quota, topNode->firstChild);
    topNode->firstChild = nullptr;
    unlinkNode(topNode);
    returnElement(quota, topNode);
  }
  *record->backLink = record->next;
  if (record->next) record->next->backLink = record->backLink;
  returnElement(quota, record);
}

void destroyBurstObjects(EmitterRing* ring, ElementQuota* quota, SceneNode* (*topNodeOf)(BurstObject*)) {
  for (BurstObject* record = ring->objects; record;) {
    BurstObject* next = record->next;
    removeBurstObject(quota, record, topNodeOf ? topNodeOf(record) : nullptr);
    record = next;
  }
  ring->objects = nullptr;
}

SceneView* newRingView(AllocNode* container, float cameraX, float cameraY, float cameraZ) {
  SceneView* view = newSceneView(container);
  if (!view) return nullptr;
  view->projectionDistance = 100.0f;
  view->light = const_cast<Material*>(fixedMaterial(3));
  normalize3(view->lightDirection, -3.0f, 4.0f, -5.0f);
  setViewCamera(view, cameraX, cameraY, cameraZ);
  return view;
}

bool buildRingColourLists(AllocNode* container, EngineContext* context, int32_t animatorSet,
                          MaterialList* lists[kRingColourListCount]) {
  for (int32_t k = 0; k < kRingColourListCount; ++k) {
    lists[k] = newMaterialList(container, 2);
    if (!lists[k]) return false;
    lists[k]->entry(0) = animatedMaterial(context, animatorSet, 0, k);
    lists[k]->entry(1) = const_cast<Material*>(fixedMaterial(0));
  }
  return true;
}

}  // namespace mb
