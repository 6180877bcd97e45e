#include "visuals/common/colour_swatch_viewer.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "visuals/common/colour_swatch_viewer_internal.h"
#include "visuals/common/song_lines.h"

namespace mb {

namespace {

constexpr int32_t kLabelSet = 3;  // the labels are drawn in "Info Color"
constexpr float kStripeSampleStep = 1.0f;
constexpr float kSetSampleStep = 0.25f;

// One node of TransformKind 0 at (x, y) drawing mesh in one colour of its own.
bool addSwatch(AllocNode* container, SceneView* view, MeshGeometry* mesh, uint32_t flags, Material* colour, float x,
               float y) {
  SceneNode* node = newShapeNode(container, kTransformTranslate);
  MaterialList* materials = newMaterialList(container, 1);
  if (!node || !materials) return false;
  materials->entry(0) = colour;
  node->shape->shapeFlags = flags;
  node->shape->geometry = mesh;
  node->shape->materials = materials;
  node->x = x;
  node->y = y;
  linkNodeAtHead(&view->roots, node);
  return true;
}

// Set 0: a stripe per shade (1, 0, 2) and variant, each shade's seven side by side.
SceneView* buildStripeView(AllocNode* container, EngineContext* context) {
  struct Column {
    int32_t shade;
    float left;  // x of variant 0
  };
  constexpr Column kColumns[] = {{1, -13.0f}, {0, 7.0f}, {2, 27.0f}};
  SceneView* view = newSceneView(container);
  MeshGeometry* stripe = buildRectMesh(container, 2.4f, 70.0f);
  if (!view || !stripe) return nullptr;
  for (const Column& column : kColumns) {
    for (int32_t v = 0; v < kColourVariants; ++v) {
      if (!addSwatch(container, view, stripe, kShapeFlatMesh, animatedMaterial(context, 0, column.shade, v),
                     2.5f * static_cast<float>(v) + column.left, 0.0f))
        return nullptr;
    }
  }
  return view;
}

// Set s: per variant a plain and an additive bar of each shade, then the set's name seven times,
// in the seven variants of the label colour.
SceneView* buildSetView(AllocNode* container, EngineContext* context, MeshGeometry* bar, int32_t set,
                        const char* label) {
  struct Row {
    int32_t shade;
    float base;  // y of variant 0
    uint32_t flags;
  };
  constexpr Row kRows[] = {{1, -25.0f, kShapeFlatMesh},
                           {0, -15.0f, kShapeFlatMesh},
                           {2, -5.0f, kShapeFlatMesh},
                           {1, 5.0f, kShapeAdditive | kShapeFlatMesh},
                           {0, 15.0f, kShapeAdditive | kShapeFlatMesh},
                           {2, 25.0f, kShapeAdditive | kShapeFlatMesh}};
  SceneView* view = newSceneView(container);
  if (!view) return nullptr;
  for (int32_t v = 0; v < kColourVariants; ++v) {
    for (const Row& row : kRows) {
      if (!addSwatch(container, view, bar, row.flags, animatedMaterial(context, set, row.shade, v), 15.0f,
                     1.3f * static_cast<float>(v) + row.base))
        return nullptr;
    }
  }
  for (int32_t g = 0; g < kColourVariants; ++g) {
    MaterialList* materials = newMaterialList(container, 1);
    if (!materials) return nullptr;
    materials->entry(0) = animatedMaterial(context, kLabelSet, 0, g);
    SceneNode* line = buildTextLine(container, context, label, materials);
    if (!line) return nullptr;
    line->scale = 4.0f;
    line->x -= 40.0f;  // from where the line is centred
    line->y = 5.0f * static_cast<float>(g) - 17.0f;
    linkNodeAtHead(&view->roots, line);
  }
  return view;
}

void drawView(SceneView* view, float sampleStep, float level) {
  view->sampleStep = sampleStep;
  setViewFade(view, level);
  renderView(view);
}

}  // namespace

bool colourSwatchViewerCreate(ColourSwatchViewer* s, EngineContext* context, ElementQuota*, intptr_t) {
  s->context = context;
  s->mode = 0;
  s->container = allocNodeCreate();
  if (!s->container) return false;
  MeshGeometry* bar = buildRectMesh(s->container, 65.0f, 1.2f);
  s->set0View = buildStripeView(s->container, context);
  s->set1View = bar ? buildSetView(s->container, context, bar, 1, "Main Color") : nullptr;
  s->set3View = s->set1View ? buildSetView(s->container, context, bar, 3, "Info Color") : nullptr;
  s->set2View = s->set3View ? buildSetView(s->container, context, bar, 2, "Light Color") : nullptr;
  if (s->set0View && s->set2View) return true;
  colourSwatchViewerDestroy(s);
  return false;
}

void colourSwatchViewerDestroy(ColourSwatchViewer* s) {
  if (s->container) allocNodeFree(s->container);
  s->container = nullptr;
  s->set0View = s->set1View = s->set3View = s->set2View = nullptr;
}

void colourSwatchViewerDraw(ColourSwatchViewer* s, int32_t, float, float level) {
  drawView(s->set0View, kStripeSampleStep, level);
  SceneView* set = nullptr;
  switch (s->mode) {
    case 0:
      set = s->set1View;
      break;
    case 1:
      set = s->set2View;
      break;
    case 2:
      set = s->set3View;
      break;
    default:
      break;
  }
  if (set) drawView(set, kSetSampleStep, level);
}

void colourSwatchViewerSetMode(ColourSwatchViewer* s, int32_t mode) { s->mode = mode; }

constexpr ClassOperations<ColourSwatchViewer> kOperations = {.create = colourSwatchViewerCreate,
                                                             .destroy = colourSwatchViewerDestroy,
                                                             .draw = colourSwatchViewerDraw,
                                                             .setMode = colourSwatchViewerSetMode};

const VisualClass* colourSwatchViewerClass() {
  static const VisualClass kClass = makeVisualClass<ColourSwatchViewer, kOperations>({.maxMode = 2});
  return &kClass;
}

}  // namespace mb
