// The instance record and the operations of the class in song_info_style6.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle6Elements = 500;

// The instance record.
struct SongInfoStyle6 : GlyphClass {};

// The operations of the class.
bool songInfoStyle6Create(SongInfoStyle6* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle6Destroy(SongInfoStyle6* self);
void songInfoStyle6Step(SongInfoStyle6* self);
void songInfoStyle6PrepareFrame(SongInfoStyle6* self);
void songInfoStyle6Draw(SongInfoStyle6* self, int32_t variant, float scale, float level);
void songInfoStyle6SetMode(SongInfoStyle6* self, int32_t mode);

}  // namespace mb
