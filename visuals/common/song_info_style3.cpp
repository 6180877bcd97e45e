#include "visuals/common/song_info_style3.h"

#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "render/text_lines.h"
#include "visuals/common/song_info_style3_internal.h"

namespace mb {

namespace {

constexpr uint32_t kGlyphFlags = kShapeAdditive | kShapeFilledOutline;
constexpr float kEntranceRate = 0.003125f;  // fully in after 320 ticks
constexpr LeaveRates kLeaveRates = {-0.0125f, -0.0125f};
constexpr int32_t kCopies = 7;
constexpr float kCopyStep = 0.33333334f;     // spreads -1 .. 1
constexpr float kSpreadWidth = 6.5f;         // line units to either side at the start
constexpr float kCopyOpacity = 0.10857143f;  // 0.76 / 7: the copies add up to 0.76 while they overlap

// Seven copies of the glyph, each with its own holder; prepareFrame places them.
bool buildGlyph(GlyphClass* c, const GlyphPlace& place) {
  for (int32_t k = 0; k < kCopies; ++k) {
    GlyphHolder* h = addHeldGlyph(c, place, kGlyphFlags, 0.0f);
    if (!h) return false;
    h->startX = place.advance;
    h->spread = static_cast<float>(k - 3) * kCopyStep;
  }
  return true;
}

constexpr SongEntryLook kLook = fadingSongLook(kTransformTranslate, kEntranceRate, buildGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

}  // namespace

bool songInfoStyle3Create(SongInfoStyle3* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  return createGlyphClass(s, context, quotas, infoColour(context));
}

void songInfoStyle3Destroy(SongInfoStyle3* s) { destroyGlyphClass(s); }

void songInfoStyle3Step(SongInfoStyle3* s) { stepFadingEntries(s); }

// While the level rises the copies converge with a strong ease-out, each at a seventh of 0.76;
// fully in, the centre copy alone is drawn at 0.8.
void songInfoStyle3PrepareFrame(SongInfoStyle3* s) {
  for (SongInfoEntry* entry = s->entries; entry; entry = entry->next) {
    if (!entry->root) continue;
    const float level = entry->level;
    entry->root->opacity = level;
    const float u = 1.0f - level;
    const float u2 = u * u;
    const float converged = 1.0f - u2 * u2;
    for (GlyphHolder* h = entry->holders; h; h = h->next) {
      SceneNode* node = h->node;
      if (!isGlyphNode(node)) continue;  // a line's group
      if (level < 1.0f) {
        node->x = h->startX + kSpreadWidth * h->spread * (1.0f - converged);
        node->opacity = kCopyOpacity * converged;
      } else if (h->spread == 0.0f) {
        node->x = h->startX;
        node->opacity = kSongInfoBaseOpacity;
      } else {
        node->opacity = 0.0f;
      }
    }
  }
}

void songInfoStyle3Draw(SongInfoStyle3* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle3SetMode(SongInfoStyle3* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle3> kOperations = {.create = songInfoStyle3Create,
                                                         .destroy = songInfoStyle3Destroy,
                                                         .step = songInfoStyle3Step,
                                                         .prepareFrame = songInfoStyle3PrepareFrame,
                                                         .draw = songInfoStyle3Draw,
                                                         .setMode = songInfoStyle3SetMode};

const VisualClass* songInfoStyle3Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle3Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle3, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
