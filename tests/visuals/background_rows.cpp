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

void backgroundPicture(FrameRun& run, uint64_t hash) {
  run.step(100);
  run.prepareFrame();
  run.draw(0);
  run.expectPicture(hash, kPixels / 2, kPixels + 1, "frame");
}

const std::vector<ClassRow>& backgroundRows() {
  static const std::vector<ClassRow> kRows = {
      {"flat_background",
       flatBackgroundClass,
       0,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0x27cab5f2a290b825ull); },
       -1,
       0},
      {"band_background",
       bandBackgroundClass,
       1,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0xc309565416279945ull); },
       -1,
       0},
      {"gradient_background",
       gradientBackgroundClass,
       2,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0xab4738f7fd0c5c05ull); },
       -1,
       0},
      {"orbiting_diamonds_background",
       orbitingDiamondsBackgroundClass,
       3,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0x6d9d1d9af68d89d0ull); },
       -1,
       0},
      {"rotating_grid_background",
       rotatingGridBackgroundClass,
       4,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0x22819a7c15e7a389ull); },
       -1,
       0},
      {"orbiting_rings_background",
       orbitingRingsBackgroundClass,
       5,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0xc3c2ff3a05151d4cull); },
       -1,
       0},
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, VisualClassSuite, ::testing::ValuesIn(backgroundRows()), rowName);

}  // namespace
}  // namespace mb::test
