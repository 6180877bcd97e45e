// The instance record and the operations of the class in song_info_style4.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "render/scene.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle4Elements = 1000;

// The class's own animator states: a title glyph runs 1 to 5 (as in the other animated styles),
// its extruded copy 6 to 8, a glyph of the other lines 10 and 11; both title records end in 12.
enum Style4State : int32_t {
  kStyle4TitleMarker = 0,
  kStyle4Entering = 1,
  kStyle4Flash = 2,
  kStyle4Settle = 3,
  kStyle4Hold = 4,
  kStyle4Exit = 5,
  kStyle4CopyEntering = 6,
  kStyle4CopyFlare = 7,
  kStyle4CopyDying = 8,
  kStyle4LineMarker = 9,
  kStyle4LineFadeIn = 10,
  kStyle4LineShown = 11,
  kStyle4Gone = 12,
};

// The extruded copy of a glyph: from its plane (z 0) 22 line units towards the viewer.
constexpr float kStyle4CopyDepth = -22.0f;

// The instance record.
struct SongInfoStyle4 : GlyphClass {
  MaterialList* copyMaterials;  // "Info Color" shade 2 in the glyph's plane, transparent at the far end
};

// The operations of the class.
bool songInfoStyle4Create(SongInfoStyle4* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle4Destroy(SongInfoStyle4* self);
void songInfoStyle4Step(SongInfoStyle4* self);
void songInfoStyle4PrepareFrame(SongInfoStyle4* self);
void songInfoStyle4Draw(SongInfoStyle4* self, int32_t variant, float scale, float level);
void songInfoStyle4SetMode(SongInfoStyle4* self, int32_t mode);

}  // namespace mb
