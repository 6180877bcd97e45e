// Golden frames: the test scenes rendered into a frame-buffer-shaped picture give the same bytes
// in the native and the i686 build. A change of a hash here is a change of the picture: look at
// the frames with tools/render_frames before updating it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/math_tables.h"
#include "host/frame_buffer.h"
#include "render/arena.h"
#include "render/compose.h"
#include "render/pixel_writers.h"
#include "tests/test_support.h"
#include "tools/test_scenes.h"

namespace mb {
namespace {

struct Golden {
  const char* scene;
  int32_t width;
  int32_t height;
  int32_t tick;
  uint64_t hash;  // FNV-1a of the whole bottom-up picture, padding included
};

const Golden kGolden[] = {
    {"star", 64, 48, 0, 0xff883240341e715eull},     {"star", 101, 37, 7, 0xf7cf45bc11ee68d7ull},
    {"gradient", 64, 48, 2, 0xbef9461c671afd15ull}, {"outlines", 80, 60, 5, 0x02d68bc3316a2d02ull},
    {"box", 64, 48, 9, 0xda66a219e544d3b8ull},      {"additive", 64, 48, 3, 0x05c4200924dbcac1ull},
    {"filter", 101, 37, 1, 0xc1f208628db0d51eull},  {"particles", 160, 120, 3, 0xa8f26d8ca7d1d4deull},
    {"glyphs", 240, 180, 3, 0x8376b2902f8fc0c5ull},
};

uint64_t renderGolden(const Golden& g) {
  std::vector<unsigned char> arena(kRenderArenaSize);
  initRenderer(arena.data(), arena.size());
  setViewportForPicture(g.width, g.height);
  const int32_t stride = frameStride(g.width);
  std::vector<uint8_t> picture(static_cast<size_t>(stride) * g.height, 0);
  const FrameTarget target{picture.data() + static_cast<size_t>(g.height - 1) * stride,
                           3,
                           -stride,
                           writeGradientSpan,
                           writeSolidSpan,
                           writePixel};
  AllocNode* container = allocNodeCreate();
  const test::TestScene* scene = test::findTestScene(g.scene);
  EXPECT_NE(scene, nullptr);
  if (!scene || !test::renderTestScene(*scene, container, g.tick)) ADD_FAILURE() << "scene not built";
  EXPECT_TRUE(composeFrameRows(target, g.width, g.height));
  allocNodeFree(container);
  return test::fnv1a(picture.data(), picture.size());
}

TEST(GoldenFramesTest, TestScenesGiveTheSameBytesOnEveryBuild) {
  initMathTables(1);
  for (const Golden& g : kGolden) {
    SCOPED_TRACE(testing::Message() << g.scene << " " << g.width << "x" << g.height << " tick " << g.tick);
    EXPECT_EQ(renderGolden(g), g.hash) << std::hex << "0x" << renderGolden(g);
  }
}

}  // namespace
}  // namespace mb
