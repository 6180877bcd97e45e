// The song-information styles in the class suite, drawn with the test font: a three-line song
// coming in, shown, and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/class_modes.h"
#include "tests/visuals/class_suite.h"
#include "tests/visuals/test_glyph_source.h"
#include "visuals/common/glyph_animation.h"
#include "visuals/common/song_info_style0.h"
#include "visuals/common/song_info_style1.h"
#include "visuals/common/song_info_style2.h"
#include "visuals/common/song_info_style3.h"
#include "visuals/common/song_info_style4.h"
#include "visuals/common/song_info_style5.h"
#include "visuals/common/song_info_style6.h"
#include "visuals/common/song_info_style7.h"
#include "visuals/common/song_info_style8.h"

namespace mb::test {
namespace {

void threeLineSong(EngineContext* context) { setTestSong(context, "Night Train", "The Stand-ins", "Test Signals"); }
void japaneseSong(EngineContext* context) { setTestSong(context, kJapaneseTitle, "Artist", "Album"); }

// One picture of a run: after `ticks` more ticks (and the setMode before them, when mode >= 0).
struct Moment {
  const char* what;
  int32_t mode;
  int32_t ticks;
  uint64_t hash;
};

void songPictures(FrameRun& run, const std::vector<Moment>& moments) {
  for (const Moment& m : moments) {
    if (m.mode >= 0) run.setMode(m.mode);
    run.step(m.ticks);
    run.prepareFrame();
    EXPECT_EQ(run.draw(0), 1);
    run.expectPicture(m.hash, 20, kPixels / 4, m.what);  // letters on black
  }
}

ClassRow songInfoRow(const char* name, const VisualClass* (*getter)(), int32_t index, int32_t elements,
                     std::vector<Moment> moments, void (*song)(EngineContext*) = threeLineSong) {
  return {.name = name,
          .getter = getter,
          .classIndex = index,
          .edition = kEveryEdition,
          .maxDrawVariant = 0,
          .maxMode = kFreeAll,
          .requests = {{kGlyphElementSize, elements}},
          .moreAllocationsThan = 2,
          .seed = 1,
          .scheme = 2,
          .pictures = [moments](FrameRun& run) { songPictures(run, moments); },
          .host = testGlyphHost(),
          .setUpContext = song};
}

const std::vector<ClassRow>& songInfoRows() {
  static const std::vector<ClassRow> kRows = {
      songInfoRow("song_info_style0", songInfoStyle0Class, 7, 500,
                  {{"entering", kShowCurrent, 100, 0xac2613f08f10fb92ull},
                   {"shown", -1, 150, 0x4b95d93df2b216e0ull},
                   {"leaving", kLetLeave, 60, 0x36dd9ccda9a454e9ull}}),
      songInfoRow("song_info_style1", songInfoStyle1Class, 8, 500,
                  {{"entering", kShowCurrent, 100, 0xec0f9cf71c37a268ull},
                   {"shown", -1, 200, 0xc8caac0417fb456eull},
                   {"leaving", kLetLeave, 60, 0xe05ab2b1dd01cd01ull}}),
      songInfoRow("song_info_style2", songInfoStyle2Class, 9, 500,
                  {{"entering", kShowCurrent, 70, 0xb7d3a980d919b7bfull},
                   {"shown", -1, 250, 0x8c2f6edaf0760a14ull},
                   {"leaving", kLetLeave, 60, 0x5f5c5015634964daull}}),
      songInfoRow("song_info_style3", songInfoStyle3Class, 10, 2000,
                  {{"entering", kShowCurrent, 200, 0x75c02949ce74eb73ull},
                   {"shown", -1, 150, 0x8c2f6edaf0760a14ull},
                   {"leaving", kLetLeave, 20, 0xf1da878439034d8eull}}),
      // The copies flaring while the title comes in; the title held with the copies gone.
      songInfoRow("song_info_style4", songInfoStyle4Class, 11, 1000,
                  {{"entering", kShowCurrent, 30, 0x401127699cea7568ull},
                   {"shown", -1, 200, 0x9cec7944825b7670ull},
                   {"leaving", kLetLeave, 60, 0x3047b9bbe2586511ull}}),
      songInfoRow("song_info_style5", songInfoStyle5Class, 12, 500,
                  {{"entering", kShowCurrent, 70, 0x8443433fde0edd09ull},
                   {"shown", -1, 250, 0xa2ed286fda4f549cull},
                   {"leaving", kLetLeave, 60, 0x3df796233a04b96bull}}),
      songInfoRow("song_info_style6", songInfoStyle6Class, 13, 500,
                  {{"entering", kShowCurrent, 70, 0xa8601ada0f654921ull},
                   {"shown", -1, 250, 0xa2ed286fda4f549cull},
                   {"leaving", kLetLeave, 60, 0x3df796233a04b96bull}}),
      songInfoRow("song_info_style7", songInfoStyle7Class, 14, 500,
                  {{"entering", kShowCurrent, 70, 0x58f12d7418ba6c98ull},
                   {"shown", -1, 250, 0xa2ed286fda4f549cull},
                   {"leaving", kLetLeave, 60, 0x3df796233a04b96bull}}),
      songInfoRow("song_info_style8", songInfoStyle8Class, 15, 500,
                  {{"entering", kShowCurrent, 112, 0x4e96ff8643ddedb6ull},
                   {"shown", -1, 60, 0xcdfebfd8874e0e0dull},
                   {"leaving", kLetLeave, 40, 0x84643af33a5b5e83ull}}),
      songInfoRow("song_info_style2_japanese", songInfoStyle2Class, 9, 500,
                  {{"entering", kShowCurrent, 70, 0x795a131036752260ull}, {"shown", -1, 250, 0x593c241aac402ec8ull}},
                  japaneseSong),
      songInfoRow("song_info_style4_japanese", songInfoStyle4Class, 11, 1000,
                  {{"entering", kShowCurrent, 40, 0x3ff303906715b60dull}, {"shown", -1, 250, 0xbdff5f5ae0109c96ull}},
                  japaneseSong),
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(SongInfo, VisualClassSuite, ::testing::ValuesIn(songInfoRows()), rowName);

}  // namespace
}  // namespace mb::test
