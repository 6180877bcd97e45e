// The instance record and the operations of the class in song_info_style2.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle2Elements = 500;

// The instance record.
struct SongInfoStyle2 : GlyphClass {};

// The operations of the class.
bool songInfoStyle2Create(SongInfoStyle2* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle2Destroy(SongInfoStyle2* self);
void songInfoStyle2Step(SongInfoStyle2* self);
void songInfoStyle2PrepareFrame(SongInfoStyle2* self);
void songInfoStyle2Draw(SongInfoStyle2* self, int32_t variant, float scale, float level);
void songInfoStyle2SetMode(SongInfoStyle2* self, int32_t mode);

}  // namespace mb
