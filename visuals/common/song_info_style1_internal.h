// The instance record and the operations of the class in song_info_style1.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle1Elements = 500;

// The instance record.
struct SongInfoStyle1 : GlyphClass {
  Shape* glowShape;  // the glow dot behind a flashing title glyph
};

// The operations of the class.
bool songInfoStyle1Create(SongInfoStyle1* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle1Destroy(SongInfoStyle1* self);
void songInfoStyle1Step(SongInfoStyle1* self);
void songInfoStyle1PrepareFrame(SongInfoStyle1* self);
void songInfoStyle1Draw(SongInfoStyle1* self, int32_t variant, float scale, float level);
void songInfoStyle1SetMode(SongInfoStyle1* self, int32_t mode);

}  // namespace mb
