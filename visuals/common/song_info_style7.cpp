#include "visuals/common/song_info_style7.h"

#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "visuals/common/camera_song_info.h"
#include "visuals/common/song_info_style7_internal.h"

namespace mb {

namespace {

// In from in front of the view (z = -50) and above it, upright, six times its size at the start.
constexpr GlyphFlight kFlight = {
    .start = -50.0f, .heightPerDepth = -0.19f, .tumbles = false, .grows = true, .exitMirrored = false};

bool buildGlyph(GlyphClass* c, const GlyphPlace& place) { return addFlyingGlyph(c, place, kFlight); }

constexpr SongEntryLook kLook = flyingSongLook(buildGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

void fly(GlyphAnimator* a) { flyGlyph(a, kFlight); }

}  // namespace

bool songInfoStyle7Create(SongInfoStyle7* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createPerspectiveGlyphClass(s, context, quotas);
}

void songInfoStyle7Destroy(SongInfoStyle7* s) { destroyGlyphClass(s); }

void songInfoStyle7Step(SongInfoStyle7* s) { stepAnimatedEntries(s, kFlyingRates); }

void songInfoStyle7PrepareFrame(SongInfoStyle7* s) { prepareAnimatedEntries(s, kSongInfoBaseOpacity, fly); }

void songInfoStyle7Draw(SongInfoStyle7* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle7SetMode(SongInfoStyle7* s, int32_t mode) { setGlyphClassMode(s, mode, kFlyingLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle7> kOperations = {.create = songInfoStyle7Create,
                                                         .destroy = songInfoStyle7Destroy,
                                                         .step = songInfoStyle7Step,
                                                         .prepareFrame = songInfoStyle7PrepareFrame,
                                                         .draw = songInfoStyle7Draw,
                                                         .setMode = songInfoStyle7SetMode};

const VisualClass* songInfoStyle7Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle7Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle7, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
