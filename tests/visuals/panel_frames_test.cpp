// Golden frames of a running engine after the overlay and help keys: the help panel, the overlay
// with its codes, and the overlay with a row highlighted by a letter key and its prompt. The
// native and the i686 builds must both give these hashes; a mismatch writes the frame beside the
// test.
#include <gtest/gtest.h>

#include <string>

#include "tests/visuals/running_engine.h"

namespace mb::test {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

TEST(PanelFrames, FramesAfterTheOverlayAndHelpKeys) {
  struct Case {
    const char* name;
    const char* keys;
    int32_t ticks;  // after the keys
    uint64_t hash;
  };
  const Case cases[] = {
      {"overlay-and-help", "oh", 80, 0x319c8b26c2fcc385ull},
      {"help-fading-in", "h", 30, 0x48c53aef0d9771f2ull},
      {"prompt", "oht1", 40, 0x3e9b0be935ae0020ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnginePicture picture(kWidth, kHeight);
    RunningEngine engine(RunningEngineOptions{.background = 2, .width = kWidth, .height = kHeight});
    ASSERT_TRUE(engine.live());
    engine.tick(20);
    engine.type(c.keys);
    engine.tick(c.ticks);
    engine.render();
    ASSERT_EQ(picture.presented(), 1);
    picture.expectHash(c.hash, std::string("panel-frame-") + c.name);
  }
}

}  // namespace
}  // namespace mb::test
