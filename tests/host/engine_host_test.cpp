// The engine on the host's services: the song font made on the frame buffer's font device context,
// and the profiling overlay on the overlay device context (four lines of timings in debug modes
// 1, 3, 4 and 5, drawn after the frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/text.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "host/debug_overlay.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"
#include "host/song_font.h"
#include "render/outline.h"
#include "tests/host/host_fakes.h"
#include "tests/test_support.h"

namespace mb {
namespace {

class EngineOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setEditionIndex(2);
    prepareEngine();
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

// A span longer than the signed 32-bit microseconds hold (the overlay was off for 37 minutes)
// shows as 0, not as the digits of a wrapped negative number.
TEST_F(EngineOverlayTest, AWrappedFrameSpanShowsZero) {
  ctx()->osdText.debugMode = 1;
  frame();
  platform_.tick += 2200000;
  platform_.texts.clear();
  frame();
  ASSERT_EQ(platform_.texts.size(), 16u);
  EXPECT_EQ(platform_.texts[15].text, "frame : 000000000");
}

// An engine block sized by command 3, zero-filled, with the record behind the context.
struct Block {
  Block() {
    EngineSizes sizes{};
    engineCommand(nullptr, 0.0f, kCommandSizes, &sizes);
    const size_t bytes = static_cast<size_t>(sizes.contextSize) + static_cast<size_t>(sizes.preferenceSize);
    storage.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
    record = reinterpret_cast<PreferenceRecord*>(reinterpret_cast<unsigned char*>(storage.get()) + sizes.contextSize);
  }
  EngineContext* context() { return reinterpret_cast<EngineContext*>(storage.get()); }
  std::unique_ptr<std::max_align_t[]> storage;
  PreferenceRecord* record = nullptr;
};

TEST(EngineSongFont, MadeOnTheFontContextAndReleasedByFree) {
  prepareEngine();
  test::CountingAllocator blocks;
  {
    Block block;  // before 'show' made the frame buffer: no font
    ASSERT_TRUE(engineInit(block.context(), block.record, 0.5f, 1));
    EXPECT_EQ(block.context()->songFont, nullptr);
    engineFree(block.context());
  }
  ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, 4, 4}));
  {
    Block block;
    ASSERT_TRUE(engineInit(block.context(), block.record, 0.5f, 1));
    ASSERT_NE(block.context()->songFont, nullptr);
    EXPECT_EQ(block.context()->songFont->faceNameLength, 15);  // the default face
    // A new face makes the font again, and its outlines come from that face.
    setSongFontName(block.context(), "VL Gothic");
    ASSERT_NE(block.context()->songFont, nullptr);
    EXPECT_STREQ(block.context()->songFont->faceName, "VL Gothic");
    const OutlineGeometry* a = outlineOf(buildGlyphOutline(block.context()->allocRoot, block.context()->songFont, "A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->advance, 0.5f);
    engineFree(block.context());
    EXPECT_EQ(block.context()->songFont, nullptr);
    engineFree(block.context());
  }
  releaseFrameBuffer();
  EXPECT_EQ(blocks.live(), 0);
}

}  // namespace
}  // namespace mb
