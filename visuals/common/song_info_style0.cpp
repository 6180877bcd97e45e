#include "visuals/common/song_info_style0.h"

#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "visuals/common/song_info_style0_internal.h"

namespace mb {

namespace {

constexpr float kEntranceRate = 0.005f;  // fully in after 201 ticks
constexpr LeaveRates kLeaveRates = {-0.0125f, -0.00625f};

constexpr SongEntryLook kLook = fadingSongLook(kTransformRotateZYX, kEntranceRate, addTwoSidedHeldGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

}  // namespace

bool songInfoStyle0Create(SongInfoStyle0* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createGlyphClass(s, context, quotas, infoColour(context));
}

void songInfoStyle0Destroy(SongInfoStyle0* s) { destroyGlyphClass(s); }

void songInfoStyle0Step(SongInfoStyle0* s) { stepFadingEntries(s); }

void songInfoStyle0PrepareFrame(SongInfoStyle0* s) {
  for (SongInfoEntry* entry = s->entries; entry; entry = entry->next)
    if (entry->root) entry->root->opacity = kSongInfoBaseOpacity * entry->level;
}

void songInfoStyle0Draw(SongInfoStyle0* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle0SetMode(SongInfoStyle0* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle0> kOperations = {.create = songInfoStyle0Create,
                                                         .destroy = songInfoStyle0Destroy,
                                                         .step = songInfoStyle0Step,
                                                         .prepareFrame = songInfoStyle0PrepareFrame,
                                                         .draw = songInfoStyle0Draw,
                                                         .setMode = songInfoStyle0SetMode};

const VisualClass* songInfoStyle0Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle0Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle0, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
