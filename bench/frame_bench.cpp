// Frame cost of every edition at several picture sizes, beside the pixel floor: the cost of only
// writing that many pixels, a row at a time, through the frame buffer's solid-span writer. A plain
// program (no benchmark library), so that the same source runs natively and as the shipped i686
// build under wine.
//
// One repetition of an edition at a size: a fresh engine on the host's frame buffer (no window,
// so presenting copies nothing), the loud spectrum script, kWarmUpTicks ticks with a frame every
// 10, then every effect and every viewpoint of the edition in turn, each chosen through the
// settings, kSettleTicks ticks without a frame, then the measured frames, one tick each. A frame's
// time is its spectrum call and its render (the ticks, class steps, geometry, raster and pixel
// output). No song is given, so the song information (whose font differs between the targets)
// stays off.
//
//   frame_bench [--editions 0,2,7] [--sizes 640x480,1920x1080] [--reps R] [--frames F]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/text.h"
#include "engine/audio_levels.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/preferences.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"
#include "tools/scripted_spectrum.h"

namespace {

constexpr int kWarmUpTicks = 400;
constexpr int kSettleTicks = 20;
constexpr int kFloorRuns = 30;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Size {
  int32_t width;
  int32_t height;
};

struct Options {
  std::vector<int32_t> editions = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<Size> sizes = {{640, 480}, {1920, 1080}, {3840, 2160}};
  int reps = 2;
  int frames = 4;  // measured per mode and repetition
};

// One engine context of the current edition on a frame buffer of the given size, every policy fixed.
class EditionRun {
 public:
  EditionRun(int32_t edition, Size size) {
    mb::EngineSizes sizes = {};
    mb::engineCommand(nullptr, 0.0f, mb::kCommandSizes, &sizes);
    const auto contextSize = static_cast<uint32_t>(sizes.contextSize);
    block_ = mb::allocateGlobalBlock(contextSize + static_cast<uint32_t>(sizes.preferenceSize));
    if (!block_) return;
    auto* record = reinterpret_cast<mb::PreferenceRecord*>(static_cast<uint8_t*>(block_) + contextSize);
    mb::initPreferenceDefaults(record);
    mb::EditionSettings* slot = mb::editionSettings(record, edition);
    slot->backgroundPolicy = slot->colourPolicy = slot->effectPolicy = slot->viewpointPolicy = 0;
    slot->infoStylePolicy = 0;
    slot->showLogoAtStart = 0;
    if (!mb::createFrameBuffer(nullptr, mb::DrawRect{0, 0, size.width, size.height})) return;
    auto* context = static_cast<mb::EngineContext*>(block_);
    if (!mb::engineInit(context, record, 0.0f, 1)) return;
    context_ = context;
    mb::engineResize(context_, 0.0f, size.width, size.height);
    for (int i = 1; i <= kWarmUpTicks; ++i) {
      if (i % 10 == 0) {
        frame();
      } else {
        tick();
      }
    }
  }
  ~EditionRun() {
    if (context_) mb::engineFree(context_);
    mb::releaseFrameBuffer();
    if (block_) mb::freeGlobalBlock(block_);
  }
  EditionRun(const EditionRun&) = delete;
  EditionRun& operator=(const EditionRun&) = delete;

  bool ok() const { return context_ != nullptr; }
  mb::EngineContext* context() { return context_; }

  // One tick of the script without a frame.
  void tick() {
    ++tick_;
    mb::SpectrumFrame spectrum;
    mb::loudSpectrum(tick_, &spectrum);
    mb::engineCommand(context_, now(), mb::kCommandSpectrum, &spectrum);
  }
  // One tick and its frame; the milliseconds they took.
  double frame() {
    const Clock::time_point start = Clock::now();
    tick();
    mb::engineRender(context_, now());
    return msSince(start);
  }

 private:
  float now() const { return static_cast<float>(tick_ * 0.025); }

  void* block_ = nullptr;
  mb::EngineContext* context_ = nullptr;
  int tick_ = 0;
};

// The median of kFloorRuns runs of writing every pixel once, a row at a time, as solid spans.
double pixelFloor(Size size) {
  std::vector<double> runs;
  if (mb::createFrameBuffer(nullptr, mb::DrawRect{0, 0, size.width, size.height}) && mb::bindFrameTarget()) {
    const mb::FrameTarget& target = mb::frameTarget();
    mb::BiasedRgb colour = {2147483648.0f, 2147483648.0f, 2147483648.0f};
    for (int run = 0; run < kFloorRuns; ++run) {
      const Clock::time_point start = Clock::now();
      uint8_t* row = target.topRow;
      for (int32_t y = 0; y < size.height; ++y, row += target.pitch) target.solid(row, size.width, &colour);
      runs.push_back(msSince(start));
      colour.red += 256.0f;  // another picture each run
    }
  }
  mb::releaseFrameBuffer();
  if (runs.empty()) return 0.0;
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// The value at fraction q of the sorted times (nearest rank).
double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  const auto rank = static_cast<size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
  return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

struct ModeTimes {
  int32_t effect;
  int32_t viewpoint;
  std::vector<double> times;
};

struct EditionResult {
  bool ok = false;
  std::vector<double> times;  // every measured frame, sorted
  ModeTimes busiest{0, 0, {}};
  double busiestMedian = 0.0;
};

EditionResult measureEdition(int32_t edition, Size size, const Options& o) {
  mb::setEditionIndex(edition);
  mb::prepareEngine();
  EditionResult result;
  std::vector<ModeTimes> modes;
  for (int rep = 0; rep < o.reps; ++rep) {
    EditionRun run(edition, size);
    if (!run.ok()) return result;
    const mb::OsdTextRecord& ranges = run.context()->osdText;
    const int32_t effects = ranges.maxima[static_cast<int32_t>(mb::SettingCategory::Effect)] + 1;
    const int32_t viewpoints = ranges.maxima[static_cast<int32_t>(mb::SettingCategory::Viewpoint)] + 1;
    size_t index = 0;
    for (int32_t effect = 0; effect < effects; ++effect) {
      for (int32_t viewpoint = 0; viewpoint < viewpoints; ++viewpoint, ++index) {
        if (index == modes.size()) modes.push_back({effect, viewpoint, {}});
        mb::setEffect(run.context(), effect);
        mb::setViewpoint(run.context(), viewpoint);
        for (int i = 0; i < kSettleTicks; ++i) run.tick();
        for (int i = 0; i < o.frames; ++i) modes[index].times.push_back(run.frame());
      }
    }
  }
  for (ModeTimes& mode : modes) {
    std::sort(mode.times.begin(), mode.times.end());
    result.times.insert(result.times.end(), mode.times.begin(), mode.times.end());
    const double median = quantile(mode.times, 0.5);
    if (median > result.busiestMedian) {
      result.busiestMedian = median;
      result.busiest = mode;
    }
  }
  std::sort(result.times.begin(), result.times.end());
  result.ok = !result.times.empty();
  return result;
}

std::string withRatio(double ms, double floor) {
  char text[48];
  if (floor > 0.0) {
    std::snprintf(text, sizeof text, "%.2f ms (%.1fx)", ms, ms / floor);
  } else {
    std::snprintf(text, sizeof text, "%.2f ms", ms);
  }
  return text;
}

bool parseList(const char* text, std::vector<int32_t>* values) {
  values->clear();
  for (const char* c = text; *c;) {
    char* end = nullptr;
    const long value = std::strtol(c, &end, 10);
    if (end == c || value < 0 || value >= mb::kEditionCount) return false;
    values->push_back(static_cast<int32_t>(value));
    c = *end == ',' ? end + 1 : end;
    if (*end && *end != ',') return false;
  }
  return !values->empty();
}

bool parseSizes(const char* text, std::vector<Size>* sizes) {
  sizes->clear();
  for (const char* c = text; *c;) {
    Size size{};
    int used = 0;
    if (std::sscanf(c, "%dx%d%n", &size.width, &size.height, &used) != 2 || size.width < 1 || size.height < 1)
      return false;
    sizes->push_back(size);
    c += used;
    if (*c == ',')
      ++c;
    else if (*c)
      return false;
  }
  return !sizes->empty();
}

bool parseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool good = value != nullptr;
    if (std::strcmp(argv[i], "--editions") == 0) {
      good = good && parseList(value, &o->editions);
    } else if (std::strcmp(argv[i], "--sizes") == 0) {
      good = good && parseSizes(value, &o->sizes);
    } else if (std::strcmp(argv[i], "--reps") == 0) {
      good = good && (o->reps = std::atoi(value)) > 0;
    } else if (std::strcmp(argv[i], "--frames") == 0) {
      good = good && (o->frames = std::atoi(value)) > 0;
    } else {
      good = false;
    }
    if (!good) return false;
    ++i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, &o)) {
    std::fprintf(stderr, "usage: frame_bench [--editions 0,2,7] [--sizes 640x480,1920x1080] [--reps R] [--frames F]\n");
    return 2;
  }
  std::printf("frame_bench: %d-bit build, %d repetition(s), %d frame(s) measured per mode and repetition\n",
              static_cast<int>(8 * sizeof(void*)), o.reps, o.frames);
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  int status = 0;
  for (const Size& size : o.sizes) {
    const double floor = pixelFloor(size);
    std::printf("\n%d x %d, pixel floor %.3f ms\n\n", size.width, size.height, floor);
    std::printf("| edition | median | p99 | max | busiest mode (its median) |\n");
    std::printf("|---|---|---|---|---|\n");
    std::fflush(stdout);
    for (int32_t edition : o.editions) {
      const EditionResult r = measureEdition(edition, size, o);
      if (!r.ok) {
        std::printf("| %d %s | engine did not start | | | |\n", edition, mb::editionName());
        status = 1;
        continue;
      }
      std::printf("| %d %s | %s | %s | %s | effect %d, viewpoint %d: %s |\n", edition, mb::editionName(),
                  withRatio(quantile(r.times, 0.5), floor).c_str(), withRatio(quantile(r.times, 0.99), floor).c_str(),
                  withRatio(r.times.back(), floor).c_str(), r.busiest.effect, r.busiest.viewpoint,
                  withRatio(r.busiestMedian, floor).c_str());
      std::fflush(stdout);
    }
  }
  std::printf("\n(%.0f s)\n", msSince(start) / 1000.0);
  return status;
}
