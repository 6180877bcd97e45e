#include "visuals/common/settings_osd.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "engine/keys.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/outline_library.h"
#include "render/renderer.h"
#include "render/text_lines.h"
#include "visuals/common/background_scene.h"
#include "visuals/common/settings_osd_internal.h"

namespace mb {

namespace {

constexpr int32_t kPanelBlue = 27;       // half-transparent light blue
constexpr int32_t kTransparent = 0;      // fully transparent
constexpr int32_t kShadowMaterial = 17;  // half-transparent black
constexpr int32_t kTextMaterial = 3;     // opaque white

constexpr float kGroupScale = 1.7f;
constexpr float kCellWidth = 0.7f;
constexpr float kHighlightGrowth = 0.35f;
constexpr float kShadowOffset = 0.2f;

Material* fixed(int32_t index) { return const_cast<Material*>(fixedMaterial(index)); }

// A glyph node with the text materials and no outline yet, at the head of list.
SceneNode* addGlyphNode(SettingsOsd* o, SceneNode** list, const OutlineGeometry* outline) {
  SceneNode* node = newShapeNode(o->container, kTransformTranslate);
  if (!node) return nullptr;
  node->shape->shapeFlags = kShapeFilledOutline;
  node->shape->geometry = const_cast<OutlineGeometry*>(outline);
  node->shape->materials = o->textMaterials;
  linkNodeAtHead(list, node);
  return node;
}

// A row group under the text group holding count empty glyph nodes.
SceneNode* addRow(SettingsOsd* o, int32_t count) {
  SceneNode* row = newSceneNode(o->container);
  if (!row) return nullptr;
  linkNodeAtHead(&o->textGroup->firstChild, row);
  for (int32_t k = 0; k < count; ++k)
    if (!addGlyphNode(o, &row->firstChild, nullptr)) return nullptr;
  return row;
}

// The title's glyphs, created last to first so that the row lists them in reading order.
SceneNode* addTitleRow(SettingsOsd* o) {
  SceneNode* row = newSceneNode(o->container);
  if (!row) return nullptr;
  linkNodeAtHead(&o->textGroup->firstChild, row);
  const int32_t count = getOutlineRowCount(kOsdTitleRow);
  for (int32_t k = count - 1; k >= 0; --k)
    if (!addGlyphNode(o, &row->firstChild, getOutlineRowEntry(kOsdTitleRow, k))) return nullptr;
  layoutCells(row->firstChild, 0, 1.0f, 0.0f);
  return row;
}

bool buildScene(SettingsOsd* o) {
  AllocNode* c = o->container;
  o->panelView = newSceneView(c);
  o->textView = newSceneView(c);
  o->panelMaterials = newMaterialList(c, 2);
  o->textMaterials = newMaterialList(c, 1);
  if (!o->panelView || !o->textView || !o->panelMaterials || !o->textMaterials) return false;
  o->panelMaterials->entry(0) = fixed(kPanelBlue);
  o->panelMaterials->entry(1) = fixed(kTransparent);
  o->textMaterials->entry(0) = fixed(kTextMaterial);

  // The corners at x = -11 take the transparent entry, so the panel fades out toward its left edge.
  MeshGeometry* mesh = buildGradientRectMesh(c, 22.0f, 14.0f, 1, 0, 0, 1);
  if (mesh) translateMesh(mesh, 6.0f, 5.25f, 0.0f);
  o->panel = addMeshNode(c, &o->panelView->roots, kTransformTranslate, kShapeSmoothMesh, mesh, o->panelMaterials);
  o->textGroup = newSceneNode(c);
  if (!o->panel || !o->textGroup) return false;
  linkNodeAtHead(&o->textView->roots, o->textGroup);

  // Made from the last row to the first, so the group lists the code rows, the range rows, then the title.
  o->titleRow = addTitleRow(o);
  if (!o->titleRow) return false;
  for (int32_t i = kOsdRowCount - 1; i >= 0; --i)
    if (!(o->rangeRows[i] = addRow(o, kOsdRangeGlyphs))) return false;
  for (int32_t i = kOsdRowCount - 1; i >= 0; --i)
    if (!(o->codeRows[i] = addRow(o, kOsdCodeLength))) return false;
  return true;
}

const OutlineGeometry* fontGlyph(char character) {
  return getOutlineRowEntry(kOsdFontRow, static_cast<unsigned char>(character));
}

void setGlyph(SceneNode* node, const OutlineGeometry* outline) {
  node->shape->geometry = const_cast<OutlineGeometry*>(outline);
}

// The glyphs of every row from the texts: a code row shows the prompt while its setting is the
// highlighted one; a range row shows its text up to the NUL and leaves the cells after it empty.
void refresh(SettingsOsd* o) {
  const OsdTextRecord* t = o->text;
  for (int32_t j = 0; j < kOsdRowCount; ++j) {
    SceneNode* node = o->codeRows[j]->firstChild;
    for (int32_t k = 0; k < kOsdCodeLength && node; ++k, node = node->next)
      setGlyph(node, fontGlyph(j == t->highlight ? t->prompt[k] : t->codes[kOsdCodeLength * j + k]));
    layoutCells(o->codeRows[j]->firstChild, kOsdCodeLength, kCellWidth, 0.0f);

    const char* range = t->ranges[j];
    bool ended = false;
    node = o->rangeRows[j]->firstChild;
    for (int32_t k = 0; k < kOsdRangeGlyphs && node; ++k, node = node->next) {
      ended = ended || k >= static_cast<int32_t>(sizeof t->ranges[j]) || range[k] == '\0';
      setGlyph(node, ended ? nullptr : fontGlyph(range[k]));
    }
    layoutCells(o->rangeRows[j]->firstChild, kOsdRangeGlyphs, kCellWidth, 0.0f);
  }
}

// One tick of a level: x += f x + a, held to 0..1, and the motion ends at either bound.
void stepLevel(float* x, float* addend, float* factor) {
  *x = *x + (*factor * *x + *addend);
  if (*x > 1.0f) {
    *x = 1.0f;
    *addend = *factor = 0.0f;
  } else if (*x < 0.0f) {
    *x = 0.0f;
    *addend = *factor = 0.0f;
  }
}

}  // namespace

bool settingsOsdCreate(SettingsOsd* o, EngineContext* context, ElementQuota*, intptr_t) {
  o->context = context;
  o->text = osdTextRecord(context);
  o->container = allocNodeCreate();
  if (!o->container) return false;
  if (!buildScene(o)) {
    settingsOsdDestroy(o);
    return false;
  }
  return true;
}

void settingsOsdDestroy(SettingsOsd* o) {
  if (o->container) allocNodeFree(o->container);
  o->container = nullptr;
}

void settingsOsdStep(SettingsOsd* o) {
  stepLevel(&o->showLevel, &o->showAddend, &o->showFactor);
  stepLevel(&o->highlightLevel, &o->highlightAddend, &o->highlightFactor);
}

void settingsOsdPrepareFrame(SettingsOsd* o) {
  const float show = o->showLevel;
  if (show <= kOsdVisibleAbove) return;
  o->panelView->sampleStep = 1.0f;
  o->panel->x = 55.0f - 20.0f * show;
  o->panel->opacity = 0.5f * show;
  o->textGroup->scale = kGroupScale;
  o->textGroup->x = 55.0f - 20.0f * show;
  o->textGroup->opacity = show;

  float h = 0.0f;
  for (int32_t i = 0; i < kOsdRowCount; ++i) {
    const float s = i == o->text->highlight ? 1.0f + kHighlightGrowth * o->highlightLevel : 1.0f;
    SceneNode* code = o->codeRows[i];
    code->scale = s;
    code->x = 0.8f;
    code->y = h;
    SceneNode* range = o->rangeRows[i];
    range->scale = 0.8f;
    range->x = 3.4f;
    range->y = h + 0.1f + 0.5f * (s - 1.0f);
    h = h + s;
  }
  o->titleRow->y = h + 0.1f;
  // A grown row pushes the rows down by the part of its growth that a fifth of it makes up.
  const float d = (h - 5.0f) / 5.0f;
  for (int32_t i = 0; i < kOsdRowCount; ++i) {
    o->codeRows[i]->y -= d;
    o->rangeRows[i]->y -= d;
  }
}

void settingsOsdDraw(SettingsOsd* o, int32_t, float, float) {
  if (o->showLevel <= kOsdVisibleAbove) return;
  renderView(o->panelView);
  // The shadow: the text in half-transparent black, a little right of and below the text.
  o->textView->sampleStep = 1.0f;
  o->textMaterials->entry(0) = fixed(kShadowMaterial);
  o->textGroup->x += kShadowOffset;
  o->textGroup->y -= kShadowOffset;
  renderView(o->textView);
  o->textView->sampleStep = 0.25f;
  o->textMaterials->entry(0) = fixed(kTextMaterial);
  o->textGroup->x -= kShadowOffset;
  o->textGroup->y += kShadowOffset;
  renderView(o->textView);
}

void settingsOsdSetMode(SettingsOsd* o, int32_t mode) {
  switch (mode) {
    case kOsdShow:
      o->showAddend = kOsdShowRate;
      o->showFactor = -kOsdShowRate;
      return;
    case kOsdHide:
      o->showAddend = 0.0f;
      o->showFactor = kOsdHideFactor;
      return;
    case kOsdPromptChanged:
      o->highlightAddend = kOsdHighlightRate;
      o->highlightFactor = -kOsdHighlightRate;
      return;
    case kOsdEntryEnded:
      o->highlightAddend = 0.0f;
      o->highlightFactor = -kOsdHighlightRate;
      refresh(o);
      return;
    case kOsdCodesChanged:
      refresh(o);
      return;
    default:
      return;
  }
}

constexpr ClassOperations<SettingsOsd> kOperations = {.create = settingsOsdCreate,
                                                      .destroy = settingsOsdDestroy,
                                                      .step = settingsOsdStep,
                                                      .prepareFrame = settingsOsdPrepareFrame,
                                                      .draw = settingsOsdDraw,
                                                      .setMode = settingsOsdSetMode};

const VisualClass* settingsOsdClass() {
  static const VisualClass kClass = makeVisualClass<SettingsOsd, kOperations>({.maxMode = 6});
  return &kClass;
}

}  // namespace mb
