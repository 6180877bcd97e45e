#include "visuals/common/glyph_animation.h"

#include <cstddef>

#include "base/element_pool.h"
#include "base/text.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "render/outline.h"
#include "render/renderer.h"
#include "visuals/common/song_lines.h"

namespace mb {

// The records are pool elements: their first word is the free list's link.
static_assert(offsetof(GlyphAnimator, next) == 0);
static_assert(offsetof(GlyphHolder, next) == 0);
static_assert(offsetof(SongInfoEntry, next) == 0);

namespace {

void linkEntryAtHead(SongInfoEntry** head, SongInfoEntry* entry) {
  entry->next = *head;
  if (*head) (*head)->backLink = &entry->next;
  entry->backLink = head;
  *head = entry;
}

void unlinkEntry(SongInfoEntry* entry) {
  *entry->backLink = entry->next;
  if (entry->next) entry->next->backLink = entry->backLink;
}

// A pool node set up in place, at the head of list; null when the quota is used up.
SceneNode* takeNode(GlyphClass* c, SceneNode** list, int32_t kind) {
  auto* node = static_cast<SceneNode*>(takeElement(c->quota));
  if (!node) return nullptr;
  initSceneNode(node, kind);
  linkNodeAtHead(list, node);
  return node;
}

float easeOut(float t) {
  const float u = 1.0f - t;
  return 1.0f - u * u;
}

}  // namespace

Material* infoColour(EngineContext* context) { return animatedMaterial(context, kInfoColourSet, 0, 0); }

bool createGlyphClass(GlyphClass* c, EngineContext* context, ElementQuota* quota, Material* glyphColour) {
  c->context = context;
  c->quota = quota;
  c->entries = nullptr;
  c->container = allocNodeCreate();
  if (!c->container) return false;
  c->view = newSceneView(c->container);
  c->glyphMaterials = newMaterialList(c->container, 1);
  if (!c->view || !c->glyphMaterials) {
    destroyGlyphClass(c);
    return false;
  }
  c->glyphMaterials->entry(0) = glyphColour;
  return true;
}

void destroyGlyphClass(GlyphClass* c) {
  clearGlyphEntries(c);
  if (c->container) allocNodeFree(c->container);
  c->container = nullptr;
  c->view = nullptr;
  c->glyphMaterials = nullptr;
}

void drawGlyphClass(GlyphClass* c, float sampleStep, float level) {
  c->view->sampleStep = sampleStep;
  setViewFade(c->view, level);
  renderView(c->view);
}

void setGlyphClassMode(GlyphClass* c, int32_t mode, LeaveRates rates, void (*build)(GlyphClass* c)) {
  switch (mode) {
    case kShowCurrent:
      askNewestEntryToLeave(c, rates.replaced);
      build(c);
      return;
    case kLetLeave:
      askNewestEntryToLeave(c, rates.dismissed);
      return;
    case kFreeAll:
      clearGlyphEntries(c);
      return;
    default:
      return;
  }
}

void askNewestEntryToLeave(GlyphClass* c, float rate) {
  SongInfoEntry* entry = c->entries;
  if (!entry) return;
  entry->state = kEntryLeaving;
  entry->rate = rate;
  if (const GlyphAnimator* reference = entry->reference)
    entry->exitCount = reference->state == kGlyphHold ? reference->count : kExitPending;
}

void freeGlyphEntry(GlyphClass* c, SongInfoEntry* entry) {
  for (GlyphAnimator* a = entry->animators; a; a = a->next) {
    if (a->node) returnElement(c->quota, a->node);
    if (a->glowNode) returnElement(c->quota, a->glowNode);
  }
  for (GlyphHolder* h = entry->holders; h; h = h->next)
    if (h->node) returnElement(c->quota, h->node);
  if (entry->root) {
    unlinkNode(entry->root);
    returnElement(c->quota, entry->root);
  }
  if (entry->container) allocNodeFree(entry->container);
  if (entry->animators) returnElementChain(c->quota, entry->animators);
  if (entry->holders) returnElementChain(c->quota, entry->holders);
  unlinkEntry(entry);
  returnElement(c->quota, entry);
}

void clearGlyphEntries(GlyphClass* c) {
  for (SongInfoEntry* entry = c->entries; entry;) {
    SongInfoEntry* next = entry->next;
    freeGlyphEntry(c, entry);
    entry = next;
  }
  c->entries = nullptr;
}

SongInfoEntry* startGlyphEntry(GlyphClass* c, const EntryStart& start) {
  auto* entry = static_cast<SongInfoEntry*>(takeElement(c->quota));
  if (!entry) return nullptr;
  *entry = SongInfoEntry{};
  entry->state = kEntryShown;
  entry->exitCount = kNoExit;
  entry->level = start.level;
  entry->rate = start.rate;
  if (start.withContainer) entry->container = allocNodeCreate();
  linkEntryAtHead(&c->entries, entry);
  // Without a container there is nowhere to build the glyph outlines: the entry stays empty.
  if (start.withContainer && !entry->container) return nullptr;
  entry->root = takeNode(c, &c->view->roots, start.rootKind);
  if (!entry->root) return nullptr;
  entry->root->scale = start.rootScale;
  return entry;
}

SceneNode* startMarkedLine(GlyphClass* c, SongInfoEntry* entry, int32_t markerState, int32_t groupKind) {
  GlyphAnimator* marker = takeGlyphAnimator(c, entry, markerState, 0, 0.0f);
  if (!marker) return nullptr;
  marker->node = takeNode(c, &entry->root->firstChild, groupKind);
  return marker->node;
}

SceneNode* startHeldLine(GlyphClass* c, SongInfoEntry* entry, int32_t groupKind) {
  GlyphHolder* holder = takeGlyphHolder(c, entry);
  if (!holder) return nullptr;
  holder->node = takeNode(c, &entry->root->firstChild, groupKind);
  return holder->node;
}

void placeGlyphLine(SceneNode* group, float y, float scale, float width) {
  group->y = y;
  group->scale = scale;
  group->x = -width * 0.5f * scale;
}

GlyphAnimator* takeGlyphAnimator(GlyphClass* c, SongInfoEntry* entry, int32_t state, int32_t delay, float rate) {
  auto* a = static_cast<GlyphAnimator*>(takeElement(c->quota));
  if (!a) return nullptr;
  *a = GlyphAnimator{};
  a->state = state;
  a->delay = delay;
  a->rate = rate;
  a->next = entry->animators;
  entry->animators = a;
  return a;
}

GlyphHolder* takeGlyphHolder(GlyphClass* c, SongInfoEntry* entry) {
  auto* h = static_cast<GlyphHolder*>(takeElement(c->quota));
  if (!h) return nullptr;
  *h = GlyphHolder{};
  h->next = entry->holders;
  entry->holders = h;
  return h;
}

SceneNode* addGlyphNode(GlyphClass* c, SceneNode* group, Shape* shape, uint32_t shapeFlags,
                        const OutlineGeometry* outline, int32_t kind, float x) {
  SceneNode* node = takeNode(c, &group->firstChild, kind);
  if (!node) return nullptr;
  shape->shapeFlags = shapeFlags;
  shape->geometry = const_cast<OutlineGeometry*>(outline);  // the renderer only reads it
  shape->materials = c->glyphMaterials;
  node->shape = shape;
  node->x = x;
  return node;
}

SceneNode* addSharedShapeNode(GlyphClass* c, SceneNode* group, Shape* shape, float x, float y) {
  SceneNode* node = takeNode(c, &group->firstChild, kTransformTranslate);
  if (!node) return nullptr;
  node->shape = shape;
  node->x = x;
  node->y = y;
  return node;
}

const char* songLineText(const EngineContext* context, int32_t line) {
  switch (line) {
    case 0:
      return chooseSongTitle(context);
    case 1:
      return chooseSongSubtitle(context);
    case 2:
      return getSongAlbum(context);
    default:
      return nullptr;
  }
}

bool walkGlyphLine(GlyphClass* c, SongInfoEntry* entry, SceneNode* group, int32_t line, const char* text,
                   float* advance, BuildGlyph build) {
  if (!text) return true;
  int32_t index = 0;
  for (int32_t at = 0; text[at] != '\0';) {
    char character[3] = {text[at], '\0', '\0'};
    const bool pair = isShiftJisLeadByte(static_cast<uint8_t>(text[at])) && text[at + 1] != '\0';
    if (pair) character[1] = text[at + 1];
    at += pair ? 2 : 1;
    const OutlineGeometry* outline = getSongFontGlyph(c->context, entry->container, character);
    if (!outline) continue;
    if (!build(c, GlyphPlace{entry, group, line, *advance, index, outline})) return false;
    *advance += outline->advance;
    ++index;
  }
  return true;
}

void buildSongEntry(GlyphClass* c, const SongEntryLook& look) {
  SongInfoEntry* entry = startGlyphEntry(c, look.start);
  if (!entry) return;
  for (int32_t line = 0; line < kSongLineCount; ++line) {
    SceneNode* group = look.fading ? startHeldLine(c, entry, look.groupKinds[line])
                                   : startMarkedLine(c, entry, look.markerStates[line], look.groupKinds[line]);
    if (!group) return;
    group->angleX = look.groupAnglesX[line];
    const float start = line == 0 ? look.titleStart : 0.0f;
    float advance = start;
    const bool whole = walkGlyphLine(c, entry, group, line, songLineText(c->context, line), &advance, look.buildGlyph);
    // A line cut short by the quota is placed as far as it goes.
    placeGlyphLine(group, kSongLines[line].y, kSongLines[line].scale, advance - start);
    if (!whole) return;
  }
}

bool addFadingLineGlyph(GlyphClass* c, const GlyphPlace& place, int32_t state, int32_t delay, float rate) {
  GlyphAnimator* a = takeGlyphAnimator(c, place.entry, state, delay, rate);
  if (!a) return false;
  a->node = addGlyphNode(c, place.group, &a->shape, kShapeAdditive | kShapeFilledOutline, place.outline,
                         kTransformTranslate, place.advance);
  return true;
}

GlyphHolder* addHeldGlyph(GlyphClass* c, const GlyphPlace& place, uint32_t shapeFlags, float x) {
  GlyphHolder* h = takeGlyphHolder(c, place.entry);
  if (!h) return nullptr;
  h->node = addGlyphNode(c, place.group, &h->shape, shapeFlags, place.outline, kTransformTranslate, x);
  return h;
}

bool addTwoSidedHeldGlyph(GlyphClass* c, const GlyphPlace& place) {
  return addHeldGlyph(c, place, kShapeAdditive | kShapeTwoSided | kShapeFilledOutline, place.advance) != nullptr;
}

bool stepEntryLevel(GlyphClass* c, SongInfoEntry* entry) {
  entry->level += entry->rate;
  if (entry->state == kEntryLeaving) {
    if (entry->level > 0.0f) return true;
    freeGlyphEntry(c, entry);
    return false;
  }
  if (entry->level > 1.0f) {
    entry->level = 1.0f;
    entry->rate = 0.0f;
  }
  return true;
}

void countGlyphTick(GlyphAnimator* a) {
  if (a->delay != 0) {
    a->delay -= 1;
  } else {
    a->count += 1;
  }
}

void finishSettle(SongInfoEntry* entry, GlyphAnimator* a, float exitRate) {
  a->state = kGlyphHold;
  if (a == entry->reference && entry->exitCount == kExitPending) {
    entry->exitCount = a->count;
    a->state = kGlyphExit;
    a->t = 0.0f;
    a->rate = exitRate;
  }
}

void stepGlyphAnimator(SongInfoEntry* entry, GlyphAnimator* a, const GlyphRates& rates) {
  countGlyphTick(a);
  // Every transition uses up its tick: the next state first runs on the next tick.
  switch (a->state) {
    case kGlyphEntering:
      if (a->delay != 0) return;
      a->t += a->rate;
      if (a->t >= 1.0f) {
        a->state = kGlyphFlash;
        a->t = 0.0f;
        a->rate = rates.flash;
      }
      return;
    case kGlyphFlash:
      a->t += a->rate;
      if (a->t >= 1.0f) {
        a->state = kGlyphSettle;
        a->t = 0.0f;
        a->rate = rates.settle;
      }
      return;
    case kGlyphSettle:
      a->t += a->rate;
      if (a->t >= 1.0f) finishSettle(entry, a, kGlyphExitRate);
      return;
    case kGlyphHold:
      if (a->count >= entry->exitCount) {
        a->state = kGlyphExit;
        a->t = 0.0f;
        a->rate = kGlyphExitRate;
      }
      return;
    case kGlyphExit:
      a->t += a->rate;
      if (a->t >= 1.0f) a->state = kGlyphGone;
      return;
    case kGlyphLineFadeIn:
      if (a->delay != 0) return;
      a->t += a->rate;
      if (a->t >= 1.0f) a->state = kGlyphLineShown;  // t stays where it got to
      return;
    default:  // markers, shown lines, gone glyphs
      return;
  }
}

void stepAnimatedEntries(GlyphClass* c, const GlyphRates& rates) {
  for (SongInfoEntry* entry = c->entries; entry;) {
    SongInfoEntry* next = entry->next;
    if (stepEntryLevel(c, entry))
      for (GlyphAnimator* a = entry->animators; a; a = a->next) stepGlyphAnimator(entry, a, rates);
    entry = next;
  }
}

void stepFadingEntries(GlyphClass* c) {
  for (SongInfoEntry* entry = c->entries; entry;) {
    SongInfoEntry* next = entry->next;
    stepEntryLevel(c, entry);
    entry = next;
  }
}

float glyphOpacity(int32_t state, float t, float base, float current) {
  switch (state) {
    case kGlyphEntering:
    case kGlyphLineFadeIn:
      return base * t;
    case kGlyphFlash:
      return base + 0.5f * t;
    case kGlyphSettle:
      return base + 0.5f * (1.0f - t);
    case kGlyphHold:
    case kGlyphLineShown:
      return base;
    case kGlyphExit:
      return base * (1.0f - t);
    case kGlyphGone:
      return 0.0f;  // whether or not a frame fell inside its exit
    default:
      return current;
  }
}

float glowOpacity(int32_t state, float t, float current) {
  switch (state) {
    case kGlyphFlash:
      return 0.5f * t;
    case kGlyphSettle:
      return 0.5f * (1.0f - t);
    case kGlyphEntering:
    case kGlyphHold:
    case kGlyphExit:
    case kGlyphGone:
      return 0.0f;
    default:
      return current;
  }
}

float glyphSlide(const GlyphAnimator& a) {
  switch (a.state) {
    case kGlyphEntering:
      return a.start + a.travel * easeOut(a.t);
    case kGlyphExit:
      return a.start + a.travel + a.travel * (a.t * a.t);
    default:
      return a.start + a.travel;
  }
}

void prepareAnimatedEntries(GlyphClass* c, float base, void (*move)(GlyphAnimator* a)) {
  for (SongInfoEntry* entry = c->entries; entry; entry = entry->next) {
    if (!entry->root) continue;
    entry->root->opacity = entry->level;
    for (GlyphAnimator* a = entry->animators; a; a = a->next) {
      if (a->node) a->node->opacity = glyphOpacity(a->state, a->t, base, a->node->opacity);
      if (a->glowNode) a->glowNode->opacity = glowOpacity(a->state, a->t, a->glowNode->opacity);
      if (move && a->node && a->state >= kGlyphEntering && a->state <= kGlyphExit) move(a);
    }
  }
}

}  // namespace mb
