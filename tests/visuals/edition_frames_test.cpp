// Golden frames of every edition's running engine: the loud spectrum script for kTicks ticks, with
// keys that step the effect (both ways, so the last effect comes up too), the viewpoint, the
// background and the colour scheme, and show the overlay, the help panel and the logo. Every
// kFramePeriod-th tick is rendered and hashed. No song is given: the logo and the panels use the
// built-in outline library, the same on every build. The native and the i686 builds must both give
// the hashes of edition_frames_hashes.inc; on a mismatch the test names the first frame that
// differs, writes it beside the test and writes the whole table as it came out, to compare.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/audio_levels.h"
#include "tests/visuals/running_engine.h"
#include "tools/scripted_spectrum.h"
#include "visuals/edition/fountain_field_internal.h"

namespace mb::test {
namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr int32_t kTicks = 600;
constexpr int32_t kFramePeriod = 3;
constexpr int32_t kFrames = kTicks / kFramePeriod;

// The frames' hashes, FNV-1a of the picture folded to 32 bits, per edition.
const uint32_t kExpected[kEditionCount][kFrames] = {
#include "tests/visuals/edition_frames_hashes.inc"
};

struct KeyAt {
  int32_t tick;
  const char* keys;
};
const KeyAt kKeys[] = {
    {20, "s"},  {60, "r"},  {100, "ff"}, {140, "aa"}, {180, "oh"}, {220, "ex"}, {260, "e"},
    {300, "g"}, {340, "s"}, {380, "ds"}, {420, "rr"}, {460, "xx"}, {500, "aa"}, {540, "f"},
};

uint32_t folded(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

TEST(EditionFrames, EveryEditionGivesTheSameFramesOnEveryBuild) {
  std::string table;
  bool allMatch = true;
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    SCOPED_TRACE(testing::Message() << "edition " << edition);
    EditionScope scope(edition);
    // The fountain field's twinkle counters belong to the process, not to an instance: they start
    // from zero here as in a fresh process, whichever tests drew fountains before.
    fountainTwinkleCounters()[0] = fountainTwinkleCounters()[1] = 0;
    EnginePicture picture(kWidth, kHeight);
    RunningEngine engine(
        RunningEngineOptions{.background = 3, .editionVisual = true, .width = kWidth, .height = kHeight});
    ASSERT_TRUE(engine.live());
    std::vector<uint32_t> hashes;
    int32_t firstMismatch = -1;
    const KeyAt* next = kKeys;
    for (int32_t tick = 1; tick <= kTicks; ++tick) {
      SpectrumFrame spectrum;
      loudSpectrum(tick, &spectrum);
      engineCommand(engine.context(), engine.context()->simTime - 0.0125f, kCommandSpectrum, &spectrum);
      if (next != std::end(kKeys) && next->tick == tick) engine.type((next++)->keys);
      engine.tick(1);
      if (tick % kFramePeriod != 0) continue;
      engine.render();
      const auto frame = static_cast<int32_t>(hashes.size());
      hashes.push_back(folded(picture.hash()));
      if (firstMismatch < 0 && hashes.back() != kExpected[edition][frame]) {
        firstMismatch = frame;
        char path[48];
        std::snprintf(path, sizeof path, "edition-frame-%d-%d.png", static_cast<int>(edition), static_cast<int>(frame));
        ADD_FAILURE() << "frame " << frame << " (tick " << tick << ") has hash 0x" << std::hex << hashes.back()
                      << ", expected 0x" << kExpected[edition][frame] << std::dec
                      << (picture.save(path) ? "; the picture is in " : "; the picture could not be written to ")
                      << path;
      }
    }
    EXPECT_EQ(picture.presented(), kFrames);
    allMatch = allMatch && firstMismatch < 0;
    char heading[48];
    std::snprintf(heading, sizeof heading, "    {  // %d %s\n", static_cast<int>(edition), editionName());
    table += heading;
    for (size_t i = 0; i < hashes.size(); ++i) {
      char word[24];
      std::snprintf(word, sizeof word, "%s0x%08x,", i % 8 == 0 ? "        " : " ", static_cast<unsigned>(hashes[i]));
      table += word;
      if (i % 8 == 7 || i + 1 == hashes.size()) table += "\n";
    }
    table += "    },\n";
  }
  if (!allMatch) {
    const char* path = "edition_frames_hashes.inc";
    std::FILE* file = std::fopen(path, "wb");
    const bool written = file && std::fwrite(table.data(), 1, table.size(), file) == table.size();
    if (file) std::fclose(file);
    ADD_FAILURE() << (written ? "the hashes as they came out are in " : "could not write the hashes to ") << path;
  }
}

}  // namespace
}  // namespace mb::test
