#include "visuals/common/background_scene.h"

#include "base/math_tables.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/renderer.h"

namespace mb {

MaterialList* backgroundMaterials(AllocNode* container, EngineContext* context, const int32_t* shades, int32_t count) {
  MaterialList* list = newMaterialList(container, count);
  if (!list) return nullptr;
  for (int32_t i = 0; i < count; ++i) list->entry(i) = animatedMaterial(context, kBackgroundColourSet, shades[i], 0);
  return list;
}

SceneNode* addMeshNode(AllocNode* container, SceneNode** list, int32_t transformKind, uint32_t kind, MeshGeometry* mesh,
                       MaterialList* materials) {
  if (!mesh || !materials) return nullptr;
  SceneNode* node = newShapeNode(container, transformKind);
  if (!node) return nullptr;
  node->shape->shapeFlags = kind;
  node->shape->geometry = mesh;
  node->shape->materials = materials;
  linkNodeAtHead(list, node);
  return node;
}

SceneView* buildBackdropView(AllocNode* container, EngineContext* context, SceneNode** rectangle) {
  SceneView* view = newSceneView(container);
  if (!view) return nullptr;
  constexpr int32_t kShade0 = 0;
  MeshGeometry* mesh = buildRectMesh(container, kBackgroundWidth, kBackgroundHeight);
  SceneNode* node = addMeshNode(container, &view->roots, kTransformTranslate, kShapeFlatMesh, mesh,
                                backgroundMaterials(container, context, &kShade0, 1));
  if (!node) return nullptr;
  if (rectangle) *rectangle = node;
  return view;
}

void setUpOrbits(Orbit* orbits, int32_t count, const OrbitRanges& ranges) {
  for (int32_t i = 0; i < count; ++i) {
    orbits[i].centreY = randomRange(ranges.yBase, ranges.yRange);
    orbits[i].centreX = randomRange(ranges.xBase, ranges.xRange);
    orbits[i].angle = turnsToAngleWrapped(randomRange(-0.5f, 1.0f));
    orbits[i].speed = turnsToAngleWrapped(randomRange(-0.00005f, 0.0001f));  // at most 0.00005 turns either way
  }
}

void redrawOrbits(Orbit* orbits, int32_t count) {
  // The x bounds are the floats one step beyond -30 and 60.
  setUpOrbits(orbits, count, OrbitRanges{-21.0f, 42.0f, -30.000002f, 60.000004f});
}

void stepOrbits(Orbit* orbits, int32_t count) {
  for (int32_t i = 0; i < count; ++i) orbits[i].angle += orbits[i].speed;  // wraps modulo one turn
}

void placeOrbitGroups(const Orbit* orbits, SceneNode* const* groups, int32_t count, bool turnGroups) {
  for (int32_t i = 0; i < count; ++i) {
    SceneNode* group = groups[i];
    if (!group) continue;
    float sine, cosine;
    sinCos(orbits[i].angle, &sine, &cosine);
    group->x = orbits[i].centreX + kOrbitRadius * sine;
    group->y = orbits[i].centreY + kOrbitRadius * cosine;
    if (turnGroups) group->angleZ = orbits[i].angle;
  }
}

void drawBackgroundView(SceneView* view, float sampleStep, float level) {
  if (!view) return;
  view->sampleStep = sampleStep;
  setViewFade(view, level);
  renderView(view);
}

}  // namespace mb
