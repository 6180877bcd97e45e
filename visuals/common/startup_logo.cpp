#include "visuals/common/startup_logo.h"

#include "base/text.h"
#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/outline.h"
#include "render/outline_library.h"
#include "visuals/common/startup_logo_internal.h"

namespace mb {

namespace {

constexpr int32_t kItalicRow = 1;  // the letters a-z of the name
constexpr int32_t kLogotypeRow = 2;

constexpr uint32_t kGlyphFlags = kShapeAdditive | kShapeFilledOutline;
constexpr int32_t kWhite = 3;  // fixed palette entries
constexpr int32_t kLightBlue = 12;
constexpr int32_t kTransparent = 0;

constexpr float kSampleStep = 0.5f;
constexpr float kBaseOpacity = 0.5f;
constexpr GlyphRates kRates = {1.0f / 14.0f, 1.0f / 26.0f};
constexpr LeaveRates kLeaveRates = {-0.0125f, -0.00625f};
constexpr EntryStart kRunStart = {
    .withContainer = false, .rootKind = kTransformTranslate, .rootScale = 1.0f, .level = 1.0f, .rate = 0.0f};

// The logotype: a glyph starts kSlide line units right of its rest and slides in with an ease-out,
// kGlyphDelay ticks after the one before it.
constexpr float kSlide = 10.0f;
constexpr float kEntranceRate = 1.0f / 60.0f;
constexpr int32_t kGlyphDelay = 6;
constexpr float kGlowY = 0.25f;
constexpr SongLine kLogotypeLine = {15.0f, 5.0f};

// The name and the bar above it fade in together after kLineDelay ticks.
constexpr SongLine kNameLine = {10.0f, 3.0f};
constexpr int32_t kLineDelay = 60;
constexpr float kLineRate = 0.0125f;
constexpr float kSeparatorY = 1.0f;  // name units above the baseline

// One logotype glyph: its animator, the glyph node and the glow dot at its rest centre. False when
// no element was left for the animator.
bool addLogotypeGlyph(StartupLogo* s, LogoEntry* run, SceneNode* group, const OutlineGeometry* glyph, float advance,
                      int32_t delay) {
  GlyphAnimator* a = takeGlyphAnimator(s, run, kGlyphEntering, delay, kEntranceRate);
  if (!a) return false;
  a->start = advance;
  a->travel = -kSlide;
  if (!run->reference) run->reference = a;
  a->node = addGlyphNode(s, group, &a->shape, kGlyphFlags, glyph, kTransformTranslate, a->start);
  a->glowNode = addSharedShapeNode(s, group, s->glowShape, a->start + a->travel + glyph->advance * 0.5f, kGlowY);
  return true;
}

// The name's letters; *advance grows by each letter's advance. False when the quota ran out.
bool addNameLetters(StartupLogo* s, LogoEntry* run, SceneNode* group, const char* name, float* advance) {
  const int32_t length = textLength(name);
  int32_t index = 0;
  for (int32_t i = 0; i < length; ++i) {
    const char ch = name[i];
    const OutlineGeometry* letter = ch >= 'a' && ch <= 'z' ? getOutlineRowEntry(kItalicRow, ch - 'a') : nullptr;
    if (!letter) continue;
    if (!addFadingLineGlyph(s, GlyphPlace{run, group, 1, *advance, index, letter}, kGlyphLineFadeIn, kLineDelay,
                            kLineRate))
      return false;
    *advance += letter->advance;
    ++index;
  }
  return true;
}

const OutlineGeometry* libraryLogotypeGlyph(int32_t index) { return getOutlineRowEntry(kLogotypeRow, index); }

void build(GlyphClass* c) { buildLogoRun(static_cast<StartupLogo*>(c), builtInLogoText()); }

void slideGlyph(GlyphAnimator* a) { a->node->x = glyphSlide(*a); }

// A light-blue dot whose centre is solid and whose rim fades out.
Shape* buildGlowShape(AllocNode* container, MaterialList* materials) {
  Shape* shape = newShape(container);
  MeshGeometry* disc = buildDiscMesh(container, 0.75f, PointCount{12});
  if (!shape || !disc) return nullptr;
  shape->shapeFlags = kShapeAdditive | kShapeSmoothMesh;
  shape->geometry = disc;
  shape->materials = materials;
  return shape;
}

// A horizontal bar 6.5 long and 0.15 thick, light blue along its middle and transparent at both
// ends: an upright band turned a quarter turn.
Shape* buildSeparatorShape(AllocNode* container, MaterialList* materials) {
  Shape* shape = newShape(container);
  MeshGeometry* bar = buildBandRectMesh(container, 0.15f, 6.5f, 1, 1, 0, 1, 1, 0);
  if (!shape || !bar) return nullptr;
  rotateMesh(bar, 0.0f, 0.0f, 1.5707964f);
  shape->shapeFlags = kShapeAdditive | kShapeSmoothMesh;
  shape->geometry = bar;
  shape->materials = materials;
  return shape;
}

}  // namespace

LogoText builtInLogoText() { return {getOutlineRowCount(kLogotypeRow), libraryLogotypeGlyph, editionName()}; }

void buildLogoRun(StartupLogo* s, const LogoText& text) {
  LogoEntry* run = startGlyphEntry(s, kRunStart);
  if (!run) return;

  SceneNode* logotype = startMarkedLine(s, run, kGlyphTitleMarker, kTransformTranslate);
  if (!logotype) return;
  float advance = kSlide;
  int32_t delay = 0;
  bool whole = true;
  for (int32_t i = 0; i < text.logotypeCount; ++i) {
    const OutlineGeometry* glyph = text.logotypeGlyph(i);
    if (!glyph) continue;
    whole = addLogotypeGlyph(s, run, logotype, glyph, advance, delay);
    if (!whole) break;
    advance += glyph->advance;
    delay += kGlyphDelay;
  }
  // Each glyph comes to rest at the advance of the glyphs before it; the line is centred at rest.
  // A line cut short by the quota is placed as far as it goes.
  placeGlyphLine(logotype, kLogotypeLine.y, kLogotypeLine.scale, advance - kSlide);
  if (!whole) return;

  SceneNode* name = startMarkedLine(s, run, kGlyphLineMarker, kTransformTranslate);
  if (!name) return;
  advance = 0.0f;
  whole = addNameLetters(s, run, name, text.name, &advance);
  placeGlyphLine(name, kNameLine.y, kNameLine.scale, advance);
  if (!whole) return;

  GlyphAnimator* bar = takeGlyphAnimator(s, run, kGlyphLineFadeIn, kLineDelay, kLineRate);
  if (!bar) return;
  bar->node = addSharedShapeNode(s, name, s->separatorShape, advance * 0.5f, kSeparatorY);
}

bool startupLogoCreate(StartupLogo* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  s->glowShape = s->separatorShape = nullptr;
  if (!createGlyphClass(s, context, quotas, const_cast<Material*>(fixedMaterial(kWhite)))) return false;
  MaterialList* blue = newMaterialList(s->container, 2);
  if (blue) {
    blue->entry(0) = const_cast<Material*>(fixedMaterial(kLightBlue));
    blue->entry(1) = const_cast<Material*>(fixedMaterial(kTransparent));
    s->glowShape = buildGlowShape(s->container, blue);
    s->separatorShape = buildSeparatorShape(s->container, blue);
  }
  if (s->glowShape && s->separatorShape) return true;
  startupLogoDestroy(s);
  return false;
}

void startupLogoDestroy(StartupLogo* s) {
  destroyGlyphClass(s);
  s->glowShape = nullptr;
  s->separatorShape = nullptr;
}

void startupLogoStep(StartupLogo* s) { stepAnimatedEntries(s, kRates); }

void startupLogoPrepareFrame(StartupLogo* s) { prepareAnimatedEntries(s, kBaseOpacity, slideGlyph); }

void startupLogoDraw(StartupLogo* s, int32_t, float, float level) { drawGlyphClass(s, kSampleStep, level); }

void startupLogoSetMode(StartupLogo* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<StartupLogo> kOperations = {.create = startupLogoCreate,
                                                      .destroy = startupLogoDestroy,
                                                      .step = startupLogoStep,
                                                      .prepareFrame = startupLogoPrepareFrame,
                                                      .draw = startupLogoDraw,
                                                      .setMode = startupLogoSetMode};

const VisualClass* startupLogoClass() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kStartupLogoElements}};
  static const VisualClass kClass =
      makeVisualClass<StartupLogo, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
