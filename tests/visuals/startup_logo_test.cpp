// The start-up logo: a run's timeline, its elements and the quota of two runs, a run replaced by a
// newer one, the glow dots, names and logotypes with characters that have no glyph, runs cut short
// by the quota, glyphs past their exit, pictures of two editions, and the logo layer of a running
// engine.
#include "visuals/common/startup_logo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/element_pool.h"
#include "base/text.h"
#include "engine/class_modes.h"
#include "engine/context.h"
#include "engine/layers.h"
#include "render/outline.h"
#include "render/outline_library.h"
#include "tests/visuals/running_engine.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/startup_logo_internal.h"

namespace mb::test {
namespace {

constexpr int32_t kLogotypeGlyphs = 10;

// The records of a run in the order they were made: the logotype's marker and glyphs, the name's
// marker and letters, then the bar.
struct RunParts {
  SceneNode* logotype = nullptr;  // the groups
  SceneNode* name = nullptr;
  std::vector<GlyphAnimator*> glyphs;
  std::vector<GlyphAnimator*> letters;
  GlyphAnimator* bar = nullptr;
};

RunParts partsOf(const StartupLogo* s, const LogoEntry* run) {
  std::vector<GlyphAnimator*> made;
  for (GlyphAnimator* a = run->animators; a; a = a->next) made.insert(made.begin(), a);
  RunParts parts;
  for (GlyphAnimator* a : made) {
    if (a->state == kGlyphTitleMarker) {
      parts.logotype = a->node;
    } else if (a->state == kGlyphLineMarker) {
      parts.name = a->node;
    } else if (!parts.name) {
      parts.glyphs.push_back(a);
    } else if (a->node && a->node->shape == s->separatorShape) {
      parts.bar = a;
    } else {
      parts.letters.push_back(a);
    }
  }
  return parts;
}

int32_t runCount(const StartupLogo* s) {
  int32_t n = 0;
  for (const LogoEntry* e = s->entries; e; e = e->next) ++n;
  return n;
}

float advanceOf(const char* letters) {
  float sum = 0.0f;
  for (const char* c = letters; *c; ++c) sum += getOutlineRowEntry(1, *c - 'a')->advance;
  return sum;
}

class StartupLogoTest : public ::testing::Test {
 protected:
  EngineContext* ctx() { return context_.get(); }
  StartupLogo* logoOf(ClassInstance& logo) { return logo.as<StartupLogo>(); }
  static int32_t used(ClassInstance& logo) { return kStartupLogoElements - logo.pool().quota()->remaining; }
  std::unique_ptr<EngineContext> context_ = contextWithSettledColours(0);
};

// ---- Timeline ----

// Ticks counted from the first after setMode 0. Glyph i waits 6i ticks and then slides for 61,
// flashes for 14 and settles for 26; the name and the bar fade in from tick 60 to tick 140.
TEST_F(StartupLogoTest, ARunTakesItsStatesOnItsTicks) {
  ClassInstance logo(startupLogoClass(), ctx());
  logo.setMode(kShowCurrent);
  StartupLogo* s = logoOf(logo);
  const RunParts run = partsOf(s, s->entries);
  ASSERT_EQ(run.glyphs.size(), 10u);
  ASSERT_NE(run.bar, nullptr);

  constexpr int32_t kTicks = 160;
  struct Seen {
    int32_t moving = 0, flash = 0, settle = 0, hold = 0;
  };
  std::vector<Seen> seen(run.glyphs.size());
  int32_t barFrom = 0, barShown = 0;
  auto note = [](int32_t* at, bool now, int32_t tick) {
    if (now && *at == 0) *at = tick;
  };
  for (int32_t tick = 1; tick <= kTicks; ++tick) {
    logo.step();
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
      const GlyphAnimator* a = run.glyphs[i];
      note(&seen[i].moving, a->t > 0.0f || a->state != kGlyphEntering, tick);
      note(&seen[i].flash, a->state == kGlyphFlash, tick);
      note(&seen[i].settle, a->state == kGlyphSettle, tick);
      note(&seen[i].hold, a->state == kGlyphHold, tick);
    }
    note(&barFrom, run.bar->t > 0.0f, tick);
    note(&barShown, run.bar->state == kGlyphLineShown, tick);
    for (const GlyphAnimator* letter : run.letters) {
      EXPECT_EQ(letter->t, run.bar->t) << tick;
      EXPECT_EQ(letter->state, run.bar->state) << tick;
    }
    if (tick == 139 || tick == 140) {
      logo.prepareFrame();
      EXPECT_EQ(run.bar->node->opacity == 0.5f, tick == 140);
      EXPECT_EQ(run.letters[0]->node->opacity == 0.5f, tick == 140);
    }
  }
  struct Case {
    int32_t glyph, moving, flash, settle, hold;
  };
  const Case cases[] = {{0, 1, 61, 75, 101}, {1, 6, 66, 80, 106}, {5, 30, 90, 104, 130}, {9, 54, 114, 128, 154}};
  for (const Case& c : cases) {
    SCOPED_TRACE("glyph " + std::to_string(c.glyph));
    EXPECT_EQ(seen[c.glyph].moving, c.moving);
    EXPECT_EQ(seen[c.glyph].flash, c.flash);
    EXPECT_EQ(seen[c.glyph].settle, c.settle);
    EXPECT_EQ(seen[c.glyph].hold, c.hold);
  }
  for (size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i].hold - seen[i - 1].hold, 6) << i;
  EXPECT_EQ(barFrom, 60);
  EXPECT_EQ(barShown, 140);
}

// ---- Elements ----

TEST_F(StartupLogoTest, ARunTakes38ElementsAndTwoForEachLetterOfTheName) {
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    EditionScope scope(edition);
    ClassInstance logo(startupLogoClass(), ctx());
    logo.setMode(kShowCurrent);
    EXPECT_EQ(used(logo), 38 + 2 * textLength(editionName())) << editionName();
    const RunParts run = partsOf(logoOf(logo), logoOf(logo)->entries);
    EXPECT_EQ(run.letters.size(), static_cast<size_t>(textLength(editionName()))) << editionName();
  }
  struct Case {
    const char* name;
    int32_t elements;
  };
  const Case cases[] = {{"", 38}, {"a-b c", 44}, {"ABC123", 38}, {nullptr, 38}};
  for (const Case& c : cases) {
    ClassInstance logo(startupLogoClass(), ctx());
    LogoText text = builtInLogoText();
    text.name = c.name;
    buildLogoRun(logoOf(logo), text);
    EXPECT_EQ(used(logo), c.elements) << (c.name ? c.name : "null");
  }
}

// Two runs of a six-letter name fill the quota: a third builds nothing. With a five-letter name
// 4 elements are left, for the third run's entry, root and logotype group. The leaving runs are
// freed on the 81st tick and give their elements back.
TEST_F(StartupLogoTest, TheQuotaHoldsTwoRunsAndAThirdWaitsForTheirElements) {
  struct Case {
    int32_t edition;
    int32_t thirdElements;
  };
  for (const Case& c : {Case{0, 0}, Case{4, 4}}) {
    EditionScope scope(c.edition);
    SCOPED_TRACE(editionName());
    ClassInstance logo(startupLogoClass(), ctx());
    StartupLogo* s = logoOf(logo);
    logo.setMode(kShowCurrent);
    logo.setMode(kShowCurrent);
    EXPECT_EQ(used(logo), 100 - c.thirdElements);
    logo.setMode(kShowCurrent);
    EXPECT_EQ(used(logo), 100);
    EXPECT_EQ(runCount(s), c.thirdElements ? 3 : 2);
    if (c.thirdElements) {
      ASSERT_NE(s->entries->root, nullptr);
      const RunParts third = partsOf(s, s->entries);
      EXPECT_NE(third.logotype, nullptr);
      EXPECT_TRUE(third.glyphs.empty());
    }
    logo.step(80);
    EXPECT_EQ(used(logo), 100);
    logo.step();
    EXPECT_EQ(used(logo), c.thirdElements);
    EXPECT_EQ(runCount(s), c.thirdElements ? 1 : 0);
    logo.setMode(kFreeAll);
    EXPECT_TRUE(logo.pool().full());
  }
}

// ---- Runs replaced and dismissed ----

// A new run on a holding one: the old glyphs leave one after another, the first on the next tick
// and glyph i on the 6i-th, while the old run fades from 1.0 to 0 in 81 ticks; the new run comes
// in in the same place.
TEST_F(StartupLogoTest, ANewRunSendsTheOldGlyphsOffSixTicksApartWhileItComesIn) {
  ClassInstance logo(startupLogoClass(), ctx());
  StartupLogo* s = logoOf(logo);
  logo.setMode(kShowCurrent);
  logo.step(160);
  LogoEntry* old = s->entries;
  const RunParts before = partsOf(s, old);
  logo.setMode(kShowCurrent);
  ASSERT_EQ(runCount(s), 2);
  ASSERT_EQ(s->entries->next, old);
  EXPECT_EQ(old->state, kEntryLeaving);
  const RunParts after = partsOf(s, s->entries);
  EXPECT_EQ(after.logotype->x, before.logotype->x);
  EXPECT_EQ(after.name->x, before.name->x);
  ASSERT_EQ(after.glyphs.size(), before.glyphs.size());
  for (size_t i = 0; i < after.glyphs.size(); ++i) EXPECT_EQ(after.glyphs[i]->start, before.glyphs[i]->start) << i;

  std::vector<int32_t> leftAt(before.glyphs.size(), 0);
  for (int32_t tick = 1; tick <= 80; ++tick) {
    logo.step();
    for (size_t i = 0; i < before.glyphs.size(); ++i)
      if (before.glyphs[i]->state == kGlyphExit && leftAt[i] == 0) leftAt[i] = tick;
  }
  for (size_t i = 0; i < leftAt.size(); ++i) EXPECT_EQ(leftAt[i], i == 0 ? 1 : 6 * static_cast<int32_t>(i)) << i;
  EXPECT_GT(old->level, 0.0f);
  EXPECT_EQ(runCount(s), 2);
  logo.step();
  EXPECT_EQ(runCount(s), 1);
  EXPECT_EQ(used(logo), 50);
}

// A glyph that has gone is drawn at opacity 0, whether or not a frame fell inside its exit; the
// name and the bar fade only with the run.
TEST_F(StartupLogoTest, GlyphsPastTheirExitAreNotDrawn) {
  ClassInstance logo(startupLogoClass(), ctx());
  StartupLogo* s = logoOf(logo);
  logo.setMode(kShowCurrent);
  logo.step(160);
  const RunParts run = partsOf(s, s->entries);
  logo.setMode(kLetLeave);
  EXPECT_EQ(s->entries->exitCount, run.glyphs[0]->count);
  logo.step(40);
  logo.prepareFrame();
  const float midExit = run.glyphs[0]->node->opacity;
  EXPECT_GT(midExit, 0.2f);
  EXPECT_LT(midExit, 0.3f);
  // On with no frame until every logotype glyph has gone (the last leaves on tick 54, for 81
  // ticks); the run, leaving at -0.00625, lives for 160.
  logo.step(100);
  ASSERT_EQ(runCount(s), 1);
  logo.prepareFrame();
  for (const GlyphAnimator* a : run.glyphs) {
    EXPECT_EQ(a->state, kGlyphGone);
    EXPECT_EQ(a->node->opacity, 0.0f);
    EXPECT_EQ(a->glowNode->opacity, 0.0f);
  }
  for (const GlyphAnimator* a : run.letters) EXPECT_EQ(a->node->opacity, 0.5f);
  EXPECT_EQ(run.bar->node->opacity, 0.5f);
  EXPECT_NEAR(s->entries->root->opacity, 1.0f - 140 * 0.00625f, 1e-5);
  logo.step(20);
  EXPECT_EQ(runCount(s), 0);
  EXPECT_TRUE(logo.pool().full());
}

// ---- Placement ----

// Glyph i starts 10 logotype units right of its rest, the sum of the advances before it, and the
// logotype is centred at rest; its glow dot stays at the rest centre, a quarter up, and shows only
// while the glyph flashes and settles.
TEST_F(StartupLogoTest, GlyphsSlideInToTheirRestAndTheGlowDotWaitsThere) {
  ClassInstance logo(startupLogoClass(), ctx());
  StartupLogo* s = logoOf(logo);
  logo.setMode(kShowCurrent);
  const RunParts run = partsOf(s, s->entries);
  float rest = 0.0f;
  for (int32_t i = 0; i < kLogotypeGlyphs; ++i) {
    const GlyphAnimator* a = run.glyphs[i];
    const OutlineGeometry* glyph = getOutlineRowEntry(2, i);
    EXPECT_EQ(a->delay, 6 * i);
    EXPECT_EQ(a->start, 10.0f + rest) << i;
    EXPECT_EQ(a->start + a->travel, (10.0f + rest) - 10.0f) << i;
    EXPECT_EQ(a->node->shape->geometry, glyph) << i;
    EXPECT_EQ(a->node->shape->shapeFlags, kShapeAdditive | kShapeFilledOutline);
    EXPECT_EQ(a->glowNode->shape, s->glowShape);
    EXPECT_EQ(a->glowNode->x, a->start + a->travel + glyph->advance * 0.5f) << i;
    EXPECT_EQ(a->glowNode->y, 0.25f);
    rest += glyph->advance;
  }
  EXPECT_EQ(run.logotype->y, 15.0f);
  EXPECT_EQ(run.logotype->scale, 5.0f);
  EXPECT_EQ(run.logotype->x, -((10.0f + rest) - 10.0f) * 0.5f * 5.0f);

  GlyphAnimator* first = run.glyphs[0];
  const float glowX = first->glowNode->x;
  struct Moment {
    int32_t tick;  // after setMode 0
    int32_t state;
    float glow;
  };
  const Moment moments[] = {
      {30, kGlyphEntering, 0.0f}, {68, kGlyphFlash, 0.25f}, {88, kGlyphSettle, 0.25f}, {101, kGlyphHold, 0.0f}};
  int32_t at = 0;
  for (const Moment& m : moments) {
    logo.step(m.tick - at);
    at = m.tick;
    logo.prepareFrame();
    SCOPED_TRACE("tick " + std::to_string(m.tick));
    EXPECT_EQ(first->state, m.state);
    EXPECT_NEAR(first->glowNode->opacity, m.glow, 1e-6);
    EXPECT_EQ(first->glowNode->x, glowX);
    if (m.state == kGlyphEntering) {
      EXPECT_NEAR(first->node->x, 10.0f - 10.0f * 0.75f, 1e-5);  // t = 0.5: three quarters of the way
    } else {
      EXPECT_EQ(first->node->x, first->start + first->travel);
    }
  }
}

// The name's letters a-z stand one after another, centred, with the bar above them; any other
// character is left out without a gap.
TEST_F(StartupLogoTest, ANameShowsItsLettersCentredWithoutGapsForOtherCharacters) {
  const float width = advanceOf("abc");
  for (const char* name : {"abc", "a-b c", "ABabc12",
                           "\x82"
                           "a\xe0"
                           "bc"}) {
    SCOPED_TRACE(name);
    ClassInstance logo(startupLogoClass(), ctx());
    StartupLogo* s = logoOf(logo);
    LogoText text = builtInLogoText();
    text.name = name;
    buildLogoRun(s, text);
    const RunParts run = partsOf(s, s->entries);
    ASSERT_EQ(run.letters.size(), 3u);
    const float xs[3] = {0.0f, advanceOf("a"), advanceOf("ab")};
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ(run.letters[k]->node->x, xs[k]) << k;
      EXPECT_EQ(run.letters[k]->node->shape->geometry, getOutlineRowEntry(1, k)) << k;
      EXPECT_EQ(run.letters[k]->delay, 60);
      EXPECT_EQ(run.letters[k]->state, kGlyphLineFadeIn);
    }
    EXPECT_EQ(run.name->y, 10.0f);
    EXPECT_EQ(run.name->scale, 3.0f);
    EXPECT_EQ(run.name->x, -width * 0.5f * 3.0f);
    ASSERT_NE(run.bar, nullptr);
    EXPECT_EQ(run.bar->node->x, width * 0.5f);
    EXPECT_EQ(run.bar->node->y, 1.0f);
    EXPECT_EQ(run.bar->delay, 60);
  }
}

const OutlineGeometry* logotypeWithoutGlyph3(int32_t index) {
  return index == 3 ? nullptr : getOutlineRowEntry(2, index);
}
const OutlineGeometry* logotypeWithoutGlyph0(int32_t index) {
  return index == 0 ? nullptr : getOutlineRowEntry(2, index);
}

// A missing logotype glyph leaves no gap and does not delay the glyphs after it; the first glyph
// there is is the reference.
TEST_F(StartupLogoTest, AMissingLogotypeGlyphLeavesNoGapAndNoDelay) {
  struct Case {
    const char* what;
    const OutlineGeometry* (*glyph)(int32_t index);
    int32_t missing;
  };
  const Case cases[] = {{"glyph 3", logotypeWithoutGlyph3, 3}, {"glyph 0", logotypeWithoutGlyph0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassInstance logo(startupLogoClass(), ctx());
    StartupLogo* s = logoOf(logo);
    buildLogoRun(s, {kLogotypeGlyphs, c.glyph, "abc"});
    EXPECT_EQ(used(logo), 38 + 6 - 3);
    const RunParts run = partsOf(s, s->entries);
    ASSERT_EQ(run.glyphs.size(), 9u);
    EXPECT_EQ(s->entries->reference, run.glyphs[0]);
    float rest = 0.0f;
    int32_t k = 0;
    for (int32_t i = 0; i < kLogotypeGlyphs; ++i) {
      if (i == c.missing) continue;
      EXPECT_EQ(run.glyphs[k]->delay, 6 * k) << i;
      EXPECT_EQ(run.glyphs[k]->start, 10.0f + rest) << i;
      EXPECT_EQ(run.glyphs[k]->node->shape->geometry, getOutlineRowEntry(2, i)) << i;
      rest += getOutlineRowEntry(2, i)->advance;
      ++k;
    }
    EXPECT_EQ(run.logotype->x, -((10.0f + rest) - 10.0f) * 0.5f * 5.0f);
  }
}

// A run cut short by the quota is shown as far as it was built: the line it stopped in is still
// placed, and a record that got no node draws nothing.
TEST_F(StartupLogoTest, ARunCutShortByTheQuotaIsPlacedAsFarAsItGoes) {
  struct Case {
    const char* what;
    int32_t left;             // elements the quota has
    int32_t glyphs, letters;  // records made (the last of them without a node)
  };
  const Case cases[] = {
      {"in the logotype", 4 + 3 * 3 + 1, 4, 0},  // entry, root, marker, group, 3 glyphs, one animator
      {"in the name", 36 + 2 * 2 + 1, 10, 3},    // the logotype, the name's marker and group, 2 letters and one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassInstance logo(startupLogoClass(), ctx());
    StartupLogo* s = logoOf(logo);
    ElementQuota* quota = logo.pool().quota();
    std::vector<void*> taken;
    while (quota->remaining > c.left) taken.push_back(takeElement(quota));
    buildLogoRun(s, {kLogotypeGlyphs, [](int32_t i) { return getOutlineRowEntry(2, i); }, "abcd"});
    EXPECT_EQ(quota->remaining, 0);
    const RunParts run = partsOf(s, s->entries);
    ASSERT_EQ(static_cast<int32_t>(run.glyphs.size()), c.glyphs);
    ASSERT_EQ(static_cast<int32_t>(run.letters.size()), c.letters);
    EXPECT_EQ(run.bar, nullptr);
    float rest = 0.0f;
    for (int32_t i = 0; i < c.glyphs; ++i) rest += getOutlineRowEntry(2, i)->advance;
    EXPECT_EQ(run.logotype->y, 15.0f);
    EXPECT_EQ(run.logotype->scale, 5.0f);
    EXPECT_EQ(run.logotype->x, -((10.0f + rest) - 10.0f) * 0.5f * 5.0f);
    if (c.letters) {
      EXPECT_EQ(run.letters.back()->node, nullptr);
      EXPECT_EQ(run.name->y, 10.0f);
      EXPECT_EQ(run.name->scale, 3.0f);
      EXPECT_EQ(run.name->x, -advanceOf("abc") * 0.5f * 3.0f);
    } else {
      EXPECT_EQ(run.glyphs.back()->node, nullptr);
      EXPECT_EQ(run.glyphs.back()->glowNode, nullptr);
      EXPECT_EQ(run.name, nullptr);
    }
    logo.step(200);
    logo.prepareFrame();  // the nodeless records are passed over
    logo.setMode(kFreeAll);
    for (void* element : taken) returnElement(quota, element);
    EXPECT_TRUE(logo.pool().full());
  }
}

// ---- Pictures ----

// The run shown, for an edition of a five-letter and one of a six-letter name, at a size where
// the letters can be read.
TEST_F(StartupLogoTest, PicturesOfAShortAndALongEditionName) {
  struct Case {
    int32_t edition;
    uint64_t hash;
  };
  for (const Case& c : {Case{4, 0x36cf20638921849bull}, Case{5, 0x12c03b2e9717035aull}}) {
    EditionScope scope(c.edition);
    TestPicture picture(320, 240);
    ClassInstance logo(startupLogoClass(), ctx());
    logo.setMode(kShowCurrent);
    logo.step(160);
    logo.prepareFrame();
    picture.beginFrame();
    logo.draw(1.0f);
    ASSERT_TRUE(picture.compose());
    EXPECT_GT(picture.litPixels(), 500);
    picture.expectHash(c.hash, std::string("startup_logo-") + editionName());
  }
}

// ---- On the logo layer of a running engine ----

// The logo key shows a run on layer 9 at once; 5 seconds later the layer fades out over 239 ticks
// with the run in place, and when it has gone the run is freed, so the next key shows a whole new
// run.
TEST(StartupLogoLayerTest, TheKeyShowsARunForFiveSecondsAndTheGoneLayerFreesIt) {
  RunningEngine engine(0);
  ASSERT_TRUE(engine.live());
  EngineContext* ctx = engine.context();
  const DisplayLayer& layer = ctx->layers[kLogoLayer];
  ClassEntry& entry = ctx->classes[kStartupLogoClass];
  auto* s = static_cast<StartupLogo*>(entry.instance);
  ASSERT_NE(s, nullptr);
  const int32_t runElements = 38 + 2 * textLength(editionName());
  for (int32_t show = 0; show < 2; ++show) {
    SCOPED_TRACE("show " + std::to_string(show));
    EXPECT_EQ(s->entries, nullptr);
    engine.type("g");
    engine.tick(1);
    EXPECT_EQ(layer.state, LayerState::Shown);
    EXPECT_EQ(layer.level, 1.0f);
    ASSERT_EQ(runCount(s), 1);
    EXPECT_EQ(kStartupLogoElements - entry.quotas->remaining, runElements);
    const LogoEntry* run = s->entries;
    // 5 s after the key, give or take the clock's rounding; then 239 ticks of fading.
    const int32_t fadeFrom = 1 + engine.tickUntil([&] { return layer.state == LayerState::FadingOut; }, 400);
    EXPECT_GE(fadeFrom, 201);
    EXPECT_LE(fadeFrom, 203);
    // Until the layer has gone the run stays, whole and shown.
    bool stayed = true;
    const int32_t goneAfter = engine.tickUntil(
        [&] {
          if (layer.state == LayerState::Idle) return true;
          stayed = stayed && s->entries == run && run->level == 1.0f && run->state == kEntryShown;
          return false;
        },
        400);
    EXPECT_EQ(goneAfter, 239);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(s->entries, nullptr);
    EXPECT_EQ(entry.quotas->remaining, kStartupLogoElements);
  }
}

// Asked again while it fades out, the layer comes back from where it is and the new run stays:
// the old run leaves, and no gone value frees the new one.
TEST(StartupLogoLayerTest, TheLogoAskedAgainWhileItFadesOutComesBackWithItsNewRun) {
  RunningEngine engine(0);
  ASSERT_TRUE(engine.live());
  EngineContext* ctx = engine.context();
  const DisplayLayer& layer = ctx->layers[kLogoLayer];
  auto* s = static_cast<StartupLogo*>(ctx->classes[kStartupLogoClass].instance);
  engine.type("g");
  engine.tickUntil([&] { return layer.state == LayerState::FadingOut && layer.level < 0.5f; }, 500);
  ASSERT_EQ(layer.state, LayerState::FadingOut);
  const LogoEntry* old = s->entries;
  engine.type("g");
  EXPECT_EQ(layer.state, LayerState::FadingIn);
  ASSERT_EQ(runCount(s), 2);
  const LogoEntry* fresh = s->entries;
  EXPECT_EQ(fresh->next, old);
  engine.tick(81);
  EXPECT_EQ(layer.state, LayerState::Shown);
  ASSERT_EQ(runCount(s), 1);
  EXPECT_EQ(s->entries, fresh);
  EXPECT_EQ(fresh->level, 1.0f);
  // It stays for another 5 s from the second key.
  engine.tick(100);
  EXPECT_EQ(s->entries, fresh);
  EXPECT_EQ(layer.state, LayerState::Shown);
}

}  // namespace
}  // namespace mb::test
