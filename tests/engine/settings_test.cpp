#include "engine/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "base/platform.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "tests/engine/settings_fixture.h"

namespace mb::test {
namespace {

using SettingPolicyTest = SettingsTest;
using SongInfoTest = SettingsTest;
using ApplyTest = SettingsTest;

void allPoliciesFixed(EditionSettings* s) {
  s->backgroundPolicy = s->colourPolicy = s->effectPolicy = s->viewpointPolicy = s->infoStylePolicy = 0;
}

// A song record whose texts all point at the given ones.
struct Song {
  explicit Song(const char* name, const char* artist = "", const char* stream = "") {
    info.trackName = name;
    info.fileName = info.album = info.genre = info.kind = info.comments = "";
    info.artist = artist;
    info.streamTitle = stream;
    info.streamURL = info.streamMessage = "";
  }
  SongInfo info{};
};

void song(EngineContext* c, const char* name, const char* artist = "", const char* stream = "") {
  Song s(name, artist, stream);
  engineCommand(c, c->simTime - kTickLength, kCommandSongInfo, &s.info);
}

std::vector<Call> callsOfOp(Op op) {
  std::vector<Call> out;
  for (const Call& c : callLog())
    if (c.op == op) out.push_back(c);
  return out;
}

// Runs ticks until the predicate holds (at most `limit` ticks); false when it never did.
template <typename Pred>
bool tickUntil(SettingsTest* t, EngineContext* c, Pred pred, int32_t limit = 4000) {
  for (int32_t i = 0; i < limit; ++i) {
    if (pred()) return true;
    runTick(c);
  }
  (void)t;
  return pred();
}

// Intervals in ticks: a timer fires in the first tick at which its stamp plus the period is
// reached on the float clock, whose rounding moves that tick by one or two either way; a timer
// examined only when a shorter one fired fires together with it, never a whole period late.
TEST_F(SettingPolicyTest, EachTimerPolicyRepicksAtItsInterval) {
  const int32_t periodTicks[] = {1200, 2400, 4800, 7200, 9600, 12000, 24000};
  const int32_t spanTicks = 49800;  // 1245 s
  for (int32_t policy = 1; policy <= 7; ++policy) {
    SCOPED_TRACE(policy);
    start([&](EditionSettings* s) {
      allPoliciesFixed(s);
      s->backgroundPolicy = policy;
    });
    initMathTables(1234);
    std::vector<int32_t> changes;
    int32_t value = ctx()->currentBackground;
    for (int32_t tick = 1; tick <= spanTicks; ++tick) {
      runTick(ctx());
      if (ctx()->currentBackground != value) {
        value = ctx()->currentBackground;
        changes.push_back(tick);
      }
    }
    const int32_t period = periodTicks[policy - 1];
    ASSERT_EQ(changes.size(), static_cast<size_t>(spanTicks / period));
    int32_t previous = 0;
    for (int32_t tick : changes) {
      EXPECT_NEAR(tick - previous, period, period / 1000 + 2) << tick;
      previous = tick;
    }
    EXPECT_EQ(slot()->background, 1);  // re-picks leave the stored selection alone
  }
}

TEST_F(SettingPolicyTest, TheRandomPolicyTakesItsOneInTenChanceAtEverySwitch) {
  start([](EditionSettings* s) {
    allPoliciesFixed(s);
    s->backgroundPolicy = kPolicyRandom;
  });
  song(ctx(), "first");  // taken by the ignore flag
  initMathTables(99);
  int32_t changes = 0;
  for (int i = 0; i < 200; ++i) {
    // The chance is the switch's first draw: predict it on a copy of the generator.
    const MathTables saved = gMathTables;
    const bool expected = randomChance(0.1f);
    gMathTables = saved;
    const int32_t before = ctx()->currentBackground;
    song(ctx(), "a song");
    ASSERT_EQ(ctx()->currentBackground != before, expected) << i;
    changes += expected;
  }
  EXPECT_GT(changes, 5);
  EXPECT_LT(changes, 60);
}

// Every firing policy timer gives the random policy its chance, even though no category has a
// timer policy: once at 30 s, twice at 60 s when the 30-second and 1-minute timers fire together.
// Each tick is replayed on a copy of the generator: the chance draws, and a re-pick's draw after
// each one that came true, are all the tick takes.
TEST_F(SettingPolicyTest, TheRandomPolicyIsTriedByEveryPolicyTimerThatFires) {
  start([](EditionSettings* s) {
    allPoliciesFixed(s);
    s->backgroundPolicy = kPolicyRandom;
  });
  initMathTables(77);
  std::vector<int32_t> triesAt;
  for (int32_t tick = 1; tick <= 2500; ++tick) {
    const MathTables before = gMathTables;
    const float stamp30 = ctx()->policyStamps[0], stamp60 = ctx()->policyStamps[1];
    const int32_t background = ctx()->currentBackground;
    runTick(ctx());
    const int32_t tries = (ctx()->policyStamps[0] != stamp30) + (ctx()->policyStamps[1] != stamp60);
    const MathTables after = gMathTables;
    gMathTables = before;
    int32_t expected = background;
    for (int32_t t = 0; t < tries; ++t) {
      if (randomChance(0.1f)) expected = randomIndexExcept(0, 6, expected);
    }
    ASSERT_EQ(ctx()->currentBackground, expected) << tick;
    ASSERT_EQ(gMathTables.randomCursor, after.randomCursor) << tick;
    ASSERT_TRUE(std::equal(after.stepTable, after.stepTable + kRandomTableSize, gMathTables.stepTable)) << tick;
    gMathTables = after;
    for (int32_t t = 0; t < tries; ++t) triesAt.push_back(tick);
  }
  ASSERT_EQ(triesAt.size(), 3u);
  EXPECT_NEAR(triesAt[0], 1200, 2);
  EXPECT_EQ(triesAt[1], triesAt[2]);
  EXPECT_NEAR(triesAt[1], 2400, 3);
}

TEST_F(SettingPolicyTest, TheSongPolicyRepicksAtEverySongAndNeverKeepsTheValue) {
  start([](EditionSettings* s) {
    allPoliciesFixed(s);
    s->colourPolicy = kPolicySongChange;
    s->backgroundPolicy = kPolicySongChange;
  });
  initMathTables(7);
  song(ctx(), "first");
  EXPECT_EQ(ctx()->currentColourScheme, 2);
  std::set<int32_t> schemes;
  for (int i = 0; i < 300; ++i) {
    const int32_t t = ctx()->currentColourScheme, b = ctx()->currentBackground;
    song(ctx(), i % 3 == 0 ? "title" : "", i % 3 == 1 ? "artist" : "", i % 3 == 2 ? "stream" : "");
    ASSERT_NE(ctx()->currentColourScheme, t);
    ASSERT_NE(ctx()->currentBackground, b);
    ASSERT_GE(ctx()->currentColourScheme, 0);
    ASSERT_LE(ctx()->currentColourScheme, 12);
    schemes.insert(ctx()->currentColourScheme);
    // The overlay code follows the current value.
    ASSERT_EQ(ctx()->osdText.codes[4], '0' + ctx()->currentColourScheme / 10);
    ASSERT_EQ(ctx()->osdText.codes[5], '0' + ctx()->currentColourScheme % 10);
    ticks(3);
  }
  EXPECT_EQ(schemes.size(), 13u);
  EXPECT_EQ(slot()->colourScheme, 2);
  EXPECT_EQ(ctx()->changed, 0);

  // Only a timer or a song names a moment: 0 and 8 re-pick no fixed or random category.
  slot()->colourPolicy = kPolicyFixed;
  slot()->backgroundPolicy = kPolicyFixed;
  const int32_t t = ctx()->currentColourScheme, b = ctx()->currentBackground;
  switchSettings(ctx(), kPolicyFixed);
  switchSettings(ctx(), kPolicyRandom);
  EXPECT_EQ(ctx()->currentColourScheme, t);
  EXPECT_EQ(ctx()->currentBackground, b);

  // A category whose maximum is 0 re-picks 0.
  setOsdRange(&ctx()->osdText, 2, 0);
  ctx()->currentEffect = 3;
  slot()->effectPolicy = kPolicySongChange;
  song(ctx(), "again");
  EXPECT_EQ(ctx()->currentEffect, 0);
}

TEST_F(SettingPolicyTest, TheSongPolicyOfTheStyleShowsTheNewStyleOnce) {
  start([](EditionSettings* s) {
    allPoliciesFixed(s);
    s->infoStylePolicy = kPolicySongChange;
  });
  initMathTables(3);
  song(ctx(), "first");
  ticks(400);
  ASSERT_EQ(layer(kSongInfoLayer).entry, entry(kFirstSongInfoClass + 5));
  callLog().clear();
  song(ctx(), "second");
  const int32_t style = ctx()->currentInfoStyle;
  ASSERT_NE(style, 5);
  EXPECT_EQ(layer(kSongInfoLayer).request.entry, entry(kFirstSongInfoClass + style));
  EXPECT_EQ(modesOf(kFirstSongInfoClass + style), "");  // queued, not restarted
  ticks(2);
  EXPECT_EQ(layer(kOutgoingSongInfoLayer).entry, entry(kFirstSongInfoClass + 5));
}

TEST_F(SongInfoTest, TheFirstRecordAfterInitOnlyStoresTheTexts) {
  start([](EditionSettings* s) { s->backgroundPolicy = kPolicySongChange; });
  const LayerRequest pending = layer(kSongInfoLayer).request;
  ASSERT_NE(pending.entry, nullptr);
  callLog().clear();
  Song first("Title", "Artist", "Stream");
  first.info.album = "Album";
  engineCommand(ctx(), ctx()->simTime - kTickLength, kCommandSongInfo, &first.info);
  EXPECT_EQ(ctx()->songName, first.info.trackName);
  EXPECT_EQ(ctx()->songArtist, first.info.artist);
  EXPECT_EQ(ctx()->songAlbum, first.info.album);
  EXPECT_EQ(ctx()->streamTitle, first.info.streamTitle);
  EXPECT_EQ(ctx()->currentBackground, 1);
  EXPECT_TRUE(callsOfOp(Op::SetMode).empty());
  EXPECT_EQ(layer(kSongInfoLayer).request.delay, pending.delay);
  EXPECT_EQ(ctx()->ignoreNextSongInfo, 0);

  song(ctx(), "Next");
  EXPECT_NE(ctx()->currentBackground, 1);
}

TEST_F(SongInfoTest, EmptyTextsRestartTheSongInformationWithoutARepick) {
  start([](EditionSettings* s) {
    s->backgroundPolicy = kPolicySongChange;
    s->colourPolicy = kPolicySongChange;
  });
  song(ctx(), "first");
  ticks(300);
  const int32_t style = kFirstSongInfoClass + 5;
  ASSERT_EQ(layer(kSongInfoLayer).state, LayerState::Shown);
  ASSERT_EQ(layer(kSongInfoLayer).entry, entry(style));
  callLog().clear();
  const float stamp = ctx()->songInfoStamp;
  ticks(4);
  song(ctx(), "", "", "");
  EXPECT_EQ(ctx()->currentBackground, 1);
  EXPECT_EQ(ctx()->currentColourScheme, 2);
  EXPECT_EQ(modesOf(style), "0");
  EXPECT_EQ(layer(kSongInfoLayer).request.entry, nullptr);
  EXPECT_GT(ctx()->songInfoStamp, stamp);
  ticks(2);
  EXPECT_EQ(layer(kOutgoingSongInfoLayer).state, LayerState::Idle);
}

TEST_F(SongInfoTest, NoContextOrRecordIsHarmless) {
  Song s("x");
  engineCommand(nullptr, 1.0f, kCommandSongInfo, &s.info);
  takeSongInfo(nullptr, &s.info);
  takeSongInfo(ctx(), nullptr);
  EXPECT_EQ(ctx()->songName, nullptr);
  // A null text from a careless host reads as empty.
  s.info.artist = nullptr;
  takeSongInfo(ctx(), &s.info);
  ASSERT_NE(ctx()->songArtist, nullptr);
  EXPECT_STREQ(ctx()->songArtist, "");
}

// F, F and D within three seconds: the request for background 3 waits behind the outgoing layer;
// D selects 2, which is already on screen, so that request is dropped and 2 stays.
TEST_F(ApplyTest, AWaitingBackgroundRequestIsDroppedWhenTheSelectionIsAlreadyShown) {
  start(allPoliciesFixed);
  ticks(400);
  ASSERT_EQ(layer(kBackgroundLayer).entry, entry(1));
  ASSERT_EQ(layer(kOutgoingBackgroundLayer).state, LayerState::Idle);
  keys("F");
  seconds(1.0f);
  keys("F");
  seconds(1.0f);
  EXPECT_EQ(layer(kBackgroundLayer).request.entry, entry(3));
  keys("D");
  EXPECT_EQ(layer(kBackgroundLayer).request.entry, nullptr);
  seconds(10.0f);
  EXPECT_EQ(layer(kBackgroundLayer).entry, entry(2));
  EXPECT_EQ(layer(kBackgroundLayer).state, LayerState::Shown);
  EXPECT_EQ(entry(3)->users, 0);
  EXPECT_EQ(slot()->background, 2);
  EXPECT_EQ(std::string(ctx()->osdText.codes, 3), "B02");
}

// The song-info layer fades out after 25 s; a new song in the middle of it turns it back.
TEST_F(ApplyTest, ASongChangeWhileTheSongInformationLeavesShowsTheNewSong) {
  start(allPoliciesFixed);
  song(ctx(), "first");
  const int32_t style = kFirstSongInfoClass + 5;
  DisplayLayer& info = layer(kSongInfoLayer);
  ASSERT_TRUE(tickUntil(this, ctx(), [&] { return info.state == LayerState::FadingOut && info.level < 0.6f; }));
  const float level = info.level;
  callLog().clear();
  song(ctx(), "second");
  EXPECT_EQ(info.state, LayerState::FadingIn);
  EXPECT_EQ(info.level, level);
  EXPECT_EQ(info.entry, entry(style));
  EXPECT_EQ(modesOf(style), "0");
  ticks(1);
  EXPECT_GT(info.level, level);
  ASSERT_TRUE(tickUntil(
      this, ctx(), [&] { return info.state == LayerState::Shown; }, 40));
  EXPECT_EQ(info.level, 1.0f);
  EXPECT_EQ(modesOf(style), "0");  // never told to free what it built for the new song
  // The 25-second timer was armed again by the new song.
  ASSERT_TRUE(tickUntil(
      this, ctx(), [&] { return info.state == LayerState::Idle; }, 1200));
  EXPECT_EQ(modesOf(style), "012");
}

TEST_F(ApplyTest, TheLogoAskedAgainWhileLeavingComesBack) {
  start([](EditionSettings* s) { s->showLogoAtStart = 1; });
  DisplayLayer& logo = layer(kLogoLayer);
  ASSERT_TRUE(tickUntil(this, ctx(), [&] { return logo.state == LayerState::FadingOut && logo.level < 0.5f; }));
  callLog().clear();
  keys("G");
  EXPECT_EQ(logo.state, LayerState::FadingIn);
  ticks(2);
  EXPECT_EQ(logo.state, LayerState::Shown);
  EXPECT_EQ(logo.level, 1.0f);
  EXPECT_EQ(modesOf(kStartupLogoClass), "0");
  // Shown again for 5 s, then it leaves and is freed.
  ASSERT_TRUE(tickUntil(
      this, ctx(), [&] { return logo.state == LayerState::Idle; }, 500));
  EXPECT_EQ(modesOf(kStartupLogoClass), "02");
}

TEST_F(ApplyTest, TheSameStyleIsRestartedAndAPendingOneOnlyRearmsItsTimer) {
  start(allPoliciesFixed);
  const int32_t style = kFirstSongInfoClass + 5;
  callLog().clear();
  // Pending (not yet promoted): only the timer is armed again, the request keeps its delay.
  ASSERT_EQ(layer(kSongInfoLayer).request.entry, entry(style));
  ctx()->songInfoStamp = 0.5f;
  keys("M");
  EXPECT_EQ(ctx()->songInfoStamp, ctx()->simTime);
  EXPECT_EQ(layer(kSongInfoLayer).request.entry, entry(style));
  EXPECT_EQ(layer(kSongInfoLayer).request.delay, 200);
  // Waiting on the layer: it keeps waiting and will start with the current song.
  ticks(10);
  ASSERT_EQ(layer(kSongInfoLayer).state, LayerState::Waiting);
  keys("M");
  EXPECT_EQ(layer(kSongInfoLayer).request.entry, nullptr);
  EXPECT_EQ(layer(kSongInfoLayer).fadeInMode, 0);
  EXPECT_EQ(modesOf(style), "");
  // Shown: started again at once, with no cross-fade.
  ticks(300);
  ASSERT_EQ(layer(kSongInfoLayer).state, LayerState::Shown);
  callLog().clear();
  keys("M");
  EXPECT_EQ(modesOf(style), "0");
  EXPECT_EQ(layer(kSongInfoLayer).request.entry, nullptr);
  ticks(2);
  EXPECT_EQ(layer(kOutgoingSongInfoLayer).state, LayerState::Idle);
}

TEST_F(ApplyTest, EffectAndViewpointReachTheEditionVisual) {
  start([](EditionSettings* s) {
    allPoliciesFixed(s);
    s->showLogoAtStart = 1;  // the edition visual waits 119 ticks
  });
  callLog().clear();
  keys("S");  // effect 1 before the fade-in: it becomes the fade-in value
  EXPECT_EQ(layer(kEditionLayer).request.fadeInMode, 1);
  EXPECT_EQ(modesOf(kEditionVisualClass), "");
  ticks(130);
  EXPECT_EQ(modesOf(kEditionVisualClass), "1");
  keys("S");  // afterwards it is sent at once
  EXPECT_EQ(modesOf(kEditionVisualClass), "12");
  ticks(100);
  keys("R");  // a new viewpoint cross-fades the visual with itself
  EXPECT_EQ(layer(kEditionLayer).request.variant, 1);
  ticks(2);
  EXPECT_EQ(layer(kOutgoingEditionLayer).entry, entry(kEditionVisualClass));
  EXPECT_EQ(layer(kOutgoingEditionLayer).variant, 0);
  EXPECT_EQ(layer(kEditionLayer).variant, 1);
  EXPECT_EQ(entry(kEditionVisualClass)->users, 2);
  ticks(130);
  EXPECT_EQ(entry(kEditionVisualClass)->users, 1);
}

// The setters take any value; a background, scheme or style outside its range indexes nothing.
TEST_F(ApplyTest, SelectionsOutsideTheirRangesQueueNothing) {
  start(allPoliciesFixed);
  ticks(400);
  const LayerRequest none{};
  struct Values {
    int32_t background, style, scheme;
  };
  for (const Values& v : {Values{-1, -1, -1}, Values{6, 9, 13}, Values{1000, 1000, 1000}}) {
    SCOPED_TRACE(v.background);
    setBackground(ctx(), v.background);
    setInfoStyle(ctx(), v.style);
    setColourScheme(ctx(), v.scheme);
    EXPECT_EQ(layer(kBackgroundLayer).request.entry, none.entry);
    EXPECT_EQ(layer(kSongInfoLayer).request.entry, none.entry);
    ticks(200);
    EXPECT_EQ(layer(kBackgroundLayer).entry, entry(1));
    EXPECT_EQ(layer(kSongInfoLayer).entry, entry(kFirstSongInfoClass + 5));
  }
}

TEST_F(ApplyTest, TheSongFontIsRebuiltFromTheStoredFaceAndTheSongShownAgain) {
  RecordingHost host;
  start(allPoliciesFixed);
  ASSERT_NE(ctx()->songFont, nullptr);
  EXPECT_EQ(RecordingHost::liveFonts(), 1);  // the default face of the start, then the stored one in its place
  ASSERT_EQ(RecordingHost::faces().size(), 2u);
  EXPECT_EQ(RecordingHost::faces()[1], getSongFontName(ctx()));
  ticks(400);
  callLog().clear();
  setSongFontName(ctx(), "Other Face");
  EXPECT_EQ(RecordingHost::faceOf(ctx()->songFont), "Other Face");
  EXPECT_EQ(RecordingHost::liveFonts(), 1);
  EXPECT_EQ(modesOf(kFirstSongInfoClass + 5), "0");
  engineFree(ctx());
  EXPECT_EQ(RecordingHost::liveFonts(), 0);
}

}  // namespace
}  // namespace mb::test
