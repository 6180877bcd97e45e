#include "visuals/common/help_panel.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "render/outline.h"
#include "render/outline_library.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "render/text_lines.h"
#include "visuals/common/help_panel_internal.h"

namespace mb {

// Column 0 holds the keys and codes, column 7 their meanings on the same line, column 9 the notes
// on the number entry.
const HelpLine kHelpLines[kHelpLineCount] = {
    {4, 0.0f, 1.0f},    // オプションの変更（順次選択）
    {5, 0.0f, 2.0f},    // Z,X
    {6, 0.0f, 3.0f},    // A,S
    {7, 0.0f, 4.0f},    // C,V
    {8, 0.0f, 5.0f},    // D,F
    {9, 0.0f, 6.0f},    // E,R
    {10, 0.0f, 8.0f},   // オプションの変更（番号指定）
    {11, 0.0f, 9.0f},   // T**
    {12, 0.0f, 10.0f},  // P**
    {13, 0.0f, 11.0f},  // I**
    {14, 0.0f, 12.0f},  // B**
    {15, 0.0f, 13.0f},  // L**
    {16, 9.0f, 14.0f},  // **はオプション番号（二桁）
    {17, 9.0f, 15.0f},  // 例）T01（カラーオプション01を指定）
    {18, 0.0f, 17.0f},  // O
    {19, 0.0f, 18.0f},  // M
    {20, 0.0f, 19.0f},  // G
    {21, 7.0f, 2.0f},   // テーマカラー
    {22, 7.0f, 3.0f},   // 画面効果
    {23, 7.0f, 4.0f},   // 曲情報の表示形式
    {24, 7.0f, 5.0f},   // 背景
    {25, 7.0f, 6.0f},   // 視点
    {26, 7.0f, 9.0f},   // テーマカラー
    {27, 7.0f, 10.0f},  // 画面効果
    {28, 7.0f, 11.0f},  // 曲情報の表示形式
    {29, 7.0f, 12.0f},  // 背景
    {30, 7.0f, 13.0f},  // 視点
    {31, 7.0f, 17.0f},  // 現在の設定
    {32, 7.0f, 18.0f},  // 曲情報
    {33, 7.0f, 19.0f},  // ロゴ
};

namespace {

constexpr int32_t kPanelMaterial = 2;  // opaque black
constexpr int32_t kTextMaterial = 3;   // opaque white
constexpr float kLineScale = 1.95f;

Material* fixed(int32_t index) { return const_cast<Material*>(fixedMaterial(index)); }

// A line node under the text group with the glyphs of the line's row in reading order (made last
// to first, each at the head of the line's list), laid out by their advances.
bool addLine(HelpPanel* p, const HelpLine& line) {
  SceneNode* node = newSceneNode(p->container);
  if (!node) return false;
  linkNodeAtHead(&p->textGroup->firstChild, node);
  for (int32_t k = getOutlineRowCount(line.row) - 1; k >= 0; --k) {
    SceneNode* glyph = newShapeNode(p->container, kTransformTranslate);
    if (!glyph) return false;
    glyph->shape->shapeFlags = kShapeFilledOutline;
    glyph->shape->geometry = const_cast<OutlineGeometry*>(getOutlineRowEntry(line.row, k));
    glyph->shape->materials = p->textMaterials;
    linkNodeAtHead(&node->firstChild, glyph);
  }
  layoutAdvance(node->firstChild, 0, 0.0f);
  node->scale = kLineScale;
  node->x = -41.6f + line.column;
  node->y = 27.0f - 2.4f * line.line;
  return true;
}

bool buildScene(HelpPanel* p) {
  AllocNode* c = p->container;
  p->panelView = newSceneView(c);
  p->textView = newSceneView(c);
  p->panelMaterials = newMaterialList(c, 1);
  p->textMaterials = newMaterialList(c, 1);
  p->textGroup = newSceneNode(c);
  if (!p->panelView || !p->textView || !p->panelMaterials || !p->textMaterials || !p->textGroup) return false;
  p->panelMaterials->entry(0) = fixed(kPanelMaterial);
  p->textMaterials->entry(0) = fixed(kTextMaterial);

  OutlineGeometry* outline = buildRoundedRectOutline(c, 50.0f, 48.0f, 2.0f);
  SceneNode* panel = outline ? newShapeNode(c, kTransformTranslate) : nullptr;
  if (!panel) return false;
  panel->shape->shapeFlags = kShapeFilledOutline;
  panel->shape->geometry = outline;
  panel->shape->materials = p->panelMaterials;
  panel->x = -20.0f;
  panel->y = 4.0f;
  panel->opacity = 0.2f;
  linkNodeAtHead(&p->panelView->roots, panel);

  linkNodeAtHead(&p->textView->roots, p->textGroup);
  for (const HelpLine& line : kHelpLines)
    if (!addLine(p, line)) return false;
  return true;
}

}  // namespace

bool helpPanelCreate(HelpPanel* p, EngineContext* context, ElementQuota*, intptr_t) {
  p->context = context;
  p->container = allocNodeCreate();
  if (!p->container) return false;
  if (!buildScene(p)) {
    helpPanelDestroy(p);
    return false;
  }
  return true;
}

void helpPanelDestroy(HelpPanel* p) {
  if (p->container) allocNodeFree(p->container);
  p->container = nullptr;
}

// The rate stays as it is at the bounds: the level only rests there.
void helpPanelStep(HelpPanel* p) {
  p->level = p->level + p->rate;
  if (p->level > 1.0f) p->level = 1.0f;
  if (p->level < 0.0f) p->level = 0.0f;
}

void helpPanelDraw(HelpPanel* p, int32_t, float, float) {
  if (p->level < kHelpVisibleFrom) return;
  const float fade = p->level * p->level;
  setViewFade(p->panelView, fade);
  setViewFade(p->textView, fade);
  p->panelView->sampleStep = 1.0f;
  renderView(p->panelView);
  p->textView->sampleStep = 0.25f;
  renderView(p->textView);
}

void helpPanelSetMode(HelpPanel* p, int32_t mode) {
  if (mode == kHelpShow) p->rate = kHelpRate;
  if (mode == kHelpHide) p->rate = -kHelpRate;
}

constexpr ClassOperations<HelpPanel> kOperations = {.create = helpPanelCreate,
                                                    .destroy = helpPanelDestroy,
                                                    .step = helpPanelStep,
                                                    .draw = helpPanelDraw,
                                                    .setMode = helpPanelSetMode};

const VisualClass* helpPanelClass() {
  static const VisualClass kClass = makeVisualClass<HelpPanel, kOperations>({.maxMode = kHelpHide});
  return &kClass;
}

}  // namespace mb
