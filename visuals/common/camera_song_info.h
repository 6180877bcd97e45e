// What the song-information styles drawn in perspective share (styles 4 to 7): a view seen from
// the camera at z = -1000 through a projection distance of 100, and entries whose root is scaled
// 10, so that at z = 0 one line unit covers what it covers in the orthographic styles. Styles 5,
// 6 and 7 also share their title glyphs' flight along the depth axis: in from a start depth to
// the glyph's plane with an ease-out, and off into the distance while they leave.
//
//   constexpr GlyphFlight kFlight = {...};
//   bool buildGlyph(GlyphClass* c, const GlyphPlace& p) { return addFlyingGlyph(c, p, kFlight); }
//   constexpr SongEntryLook kLook = flyingSongLook(buildGlyph);
//   void fly(GlyphAnimator* a) { flyGlyph(a, kFlight); }
//   step          stepAnimatedEntries(s, kFlyingRates)
//   prepareFrame  prepareAnimatedEntries(s, kSongInfoBaseOpacity, fly)
#pragma once

#include "visuals/common/glyph_animation.h"

namespace mb {

constexpr float kPerspectiveRootScale = 10.0f;

// createGlyphClass with the perspective view; false, with nothing kept, when memory is short.
bool createPerspectiveGlyphClass(GlyphClass* c, EngineContext* context, ElementQuota* quota);

// How a title glyph flies. z is its depth in line units (0 in the glyph's plane).
struct GlyphFlight {
  float start;           // the depth it comes from; it travels -start to its plane
  float heightPerDepth;  // while entering: y = heightPerDepth * z
  bool tumbles;          // while entering: angleX = angleZ = -0.025 z turns
  bool grows;            // while entering: scale = 1 - 0.1 z
  bool exitMirrored;     // leaving: the depth of the exit slide negated, so that it also runs to +50
};

// The rates of the flying styles' title glyphs: flash 1/22 and settle 1/101.2.
constexpr GlyphRates kFlyingRates = {1.0f / 22.0f, 1.0f / 101.2f};
constexpr LeaveRates kFlyingLeaveRates = {-0.0125f, -0.00625f};

// A flying style's glyph: in the title an animator that waits 6 ticks per glyph before it, with
// a two-sided glyph node of TransformKind 2 at the running advance; in the other lines a glyph
// fading in after 60 ticks. False when the quota is used up.
bool addFlyingGlyph(GlyphClass* c, const GlyphPlace& place, const GlyphFlight& flight);

// The look of a flying style: an animated entry with the perspective root.
constexpr SongEntryLook flyingSongLook(BuildGlyph buildGlyph) {
  SongEntryLook look = animatedSongLook(buildGlyph);
  look.start.rootScale = kPerspectiveRootScale;
  return look;
}

// Places a title glyph for its state (1 to 5). Entering it flies in from the start depth, with
// the height, tumble and size the flight gives for the depth it has reached; flashing, settling
// and holding it rests in its plane upright at size 1; leaving it flies off to +50 upright at
// size 1. Every state writes every field it drives, so a frame that follows a run of ticks
// without frames shows no value left from an earlier state.
void flyGlyph(GlyphAnimator* a, const GlyphFlight& flight);

}  // namespace mb
