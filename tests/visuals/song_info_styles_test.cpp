// The motion of song-information styles 0, 1, 2, 3 and 8 at the moments worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "engine/class_modes.h"
#include "engine/context.h"
#include "render/outline.h"
#include "tests/visuals/class_suite.h"
#include "tests/visuals/test_glyph_source.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/song_info_style0.h"
#include "visuals/common/song_info_style0_internal.h"
#include "visuals/common/song_info_style1.h"
#include "visuals/common/song_info_style1_internal.h"
#include "visuals/common/song_info_style2.h"
#include "visuals/common/song_info_style2_internal.h"
#include "visuals/common/song_info_style3.h"
#include "visuals/common/song_info_style3_internal.h"
#include "visuals/common/song_info_style8.h"
#include "visuals/common/song_info_style8_internal.h"

namespace mb::test {
namespace {

std::vector<GlyphAnimator*> titleGlyphs(const SongInfoEntry* entry) {
  std::vector<GlyphAnimator*> title;
  for (GlyphAnimator* a = entry->animators; a; a = a->next)
    if (a->state != kGlyphTitleMarker && a->state != kGlyphLineMarker && a->state != kGlyphLineFadeIn)
      title.insert(title.begin(), a);
  return title;
}

constexpr uint64_t kBlackPicture = 0xe64d5c93f6cd3725ull;

class SongInfoStyleTest : public ::testing::Test {
 protected:
  EngineContext* ctx() { return context_.get(); }

  TestGlyphSource glyphs_{boxGlyphHost()};
  std::unique_ptr<EngineContext> context_ = contextWithSettledColours(0);
};

TEST_F(SongInfoStyleTest, Style0IsFullyInOnThe201stTickAndDrawnAt08) {
  setTestSong(ctx(), "AB", "C", "D");
  ClassInstance style(songInfoStyle0Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<SongInfoStyle0>()->entries;
  style.step(200);
  EXPECT_FLOAT_EQ(entry->level, 0.9999992f);
  EXPECT_LT(entry->level, 1.0f);
  style.step();
  EXPECT_EQ(entry->level, 1.0f);
  style.prepareFrame();
  EXPECT_EQ(entry->root->opacity, 0.8f);
  EXPECT_EQ(entry->root->transformKind, kTransformRotateZYX);
}

// Seven copies per glyph, from one side to the other, each held by its own holder.
TEST_F(SongInfoStyleTest, Style3ConvergesSevenCopiesIntoTheCentreOne) {
  setTestSong(ctx(), "W", "", "");
  ClassInstance style(songInfoStyle3Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<SongInfoStyle3>()->entries;
  std::vector<GlyphHolder*> copies;
  for (GlyphHolder* h = entry->holders; h; h = h->next)
    if (h->node && h->node->shape) copies.insert(copies.begin(), h);
  ASSERT_EQ(copies.size(), 7u);
  const float spreads[7] = {-1.0f, -0.6666667f, -0.33333334f, 0.0f, 0.33333334f, 0.6666667f, 1.0f};
  for (int32_t k = 0; k < 7; ++k) {
    EXPECT_EQ(copies[k]->spread, spreads[k]) << k;
    EXPECT_EQ(copies[k]->startX, 0.0f) << k;
  }

  entry->level = 0.5f;  // f = 1 - 0.5^4 = 0.9375
  style.prepareFrame();
  EXPECT_EQ(entry->root->opacity, 0.5f);
  EXPECT_FLOAT_EQ(copies[6]->node->x, 0.40625f);
  EXPECT_FLOAT_EQ(copies[0]->node->x, -0.40625f);
  EXPECT_FLOAT_EQ(copies[6]->node->opacity, 0.1017857f);
  EXPECT_FLOAT_EQ(copies[3]->node->opacity, 0.1017857f);

  // Just below fully in the seven copies still overlap, each at a seventh of 0.76.
  entry->level = std::nextafter(1.0f, 0.0f);
  style.prepareFrame();
  for (int32_t k = 0; k < 7; ++k) {
    EXPECT_EQ(copies[k]->node->opacity, 0.10857143f) << k;
    EXPECT_EQ(copies[k]->node->x, 0.0f) << k;
  }

  entry->level = 1.0f;  // fully in: the centre copy alone
  style.prepareFrame();
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(copies[k]->node->opacity, k == 3 ? 0.8f : 0.0f) << k;
  EXPECT_EQ(copies[3]->node->x, 0.0f);
}

TEST_F(SongInfoStyleTest, Style8HalfInIsThreeQuartersTurnedAndScaled0725) {
  setTestSong(ctx(), "AB", "C", "D");
  ClassInstance style(songInfoStyle8Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<SongInfoStyle8>()->entries;
  entry->level = 0.5f;  // e = 0.75
  style.prepareFrame();
  EXPECT_EQ(entry->root->angleY, turnsToAngleWrapped(-0.25f));
  EXPECT_FLOAT_EQ(entry->root->scale, 0.725f);
  EXPECT_FLOAT_EQ(entry->root->opacity, 0.4f);
  entry->level = 1.0f;
  style.prepareFrame();
  EXPECT_EQ(entry->root->angleY, 0u);
  EXPECT_FLOAT_EQ(entry->root->scale, 0.9f);
}

// The one-sided title glyphs turn in about their own vertical axis: half-way through the entrance
// they still face away and are not drawn; near its end they face the viewer.
TEST_F(SongInfoStyleTest, Style1TurnsItsTitleGlyphsIntoView) {
  setTestSong(ctx(), "WA", "", "");
  ClassInstance style(songInfoStyle1Class(), ctx());
  style.setMode(kShowCurrent);
  auto* s = style.as<SongInfoStyle1>();
  const std::vector<GlyphAnimator*> title = titleGlyphs(s->entries);
  ASSERT_EQ(title.size(), 2u);
  // The glow dots sit at the glyphs' centres, a quarter up.
  EXPECT_EQ(title[1]->glowNode->x, 2.0f + 0.5f);
  EXPECT_EQ(title[1]->glowNode->y, 0.25f);
  EXPECT_EQ(title[1]->glowNode->shape, s->glowShape);

  struct Case {
    float t;
    double turns;  // of the glyph's angle
  };
  const Case cases[] = {
      {0.5f, 0.375},  // -0.625 turn: turned away
      {0.9f, 0.095},  // -0.905 turn: near facing
  };
  for (const Case& c : cases) {
    for (GlyphAnimator* a : title) a->t = c.t;
    style.prepareFrame();
    EXPECT_NEAR(title[0]->node->angleY / 4294967296.0, c.turns, 1e-6) << c.t;
    EXPECT_FLOAT_EQ(title[0]->node->opacity, 0.8f * c.t);
    EXPECT_EQ(title[0]->glowNode->opacity, 0.0f);
  }
  for (GlyphAnimator* a : title) a->t = 0.0f;

  // The turn ends where the flash starts, facing the viewer.
  while (title[0]->state == kGlyphEntering) style.step();
  style.prepareFrame();
  EXPECT_EQ(title[0]->state, kGlyphFlash);
  EXPECT_EQ(title[0]->node->angleY, 0u);
  style.step(7);  // half the flash
  style.prepareFrame();
  EXPECT_FLOAT_EQ(title[0]->glowNode->opacity, 0.25f);
  EXPECT_FLOAT_EQ(title[0]->node->opacity, 1.05f);
}

TEST_F(SongInfoStyleTest, Style1GlyphsFacingAwayAreNotDrawn) {
  FrameRun run(nightTitleRow("style1", songInfoStyle1Class));
  ASSERT_TRUE(run.created());
  run.setMode(kShowCurrent);
  auto* s = run.instance().as<SongInfoStyle1>();
  const std::vector<GlyphAnimator*> title = titleGlyphs(s->entries);
  for (float t : {0.5f, 0.9f}) {
    for (GlyphAnimator* a : title) a->t = t;
    run.prepareFrame();
    run.draw(0);
    if (t == 0.5f) {
      run.expectPicture(kBlackPicture, -1, 1, "facing-away");
    } else {
      run.expectPicture(0x0539a9bb7d6b2fd5ull, 20, kPixels / 4, "facing");
    }
  }
}

// A title whose first glyph has advance 2: it starts at line x 10 and comes to rest at 0; the
// second starts at 12 and rests at 2. Leaving, each slides on by another 10 units, easing in.
TEST_F(SongInfoStyleTest, Style2SlidesTheTitleInFromTheRight) {
  setTestSong(ctx(), "WA", "", "");
  ClassInstance style(songInfoStyle2Class(), ctx());
  style.setMode(kShowCurrent);
  auto* s = style.as<SongInfoStyle2>();
  const std::vector<GlyphAnimator*> title = titleGlyphs(s->entries);
  ASSERT_EQ(title.size(), 2u);
  SceneNode* group = s->entries->root->firstChild->next->next;
  EXPECT_FLOAT_EQ(group->x, -3.0f * 0.5f * 3.1f);
  style.prepareFrame();
  EXPECT_EQ(title[0]->node->x, 10.0f);
  EXPECT_EQ(title[1]->node->x, 12.0f);

  // The flash takes the opacity from 0.8 to 1.3 in 22 ticks, the settle back to 0.8 in 102.
  while (title[0]->state == kGlyphEntering) style.step();
  style.prepareFrame();
  EXPECT_FLOAT_EQ(title[0]->node->opacity, 0.8f);
  EXPECT_EQ(title[0]->node->x, 0.0f);
  style.step(22);
  style.prepareFrame();
  EXPECT_EQ(title[0]->state, kGlyphSettle);
  EXPECT_FLOAT_EQ(title[0]->node->opacity, 1.3f);
  style.step(101);
  EXPECT_EQ(title[0]->state, kGlyphSettle);
  style.step();
  style.prepareFrame();
  EXPECT_EQ(title[0]->state, kGlyphHold);
  EXPECT_FLOAT_EQ(title[0]->node->opacity, 0.8f);

  style.step(20);
  style.prepareFrame();
  EXPECT_EQ(title[1]->node->x, 2.0f);
  style.setMode(kLetLeave);
  style.step(41);  // the first glyph half-way through its exit
  style.prepareFrame();
  ASSERT_EQ(title[0]->state, kGlyphExit);
  EXPECT_NEAR(title[0]->t, 0.5f, 1e-6);
  EXPECT_NEAR(title[0]->node->x, -2.5f, 1e-5);
  EXPECT_NEAR(title[0]->node->opacity, 0.4f, 1e-6);
}

}  // namespace
}  // namespace mb::test
