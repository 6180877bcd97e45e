// The start-up logo in the class suite: a run sliding in, flashing, shown, and replaced by a new
// one while it leaves, with the first edition's name.
#include <gtest/gtest.h>

#include <vector>

#include "base/text.h"
#include "engine/class_modes.h"
#include "tests/visuals/class_suite.h"
#include "visuals/common/glyph_animation.h"
#include "visuals/common/startup_logo.h"
#include "visuals/common/startup_logo_internal.h"

namespace mb::test {
namespace {

struct Moment {
  const char* what;
  int32_t mode;  // sent before the ticks; -1: none
  int32_t ticks;
  uint64_t hash;
};

void logoPictures(FrameRun& run) {
  const Moment moments[] = {
      {"sliding", kShowCurrent, 30, 0x4cfd8df5adcb8496ull},
      {"flashing", -1, 50, 0xf2295e08be3ff544ull},
      {"shown", -1, 100, 0x781805cce5a214b4ull},
      {"replaced", kShowCurrent, 40, 0x18cc076127b45a99ull},
  };
  for (const Moment& m : moments) {
    if (m.mode >= 0) run.setMode(m.mode);
    run.step(m.ticks);
    run.prepareFrame();
    EXPECT_EQ(run.draw(0), 1);
    run.expectPicture(m.hash, 20, kPixels / 4, m.what);
  }
}

const std::vector<ClassRow>& logoRows() {
  static const std::vector<ClassRow> kRows = {
      {.name = "startup_logo",
       .getter = startupLogoClass,
       .classIndex = kStartupLogoClass,
       .edition = kEveryEdition,
       .maxDrawVariant = 0,
       .maxMode = kFreeAll,
       .requests = {{kGlyphElementSize, kStartupLogoElements}},
       .moreAllocationsThan = 6,
       .seed = 1,
       .scheme = 0,
       .pictures = logoPictures,
       .resetShared = [] { setEditionIndex(0); }},  // the name the pictures show: welkan
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(Logo, VisualClassSuite, ::testing::ValuesIn(logoRows()), rowName);

}  // namespace
}  // namespace mb::test
