// The instance record and the operations of the class in song_info_style7.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr int32_t kSongInfoStyle7Elements = 500;

// The instance record.
struct SongInfoStyle7 : GlyphClass {};

// The operations of the class.
bool songInfoStyle7Create(SongInfoStyle7* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void songInfoStyle7Destroy(SongInfoStyle7* self);
void songInfoStyle7Step(SongInfoStyle7* self);
void songInfoStyle7PrepareFrame(SongInfoStyle7* self);
void songInfoStyle7Draw(SongInfoStyle7* self, int32_t variant, float scale, float level);
void songInfoStyle7SetMode(SongInfoStyle7* self, int32_t mode);

}  // namespace mb
