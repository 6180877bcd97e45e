// The engine's entry points: init and its failure path, free, commands, resize, the class
// registry with its pool totals, instance creation and the clamp.
#include "engine/engine.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/settings.h"
#include "engine/tick.h"
#include "render/arena.h"
#include "tests/engine/engine_fixture.h"
#include "tests/test_support.h"

namespace mb::test {
namespace {

// ---- Commands 3, 6 and 7 ----

TEST(EngineCommand, SizesAnswerWithoutAContext) {
  EngineSizes sizes{};
  engineCommand(nullptr, 0.0f, kCommandSizes, &sizes);
  EXPECT_EQ(sizes.preferenceSize, 6184);
  EXPECT_EQ(static_cast<size_t>(sizes.contextSize),
            sizeof(EngineContext) + static_cast<size_t>(poolTotals.poolBytes) + kRenderArenaSize);
}

TEST(EngineCommand, IdentityNamesEveryEdition) {
  const char* const names[kEditionCount] = {"Mirabelune Visualizer - welkan -", "Mirabelune Visualizer - quorim -",
                                            "Mirabelune Visualizer - zavino -", "Mirabelune Visualizer - dumeri -",
                                            "Mirabelune Visualizer - prael -",  "Mirabelune Visualizer - taselo -",
                                            "Mirabelune Visualizer - brelty -", "Mirabelune Visualizer - novik -"};
  for (int32_t e = 0; e < kEditionCount; ++e) {
    setEditionIndex(e);
    PluginIdentity identity{};
    engineCommand(nullptr, 0.0f, kCommandIdentity, &identity);
    ASSERT_NE(identity.name, nullptr);
    EXPECT_STREQ(identity.name, names[e]);
    EXPECT_EQ(identity.majorVersion, 3);
    EXPECT_EQ(identity.minorVersion, 0);
  }
  setEditionIndex(0);
}

TEST(EngineCommand, ContextCommandsDoNothingWithoutAContext) {
  uint8_t flag = 0xAB;
  engineCommand(nullptr, 0.0f, kCommandChangedFlag, &flag);
  EXPECT_EQ(flag, 0xAB);
  SpectrumFrame frame{};
  frame.channel[0][0] = 255;
  engineCommand(nullptr, 0.0f, kCommandSpectrum, &frame);
  EXPECT_EQ(frame.channel[0][0], 255);  // not folded
  engineCommand(nullptr, 0.0f, kCommandSongInfo, nullptr);
  engineCommand(nullptr, 0.0f, 5, &flag);
  EXPECT_EQ(flag, 0xAB);
}

TEST(EngineCommand, NullContextEntryPointsReturn) {
  engineFree(nullptr);
  engineResize(nullptr, 1.0f, 64, 48);
  engineKey(nullptr, 1.0f, 'g');
  engineIdle(nullptr, 1.0f);
  engineRender(nullptr, 1.0f);
  engineCleanup();
  EXPECT_FALSE(engineInit(nullptr, nullptr, 1.0f, 1));
}

class EngineContextTest : public EngineTest {};

TEST_F(EngineContextTest, ChangedFlagIsFetchedOnce) {
  // A zero record is defaulted by engineInit: the record must be saved once.
  computeElementPoolTotals();
  block_ = std::make_unique<EngineBlock>();
  ASSERT_TRUE(engineInit(ctx(), block_->record(), 0.5f, 7));
  EXPECT_EQ(block_->record()->initialised, kPreferenceInitialised);
  uint8_t flag = 0xAB;
  engineCommand(ctx(), 0.5f, kCommandChangedFlag, &flag);
  EXPECT_EQ(flag, 1);
  engineCommand(ctx(), 0.5f, kCommandChangedFlag, &flag);
  EXPECT_EQ(flag, 0);
  ctx()->changed = 1;
  engineCommand(ctx(), 0.5f, kCommandChangedFlag, &flag);
  EXPECT_EQ(flag, 1);
  engineCommand(ctx(), 0.5f, kCommandChangedFlag, nullptr);  // no record: nothing
}

TEST_F(EngineContextTest, SizesAndIdentityAnswerWithAContextAfterTheAdvance) {
  ASSERT_TRUE(init());
  EngineSizes alone{}, with{};
  engineCommand(nullptr, 0.0f, kCommandSizes, &alone);
  engineCommand(ctx(), ctx()->simTime + 0.0125f, kCommandSizes, &with);
  EXPECT_EQ(with.contextSize, alone.contextSize);
  EXPECT_EQ(with.preferenceSize, 6184);
  EXPECT_EQ(ctx()->tickCount, 1);
  PluginIdentity identity{};
  engineCommand(ctx(), ctx()->simTime + 0.0125f, kCommandIdentity, &identity);
  EXPECT_STREQ(identity.name, "Mirabelune Visualizer - zavino -");
  EXPECT_EQ(ctx()->tickCount, 2);
  engineCommand(ctx(), ctx()->simTime + 0.0125f, 4, &identity);  // any other number: only the advance
  EXPECT_EQ(ctx()->tickCount, 3);
}

TEST_F(EngineContextTest, AnInitialisedRecordIsNotChanged) {
  EngineBlock block;
  initPreferenceDefaults(block.record());
  ASSERT_TRUE(engineInit(block.context(), block.record(), 0.5f, 7));
  uint8_t flag = 0xAB;
  engineCommand(block.context(), 0.5f, kCommandChangedFlag, &flag);
  EXPECT_EQ(flag, 0);
  engineFree(block.context());
}

TEST_F(EngineContextTest, SpectrumFoldsIntoTheContextsLevels) {
  ASSERT_TRUE(init());
  SpectrumFrame frame{};
  frame.channel[1][0] = 200;
  engineCommand(ctx(), 0.5f, kCommandSpectrum, &frame);
  EXPECT_EQ(frame.channel[1][0], 127);
  EXPECT_EQ(audioLevel(ctx(), kFastBandsChannel1), 127.0f / 128.0f);
  EXPECT_EQ(audioLevel(ctx(), kFastBandsChannel0), 0.0f);
  EXPECT_EQ(audioLevel(ctx(), -1), 0.0f);
  EXPECT_EQ(audioLevel(ctx(), 64), 0.0f);
}

TEST_F(EngineContextTest, FirstSongInfoOnlyStoresTheTexts) {
  ASSERT_TRUE(init());
  const char* name = "Name";
  const char* none = "";
  const SongInfo info{name, "file", "artist", "album", "genre", "kind",   "comments", 1,        2,
                      3,    4,      5,        6,       7,       "stream", "url",      "message"};
  engineCommand(ctx(), 0.5f, kCommandSongInfo, const_cast<SongInfo*>(&info));
  EXPECT_EQ(ctx()->songName, name);
  EXPECT_STREQ(ctx()->songArtist, "artist");
  EXPECT_STREQ(ctx()->songComments, "comments");
  EXPECT_STREQ(ctx()->streamTitle, "stream");
  EXPECT_STREQ(ctx()->streamMessage, "message");
  EXPECT_EQ(ctx()->ignoreNextSongInfo, 0);
  const SongInfo empty{none, none, none, none, none, none, none, 0, 0, 0, 0, 0, 0, 0, none, none, none};
  engineCommand(ctx(), 0.5f, kCommandSongInfo, const_cast<SongInfo*>(&empty));
  EXPECT_EQ(ctx()->songName, none);
}

// ---- engineInit ----

TEST_F(EngineContextTest, InitBuildsTheStartingState) {
  ASSERT_TRUE(init(false, 2.0f));
  EngineContext* c = ctx();
  EXPECT_EQ(c->tickLength, 0.025f);
  EXPECT_EQ(c->startTime, 2.0f);
  EXPECT_EQ(c->simTime, 2.025f);
  EXPECT_EQ(c->seed, 1234);
  EXPECT_EQ(c->tickCount, 0);
  EXPECT_EQ(c->ignoreNextSongInfo, 1);
  for (float stamp : c->policyStamps) EXPECT_EQ(stamp, c->simTime);
  EXPECT_EQ(c->layers[1].partner, &c->layers[0]);
  EXPECT_EQ(c->layers[3].partner, &c->layers[2]);
  EXPECT_EQ(c->layers[5].partner, &c->layers[4]);
  for (int32_t i : {0, 2, 4, 6, 7, 8, 9}) EXPECT_EQ(c->layers[i].partner, nullptr) << i;
  EXPECT_EQ(c->preferences, block_->record());
  EXPECT_EQ(reinterpret_cast<unsigned char*>(c->editionSlot) - reinterpret_cast<unsigned char*>(block_->record()),
            40 + 384 * 2);

  const EditionSettings* slot = c->editionSlot;
  EXPECT_EQ(c->currentBackground, slot->background);
  EXPECT_EQ(c->currentColourScheme, slot->colourScheme);
  EXPECT_EQ(c->currentEffect, slot->effect);
  EXPECT_EQ(c->currentViewpoint, slot->viewpoint);
  EXPECT_EQ(c->currentInfoStyle, slot->infoStyle);

  // The overlay text: no entry, no highlight, the five ranges (edition visual maxima 100 and 3).
  const OsdTextRecord& osd = c->osdText;
  EXPECT_EQ(osd.highlight, kNoHighlight);
  EXPECT_EQ(osd.inputTarget, 0);
  EXPECT_EQ(osd.debugMode, 0);
  const char* const ranges[5] = {" [00-05]", " [00-12]", " [00-00]", " [00-03]", " [00-08]"};
  const int32_t maxima[5] = {5, 12, 100, 3, 8};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(osd.maxima[k], maxima[k]) << k;
    EXPECT_STREQ(osd.ranges[k], ranges[k]) << k;  // a maximum of 100 shows its two low digits
  }

  // The start-up requests: edition visual on 3, overlay on 7, help on 6.
  EXPECT_EQ(c->layers[3].request.entry, &c->classes[6]);
  EXPECT_EQ(c->layers[3].request.fadeIn, 79);
  EXPECT_EQ(c->layers[3].request.fadeOut, 119);
  EXPECT_EQ(c->layers[7].request.entry, &c->classes[16]);
  EXPECT_EQ(c->layers[6].request.entry, &c->classes[17]);
}

TEST_F(EngineContextTest, LogoFlagDelaysTheEditionVisualAndTheSongInformation) {
  struct Case {
    bool logo;
    int32_t editionDelay;
    int32_t songDelay;
  };
  for (const Case& k : {Case{true, 119, 200}, Case{false, 0, 40}}) {
    ASSERT_TRUE(init(k.logo));
    EXPECT_EQ(ctx()->editionVisualDelay, k.editionDelay);
    // The song-information style the settings request at init carries the delay.
    EXPECT_EQ(layer(kSongInfoLayer).request.delay, k.songDelay);
    EXPECT_EQ(ctx()->songInfoDelay, 0);
    int32_t ticks = 0;
    while (layer(3).state != LayerState::FadingIn) {
      tick();
      ++ticks;
      ASSERT_LT(ticks, 500);
    }
    EXPECT_EQ(ticks, k.editionDelay + 1);  // promoted in the first tick, then waits its delay
    int32_t fading = 0;
    while (layer(3).state != LayerState::Shown) {
      tick();
      ++fading;
    }
    EXPECT_EQ(fading, 79);
    // The logo, requested by showLogo, is shown from the first tick with its value 0.
    EXPECT_EQ(layer(9).entry != nullptr, k.logo);
    EXPECT_EQ(callsOf(19, Op::SetMode).empty(), !k.logo);
    if (k.logo) {
      EXPECT_EQ(callsOf(19, Op::SetMode).front().value, 0);
    }
    engineFree(ctx());
    callLog().clear();
  }
}

TEST_F(EngineContextTest, InitRepairsAStoredSlotOutOfRange) {
  block_ = std::make_unique<EngineBlock>();
  initPreferenceDefaults(block_->record());
  EditionSettings* slot = editionSettings(block_->record(), 2);
  EditionSettings defaults = *slot;
  slot->background = -3;
  slot->infoStyle = 9;
  slot->colourScheme = 13;
  std::memset(slot->faceName, 'x', sizeof slot->faceName);
  computeElementPoolTotals();
  ASSERT_TRUE(engineInit(ctx(), block_->record(), 0.5f, 1));
  EXPECT_EQ(ctx()->currentBackground, defaults.background);
  EXPECT_EQ(ctx()->currentInfoStyle, defaults.infoStyle);
  EXPECT_EQ(ctx()->currentColourScheme, defaults.colourScheme);
  EXPECT_EQ(slot->faceName[255], '\0');
}

TEST_F(EngineContextTest, InitFailingAtEveryAllocationLeavesNothing) {
  int32_t needed = 0;
  {
    CountingAllocator counter;
    ASSERT_TRUE(init());
    needed = counter.allocations();
    engineFree(ctx());
    EXPECT_EQ(counter.live(), 0);
  }
  ASSERT_GT(needed, 20);  // the root, then a node and a block per instance
  for (int32_t failAt = 1; failAt <= needed; ++failAt) {
    callLog().clear();
    CountingAllocator counter(failAt);
    EXPECT_FALSE(init()) << failAt;
    EXPECT_EQ(counter.live(), 0) << failAt;
    EXPECT_TRUE(block_->headerIsZero()) << failAt;
    // Only instances whose create succeeded are destroyed, each once.
    EXPECT_EQ(std::count_if(callLog().begin(), callLog().end(), [](const Call& c) { return c.op == Op::Destroy; }),
              std::count_if(callLog().begin(), callLog().end(), [](const Call& c) { return c.op == Op::Create; }))
        << failAt;
    engineFree(ctx());  // a second free is harmless
    engineIdle(ctx(), 10.0f);
    engineRender(ctx(), 10.0f);
    engineKey(ctx(), 10.0f, 'g');
    engineResize(ctx(), 10.0f, 64, 48);
    uint8_t flag = 0xAB;
    engineCommand(ctx(), 10.0f, kCommandChangedFlag, &flag);
    EXPECT_EQ(flag, 0xAB);
    EXPECT_TRUE(block_->headerIsZero()) << failAt;
    EXPECT_EQ(counter.live(), 0) << failAt;
  }
}

TEST_F(EngineContextTest, CreateReturningFalseAbortsInit) {
  for (int32_t failing : {0, 6, 12, 19}) {
    callLog().clear();
    CountingAllocator counter;
    failCreateAt(failing);
    EXPECT_FALSE(init()) << failing;
    EXPECT_EQ(counter.live(), 0);
    EXPECT_TRUE(block_->headerIsZero());
    // Created in index order up to the failing class; destroyed in index order, without it.
    std::vector<int32_t> created, destroyed;
    for (const Call& c : callLog()) {
      if (c.op == Op::Create) created.push_back(c.classIndex);
      if (c.op == Op::Destroy) destroyed.push_back(c.classIndex);
    }
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.back(), failing);
    created.pop_back();
    EXPECT_EQ(destroyed, created);
  }
}

TEST_F(EngineContextTest, FreeDestroysInIndexOrderAndZeroesTheHeader) {
  {
    CountingAllocator counter;
    ASSERT_TRUE(init());
    callLog().clear();
    engineFree(ctx());
    EXPECT_EQ(counter.live(), 0);
  }
  std::vector<int32_t> destroyed;
  for (const Call& c : callLog()) destroyed.push_back(c.classIndex);
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < kClassCount; ++i)
    if (i != kEmptyClass) expected.push_back(i);
  EXPECT_EQ(destroyed, expected);
  EXPECT_TRUE(block_->headerIsZero());
  engineFree(ctx());
}

// ---- engineResize ----

TEST_F(EngineContextTest, ResizeSetsTheViewportAndAnEmptySizeSkipsFrames) {
  ASSERT_TRUE(init());
  engineResize(ctx(), 0.5f, 200, 150);
  EXPECT_EQ(ctx()->width, 200);
  EXPECT_EQ(gViewport.xScale, 256.0f / static_cast<float>(100.0 / 200));
  EXPECT_EQ(gViewport.yScale, -1.0f / static_cast<float>(75.0 / 150));
  EXPECT_EQ(gViewport.outputHeight, 150);
  const ViewportState kept = gViewport;

  for (auto [w, h] : {std::pair{0, 150}, std::pair{200, 0}, std::pair{-5, -5}}) {
    engineResize(ctx(), 0.5f, w, h);
    EXPECT_EQ(std::memcmp(&gViewport, &kept, sizeof kept), 0) << w << "x" << h;
    tick();
    callLog().clear();
    engineRender(ctx(), ctx()->simTime - 0.0125f);
    EXPECT_TRUE(callLog().empty()) << "a frame was drawn at " << w << "x" << h;
    EXPECT_EQ(ctx()->renderedTick, ctx()->tickCount);
  }
  engineResize(ctx(), ctx()->simTime - 0.0125f, 64, 48);
  tick();
  engineRender(ctx(), ctx()->simTime - 0.0125f);
  EXPECT_FALSE(callsOf(17, Op::Draw).empty());
  EXPECT_EQ(gViewport.outputHeight, 48);
}

// ---- The registry, the pool totals and the instances ----

// The element requests of the registry table (the edition visual's as given), with stand-in
// element sizes.
void installRegistryRequests(const std::vector<ElementRequest>& editionRequests) {
  for (int32_t i = 0; i < kClassCount; ++i) {
    if (i == kEmptyClass) continue;
    RecordingOptions options;
    if (i >= 7 && i <= 15) options.requests = {{48, i == 10 ? 2000 : i == 11 ? 1000 : 500}};
    if (i == kStartupLogoClass) options.requests = {{40, 100}};
    if (i == kEditionVisualClass) options.requests = editionRequests;
    installRecordingClass(i, options);
  }
}

TEST_F(EngineContextTest, PoolTotalsSumTheRequestsOfEveryEditionAndRecomputeFromZero) {
  struct Case {
    std::vector<ElementRequest> edition;
    int32_t count;
    int32_t size;
  };
  const Case cases[kEditionCount] = {
      {{{56, 4000}}, 10600, 56},
      {{{64, 8000}, {32, 400}}, 15000, 64},
      {{}, 6600, 48},
      {{{56, 16000}}, 22600, 56},
      {{}, 6600, 48},
      {{}, 6600, 48},
      {{{56, 4000}}, 10600, 56},
      {{}, 6600, 48},
  };
  for (int32_t e = 0; e < kEditionCount; ++e) {
    setEditionIndex(e);
    installRegistryRequests(cases[e].edition);
    computeElementPoolTotals();
    computeElementPoolTotals();
    EXPECT_EQ(poolTotals.poolElementCount, cases[e].count) << "edition " << e;
    EXPECT_EQ(poolTotals.poolElementSize, cases[e].size) << "edition " << e;
    EXPECT_EQ(poolTotals.poolBytes, cases[e].count * cases[e].size) << "edition " << e;
    EngineSizes sizes{};
    engineCommand(nullptr, 0.0f, kCommandSizes, &sizes);
    EXPECT_EQ(static_cast<size_t>(sizes.contextSize),
              sizeof(EngineContext) + static_cast<size_t>(cases[e].count * cases[e].size) + kRenderArenaSize);
  }
}

// Elements hold a link word and are used in place as records: the pool's element size is at least
// a pointer and a multiple of it, so every element stays aligned.
TEST_F(EngineContextTest, PoolElementsStayPointerAligned) {
  installRegistryRequests({{2, 10}});
  for (int32_t i = 7; i <= 15; ++i) installRecordingClass(i);
  RecordingOptions logo;
  logo.requests = {{static_cast<int32_t>(sizeof(void*)) + 4, 3}};
  installRecordingClass(kStartupLogoClass, logo);
  computeElementPoolTotals();
  EXPECT_EQ(poolTotals.poolElementCount, 13);
  EXPECT_EQ(poolTotals.poolElementSize % static_cast<int32_t>(alignof(void*)), 0);
  EXPECT_GE(poolTotals.poolElementSize, static_cast<int32_t>(sizeof(void*)) + 4);
}

TEST_F(EngineContextTest, InstancesGetTheirQuotasRightBehindThem) {
  RecordingOptions withRequests;
  withRequests.requests = {{24, 3}, {40, 5}};
  installRecordingClass(7, withRequests);
  RecordingOptions nothing;
  nothing.instanceSize = 0;
  installRecordingClass(8, nothing);
  ASSERT_TRUE(init());
  ClassEntry* e7 = entry(7);
  ASSERT_NE(e7->instance, nullptr);
  auto* instance = static_cast<RecordingInstance*>(e7->instance);
  EXPECT_EQ(instance->classIndex, 7);  // the create argument arrives unchanged
  EXPECT_EQ(instance->context, ctx());
  ASSERT_EQ(instance->quotas, e7->quotas);
  EXPECT_GE(reinterpret_cast<unsigned char*>(e7->quotas),
            static_cast<unsigned char*>(e7->instance) + sizeof(RecordingInstance));
  EXPECT_EQ(e7->quotas[0].remaining, 3);
  EXPECT_EQ(e7->quotas[1].remaining, 5);
  EXPECT_EQ(e7->quotas[0].pool, &ctx()->poolHead);

  // Elements come from the pool storage inside the engine block, at most the quota's count.
  unsigned char* storage = enginePoolStorage(ctx());
  for (int k = 0; k < 3; ++k) {
    auto* element = static_cast<unsigned char*>(takeElement(&e7->quotas[0]));
    ASSERT_NE(element, nullptr);
    EXPECT_GE(element, storage);
    EXPECT_LT(element, storage + poolTotals.poolBytes);
  }
  EXPECT_EQ(takeElement(&e7->quotas[0]), nullptr);

  EXPECT_EQ(entry(9)->quotas, nullptr);  // a class without requests
  EXPECT_NE(entry(9)->instance, nullptr);
  EXPECT_EQ(entry(8)->instance, nullptr);  // nothing to make: no instance, no create
  EXPECT_TRUE(callsOf(8, Op::Create).empty());
  EXPECT_EQ(entry(18)->visualClass, nullptr);
  EXPECT_EQ(entry(18)->instance, nullptr);
}

TEST_F(EngineContextTest, ModesAndVariantsOutsideTheClassRangeArriveAsZero) {
  ASSERT_TRUE(init());
  struct Case {
    int32_t classIndex;
    int32_t mode;
    int32_t arrives;
  };
  const Case modes[] = {{16, 7, 0}, {16, 6, 6}, {16, -2, 0}, {16, -1, 0}, {19, 2, 2}, {17, 1, 1}, {17, 2, 0}};
  for (const Case& k : modes) {
    callLog().clear();
    classSetMode(entry(k.classIndex), k.mode);
    EXPECT_EQ(callLog(), (std::vector<Call>{{k.classIndex, Op::SetMode, k.arrives, 0, 0}})) << k.mode;
  }
  const Case variants[] = {{4, 2, 0}, {6, 3, 3}, {6, 4, 0}, {6, -1, 0}};
  for (const Case& k : variants) {
    callLog().clear();
    classDraw(entry(k.classIndex), k.mode, 0.5f);
    EXPECT_EQ(callLog(), (std::vector<Call>{{k.classIndex, Op::Draw, k.arrives, 0.5f, 0}})) << k.mode;
  }
  classSetMode(entry(18), 1);  // an empty entry is skipped
  classSetMode(nullptr, 1);
}

TEST_F(EngineContextTest, RegistryIgnoresIndicesOutsideTheTable) {
  restoreRegistry();
  const std::vector<const VisualClass*> built(std::begin(classRegistry), std::end(classRegistry));
  const VisualClass stray{};
  registerVisualClass(-1, &stray);
  registerVisualClass(kClassCount, &stray);
  EXPECT_EQ(std::vector<const VisualClass*>(std::begin(classRegistry), std::end(classRegistry)), built);
}

}  // namespace
}  // namespace mb::test
