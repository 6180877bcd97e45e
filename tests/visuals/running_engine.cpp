#include "tests/visuals/running_engine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "engine/preferences.h"
#include "render/frame_target.h"
#include "render/pixel_writers.h"
#include "tests/test_support.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/class_table.h"

namespace mb::test {

RunningEngine::RunningEngine(const RunningEngineOptions& options) {
  sizeElementPool(editionClassTable(editionIndex()));
  if (!options.editionVisual) registerVisualClass(kEditionVisualClass, nullptr);
  for (int32_t style = 0; style < kSongInfoStyleCount && !options.songInformation; ++style)
    registerVisualClass(kFirstSongInfoClass + style, nullptr);
  registerVisualClass(kEmptyClass, options.atEmptyIndex);
  computeElementPoolTotals();
  engineCommand(nullptr, 0.0f, kCommandSizes, &sizes_);
  const size_t bytes = static_cast<size_t>(sizes_.contextSize) + static_cast<size_t>(sizes_.preferenceSize);
  storage_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
  auto* record =
      reinterpret_cast<PreferenceRecord*>(reinterpret_cast<unsigned char*>(storage_.get()) + sizes_.contextSize);
  initPreferenceDefaults(record);
  EditionSettings* slot = editionSettings(record, editionIndex());
  slot->background = options.background;
  slot->backgroundPolicy = 0;  // fixed: nothing switches on its own
  slot->showLogoAtStart = 0;
  live_ = engineInit(context(), record, 0.5f, 1234);
  if (live_) engineResize(context(), context()->simTime - 0.0125f, options.width, options.height);
}

RunningEngine::~RunningEngine() {
  if (live_) engineFree(context());
  sizeElementPool(editionClassTable(editionIndex()));
  computeElementPoolTotals();
}

void RunningEngine::tick(int32_t count) {
  for (int32_t i = 0; i < count; ++i) engineIdle(context(), context()->simTime + 0.0125f);
}

int32_t RunningEngine::tickUntil(const std::function<bool()>& done, int32_t limit) {
  for (int32_t ticks = 1; ticks <= limit; ++ticks) {
    tick(1);
    if (done()) return ticks;
  }
  return limit + 1;
}

void RunningEngine::type(const std::string& keys) {
  for (const char key : keys)
    engineKey(context(), context()->simTime - 0.0125f, static_cast<uint16_t>(static_cast<unsigned char>(key)));
}

namespace {

struct PictureState {
  int32_t width = 0;
  int32_t height = 0;
  int32_t presented = 0;
  std::vector<uint8_t> pixels;
};
PictureState gPicture;

bool bindPicture(FrameTarget* target, int32_t* width, int32_t* height) {
  std::fill(gPicture.pixels.begin(), gPicture.pixels.end(), uint8_t{0});
  *target = pixelFrameTarget(gPicture.pixels.data(), gPicture.width * 3);
  *width = gPicture.width;
  *height = gPicture.height;
  return true;
}

void presentPicture() { ++gPicture.presented; }

constexpr FrameOutput kPictureOutput = {bindPicture, presentPicture};

}  // namespace

EnginePicture::EnginePicture(int32_t width, int32_t height) {
  gPicture = PictureState{width, height, 0, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  setFrameOutput(&kPictureOutput);
}

EnginePicture::~EnginePicture() {
  setFrameOutput(nullptr);
  gPicture = PictureState{};
}

uint64_t EnginePicture::hash() const { return fnv1a(gPicture.pixels.data(), gPicture.pixels.size()); }

int32_t EnginePicture::presented() const { return gPicture.presented; }

void EnginePicture::expectHash(uint64_t expected, const std::string& name) const {
  expectPictureHash(gPicture.pixels, gPicture.width, gPicture.height, expected, name);
}

bool EnginePicture::save(const std::string& path) const {
  return writePicturePng(gPicture.pixels, gPicture.width, gPicture.height, path);
}

}  // namespace mb::test
