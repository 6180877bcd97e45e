// The heaviest frame the render arena has to hold: at 1920 x 1080, every display layer showing at
// once (two backgrounds in a cross-fade, the edition visual at its busiest in a viewpoint
// cross-fade, the song information, the help panel, the settings overlay and the logo), on the
// host's frame buffer and song font. Each edition runs a loud spectrum script in one effect; 20
// ticks before every measured frame the keys choose the next background and viewpoint (so that
// every pair of them comes up, each in a cross-fade) and show the panels, the song information
// and the logo. Frames are made on an arena twice the engine's, so that what a frame needs is
// measured even when it would not fit: its render records, and the peak with the raster's spans.
// The test compares the busiest frames of each edition with the engine's arena and prints them,
// so that the figures of the native and the i686 builds can be read off their runs.
//
// A layer whose class a build does not register is reported as not in and left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/audio_levels.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"
#include "render/arena.h"
#include "tools/scripted_spectrum.h"
#include "visuals/class_table.h"
#include "visuals/common/help_panel_internal.h"
#include "visuals/common/settings_osd_internal.h"

namespace mb {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kFramePeriod = 10;    // ticks between the frames rendered on the way
constexpr int32_t kKeysBefore = 20;     // ticks between the keys and the measured frame
constexpr int32_t kMeasureEvery = 100;  // the measured frames lie on multiples of this

// The display layers of the frame and how each is checked to be showing.
struct LayerRow {
  const char* name;
  std::vector<int32_t> layers;  // any of them showing counts
};
const LayerRow kLayerRows[] = {
    {"outgoing background", {kOutgoingBackgroundLayer}},
    {"background", {kBackgroundLayer}},
    {"outgoing edition visual", {kOutgoingEditionLayer}},
    {"edition visual", {kEditionLayer}},
    {"song information", {kOutgoingSongInfoLayer, kSongInfoLayer}},
    {"help panel", {kHelpLayer}},
    {"settings overlay", {kSettingsOsdLayer}},
    {"logo", {kLogoLayer}},
};

// Each edition's busiest frame in the i686 build, found by DISABLED_SearchBusiestFrames below: the
// effect and tick of the most render records (their room is the arena less the scratch, which
// the spans may use, so records bind before the peak with the spans does).
struct EditionRow {
  int32_t edition;
  int32_t effect;
  int32_t tick;
};
const EditionRow kEditionRows[] = {
    {0, 8, 3110}, {1, 5, 6650}, {2, 0, 9050}, {3, 1, 8530}, {4, 6, 6670}, {5, 4, 6640}, {6, 5, 7890}, {7, 53, 740},
};

// The keys of the n-th measured frame (n from 0): the next pair of background and viewpoint, so
// that every pair comes up and each key starts a cross-fade of both, then the overlay, the help,
// the song information and the logo.
std::string keysOfFrame(int32_t n, const OsdTextRecord& osd) {
  const int32_t backgrounds = osd.maxima[static_cast<int32_t>(SettingCategory::Background)] + 1;
  const int32_t viewpoints = osd.maxima[static_cast<int32_t>(SettingCategory::Viewpoint)] + 1;
  const int32_t background = n % backgrounds;
  const int32_t viewpoint = (n + n / backgrounds) % viewpoints;
  char keys[32];
  std::snprintf(keys, sizeof keys, "b%02dl%02dohmg", static_cast<int>(background), static_cast<int>(viewpoint));
  return keys;
}

// What the arena held when the raster stage began: the frame's render records. While `skip` is
// set, frames stop there (their geometry is made, no pixel is written).
struct ArenaWatch {
  bool skip = true;
  size_t composeFrom = SIZE_MAX;  // a skipped frame of at least this many records is composed all the same
  size_t records = 0;
  bool composed = false;
};
ArenaWatch gWatch;

size_t arenaOffset(uintptr_t at) { return at - reinterpret_cast<uintptr_t>(gRenderArena.arenaBase); }

bool watchBind(FrameTarget* target, int32_t* width, int32_t* height) {
  gWatch.records = arenaOffset(gRenderArena.arenaCursor);
  gWatch.composed = !gWatch.skip || gWatch.records >= gWatch.composeFrom;
  return gWatch.composed && frameBufferOutput().bind(target, width, height);
}
void watchPresent() { frameBufferOutput().present(); }
constexpr FrameOutput kWatchOutput = {watchBind, watchPresent};

// One edition's engine on a 1920 x 1080 frame buffer, as the host runs it, with a long song.
class EditionEngine {
 public:
  EditionEngine(int32_t edition, int32_t effect) {
    setEditionIndex(edition);
    prepareEngine();
    setFrameOutput(&kWatchOutput);
    EngineSizes sizes{};
    engineCommand(nullptr, 0.0f, kCommandSizes, &sizes);
    const size_t bytes = static_cast<size_t>(sizes.contextSize) + static_cast<size_t>(sizes.preferenceSize);
    storage_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
    auto* record =
        reinterpret_cast<PreferenceRecord*>(reinterpret_cast<unsigned char*>(storage_.get()) + sizes.contextSize);
    initPreferenceDefaults(record);
    EditionSettings* slot = editionSettings(record, edition);
    slot->background = 3;  // the orbiting diamonds, then up to the rotating grid
    slot->effect = effect;
    slot->backgroundPolicy = slot->colourPolicy = slot->effectPolicy = slot->viewpointPolicy = 0;
    slot->infoStylePolicy = 0;
    slot->showLogoAtStart = 0;
    if (!createFrameBuffer(nullptr, DrawRect{0, 0, kWidth, kHeight})) return;
    if (!engineInit(ctx(), record, 0.5f, 1)) return;
    live_ = true;
    // Frames are made on an arena twice the engine's, so that what a frame needs can be measured
    // even when it would not fit.
    initRenderer(roomyArena_.data(), roomyArena_.size());
    engineResize(ctx(), now(), kWidth, kHeight);
    SongInfo song{};
    song.trackName = "A Rather Long Song Title For The Heaviest Frame";
    song.artist = "The Stand-in Orchestra and Choir";
    song.album = "Collected Recordings, Volume Seven";
    engineCommand(ctx(), now(), kCommandSongInfo, &song);
  }
  ~EditionEngine() {
    if (live_) engineFree(ctx());
    releaseFrameBuffer();
    setFrameOutput(nullptr);
    setEditionIndex(0);
    prepareEngine();
  }
  bool live() const { return live_; }
  EngineContext* ctx() { return reinterpret_cast<EngineContext*>(storage_.get()); }
  float now() { return ctx()->simTime - 0.0125f; }
  void type(const std::string& keys) {
    for (const char k : keys) engineKey(ctx(), now(), static_cast<uint16_t>(static_cast<unsigned char>(k)));
  }

  // Ticks 1 to last of the loud script with a frame every kFramePeriod ticks and the keys
  // kKeysBefore ticks before every kMeasureEvery-th; frameAt(tick) after each frame. Only the last
  // frame is composed (and those gWatch.composeFrom asks for).
  template <typename F>
  void run(int32_t last, F frameAt) {
    for (int32_t tick = 1; tick <= last; ++tick) {
      SpectrumFrame spectrum;
      loudSpectrum(tick, &spectrum);
      engineCommand(ctx(), now(), kCommandSpectrum, &spectrum);
      if (tick % kMeasureEvery == kMeasureEvery - kKeysBefore) type(keysOfFrame(tick / kMeasureEvery, ctx()->osdText));
      engineIdle(ctx(), ctx()->simTime + 0.0125f);
      if (tick % kFramePeriod != 0) continue;
      gWatch.skip = tick != last;
      engineRender(ctx(), now());
      frameAt(tick);
    }
    gWatch.skip = true;
  }

  // Whether the layer draws something this frame.
  bool showing(int32_t index) {
    const DisplayLayer& layer = ctx()->layers[index];
    if (!layer.entry || !layer.entry->visualClass || !layer.entry->instance) return false;
    if (index == kHelpLayer) return static_cast<HelpPanel*>(layer.entry->instance)->level >= kHelpVisibleFrom;
    if (index == kSettingsOsdLayer)
      return static_cast<SettingsOsd*>(layer.entry->instance)->showLevel > kOsdVisibleAbove;
    return layer.state != LayerState::Idle && layer.level > 0.0f;
  }
  bool registered(const LayerRow& row) {
    for (int32_t index : row.layers) {
      const DisplayLayer& layer = ctx()->layers[index];
      if (layer.entry && layer.entry->visualClass) return true;
    }
    return false;
  }

 private:
  std::unique_ptr<std::max_align_t[]> storage_;
  std::vector<unsigned char> roomyArena_ = std::vector<unsigned char>(2 * kRenderArenaSize);
  bool live_ = false;
};

std::string megabytes(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

TEST(WorstFrame, EveryLayerAtOnceFitsTheRenderArena) {
  // The engine's arena keeps its top kScratchSize bytes for per-shape scratch; the raster's spans
  // may use the whole of it.
  const size_t recordRoom = kRenderArenaSize - kScratchSize - kArenaStep;
  const size_t spanRoom = kRenderArenaSize - kArenaStep;
  size_t worst = 0;
  for (const EditionRow& row : kEditionRows) {
    SCOPED_TRACE("edition " + std::to_string(row.edition));
    EditionEngine engine(row.edition, row.effect);
    ASSERT_TRUE(engine.live());
    engine.run(row.tick, [](int32_t) { EXPECT_FALSE(gRenderArena.overflow); });
    const size_t records = gWatch.records;
    const size_t peak = arenaOffset(gRenderArena.spanBump);
    const bool fits = records <= recordRoom && peak <= spanRoom;
    EXPECT_TRUE(fits) << "the frame does not fit the arena";
    const FrameSurface surface = currentFrameSurface();
    ASSERT_NE(surface.pixels, nullptr);
    const uint8_t* middleRow = surface.pixels + static_cast<size_t>(surface.height / 2) * surface.stride;
    EXPECT_NE(std::count(middleRow, middleRow + 3 * surface.width, uint8_t{0}), 3 * surface.width)
        << "the frame was composed";

    std::string in, out;
    for (const LayerRow& layer : kLayerRows) {
      bool showing = false;
      for (int32_t index : layer.layers) showing = showing || engine.showing(index);
      (showing ? in : out) += std::string(", ") + layer.name;
      // Every registered class shows, except a viewpoint cross-fade in an edition of one viewpoint.
      const bool oneViewpoint = engine.ctx()->osdText.maxima[3] == 0;
      if (engine.registered(layer) && !(oneViewpoint && layer.layers[0] == kOutgoingEditionLayer)) {
        EXPECT_TRUE(showing) << layer.name;
      }
    }
    std::printf("edition %d, effect %d, tick %d: records %s of %s, with the spans %s of %s%s; in: %s; not in: %s\n",
                row.edition, row.effect, row.tick, megabytes(records).c_str(), megabytes(recordRoom).c_str(),
                megabytes(peak).c_str(), megabytes(spanRoom).c_str(), fits ? "" : " (DOES NOT FIT)", in.c_str() + 2,
                out.empty() ? "none" : out.c_str() + 2);
    worst = std::max(worst, peak);
  }
  std::printf("worst frame: %s of the %s arena (%d-bit build)\n", megabytes(worst).c_str(),
              megabytes(kRenderArenaSize).c_str(), static_cast<int>(8 * sizeof(void*)));
}

// Finds the rows of kEditionRows: every effect of every edition over the first 240 s, a frame every
// kFramePeriod ticks; the most records and the highest peak with the spans win. The frames within
// a tenth of the edition's most records so far are composed to measure their peak (the spans add
// far less than that). Run it in the i686 build after a change that may move them:
//   host_tests --gtest_also_run_disabled_tests --gtest_filter='*SearchBusiestFrames'
TEST(WorstFrame, DISABLED_SearchBusiestFrames) {
  constexpr int32_t kLastTick = 9600;
  size_t worstRecords = 0, worstPeak = 0;
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    EditionRow mostRecords{edition, 0, 0}, highestPeak{edition, 0, 0};
    size_t most = 0, highest = 0, peakRecords = 0;
    const int32_t effects = editionClassTable(edition)[kEditionVisualClass]->maxMode + 1;
    for (int32_t effect = 0; effect < effects; ++effect) {
      EditionEngine engine(edition, effect);
      ASSERT_TRUE(engine.live());
      gWatch.composeFrom = most - most / 10;
      engine.run(kLastTick, [&](int32_t tick) {
        if (gWatch.records > most) {
          most = gWatch.records;
          mostRecords = {edition, effect, tick};
          gWatch.composeFrom = most - most / 10;
        }
        const size_t peak = gWatch.composed ? arenaOffset(gRenderArena.spanBump) : 0;
        if (peak > highest) {
          highest = peak;
          peakRecords = gWatch.records;
          highestPeak = {edition, effect, tick};
        }
      });
    }
    gWatch.composeFrom = SIZE_MAX;
    std::printf("{%d, %d, %d}, // most records: %s\n", edition, mostRecords.effect, mostRecords.tick,
                megabytes(most).c_str());
    std::printf("{%d, %d, %d}, // highest peak: %s with the spans, %s of records\n", edition, highestPeak.effect,
                highestPeak.tick, megabytes(highest).c_str(), megabytes(peakRecords).c_str());
    std::fflush(stdout);
    worstRecords = std::max(worstRecords, most);
    worstPeak = std::max(worstPeak, highest);
  }
  std::printf("worst: %s of records, %s with the spans (%d-bit build, arena %s with %s of scratch)\n",
              megabytes(worstRecords).c_str(), megabytes(worstPeak).c_str(), static_cast<int>(8 * sizeof(void*)),
              megabytes(kRenderArenaSize).c_str(), megabytes(kScratchSize).c_str());
}

}  // namespace
}  // namespace mb
