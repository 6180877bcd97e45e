// The song font through the engine: made by the host at init, made again when the face setting
// changes, destroyed with the context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/preferences.h"
#include "tests/engine/engine_fixture.h"

namespace mb::test {
namespace {

class SongFontWiringTest : public EngineTest {
 protected:
  void TearDown() override {
    EngineTest::TearDown();
    EXPECT_EQ(RecordingHost::liveFonts(), 0);
  }
  RecordingHost host_;
};

TEST_F(SongFontWiringTest, InitMakesTheFontOfTheStoredFaceAndFreeDestroysIt) {
  ASSERT_TRUE(init());
  // The default face first, then the edition's stored face in its place.
  EXPECT_EQ(RecordingHost::faces(), (std::vector<std::string>{"", getSongFontName(ctx())}));
  EXPECT_EQ(RecordingHost::faceOf(ctx()->songFont), getSongFontName(ctx()));
  EXPECT_EQ(RecordingHost::liveFonts(), 1);

  engineFree(ctx());
  EXPECT_EQ(RecordingHost::liveFonts(), 0);
  EXPECT_EQ(ctx()->songFont, nullptr);
}

TEST_F(SongFontWiringTest, FaceSettingMakesTheFontAgain) {
  ASSERT_TRUE(init());
  setSongFontName(ctx(), "VL Gothic");
  EXPECT_EQ(RecordingHost::faceOf(ctx()->songFont), "VL Gothic");
  EXPECT_EQ(RecordingHost::faces().back(), "VL Gothic");
  EXPECT_EQ(RecordingHost::liveFonts(), 1);
}

TEST_F(SongFontWiringTest, WithoutAFontTheEngineRunsWithoutOne) {
  RecordingHost::refuseFonts(true);
  ASSERT_TRUE(init());
  EXPECT_EQ(ctx()->songFont, nullptr);
  setSongFontName(ctx(), "VL Gothic");
  EXPECT_EQ(ctx()->songFont, nullptr);
  EXPECT_EQ(RecordingHost::faces().back(), "VL Gothic");
}

}  // namespace
}  // namespace mb::test
