// What the glyph-entry classes share, run through the song-information styles with a font of
// empty outlines: timings, the leave order of the title glyphs, the line walk, running out of
// pool elements and memory, and frames that fall far apart.
#include "visuals/common/glyph_animation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/class_modes.h"
#include "engine/context.h"
#include "tests/test_support.h"
#include "tests/visuals/glyph_entry_support.h"
#include "tests/visuals/test_glyph_source.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/song_info_style0.h"
#include "visuals/common/song_info_style1.h"
#include "visuals/common/song_info_style1_internal.h"
#include "visuals/common/song_info_style2.h"
#include "visuals/common/song_info_style2_internal.h"
#include "visuals/common/song_info_style3.h"
#include "visuals/common/song_info_style4.h"
#include "visuals/common/song_info_style5.h"
#include "visuals/common/song_info_style6.h"
#include "visuals/common/song_info_style7.h"
#include "visuals/common/song_info_style8.h"

namespace mb::test {
namespace {

using ClassGetter = const VisualClass* (*)();

// The title glyphs' animators in arrival order: the records between the title's marker and the
// next line's.
std::vector<GlyphAnimator*> titleGlyphs(const SongInfoEntry* entry) {
  std::vector<GlyphAnimator*> title;
  for (GlyphAnimator* a : animatorsOf(entry)) {
    if (a->state == kGlyphLineMarker) break;
    if (a->state != kGlyphTitleMarker) title.push_back(a);
  }
  return title;
}

// The first glyph of the other lines.
GlyphAnimator* lineGlyph(const SongInfoEntry* entry) {
  for (GlyphAnimator* a : animatorsOf(entry))
    if (a->state == kGlyphLineFadeIn) return a;
  return nullptr;
}

class GlyphEntryTest : public ::testing::Test {
 protected:
  EngineContext* ctx() { return context_.get(); }
  void song(const char* title, const char* artist = "", const char* album = "") {
    setTestSong(ctx(), title, artist, album);
  }
  TestGlyphSource glyphs_{boxGlyphHost()};
  std::unique_ptr<EngineContext> context_ = contextWithSettledColours(0);
};

// ---- Timings ----

// Every rate sum is a 32-bit float stored after each addition: a state ends on the tick whose sum
// reaches 1.0 (t) or drops to 0 (level).
TEST_F(GlyphEntryTest, AnimatedStylesTakeTheirStatesInTheirTicks) {
  struct Case {
    const char* name;
    ClassGetter getter;
    int32_t flashFrom, settleFrom, holdFrom;  // the first title glyph, ticks after setMode 0
    int32_t lineFrom, lineShownFrom;          // a subtitle glyph: its first step of t, and shown
  };
  const Case cases[] = {
      {"style 1", songInfoStyle1Class, 101, 115, 166, 80, 160},  // 0.01, 1/14, 0.02; line delay 80
      {"style 2", songInfoStyle2Class, 61, 83, 185, 60, 140},    // 1/60, 1/22, 1/101.2; line delay 60
  };
  song("AB", "C");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassInstance style(c.getter(), ctx());
    style.setMode(kShowCurrent);
    auto* s = style.as<GlyphClass>();
    GlyphAnimator* first = titleGlyphs(s->entries)[0];
    EXPECT_EQ(style.stepUntil([&] { return first->state == kGlyphFlash; }), c.flashFrom);
    EXPECT_EQ(style.stepUntil([&] { return first->state == kGlyphSettle; }), c.settleFrom - c.flashFrom);
    EXPECT_EQ(style.stepUntil([&] { return first->state == kGlyphHold; }), c.holdFrom - c.settleFrom);

    ClassInstance again(c.getter(), ctx());
    again.setMode(kShowCurrent);
    GlyphAnimator* subtitle = lineGlyph(again.as<GlyphClass>()->entries);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(again.stepUntil([&] { return subtitle->t > 0.0f; }), c.lineFrom);
    EXPECT_EQ(again.stepUntil([&] { return subtitle->state == kGlyphLineShown; }), c.lineShownFrom - c.lineFrom);
  }
}

TEST_F(GlyphEntryTest, FadingStylesComeInAndLeaveInTheirTicks) {
  struct Case {
    const char* name;
    ClassGetter getter;
    int32_t inTicks;      // until level 1.0
    int32_t outTicks[2];  // from 1.0 until freed, for setMode 0 (a new song) and setMode 1
  };
  const Case cases[] = {
      {"style 0", songInfoStyle0Class, 201, {81, 160}},  // +0.005; -0.0125, -0.00625
      {"style 3", songInfoStyle3Class, 320, {81, 81}},   // +0.003125; -0.0125 for both codes
      {"style 8", songInfoStyle8Class, 160, {81, 160}},  // +0.00625
  };
  song("AB", "C", "D");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t mode : {kShowCurrent, kLetLeave}) {
      ClassInstance style(c.getter(), ctx());
      auto* s = style.as<GlyphClass>();
      style.setMode(kShowCurrent);
      SongInfoEntry* entry = s->entries;
      EXPECT_EQ(style.stepUntil([&] { return entry->level == 1.0f; }), c.inTicks);
      EXPECT_EQ(entry->rate, 0.0f);
      style.step(50);
      EXPECT_EQ(entry->level, 1.0f);  // and stays there
      style.setMode(mode);
      EXPECT_EQ(style.stepUntil([&] { return entryCount(s) == (mode == kShowCurrent ? 1 : 0); }), c.outTicks[mode]);
    }
  }
}

// Title glyph i waits 6 i ticks, i counting only the glyphs with an outline before it: its t first
// moves on tick 6 i (the first glyph's on tick 1), and it counts only after that.
TEST_F(GlyphEntryTest, TitleGlyphIWaitsSixTicksPerGlyphWithAnOutlineBeforeIt) {
  struct Case {
    const char* name;
    ClassGetter getter;
  };
  const Case cases[] = {
      {"style 1", songInfoStyle1Class}, {"style 2", songInfoStyle2Class}, {"style 5", songInfoStyle5Class},
      {"style 6", songInfoStyle6Class}, {"style 7", songInfoStyle7Class},
  };
  song("A?BC");  // '?' has no outline
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassInstance style(c.getter(), ctx());
    style.setMode(kShowCurrent);
    const std::vector<GlyphAnimator*> title = titleGlyphs(style.as<GlyphClass>()->entries);
    ASSERT_EQ(title.size(), 3u);
    std::vector<int32_t> firstMove(title.size(), 0);
    for (int32_t tick = 1; tick <= 20; ++tick) {
      style.step();
      for (size_t i = 0; i < title.size(); ++i)
        if (firstMove[i] == 0 && title[i]->t > 0.0f) firstMove[i] = tick;
      if (tick == 6) {
        EXPECT_EQ(title[1]->count, 0);
      }
      if (tick == 7) {
        EXPECT_EQ(title[1]->count, 1);
      }
    }
    EXPECT_EQ(firstMove, (std::vector<int32_t>{1, 6, 12}));
  }
}

// ---- The leave order ----

class LeaveOrderTest : public GlyphEntryTest {
 protected:
  void SetUp() override {
    song("WXYZ", "sub");
    style_.setMode(kShowCurrent);
    entry_ = style_.as<GlyphClass>()->entries;
    title_ = titleGlyphs(entry_);
    ASSERT_EQ(title_.size(), 4u);
    ASSERT_EQ(entry_->reference, title_[0]);
  }
  // The tick on which each title glyph starts to leave, counted from now (0: it is leaving
  // already; -1: not while the entry lives).
  std::vector<int32_t> leaveTicks() {
    std::vector<int32_t> at(title_.size(), -1);
    for (size_t i = 0; i < title_.size(); ++i)
      if (title_[i]->state >= kGlyphExit) at[i] = 0;
    for (int32_t tick = 1; tick <= 300 && entry_ == style_.as<GlyphClass>()->entries; ++tick) {
      style_.step();
      for (size_t i = 0; i < title_.size(); ++i)
        if (at[i] < 0 && title_[i]->state >= kGlyphExit) at[i] = tick;
    }
    return at;
  }

  ClassInstance style_{songInfoStyle2Class(), ctx()};
  SongInfoEntry* entry_ = nullptr;
  std::vector<GlyphAnimator*> title_;
};

TEST_F(LeaveOrderTest, WhileTheTitleHoldsTheGlyphsLeaveInArrivalOrderSixTicksApart) {
  style_.step(300);
  ASSERT_EQ(title_[3]->state, kGlyphHold);
  style_.setMode(kLetLeave);
  EXPECT_EQ(entry_->exitCount, title_[0]->count);
  EXPECT_EQ(leaveTicks(), (std::vector<int32_t>{1, 6, 12, 18}));
}

TEST_F(LeaveOrderTest, WhileTheTitleEntersTheReferenceLeavesAsSoonAsItHasSettled) {
  style_.step(100);
  ASSERT_EQ(title_[0]->state, kGlyphSettle);
  style_.setMode(kLetLeave);
  EXPECT_EQ(entry_->exitCount, kExitPending);
  // The reference settles on tick 185 after the build and leaves on it at once.
  style_.step(84);
  EXPECT_EQ(title_[0]->state, kGlyphSettle);
  style_.step();
  EXPECT_EQ(title_[0]->state, kGlyphExit);
  EXPECT_EQ(entry_->exitCount, 185);
  // Its exit starts from the beginning, at full opacity, not from where the settle ended.
  style_.prepareFrame();
  EXPECT_EQ(title_[0]->node->opacity, 0.8f);
  // The others follow 6 ticks apart: glyph i's count lags the reference's by 6 i.
  EXPECT_EQ(leaveTicks(), (std::vector<int32_t>{0, 6, 12, 18}));
}

TEST_F(LeaveOrderTest, ASecondRequestAfterTheReferenceLeftLeavesTheHoldingGlyphsInPlace) {
  style_.step(300);
  style_.setMode(kLetLeave);
  style_.step(10);
  ASSERT_EQ(title_[0]->state, kGlyphExit);
  style_.setMode(kLetLeave);
  EXPECT_EQ(entry_->exitCount, kExitPending);
  // The second glyph left before the second request; the others hold until the entry is freed.
  EXPECT_EQ(leaveTicks(), (std::vector<int32_t>{0, 0, -1, -1}));
}

TEST_F(GlyphEntryTest, ASongWithoutTextsGivesThreeEmptyLinesAndNoExitCount) {
  song("", "", "");
  ClassInstance style(songInfoStyle1Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<GlyphClass>()->entries;
  ASSERT_NE(entry->root, nullptr);
  EXPECT_EQ(childCount(entry->root), 3);
  for (const SceneNode* group = entry->root->firstChild; group; group = group->next) EXPECT_EQ(childCount(group), 0);
  EXPECT_EQ(entry->reference, nullptr);
  style.setMode(kLetLeave);
  EXPECT_EQ(entry->exitCount, kNoExit);
}

TEST_F(GlyphEntryTest, TwoShowsInOneTickDrawBothWhileTheFirstLeaves) {
  song("AB");
  ClassInstance style(songInfoStyle2Class(), ctx());
  style.setMode(kShowCurrent);
  style.setMode(kShowCurrent);
  auto* s = style.as<GlyphClass>();
  ASSERT_EQ(entryCount(s), 2);
  EXPECT_EQ(s->entries->state, kEntryShown);
  EXPECT_EQ(s->entries->next->state, kEntryLeaving);
  EXPECT_EQ(s->entries->next->rate, -0.0125f);
  EXPECT_EQ(s->view->roots, s->entries->root);
  EXPECT_EQ(s->view->roots->next, s->entries->next->root);
  style.step(81);
  EXPECT_EQ(entryCount(s), 1);
}

// ---- The line walk ----

// A Shift-JIS lead byte takes the byte after it; half-width katakana and other bytes above 0x80
// stand alone, and a lead byte before the NUL is looked up by itself.
TEST_F(GlyphEntryTest, TheTitleIsWalkedAsShiftJisCharacters) {
  struct Case {
    const char* title;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"\x83\x49\x83\x76", {"\x83\x49", "\x83\x76"}},  // two katakana; the trail bytes are 'I' and 'v'
      {"\xB1"
       "A",
       {"\xB1", "A"}},                                 // a half-width katakana, then A
      {"\xE0\x40\xFC\x4B", {"\xE0\x40", "\xFC\x4B"}},  // the upper lead-byte range
      {"\x80\xA0\xFD", {"\x80", "\xA0", "\xFD"}},      // bytes that lead nothing
      {"\x82", {"\x82"}},                              // a lead byte before the NUL
      {"A\x9F", {"A", "\x9F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked.size());
    song(c.title);
    ClassInstance style(songInfoStyle2Class(), ctx());
    askedGlyphs().clear();
    style.setMode(kShowCurrent);
    EXPECT_EQ(askedGlyphs(), c.asked);
    EXPECT_EQ(titleGlyphs(style.as<GlyphClass>()->entries).size(), c.asked.size());
  }
}

// A character without an outline builds nothing and takes no room: the line is centred on what
// it has.
TEST_F(GlyphEntryTest, ACharacterWithoutAnOutlineTakesNoRoom) {
  song("A?W");
  ClassInstance style(songInfoStyle0Class(), ctx());
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<GlyphClass>()->entries;
  SceneNode* title = entry->root->firstChild->next->next;  // the first line's group is the last child
  ASSERT_EQ(childCount(title), 2);
  EXPECT_EQ(title->firstChild->x, 1.0f);  // W, after A
  EXPECT_EQ(title->firstChild->next->x, 0.0f);
  EXPECT_FLOAT_EQ(title->x, -3.0f * 0.5f * 3.1f);
  EXPECT_FLOAT_EQ(title->y, -21.3f);
  EXPECT_FLOAT_EQ(title->scale, 3.1f);
}

// ---- Running out ----

// A title longer than the quota: the build stops inside it, the title is still centred and
// scaled, and freeing the entry gives the quota back whole.
TEST_F(GlyphEntryTest, AnEntryCutShortByTheQuotaIsPlacedAndFreedWhole) {
  struct Case {
    const char* name;
    ClassGetter getter;
    int32_t glyphs;    // title glyphs with a record: the line's width
    int32_t children;  // title group children
  };
  const Case cases[] = {
      {"style 0", songInfoStyle0Class, 248, 248},  // 500 = entry, root, holder, group, 2 per glyph
      // 500 = 4 + 165 glyphs of 3 (animator, glyph node, glow node) + the animator of a 166th
      {"style 1", songInfoStyle1Class, 166, 330},
      {"style 2", songInfoStyle2Class, 248, 248},
      {"style 5", songInfoStyle5Class, 248, 248},
      {"style 6", songInfoStyle6Class, 248, 248},
      {"style 7", songInfoStyle7Class, 248, 248},
  };
  const std::string longTitle(255, 'A');
  song(longTitle.c_str(), "subtitle", "album");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassInstance style(c.getter(), ctx());
    style.setMode(kShowCurrent);
    SongInfoEntry* entry = style.as<GlyphClass>()->entries;
    ASSERT_EQ(childCount(entry->root), 1);  // the title only
    SceneNode* title = entry->root->firstChild;
    EXPECT_EQ(childCount(title), c.children);
    EXPECT_FLOAT_EQ(title->x, -static_cast<float>(c.glyphs) * 0.5f * 3.1f);
    EXPECT_FLOAT_EQ(title->y, -21.3f);
    EXPECT_FLOAT_EQ(title->scale, 3.1f);
    EXPECT_EQ(style.pool().quota()->remaining, 0);
    style.step(50);
    style.prepareFrame();
    style.setMode(kLetLeave);
    EXPECT_GT(style.stepUntil([&] { return style.as<GlyphClass>()->entries == nullptr; }), 0);
    EXPECT_TRUE(style.pool().full());
  }
}

// Pool elements come back as their last user left them: a record taken again has every field set.
TEST_F(GlyphEntryTest, ElementsTakenAgainCarryNothingFromTheirLastUse) {
  const std::string longTitle(255, 'A');
  song(longTitle.c_str(), "sub");
  ClassInstance style(songInfoStyle1Class(), ctx());
  TestElementPool& pool = style.pool();
  for (int32_t i = 0; i < kSongInfoStyle1Elements; ++i)  // everything but the free list's link
    std::memset(static_cast<unsigned char*>(pool.element(i)) + sizeof(void*), 0xA5, kGlyphElementSize - sizeof(void*));
  style.setMode(kShowCurrent);
  SongInfoEntry* entry = style.as<GlyphClass>()->entries;
  const std::vector<GlyphAnimator*> made = animatorsOf(entry);
  ASSERT_EQ(made[0]->state, kGlyphTitleMarker);
  EXPECT_EQ(made[0]->glowNode, nullptr);
  EXPECT_EQ(made[0]->count, 0);
  EXPECT_EQ(made[0]->delay, 0);
  std::vector<GlyphAnimator*> title = titleGlyphs(entry);
  ASSERT_EQ(title.size(), 166u);
  for (GlyphAnimator* a : title) {
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(a->t, 0.0f);
    if (a == title.back()) continue;
    ASSERT_NE(a->node, nullptr);
    EXPECT_EQ(a->node->opacity, 1.0f);
    EXPECT_EQ(a->node->firstChild, nullptr);
    EXPECT_NE(a->glowNode, nullptr);
  }
  // The last title glyph got its animator but no element was left for its nodes.
  EXPECT_EQ(title.back()->node, nullptr);
  EXPECT_EQ(title.back()->glowNode, nullptr);
  style.step(400);
  style.prepareFrame();
  style.destroy();
  EXPECT_TRUE(pool.full());
}

// Without a container for the song's outlines the entry stays empty: it builds nothing, and it
// leaves and is freed like any other.
TEST_F(GlyphEntryTest, WithoutAnEntryContainerNothingIsBuilt) {
  song("AB", "C", "D");
  ClassInstance style(songInfoStyle2Class(), ctx());
  CountingAllocator blocks;
  blocks.failAt(blocks.allocations() + 1);
  style.setMode(kShowCurrent);
  auto* s = style.as<GlyphClass>();
  ASSERT_NE(s->entries, nullptr);
  EXPECT_EQ(s->entries->root, nullptr);
  EXPECT_EQ(s->entries->container, nullptr);
  EXPECT_EQ(s->entries->animators, nullptr);
  EXPECT_EQ(s->view->roots, nullptr);
  EXPECT_EQ(style.pool().quota()->remaining, kSongInfoStyle2Elements - 1);
  style.prepareFrame();
  style.setMode(kShowCurrent);  // the next song builds in full
  EXPECT_NE(s->entries->root, nullptr);
  style.step(100);
  EXPECT_EQ(entryCount(s), 1);
  style.setMode(kFreeAll);
  EXPECT_TRUE(style.pool().full());
  EXPECT_EQ(blocks.live(), 0);
}

// A hundred songs one after another hold no more than one: the pool and the allocation blocks
// come back to where they started.
TEST_F(GlyphEntryTest, MemoryStaysFlatOverAHundredSongs) {
  const ClassGetter styles[] = {songInfoStyle0Class, songInfoStyle1Class, songInfoStyle2Class,
                                songInfoStyle3Class, songInfoStyle4Class, songInfoStyle5Class,
                                songInfoStyle6Class, songInfoStyle7Class, songInfoStyle8Class};
  const char* titles[] = {"First Song", "Second", "A Third Song Title"};
  for (ClassGetter getter : styles) {
    ClassInstance style(getter(), ctx());
    CountingAllocator blocks;
    const int32_t freeAtStart = style.pool().freeElements();
    for (int32_t k = 0; k < 100; ++k) {
      song(titles[k % 3], "Artist", "Album");
      style.setMode(kShowCurrent);
      style.step(25);
      style.prepareFrame();
    }
    style.setMode(kLetLeave);
    style.step(400);
    EXPECT_EQ(style.as<GlyphClass>()->entries, nullptr);
    EXPECT_EQ(style.pool().freeElements(), freeAtStart);
    EXPECT_TRUE(style.pool().full());
    EXPECT_EQ(blocks.live(), 0);
  }
}

// ---- Frames far apart ----

// A glyph whose whole exit falls between two frames is not left at the opacity of the frame
// before: once gone it is drawn at 0.
TEST_F(GlyphEntryTest, GlyphsThatLeftBetweenTwoFramesAreNotDrawn) {
  song("WXYZ", "sub");
  for (ClassGetter getter :
       {songInfoStyle1Class, songInfoStyle2Class, songInfoStyle5Class, songInfoStyle6Class, songInfoStyle7Class}) {
    ClassInstance style(getter(), ctx());
    style.setMode(kShowCurrent);
    style.step(300);
    style.prepareFrame();
    SongInfoEntry* entry = style.as<GlyphClass>()->entries;
    const std::vector<GlyphAnimator*> title = titleGlyphs(entry);
    EXPECT_FLOAT_EQ(title[0]->node->opacity, 0.8f);
    style.setMode(kLetLeave);
    style.step(120);  // no frame: the title has gone, the entry is still fading
    ASSERT_EQ(style.as<GlyphClass>()->entries, entry);
    style.prepareFrame();
    for (GlyphAnimator* a : title) {
      EXPECT_EQ(a->state, kGlyphGone);
      EXPECT_EQ(a->node->opacity, 0.0f);
      if (a->glowNode) {
        EXPECT_EQ(a->glowNode->opacity, 0.0f);
      }
    }
  }
}

}  // namespace
}  // namespace mb::test
