#include "visuals/common/song_info_style6.h"

#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "visuals/common/camera_song_info.h"
#include "visuals/common/song_info_style6_internal.h"

namespace mb {

namespace {

// In from behind the glyphs' plane (z = +50) and below it, tumbling from -1.25 turns; leaving, the
// exit slide's depth is negated so that it too runs away from the viewer.
constexpr GlyphFlight kFlight = {
    .start = 50.0f, .heightPerDepth = -0.25f, .tumbles = true, .grows = false, .exitMirrored = true};

bool buildGlyph(GlyphClass* c, const GlyphPlace& place) { return addFlyingGlyph(c, place, kFlight); }

constexpr SongEntryLook kLook = flyingSongLook(buildGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

void fly(GlyphAnimator* a) { flyGlyph(a, kFlight); }

}  // namespace

bool songInfoStyle6Create(SongInfoStyle6* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createPerspectiveGlyphClass(s, context, quotas);
}

void songInfoStyle6Destroy(SongInfoStyle6* s) { destroyGlyphClass(s); }

void songInfoStyle6Step(SongInfoStyle6* s) { stepAnimatedEntries(s, kFlyingRates); }

void songInfoStyle6PrepareFrame(SongInfoStyle6* s) { prepareAnimatedEntries(s, kSongInfoBaseOpacity, fly); }

void songInfoStyle6Draw(SongInfoStyle6* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle6SetMode(SongInfoStyle6* s, int32_t mode) { setGlyphClassMode(s, mode, kFlyingLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle6> kOperations = {.create = songInfoStyle6Create,
                                                         .destroy = songInfoStyle6Destroy,
                                                         .step = songInfoStyle6Step,
                                                         .prepareFrame = songInfoStyle6PrepareFrame,
                                                         .draw = songInfoStyle6Draw,
                                                         .setMode = songInfoStyle6SetMode};

const VisualClass* songInfoStyle6Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle6Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle6, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
