#include "visuals/common/song_info_style2.h"

#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "visuals/common/song_info_style2_internal.h"

namespace mb {

namespace {

constexpr uint32_t kTitleFlags = kShapeAdditive | kShapeFilledOutline;
constexpr float kEntranceRate = 1.0f / 60.0f;
constexpr GlyphRates kRates = {1.0f / 22.0f, 1.0f / 101.2f};
constexpr LeaveRates kLeaveRates = {-0.0125f, -0.00625f};
constexpr int32_t kGlyphDelay = 6;  // ticks between one title glyph and the next
constexpr int32_t kLineDelay = 60;
constexpr float kLineRate = 0.0125f;
constexpr float kSlide = 10.0f;  // line units: a title glyph starts this far right of its rest

bool buildGlyph(GlyphClass* c, const GlyphPlace& place) {
  if (place.line != 0) return addFadingLineGlyph(c, place, kGlyphLineFadeIn, kLineDelay, kLineRate);
  GlyphAnimator* a = takeGlyphAnimator(c, place.entry, kGlyphEntering, kGlyphDelay * place.index, kEntranceRate);
  if (!a) return false;
  a->start = place.advance;
  a->travel = -kSlide;
  if (!place.entry->reference) place.entry->reference = a;
  a->node = addGlyphNode(c, place.group, &a->shape, kTitleFlags, place.outline, kTransformTranslate, place.advance);
  return true;
}

// The title's running advance starts at the slide, so each glyph starts kSlide right of its rest.
constexpr SongEntryLook kLook = animatedSongLook(buildGlyph, kSlide);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

void slideGlyph(GlyphAnimator* a) { a->node->x = glyphSlide(*a); }

}  // namespace

bool songInfoStyle2Create(SongInfoStyle2* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createGlyphClass(s, context, quotas, infoColour(context));
}

void songInfoStyle2Destroy(SongInfoStyle2* s) { destroyGlyphClass(s); }

void songInfoStyle2Step(SongInfoStyle2* s) { stepAnimatedEntries(s, kRates); }

void songInfoStyle2PrepareFrame(SongInfoStyle2* s) { prepareAnimatedEntries(s, kSongInfoBaseOpacity, slideGlyph); }

void songInfoStyle2Draw(SongInfoStyle2* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle2SetMode(SongInfoStyle2* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle2> kOperations = {.create = songInfoStyle2Create,
                                                         .destroy = songInfoStyle2Destroy,
                                                         .step = songInfoStyle2Step,
                                                         .prepareFrame = songInfoStyle2PrepareFrame,
                                                         .draw = songInfoStyle2Draw,
                                                         .setMode = songInfoStyle2SetMode};

const VisualClass* songInfoStyle2Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle2Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle2, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
