// The classes that no build registers, in the class suite at the free index their tests use: the
// empty visual, which draws nothing, and the colour swatch viewer in each of its three modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context.h"
#include "tests/visuals/class_suite.h"
#include "tests/visuals/test_glyph_source.h"
#include "visuals/common/colour_swatch_viewer.h"
#include "visuals/common/empty_visual.h"

namespace mb::test {
namespace {

constexpr uint64_t kBlackPicture = 0xe64d5c93f6cd3725ull;

void nothingDrawn(FrameRun& run) {
  run.setMode(0);
  run.step(10);
  run.prepareFrame();
  EXPECT_EQ(run.draw(0), 0);
  run.expectPicture(kBlackPicture, -1, 1, "nothing");
}

// Set 0's stripes and, beside them, the set of each mode with its labels in the test font.
void swatches(FrameRun& run) {
  const uint64_t hashes[] = {0xb21009af699e20b2ull, 0x543a5aa346cf1b2dull, 0x30a328fdf7e6b824ull};
  for (int32_t mode = 0; mode < 3; ++mode) {
    run.setMode(mode);
    EXPECT_EQ(run.draw(0), 2) << mode;
    run.expectPicture(hashes[mode], kPixels / 4, kPixels, "mode" + std::to_string(mode));
  }
}

void labelFont(EngineContext* context) { context->songFont = testSongFont(); }

const std::vector<ClassRow>& unregisteredRows() {
  static const std::vector<ClassRow> kRows = {
      {.name = "empty_visual",
       .getter = emptyVisualClass,
       .classIndex = kEmptyClass,
       .edition = kNoEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = -1,
       .seed = 1,
       .scheme = 0,
       .pictures = nothingDrawn},
      {.name = "colour_swatch_viewer",
       .getter = colourSwatchViewerClass,
       .classIndex = kEmptyClass,
       .edition = kNoEdition,
       .maxDrawVariant = 0,
       .maxMode = 2,
       .moreAllocationsThan = 200,
       .seed = 1,
       .scheme = 2,
       .pictures = swatches,
       .host = testGlyphHost(),
       .setUpContext = labelFont},
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(Unregistered, VisualClassSuite, ::testing::ValuesIn(unregisteredRows()), rowName);

}  // namespace
}  // namespace mb::test
