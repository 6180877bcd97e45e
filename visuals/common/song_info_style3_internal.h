// The instance record and the operations of the class in song_info_style3.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle3Elements = 2000;

// The instance record.
struct SongInfoStyle3 : GlyphClass {};

// The operations of the class.
bool songInfoStyle3Create(SongInfoStyle3* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle3Destroy(SongInfoStyle3* self);
void songInfoStyle3Step(SongInfoStyle3* self);
void songInfoStyle3PrepareFrame(SongInfoStyle3* self);
void songInfoStyle3Draw(SongInfoStyle3* self, int32_t variant, float scale, float level);
void songInfoStyle3SetMode(SongInfoStyle3* self, int32_t mode);

}  // namespace mb
