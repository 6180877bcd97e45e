#include <cfloat>
#include <cstring>

#include "render/geometry.h"
#include "render/particles.h"
#include "render/polygons.h"
#include "render/renderer.h"

namespace mb {

namespace {

constexpr int kMaxFrames = 20;  // the root frame and at most 19 nested levels of children
// A sampleStep this fine would give more sample rows than any picture can use.
constexpr float kMaxBandQuotient = 16777216.0f;

const ShapeEmitters kRendererEmitters = {emitMeshPolygons, emitOutlinePolygons, emitParticles};
const ShapeEmitters* gEmitters = &kRendererEmitters;

void initLayer(RenderLayer* layer, const SceneView& view, int32_t bandCount, BandEvent** events) {
  layer->next = gRenderArena.layerList;
  layer->sampleStep = view.sampleStep;
  layer->bandCount = bandCount;
  layer->bandEvents = events;
  layer->rowAccumulator = 0.0f;
  layer->bandCursor = events;
  std::memset(&layer->sentinel, 0, sizeof layer->sentinel);
  layer->sentinel.code = kEdgeSentinel;
  layer->sentinel.x = -FLT_MAX;
  layer->sentinel.xBits = kLeftBorderBits;
  for (int i = 0; i < kSteppingClassCount; ++i) layer->pendingEdges[i] = layer->activeEdges[i] = nullptr;
  layer->spanHead = layer->spanTail = nullptr;
  for (int32_t row = 0; row < bandCount; ++row) events[row] = nullptr;
}

// Emits one node's shape. Particle shapes end the node's visit, so they report a skipped subtree.
EmitResult emitShape(const ViewGeometry& view, const NodeGeometry& node, const Shape& shape) {
  resetScratch();
  ShapeContext context;
  context.view = &view;
  context.node = &node;
  context.shape = &shape;
  context.materials = buildMaterialTable(shape, node.opacity, &context.materialCount);
  if (!context.materials) return gRenderArena.overflow ? kEmitOverflow : kEmitContinue;
  context.lit = (shape.shapeFlags & kShapeAdditive) == 0 && view.hasLight;
  switch (static_cast<int32_t>(shape.shapeFlags & kShapeKindMask)) {
    case kShapeSmoothMesh:
    case kShapeFlatMesh:
      return gEmitters->mesh(context);
    case kShapeFilledOutline:
      return gEmitters->outline(context);
    case kShapeParticleSquares:
    case kShapeParticleDiscs:
    case kShapeTwoColourDiscs:
    case kShapeRingDiscs: {
      const EmitResult result = gEmitters->particles(context);
      return result == kEmitOverflow ? kEmitOverflow : kEmitSkipSubtree;
    }
    default:  // not a shape kind: nothing is drawn
      return kEmitContinue;
  }
}

// The depth-first walk. False when the arena filled up.
bool walkScene(const SceneView& view, const ViewGeometry& geometry) {
  TransformFrame frames[kMaxFrames];
  int depth = 0;
  rootTransformFrame(view, &frames[0]);
  const SceneNode* node = view.roots;
  while (node) {
    if (!(node->opacity <= 0.0f)) {
      NodeGeometry own;
      composeNodeGeometry(frames[depth], *node, &own);
      EmitResult result = kEmitContinue;
      if (node->shape && node->shape->geometry) result = emitShape(geometry, own, *node->shape);
      if (result == kEmitOverflow || gRenderArena.overflow) return false;
      // A tree deeper than the frame stack keeps its deepest children hidden.
      if (result == kEmitContinue && node->firstChild && depth + 1 < kMaxFrames) {
        ++depth;
        childTransformFrame(own, node, &frames[depth]);
        node = node->firstChild;
        continue;
      }
    }
    const SceneNode* next = node->next;
    while (!next && depth > 0) {
      next = frames[depth].owner->next;
      --depth;
    }
    node = next;
  }
  return true;
}

}  // namespace

void setShapeEmitters(const ShapeEmitters* emitters) { gEmitters = emitters ? emitters : &kRendererEmitters; }

void renderView(const SceneView* view) {
  if (!view || !view->roots) return;
  RenderArena& arena = gRenderArena;
  // Records are made only between beginRenderFrame and the raster stage.
  if (arena.spanPoolMode || !arena.arenaBase) return;
  const float quotient = static_cast<float>(gViewport.outputHeight) / view->sampleStep;
  if (!(quotient >= 0.0f && quotient < kMaxBandQuotient)) return;  // no usable sample rows
  const int32_t bandCount = static_cast<int32_t>(quotient) + 1;

  const uintptr_t layerStart = arena.arenaCursor;
  const bool overflowBefore = arena.overflow;
  arena.overflow = false;
  auto* layer = allocRenderRecord<RenderLayer>();
  auto* events = static_cast<BandEvent**>(allocRenderRecord(static_cast<size_t>(bandCount) * sizeof(BandEvent*)));
  if (!layer || !events) {  // not even the empty layer fits: the view makes no layer
    arena.arenaCursor = layerStart;
    return;
  }
  initLayer(layer, *view, bandCount, events);
  arena.layerList = layer;

  ViewGeometry geometry;
  initViewGeometry(*view, &geometry);
  geometry.layer = layer;
  geometry.bandCount = bandCount;
  geometry.bandLimit = static_cast<float>(bandCount);

  const uintptr_t geometryStart = arena.arenaCursor;
  if (!walkScene(*view, geometry)) {
    // The view's records do not fit: drop all of its geometry, keep its (empty) layer.
    arena.arenaCursor = geometryStart;
    for (int32_t row = 0; row < bandCount; ++row) events[row] = nullptr;
    arena.overflow = true;
  }
  arena.overflow = arena.overflow || overflowBefore;
}

}  // namespace mb
