// The backgrounds in the class suite.
#include <gtest/gtest.h>

#include "tests/visuals/class_suite.h"
#include "visuals/common/band_background.h"
#include "visuals/common/flat_background.h"
#include "visuals/common/gradient_background.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/rotating_grid_background.h"

namespace mb::test {
namespace {

// A background at class index, drawn after 100 ticks: its picture covers at least half the frame.
ClassRow backgroundRow(const char* name, const VisualClass* (*getter)(), int32_t index, uint64_t hash) {
  return {.name = name,
          .getter = getter,
          .classIndex = index,
          .edition = kEveryEdition,
          .maxDrawVariant = 0,
          .maxMode = 0,
          .moreAllocationsThan = 0,
          .seed = 5,
          .scheme = 4,
          .pictures = [hash](FrameRun& run) {
            run.step(100);
            run.prepareFrame();
            run.draw(0);
            run.expectPicture(hash, kPixels / 2, kPixels + 1, "frame");
          }};
}

const std::vector<ClassRow>& backgroundRows() {
  static const std::vector<ClassRow> kRows = {
      backgroundRow("flat_background", flatBackgroundClass, 0, 0x27cab5f2a290b825ull),
      backgroundRow("band_background", bandBackgroundClass, 1, 0xc309565416279945ull),
      backgroundRow("gradient_background", gradientBackgroundClass, 2, 0xab4738f7fd0c5c05ull),
      backgroundRow("orbiting_diamonds_background", orbitingDiamondsBackgroundClass, 3, 0x6d9d1d9af68d89d0ull),
      backgroundRow("rotating_grid_background", rotatingGridBackgroundClass, 4, 0x22819a7c15e7a389ull),
      backgroundRow("orbiting_rings_background", orbitingRingsBackgroundClass, 5, 0xc3c2ff3a05151d4cull),
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, VisualClassSuite, ::testing::ValuesIn(backgroundRows()), rowName);

}  // namespace
}  // namespace mb::test
