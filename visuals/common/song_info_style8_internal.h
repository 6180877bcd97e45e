// The instance record and the operations of the class in song_info_style8.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle8Elements = 500;

// The instance record.
struct SongInfoStyle8 : GlyphClass {};

// The operations of the class.
bool songInfoStyle8Create(SongInfoStyle8* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle8Destroy(SongInfoStyle8* self);
void songInfoStyle8Step(SongInfoStyle8* self);
void songInfoStyle8PrepareFrame(SongInfoStyle8* self);
void songInfoStyle8Draw(SongInfoStyle8* self, int32_t variant, float scale, float level);
void songInfoStyle8SetMode(SongInfoStyle8* self, int32_t mode);

}  // namespace mb
