// The engine's profiling overlay on the host's overlay device context: four lines of timings in
// debug modes 1, 3, 4 and 5, drawn after the frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/text.h"
#include "host/debug_overlay.h"
#include "tests/host/host_fakes.h"

namespace mb {
namespace {

class EngineOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setEditionIndex(2);
    sizeElementPool();
    EngineSizes sizes{};
    engineCommand(nullptr, 0.0f, kCommandSizes, &sizes);
    const size_t bytes = static_cast<size_t>(sizes.contextSize) + static_cast<size_t>(sizes.preferenceSize);
    storage_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
    auto* record =
        reinterpret_cast<PreferenceRecord*>(reinterpret_cast<unsigned char*>(storage_.get()) + sizes.contextSize);
    ASSERT_TRUE(engineInit(ctx(), record, 0.5f, 1));
    engineResize(ctx(), 0.5f, 64, 48);
    ASSERT_TRUE(acquireOverlayDC(&window_));
  }
  void TearDown() override {
    releaseOverlayDC();
    engineFree(ctx());
    setEditionIndex(0);
  }
  EngineContext* ctx() { return reinterpret_cast<EngineContext*>(storage_.get()); }
  // One tick, then one frame.
  void frame() {
    engineIdle(ctx(), ctx()->simTime + 0.0125f);
    engineRender(ctx(), ctx()->simTime - 0.0125f);
  }

  test::FakePlatform platform_;
  int window_ = 0;
  std::unique_ptr<std::max_align_t[]> storage_;
};

TEST_F(EngineOverlayTest, DrawsOnlyInTheTimingModes) {
  struct Case {
    int32_t mode;
    bool drawn;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true}, Case{5, true},
                        Case{6, false}, Case{kDebugAccessNumber, false}}) {
    ctx()->osdText.debugMode = c.mode;
    platform_.texts.clear();
    frame();
    EXPECT_EQ(platform_.texts.size(), c.drawn ? 16u : 0u) << "mode " << c.mode;
  }
}

TEST_F(EngineOverlayTest, LinesShowTheTimingsInTheirColour) {
  ctx()->osdText.debugMode = 1;
  frame();
  platform_.tick += 12;  // 12 ms until the next frame's marks
  platform_.texts.clear();
  frame();
  ASSERT_EQ(platform_.texts.size(), 16u);
  const uint32_t colour = 50u | 230u << 8 | 230u << 16;
  const char* const lines[4] = {"cycle : 000000000", "stack : 000000000", "image : 000000000", "frame : 000012000"};
  for (int line = 0; line < 4; ++line) {
    const test::TextCall& coloured = platform_.texts[4 * line + 3];
    EXPECT_EQ(coloured.colour, colour);
    EXPECT_EQ(coloured.y, (line + 2) * 16);
    EXPECT_EQ(coloured.text, lines[line]);
  }
}

}  // namespace
}  // namespace mb
