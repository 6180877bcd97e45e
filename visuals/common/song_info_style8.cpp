#include "visuals/common/song_info_style8.h"

#include "base/math_tables.h"
#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "visuals/common/song_info_style8_internal.h"

namespace mb {

namespace {

constexpr float kEntranceRate = 0.00625f;  // fully in after 160 ticks
constexpr LeaveRates kLeaveRates = {-0.0125f, -0.00625f};

constexpr SongEntryLook kLook = fadingSongLook(kTransformRotateZYX, kEntranceRate, addTwoSidedHeldGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

}  // namespace

bool songInfoStyle8Create(SongInfoStyle8* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createGlyphClass(s, context, quotas, infoColour(context));
}

void songInfoStyle8Destroy(SongInfoStyle8* s) { destroyGlyphClass(s); }

void songInfoStyle8Step(SongInfoStyle8* s) { stepFadingEntries(s); }

// The block makes one turn and grows from 0.2 to 0.9 with an ease-out of the level; leaving, the
// level falls and both run backwards.
void songInfoStyle8PrepareFrame(SongInfoStyle8* s) {
  for (SongInfoEntry* entry = s->entries; entry; entry = entry->next) {
    SceneNode* root = entry->root;
    if (!root) continue;
    const float level = entry->level;
    const float u = 1.0f - level;
    const float ease = 1.0f - u * u;
    root->opacity = kSongInfoBaseOpacity * level;
    root->angleY = turnsToAngleWrapped(ease);
    root->scale = 0.2f + 0.7f * ease;
  }
}

void songInfoStyle8Draw(SongInfoStyle8* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle8SetMode(SongInfoStyle8* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle8> kOperations = {.create = songInfoStyle8Create,
                                                         .destroy = songInfoStyle8Destroy,
                                                         .step = songInfoStyle8Step,
                                                         .prepareFrame = songInfoStyle8PrepareFrame,
                                                         .draw = songInfoStyle8Draw,
                                                         .setMode = songInfoStyle8SetMode};

const VisualClass* songInfoStyle8Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle8Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle8, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
