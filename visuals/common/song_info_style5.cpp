#include "visuals/common/song_info_style5.h"

#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "visuals/common/camera_song_info.h"
#include "visuals/common/song_info_style5_internal.h"

namespace mb {

namespace {

// In from in front of the view (z = -50) and above it, tumbling about x and z from +1.25 turns.
constexpr GlyphFlight kFlight = {
    .start = -50.0f, .heightPerDepth = -0.5f, .tumbles = true, .grows = false, .exitMirrored = false};

bool buildGlyph(GlyphClass* c, const GlyphPlace& place) { return addFlyingGlyph(c, place, kFlight); }

constexpr SongEntryLook kLook = flyingSongLook(buildGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

void fly(GlyphAnimator* a) { flyGlyph(a, kFlight); }

}  // namespace

bool songInfoStyle5Create(SongInfoStyle5* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createPerspectiveGlyphClass(s, context, quotas);
}

void songInfoStyle5Destroy(SongInfoStyle5* s) { destroyGlyphClass(s); }

void songInfoStyle5Step(SongInfoStyle5* s) { stepAnimatedEntries(s, kFlyingRates); }

void songInfoStyle5PrepareFrame(SongInfoStyle5* s) { prepareAnimatedEntries(s, kSongInfoBaseOpacity, fly); }

void songInfoStyle5Draw(SongInfoStyle5* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle5SetMode(SongInfoStyle5* s, int32_t mode) { setGlyphClassMode(s, mode, kFlyingLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle5> kOperations = {.create = songInfoStyle5Create,
                                                         .destroy = songInfoStyle5Destroy,
                                                         .step = songInfoStyle5Step,
                                                         .prepareFrame = songInfoStyle5PrepareFrame,
                                                         .draw = songInfoStyle5Draw,
                                                         .setMode = songInfoStyle5SetMode};

const VisualClass* songInfoStyle5Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle5Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle5, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
