// The instance record and the operations of the class in song_info_style5.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle5Elements = 500;

// The instance record.
struct SongInfoStyle5 : GlyphClass {};

// The operations of the class.
bool songInfoStyle5Create(SongInfoStyle5* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle5Destroy(SongInfoStyle5* self);
void songInfoStyle5Step(SongInfoStyle5* self);
void songInfoStyle5PrepareFrame(SongInfoStyle5* self);
void songInfoStyle5Draw(SongInfoStyle5* self, int32_t variant, float scale, float level);
void songInfoStyle5SetMode(SongInfoStyle5* self, int32_t mode);

}  // namespace mb
