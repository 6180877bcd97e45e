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
      {.name = "flat_background",
       .getter = flatBackgroundClass,
       .classIndex = 0,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = 0,
       .seed = 5,
       .scheme = 4,
       .pictures = [](FrameRun& run) { backgroundPicture(run, 0x27cab5f2a290b825ull); }},
      {.name = "band_background",
       .getter = bandBackgroundClass,
       .classIndex = 1,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = 0,
       .seed = 5,
       .scheme = 4,
       .pictures = [](FrameRun& run) { backgroundPicture(run, 0xc309565416279945ull); }},
      {.name = "gradient_background",
       .getter = gradientBackgroundClass,
       .classIndex = 2,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = 0,
       .seed = 5,
       .scheme = 4,
       .pictures = [](FrameRun& run) { backgroundPicture(run, 0xab4738f7fd0c5c05ull); }},
      {.name = "orbiting_diamonds_background",
       .getter = orbitingDiamondsBackgroundClass,
       .classIndex = 3,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = 0,
       .seed = 5,
       .scheme = 4,
       .pictures = [](FrameRun& run) { backgroundPicture(run, 0x6d9d1d9af68d89d0ull); }},
      {.name = "rotating_grid_background",
       .getter = rotatingGridBackgroundClass,
       .classIndex = 4,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = 0,
       .seed = 5,
       .scheme = 4,
       .pictures = [](FrameRun& run) { backgroundPicture(run, 0x22819a7c15e7a389ull); }},
      {.name = "orbiting_rings_background",
       .getter = orbitingRingsBackgroundClass,
       .classIndex = 5,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 0,
       .moreAllocationsThan = 0,
       .seed = 5,
       .scheme = 4,
       .pictures = [](FrameRun& run) { backgroundPicture(run, 0xc3c2ff3a05151d4cull); }},
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, VisualClassSuite, ::testing::ValuesIn(backgroundRows()), rowName);

}  // namespace
}  // namespace mb::test
