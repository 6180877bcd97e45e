// The song-information styles drawn in perspective: style 4's tilted title with its extruded
// copies, and the flights of styles 5, 6 and 7, at the moments worked out by hand, behind the
// camera, in frames that fall far apart, and over many songs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "render/outline.h"
#include "tests/test_support.h"
#include "tests/visuals/class_suite.h"
#include "tests/visuals/glyph_entry_support.h"
#include "tests/visuals/test_glyph_source.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/song_info_style4.h"
#include "visuals/common/song_info_style4_internal.h"
#include "visuals/common/song_info_style5.h"
#include "visuals/common/song_info_style6.h"
#include "visuals/common/song_info_style7.h"

namespace mb::test {
namespace {

using ClassGetter = const VisualClass* (*)();

constexpr uint64_t kBlackPicture = 0xe64d5c93f6cd3725ull;

// The records of one title line in arrival order: every record made between the title's marker
// and the next line's (a marker of lineMarker).
std::vector<GlyphAnimator*> titleRecords(const SongInfoEntry* entry, int32_t lineMarker) {
  std::vector<GlyphAnimator*> title;
  const std::vector<GlyphAnimator*> made = animatorsOf(entry);
  for (size_t i = 1; i < made.size() && made[i]->state != lineMarker; ++i) title.push_back(made[i]);
  return title;
}

GlyphAnimator* firstInState(const SongInfoEntry* entry, int32_t state) {
  for (GlyphAnimator* a : animatorsOf(entry))
    if (a->state == state) return a;
  return nullptr;
}

std::vector<SceneNode*> childrenOf(const SceneNode* node) {
  std::vector<SceneNode*> children;
  for (SceneNode* child = node->firstChild; child; child = child->next) children.insert(children.begin(), child);
  return children;
}

double turnsOf(BinaryAngle angle) { return static_cast<int32_t>(angle) / 4294967296.0; }

class PerspectiveStyleTest : public ::testing::Test {
 protected:
  EngineContext* ctx() { return context_.get(); }
  void song(const char* title, const char* artist = "", const char* album = "") {
    setTestSong(ctx(), title, artist, album);
  }
  std::unique_ptr<EngineContext> context_ = contextWithSettledColours(0);
};

// ---- Style 4 ----

class Style4Test : public PerspectiveStyleTest {
 protected:
  // A title glyph's record and its copy's, in arrival order.
  struct TitleGlyph {
    GlyphAnimator* glyph;
    GlyphAnimator* copy;
  };
  static std::vector<TitleGlyph> titleOf(const SongInfoEntry* entry) {
    const std::vector<GlyphAnimator*> records = titleRecords(entry, kStyle4LineMarker);
    std::vector<TitleGlyph> title;
    for (size_t i = 0; i + 1 < records.size(); i += 2) title.push_back({records[i], records[i + 1]});
    return title;
  }

  TestGlyphSource glyphs_{testGlyphHost()};
};

// The view, the tilted title and its copies: the copy of a glyph is its outline's side walls
// from the glyph's plane 22 line units towards the viewer, from "Info Color" shade 2 to
// transparent, in the entry's container.
TEST_F(Style4Test, BuildsATiltedTitleWhoseGlyphsEachHaveAnExtrudedCopy) {
  song("AB", "C", "D");
  ClassInstance style(songInfoStyle4Class(), ctx());
  auto* s = style.as<SongInfoStyle4>();
  EXPECT_EQ(s->view->camera[2], -1000.0f);
  EXPECT_NE(s->view->flags & kViewCameraValid, 0u);
  EXPECT_EQ(s->view->projectionDistance, 100.0f);
  EXPECT_EQ(s->copyMaterials->entry(0), animatedMaterial(ctx(), 3, 2, 0));
  EXPECT_EQ(s->copyMaterials->entry(1), fixedMaterial(0));

  style.setMode(kShowCurrent);
  SongInfoEntry* entry = s->entries;
  EXPECT_EQ(entry->root->scale, 10.0f);
  EXPECT_EQ(entry->root->transformKind, kTransformTranslate);
  const std::vector<SceneNode*> groups = childrenOf(entry->root);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0]->transformKind, kTransformRotateZYX);
  EXPECT_EQ(groups[0]->angleX, turnsToAngleWrapped(0.031f));
  for (int32_t line : {1, 2}) {
    EXPECT_EQ(groups[line]->transformKind, kTransformTranslate) << line;
    EXPECT_EQ(groups[line]->angleX, 0u) << line;
  }
  // 8 + 4 per title glyph + 2 per glyph of the other lines.
  EXPECT_EQ(style.pool().quota()->remaining, kSongInfoStyle4Elements - (8 + 4 * 2 + 2 * 2));

  const std::vector<TitleGlyph> title = titleOf(entry);
  ASSERT_EQ(title.size(), 2u);
  EXPECT_EQ(entry->reference, title[0].glyph);
  float x = 0.0f;
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const GlyphAnimator& glyph = *title[i].glyph;
    const GlyphAnimator& copy = *title[i].copy;
    EXPECT_EQ(glyph.state, kStyle4Entering);
    EXPECT_EQ(copy.state, kStyle4CopyEntering);
    EXPECT_EQ(glyph.delay, 6 * i);
    EXPECT_EQ(copy.delay, 6 * i);
    EXPECT_EQ(glyph.rate, 0.05f);
    EXPECT_EQ(copy.rate, 0.05f);
    EXPECT_EQ(glyph.node->transformKind, kTransformRotateZYX);
    EXPECT_EQ(copy.node->transformKind, kTransformRotateZYX);
    EXPECT_EQ(glyph.node->x, x);
    EXPECT_EQ(copy.node->x, x);
    EXPECT_EQ(glyph.shape.shapeFlags, kShapeAdditive | kShapeFilledOutline);
    EXPECT_EQ(copy.shape.shapeFlags, kShapeAdditive | kShapeTwoSided | kShapeSmoothMesh);
    EXPECT_EQ(copy.shape.materials, s->copyMaterials);

    const auto* outline = static_cast<const OutlineGeometry*>(glyph.shape.geometry);
    const auto* mesh = static_cast<const MeshGeometry*>(copy.shape.geometry);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(recordOwnerNode(mesh)->owner, entry->container);
    const int32_t edges = outline->lineCount + 2 * outline->curveCount;  // each curve halved once
    ASSERT_EQ(mesh->faceCount, edges);
    ASSERT_EQ(mesh->vertexCount, 2 * edges);
    for (int32_t v = 0; v < edges; ++v) {  // the outline's points are not shared between contours
      EXPECT_EQ(mesh->vertices[v].z, 0.0f);
      EXPECT_EQ(mesh->vertices[v].materialIndex, 0);
      EXPECT_EQ(mesh->vertices[edges + v].z, -22.0f);
      EXPECT_EQ(mesh->vertices[edges + v].materialIndex, 1);
    }
    x += outline->advance;
  }
}

// The glyph fades in for 20 ticks, flashes for 6 and settles for 101; its copy rises to 0.2 in
// 20, flares to 0.3 in 6 and dies away in 101, and is then hidden for good; the subtitle starts
// to fade in on tick 80 and is shown on tick 160.
TEST_F(Style4Test, GlyphsAndCopiesTakeTheirStatesInTheirTicksAtTheirOpacities) {
  song("A", "C");
  ClassInstance style(songInfoStyle4Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<SongInfoStyle4>()->entries;
  const TitleGlyph title = titleOf(entry)[0];
  GlyphAnimator* subtitle = firstInState(entry, kStyle4LineFadeIn);
  ASSERT_NE(subtitle, nullptr);

  struct Moment {
    int32_t tick;
    int32_t glyphState;
    float glyphOpacity;
    int32_t copyState;
    float copyOpacity;
    int32_t lineState;
    float lineOpacity;
  };
  const Moment moments[] = {
      {10, kStyle4Entering, 0.4f, kStyle4CopyEntering, 0.15f, kStyle4LineFadeIn, 0.0f},     // t 0.5
      {19, kStyle4Entering, 0.76f, kStyle4CopyEntering, 0.1995f, kStyle4LineFadeIn, 0.0f},  // t 0.95
      {20, kStyle4Flash, 0.8f, kStyle4CopyFlare, 0.2f, kStyle4LineFadeIn, 0.0f},            // the ends of the entrance
      {23, kStyle4Flash, 1.05f, kStyle4CopyFlare, 0.25f, kStyle4LineFadeIn, 0.0f},
      {26, kStyle4Settle, 1.3f, kStyle4CopyDying, 0.3f, kStyle4LineFadeIn, 0.0f},  // the ends of the flash
      {76, kStyle4Settle, 1.05f, kStyle4CopyDying, 0.225f, kStyle4LineFadeIn, 0.0f},
      {120, kStyle4Settle, 0.83f, kStyle4CopyDying, 0.03492f, kStyle4LineFadeIn, 0.41f},
      {127, kStyle4Hold, 0.8f, kStyle4Gone, 0.0f, kStyle4LineFadeIn, 0.48f},
      {160, kStyle4Hold, 0.8f, kStyle4Gone, 0.0f, kStyle4LineShown, 0.8f},
  };
  int32_t tick = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.tick);
    style.step(m.tick - tick);
    tick = m.tick;
    if (m.copyState == kStyle4Gone) {
      EXPECT_EQ(title.copy->node->opacity, 0.0f) << "hidden by the step that ended it";
    }
    style.prepareFrame();
    EXPECT_EQ(title.glyph->state, m.glyphState);
    EXPECT_EQ(title.copy->state, m.copyState);
    EXPECT_EQ(subtitle->state, m.lineState);
    EXPECT_NEAR(title.glyph->node->opacity, m.glyphOpacity, 2e-6f);
    EXPECT_NEAR(title.copy->node->opacity, m.copyOpacity, 2e-6f);
    EXPECT_NEAR(subtitle->node->opacity, m.lineOpacity, 2e-6f);
  }

  // The copy stays hidden whatever the entry does; the glyph, once it has left, is hidden too,
  // even when its whole exit fell between two frames.
  style.step(100);
  style.prepareFrame();
  EXPECT_EQ(title.copy->node->opacity, 0.0f);
  EXPECT_EQ(title.glyph->node->opacity, 0.8f);
  style.setMode(kLetLeave);
  style.step(120);  // no frame: the title has gone, the entry is still fading
  ASSERT_EQ(style.as<SongInfoStyle4>()->entries, entry);
  style.prepareFrame();
  EXPECT_EQ(title.glyph->state, kStyle4Gone);
  EXPECT_EQ(title.glyph->node->opacity, 0.0f);
  EXPECT_EQ(title.copy->node->opacity, 0.0f);
}

// A new song while the whole title holds: the entry falls from 1.0 to 0 in 101 ticks, and the
// glyphs after the 17th, which would leave 102 ticks or more after the request, are still
// holding when it is freed.
TEST_F(Style4Test, ALeaveForANewSongTakes101TicksWhileTheLastGlyphsStillHold) {
  song("ABCDEFGHIJKLMNOPQRST");
  ClassInstance style(songInfoStyle4Class(), ctx());
  auto* s = style.as<SongInfoStyle4>();
  style.setMode(kShowCurrent);
  SongInfoEntry* old = s->entries;
  const std::vector<TitleGlyph> title = titleOf(old);
  ASSERT_EQ(title.size(), 20u);
  style.step(6 * 19 + 127);
  ASSERT_EQ(title[19].glyph->state, kStyle4Hold);
  style.setMode(kShowCurrent);
  EXPECT_EQ(old->rate, -0.01f);
  style.step(100);
  ASSERT_EQ(entryCount(s), 2);
  EXPECT_GT(old->level, 0.0f);
  for (size_t i = 0; i < title.size(); ++i) EXPECT_EQ(title[i].glyph->state, i < 17 ? kStyle4Exit : kStyle4Hold) << i;
  style.step();
  EXPECT_EQ(entryCount(s), 1);
  EXPECT_NE(s->entries, old);
}

// A leave request while the title is still coming in: the reference leaves the tick it has
// settled (tick 127) and fades out at 0.01 a tick like every title glyph of this style; the next
// glyph follows 6 ticks later.
TEST_F(Style4Test, ALeaveWhileTheTitleEntersSendsTheReferenceOffOnceSettled) {
  song("AB");
  ClassInstance style(songInfoStyle4Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<SongInfoStyle4>()->entries;
  const std::vector<TitleGlyph> title = titleOf(entry);
  ASSERT_EQ(title.size(), 2u);
  style.step(10);
  style.setMode(kLetLeave);
  EXPECT_EQ(entry->exitCount, kExitPending);
  style.step(116);
  EXPECT_EQ(title[0].glyph->state, kStyle4Settle);
  style.step();
  EXPECT_EQ(title[0].glyph->state, kStyle4Exit);
  EXPECT_EQ(entry->exitCount, 127);
  style.step(5);
  EXPECT_EQ(title[1].glyph->state, kStyle4Hold);
  style.step();
  EXPECT_EQ(title[1].glyph->state, kStyle4Exit);
  style.step(34);  // 40 ticks into the reference's exit
  style.prepareFrame();
  ASSERT_EQ(style.as<SongInfoStyle4>()->entries, entry);
  EXPECT_NEAR(title[0].glyph->node->opacity, 0.8f * (1.0f - 0.4f), 2e-6f);
}

// A hundred songs one after another hold no more than one: every extruded copy is freed with its
// entry, and the blocks in use after each song has settled are the same.
TEST_F(Style4Test, MemoryStaysFlatOverAHundredSongs) {
  ClassInstance style(songInfoStyle4Class(), ctx());
  CountingAllocator blocks;
  song("Night Train", "The Stand-ins", "Test Signals");
  int32_t settled = -1;
  for (int32_t k = 0; k < 100; ++k) {
    style.setMode(kShowCurrent);
    style.step(k % 2 == 0 ? 25 : 130);  // every other song while the one before is still leaving
    style.prepareFrame();
    if (k % 2 == 0) continue;
    ASSERT_EQ(entryCount(style.as<GlyphClass>()), 1) << k;
    if (settled < 0) settled = blocks.live();
    EXPECT_EQ(blocks.live(), settled) << k;
  }
  int32_t copies = 0;
  for (const TitleGlyph& g : titleOf(style.as<SongInfoStyle4>()->entries)) copies += g.copy->shape.geometry ? 1 : 0;
  EXPECT_EQ(copies, 10);  // every glyph of "Night Train" but the space has edges
  style.setMode(kFreeAll);
  EXPECT_EQ(blocks.live(), 0);
  EXPECT_TRUE(style.pool().full());
}

// Memory running out at any allocation of a song's build: what was built is kept and shown,
// nothing is lost. When it runs out at the copy's mesh, the glyph is there and its copy draws
// nothing while its animator runs as usual.
TEST_F(Style4Test, MemoryRunningOutDuringABuildLosesNothing) {
  song("A");
  int32_t allocations = 0;
  {
    ClassInstance style(songInfoStyle4Class(), ctx());
    CountingAllocator blocks;
    style.setMode(kShowCurrent);
    allocations = blocks.allocations();
  }
  ASSERT_GT(allocations, 2);  // the entry's container, the outline and the mesh
  for (int32_t failAt = 1; failAt <= allocations; ++failAt) {
    SCOPED_TRACE(failAt);
    ClassInstance style(songInfoStyle4Class(), ctx());
    CountingAllocator blocks;
    blocks.failAt(failAt);
    style.setMode(kShowCurrent);
    SongInfoEntry* entry = style.as<SongInfoStyle4>()->entries;
    ASSERT_NE(entry, nullptr);
    if (failAt == allocations) {
      const std::vector<TitleGlyph> title = titleOf(entry);
      ASSERT_EQ(title.size(), 1u);
      EXPECT_NE(title[0].glyph->shape.geometry, nullptr);
      EXPECT_NE(title[0].copy->node, nullptr);
      EXPECT_EQ(title[0].copy->shape.geometry, nullptr);
      style.step(30);
      EXPECT_EQ(title[0].copy->state, kStyle4CopyDying);
    }
    style.step(50);
    style.prepareFrame();
    style.setMode(kFreeAll);
    EXPECT_EQ(blocks.live(), 0);
    EXPECT_TRUE(style.pool().full());
  }
}

// A title longer than the quota: the build stops inside it and the title is still centred and
// scaled. With two elements taken elsewhere the last glyph finds no element for its copy's
// animator: the glyph is shown without a copy and still counts in the line's width.
TEST_F(Style4Test, ATitleCutShortByTheQuotaIsPlacedAsFarAsItGoes) {
  TestGlyphSource boxes(boxGlyphHost());
  const std::string longTitle(255, 'A');
  song(longTitle.c_str(), "subtitle", "album");
  struct Case {
    int32_t takenElsewhere;
    int32_t glyphs;    // title glyphs in the line's width
    int32_t children;  // title group children
  };
  const Case cases[] = {
      {0, 249, 498},  // 1000 = entry, root, marker, group + 249 glyphs of 4
      {2, 249, 497},  // 998 = 4 + 248 glyphs of 4 + a glyph's animator and node
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.takenElsewhere);
    ClassInstance style(songInfoStyle4Class(), ctx());
    std::vector<void*> taken;
    for (int32_t i = 0; i < c.takenElsewhere; ++i) taken.push_back(takeElement(style.pool().quota()));
    style.setMode(kShowCurrent);
    SongInfoEntry* entry = style.as<GlyphClass>()->entries;
    const std::vector<SceneNode*> groups = childrenOf(entry->root);
    ASSERT_EQ(groups.size(), 1u);  // the title only
    EXPECT_EQ(static_cast<int32_t>(childrenOf(groups[0]).size()), c.children);
    EXPECT_FLOAT_EQ(groups[0]->x, -static_cast<float>(c.glyphs) * 0.5f * 3.1f);
    EXPECT_FLOAT_EQ(groups[0]->y, -21.3f);
    EXPECT_FLOAT_EQ(groups[0]->scale, 3.1f);
    EXPECT_EQ(style.pool().quota()->remaining, 0);
    style.setMode(kLetLeave);
    EXPECT_GT(style.stepUntil([&] { return style.as<GlyphClass>()->entries == nullptr; }), 0);
    for (void* element : taken) returnElement(style.pool().quota(), element);
    EXPECT_TRUE(style.pool().full());
  }
}

// ---- Styles 5, 6 and 7 ----

struct FlightCase {
  const char* name;
  ClassGetter getter;
  float z;  // half-way through the entrance
  float y;
  double turns;  // angleX and angleZ
  float scale;
};
const FlightCase kFlights[] = {
    {"style 5", songInfoStyle5Class, -12.5f, 6.25f, 0.3125, 1.0f},
    {"style 6", songInfoStyle6Class, 12.5f, -3.125f, -0.3125, 1.0f},
    {"style 7", songInfoStyle7Class, -12.5f, 2.375f, 0.0, 2.25f},
};

class FlyingStyleTest : public PerspectiveStyleTest {
 protected:
  TestGlyphSource glyphs_{boxGlyphHost()};
};

// Half-way through the entrance each style has its own depth, height, tumble and size; half-way
// through the exit every style's glyph is 12.5 units away from the viewer, upright at size 1.
TEST_F(FlyingStyleTest, HalfWayInAndOutTheGlyphsAreWhereTheirFlightsPutThem) {
  song("A");
  for (const FlightCase& c : kFlights) {
    SCOPED_TRACE(c.name);
    ClassInstance style(c.getter(), ctx());
    style.setMode(kShowCurrent);
    auto* s = style.as<GlyphClass>();
    EXPECT_EQ(s->view->projectionDistance, 100.0f);
    EXPECT_EQ(s->view->camera[2], -1000.0f);
    EXPECT_EQ(s->entries->root->scale, 10.0f);
    GlyphAnimator* a = titleRecords(s->entries, kGlyphLineMarker)[0];
    EXPECT_EQ(a->node->transformKind, kTransformRotateZYX);
    EXPECT_EQ(a->shape.shapeFlags, kShapeAdditive | kShapeTwoSided | kShapeFilledOutline);
    a->t = 0.5f;
    style.prepareFrame();
    EXPECT_EQ(a->node->z, c.z);
    EXPECT_FLOAT_EQ(a->node->y, c.y);
    EXPECT_EQ(a->node->angleX, turnsToAngleWrapped(static_cast<float>(c.turns)));
    EXPECT_EQ(a->node->angleZ, a->node->angleX);
    EXPECT_NEAR(turnsOf(a->node->angleX), c.turns, 1e-9);
    EXPECT_FLOAT_EQ(a->node->scale, c.scale);
    EXPECT_FLOAT_EQ(a->node->opacity, 0.4f);

    a->state = kGlyphExit;
    style.prepareFrame();
    EXPECT_EQ(a->node->z, 12.5f);
    EXPECT_EQ(a->node->y, 0.0f);
    EXPECT_EQ(a->node->angleX, 0u);
    EXPECT_EQ(a->node->scale, 1.0f);
    EXPECT_FLOAT_EQ(a->node->opacity, 0.4f);

    // A new song sends the entry off at -0.0125 a tick, a dismissal at -0.00625.
    style.setMode(kShowCurrent);
    EXPECT_EQ(s->entries->next->rate, -0.0125f);
    style.setMode(kLetLeave);
    EXPECT_EQ(s->entries->rate, -0.00625f);
  }
}

// Every state after the entrance writes what the entrance moved: a frame that follows a run of
// ticks without frames shows the glyph in its plane (or on its way out) upright at size 1, not as
// the last entering frame left it (style 7 at six times its size).
TEST_F(FlyingStyleTest, AFrameAfterManyTicksWithoutFramesShowsNothingLeftFromTheEntrance) {
  song("AB");
  struct Gap {
    const char* what;
    int32_t ticks;       // without a frame, after one while the glyphs wait to come in
    bool leave;          // a leave request after 300 ticks, then `ticks` more
    int32_t firstState;  // of the first glyph at the second frame
    float firstZ;
  };
  const Gap gaps[] = {
      {"settling", 120, false, kGlyphSettle, 0.0f},
      {"leaving", 41, true, kGlyphExit, 12.5f},
  };
  for (const FlightCase& c : kFlights) {
    for (const Gap& gap : gaps) {
      SCOPED_TRACE(std::string(c.name) + " " + gap.what);
      ClassInstance style(c.getter(), ctx());
      style.setMode(kShowCurrent);
      const std::vector<GlyphAnimator*> title = titleRecords(style.as<GlyphClass>()->entries, kGlyphLineMarker);
      ASSERT_EQ(title.size(), 2u);
      style.prepareFrame();  // both at the start of their flight
      EXPECT_EQ(title[1]->node->z, c.z < 0.0f ? -50.0f : 50.0f);
      if (gap.leave) {
        style.step(300);
        style.setMode(kLetLeave);
      }
      style.step(gap.ticks);
      style.prepareFrame();
      EXPECT_EQ(title[0]->state, gap.firstState);
      EXPECT_NEAR(title[0]->node->z, gap.firstZ, 1e-4f);
      for (GlyphAnimator* a : title) {
        EXPECT_EQ(a->node->y, 0.0f);
        EXPECT_EQ(a->node->angleX, 0u);
        EXPECT_EQ(a->node->angleZ, 0u);
        EXPECT_EQ(a->node->scale, 1.0f);
      }
    }
  }
}

TEST_F(FlyingStyleTest, TheyTakeTheirStatesInTheirTicks) {
  song("AB", "C");
  for (const FlightCase& c : kFlights) {
    SCOPED_TRACE(c.name);
    ClassInstance style(c.getter(), ctx());
    style.setMode(kShowCurrent);
    SongInfoEntry* entry = style.as<GlyphClass>()->entries;
    GlyphAnimator* first = titleRecords(entry, kGlyphLineMarker)[0];
    GlyphAnimator* subtitle = firstInState(entry, kGlyphLineFadeIn);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(style.stepUntil([&] { return subtitle->t > 0.0f; }), 60);
    EXPECT_EQ(first->state, kGlyphEntering);
    EXPECT_EQ(style.stepUntil([&] { return first->state == kGlyphFlash; }), 1);  // 1/60, 61 times
    EXPECT_EQ(style.stepUntil([&] { return first->state == kGlyphSettle; }), 22);
    EXPECT_EQ(style.stepUntil([&] { return subtitle->state == kGlyphLineShown; }), 140 - 83);
    EXPECT_EQ(style.stepUntil([&] { return first->state == kGlyphHold; }), 185 - 140);
  }
}

// A title glyph at depth z lies at 31 z in the view: at the start of the entrance of styles 5 and
// 7 (z = -50, and still at z = -40.5) it is behind the camera and draws nothing; style 6's comes
// from far behind the glyphs' plane and is drawn, and so are styles 5 and 7 half-way in.
TEST_F(FlyingStyleTest, NothingIsDrawnBehindTheCamera) {
  struct Case {
    const char* name;
    ClassGetter getter;
    float t;
    uint64_t hash;  // kBlackPicture: nothing drawn
  };
  const Case cases[] = {
      {"style5-0.1", songInfoStyle5Class, 0.1f, kBlackPicture},  // z = -40.5: 1.0125 turns, facing
      {"style7-start", songInfoStyle7Class, 0.0f, kBlackPicture},
      {"style7-0.1", songInfoStyle7Class, 0.1f, kBlackPicture},
      {"style6-0.1", songInfoStyle6Class, 0.1f, 0xeecc76b7395c310aull},  // z = +40.5, far off and small
      {"style5-half-way", songInfoStyle5Class, 0.5f, 0x1dca93424c712df8ull},
      {"style7-half-way", songInfoStyle7Class, 0.5f, 0x352d322350ae44b1ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRun run(nightTitleRow(c.name, c.getter));
    ASSERT_TRUE(run.created());
    run.setMode(kShowCurrent);
    const std::vector<GlyphAnimator*> title = titleRecords(run.instance().as<GlyphClass>()->entries, kGlyphLineMarker);
    ASSERT_EQ(title.size(), 5u);
    for (GlyphAnimator* a : title) a->t = c.t;
    run.prepareFrame();
    for (GlyphAnimator* a : title) a->node->opacity = 0.8f;  // visible wherever they are
    run.draw(0);
    if (c.hash == kBlackPicture) {
      run.expectPicture(kBlackPicture, -1, 1, c.name);
    } else {
      run.expectPicture(c.hash, 5, kPixels, c.name);
    }
  }
}

}  // namespace
}  // namespace mb::test
