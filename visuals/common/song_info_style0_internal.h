// The instance record and the operations of the class in song_info_style0.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle0Elements = 500;

// The instance record.
struct SongInfoStyle0 : GlyphClass {};

// The operations of the class.
bool songInfoStyle0Create(SongInfoStyle0* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle0Destroy(SongInfoStyle0* self);
void songInfoStyle0Step(SongInfoStyle0* self);
void songInfoStyle0PrepareFrame(SongInfoStyle0* self);
void songInfoStyle0Draw(SongInfoStyle0* self, int32_t variant, float scale, float level);
void songInfoStyle0SetMode(SongInfoStyle0* self, int32_t mode);

}  // namespace mb
