#include "visuals/common/song_info_style4.h"

#include "base/math_tables.h"
#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "render/mesh_transforms.h"
#include "visuals/common/camera_song_info.h"
#include "visuals/common/song_info_style4_internal.h"

namespace mb {

// The shared leave rule and settle end read and write these two states.
static_assert(int32_t{kStyle4Hold} == int32_t{kGlyphHold} && int32_t{kStyle4Exit} == int32_t{kGlyphExit});

namespace {

constexpr uint32_t kTitleFlags = kShapeAdditive | kShapeFilledOutline;  // one-sided
constexpr uint32_t kCopyFlags = kShapeAdditive | kShapeTwoSided | kShapeSmoothMesh;
constexpr float kTitleTilt = 0.031f;  // turns about x
constexpr float kEntranceRate = 0.05f;
constexpr float kFlashRate = 1.0f / 6.0f;
constexpr float kSettleRate = 0.01f;  // also the copy's dying away and the glyph's exit
constexpr LeaveRates kLeaveRates = {-0.01f, -0.00625f};
constexpr int32_t kGlyphDelay = 6;  // ticks between one title glyph and the next
constexpr int32_t kLineDelay = 80;
constexpr float kLineRate = 0.0125f;
constexpr int32_t kCopyCurveDepth = 1;  // each curve of the outline halved once

// The title glyph and then its copy. The glyph counts in the line's width once its own animator
// is there; when the copy's is missing, the next take stops the build.
bool buildGlyph(GlyphClass* c, const GlyphPlace& place) {
  if (place.line != 0) return addFadingLineGlyph(c, place, kStyle4LineFadeIn, kLineDelay, kLineRate);
  const int32_t delay = kGlyphDelay * place.index;
  GlyphAnimator* glyph = takeGlyphAnimator(c, place.entry, kStyle4Entering, delay, kEntranceRate);
  if (!glyph) return false;
  if (!place.entry->reference) place.entry->reference = glyph;
  glyph->node =
      addGlyphNode(c, place.group, &glyph->shape, kTitleFlags, place.outline, kTransformRotateZYX, place.advance);
  GlyphAnimator* copy = takeGlyphAnimator(c, place.entry, kStyle4CopyEntering, delay, kEntranceRate);
  if (!copy) return true;
  copy->node =
      addGlyphNode(c, place.group, &copy->shape, kCopyFlags, place.outline, kTransformRotateZYX, place.advance);
  if (copy->node) {
    // In the entry's container beside the outline, freed with the entry. Null (an outline without
    // edges, or no memory for the mesh) draws nothing; the copy's animator runs as usual.
    copy->shape.geometry =
        extrudeOutline(place.entry->container, place.outline, kCopyCurveDepth, 0.0f, kStyle4CopyDepth, 0, 1);
    copy->shape.materials = static_cast<SongInfoStyle4*>(c)->copyMaterials;
  }
  return true;
}

const SongEntryLook& look() {
  static const SongEntryLook kLook = [] {
    SongEntryLook l = animatedSongLook(buildGlyph);
    l.start.rootScale = kPerspectiveRootScale;
    l.markerStates[0] = kStyle4TitleMarker;
    l.markerStates[1] = l.markerStates[2] = kStyle4LineMarker;
    l.groupKinds[0] = kTransformRotateZYX;
    l.groupAnglesX[0] = turnsToAngleWrapped(kTitleTilt);
    return l;
  }();
  return kLook;
}

void build(GlyphClass* c) { buildSongEntry(c, look()); }

// t += rate; whether it has reached 1.
bool advance(GlyphAnimator* a) {
  a->t += a->rate;
  return a->t >= 1.0f;
}

void enter(GlyphAnimator* a, int32_t state, float rate) {
  a->state = state;
  a->t = 0.0f;
  a->rate = rate;
}

// One tick of an animator. Every transition uses up its tick.
void stepAnimator(SongInfoEntry* entry, GlyphAnimator* a) {
  countGlyphTick(a);
  switch (a->state) {
    case kStyle4Entering:
      if (a->delay == 0 && advance(a)) enter(a, kStyle4Flash, kFlashRate);
      return;
    case kStyle4Flash:
      if (advance(a)) enter(a, kStyle4Settle, kSettleRate);
      return;
    case kStyle4Settle:
      if (advance(a)) finishSettle(entry, a, kSettleRate);
      return;
    case kStyle4Hold:
      if (a->count >= entry->exitCount) enter(a, kStyle4Exit, kSettleRate);
      return;
    case kStyle4Exit:
      if (advance(a)) a->state = kStyle4Gone;
      return;
    case kStyle4CopyEntering:
      if (a->delay == 0 && advance(a)) enter(a, kStyle4CopyFlare, kFlashRate);
      return;
    case kStyle4CopyFlare:
      if (advance(a)) enter(a, kStyle4CopyDying, kSettleRate);
      return;
    case kStyle4CopyDying:
      if (advance(a)) {
        a->state = kStyle4Gone;
        if (a->node) a->node->opacity = 0.0f;
      }
      return;
    case kStyle4LineFadeIn:
      if (a->delay == 0 && advance(a)) a->state = kStyle4LineShown;
      return;
    default:  // markers, shown lines, gone records
      return;
  }
}

// The opacity of an animator's node; markers keep theirs (their nodes are the line groups).
float opacityOf(const GlyphAnimator& a, float current) {
  const float t = a.t;
  switch (a.state) {
    case kStyle4Entering:
    case kStyle4LineFadeIn:
      return kSongInfoBaseOpacity * t;
    case kStyle4Flash:
      return kSongInfoBaseOpacity + 0.5f * t;
    case kStyle4Settle:
      return kSongInfoBaseOpacity + 0.5f * (1.0f - t);
    case kStyle4Hold:
    case kStyle4LineShown:
      return kSongInfoBaseOpacity;
    case kStyle4Exit:
      return kSongInfoBaseOpacity * (1.0f - t);
    case kStyle4CopyEntering: {
      const float u = 1.0f - t;
      return 0.2f * (1.0f - u * u);
    }
    case kStyle4CopyFlare:
      return 0.2f + 0.1f * t;
    case kStyle4CopyDying:
      return 0.3f * (1.0f - t * t);
    case kStyle4Gone:
      return 0.0f;  // whether or not a frame fell inside its exit
    default:
      return current;
  }
}

}  // namespace

bool songInfoStyle4Create(SongInfoStyle4* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  if (!createPerspectiveGlyphClass(s, context, quotas)) return false;
  s->copyMaterials = newMaterialList(s->container, 2);
  if (!s->copyMaterials) {
    destroyGlyphClass(s);
    return false;
  }
  s->copyMaterials->entry(0) = animatedMaterial(context, kInfoColourSet, 2, 0);
  s->copyMaterials->entry(1) = const_cast<Material*>(fixedMaterial(0));  // fully transparent
  return true;
}

void songInfoStyle4Destroy(SongInfoStyle4* s) {
  destroyGlyphClass(s);
  s->copyMaterials = nullptr;
}

void songInfoStyle4Step(SongInfoStyle4* s) {
  for (SongInfoEntry* entry = s->entries; entry;) {
    SongInfoEntry* next = entry->next;
    if (stepEntryLevel(s, entry))
      for (GlyphAnimator* a = entry->animators; a; a = a->next) stepAnimator(entry, a);
    entry = next;
  }
}

void songInfoStyle4PrepareFrame(SongInfoStyle4* s) {
  for (SongInfoEntry* entry = s->entries; entry; entry = entry->next) {
    if (!entry->root) continue;
    entry->root->opacity = entry->level;
    for (GlyphAnimator* a = entry->animators; a; a = a->next)
      if (a->node) a->node->opacity = opacityOf(*a, a->node->opacity);
  }
}

void songInfoStyle4Draw(SongInfoStyle4* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle4SetMode(SongInfoStyle4* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle4> kOperations = {.create = songInfoStyle4Create,
                                                         .destroy = songInfoStyle4Destroy,
                                                         .step = songInfoStyle4Step,
                                                         .prepareFrame = songInfoStyle4PrepareFrame,
                                                         .draw = songInfoStyle4Draw,
                                                         .setMode = songInfoStyle4SetMode};

const VisualClass* songInfoStyle4Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle4Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle4, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
