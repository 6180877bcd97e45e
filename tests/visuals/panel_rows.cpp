// The settings overlay and the help panel in the class suite.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/class_modes.h"
#include "engine/keys.h"
#include "tests/visuals/class_suite.h"
#include "visuals/common/help_panel.h"
#include "visuals/common/settings_osd.h"

namespace mb::test {
namespace {

// The overlay of B03 T01 P02 L00 I08 with T being entered (prompt T0_), shown and grown.
void overlayPicture(FrameRun& run) {
  OsdTextRecord* t = osdTextRecord(run.context());
  const int32_t maxima[5] = {5, 12, 8, 3, 8};
  const int32_t values[5] = {3, 1, 2, 0, 8};
  for (int32_t k = 0; k < 5; ++k) {
    setOsdRange(t, k, maxima[k]);
    writeOsdCode(t, values[k], "BTPLI"[k], 3 * k);
  }
  t->highlight = 1;
  std::memcpy(t->prompt, "T0_", 4);
  run.setMode(kOsdCodesChanged);
  run.setMode(kOsdShow);
  run.setMode(kOsdPromptChanged);
  run.step(80);
  run.prepareFrame();
  EXPECT_EQ(run.draw(0), 3);
  run.expectPicture(0x26d6641a48623760ull, 200, kPixels / 3, "shown");
}

void helpPicture(FrameRun& run) {
  run.setMode(kHelpShow);
  run.step(61);
  EXPECT_EQ(run.draw(0), 2);
  run.expectPicture(0xb4282b5850148c7eull, 500, kPixels / 2, "shown");
}

const std::vector<ClassRow>& panelRows() {
  static const std::vector<ClassRow> kRows = {
      {.name = "settings_osd",
       .getter = settingsOsdClass,
       .classIndex = kSettingsOsdClass,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 6,
       .moreAllocationsThan = 100,
       .seed = 1,
       .scheme = 0,
       .pictures = overlayPicture},
      {.name = "help_panel",
       .getter = helpPanelClass,
       .classIndex = kHelpPanelClass,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = 1,
       .moreAllocationsThan = 200,
       .seed = 1,
       .scheme = 0,
       .pictures = helpPicture},
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(Panels, VisualClassSuite, ::testing::ValuesIn(panelRows()), rowName);

}  // namespace
}  // namespace mb::test
