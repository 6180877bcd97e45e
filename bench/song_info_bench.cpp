// The cost of showing a song: one setMode 0 of a song-information style for a 255-byte Japanese
// title (127 double-byte characters and "!"), rendered natively with the stand-in host's song
// font (the Japanese Gothic face found through fontconfig). It converts every glyph's outline from
// the font and builds the entry; style 4 also extrudes every title glyph into its copy, which is
// what it adds over style 2. Each iteration builds one entry; freeing it again (setMode 2) is not
// timed.
//
//   build/native-release/bench/song_info_bench [--benchmark_filter=SetMode]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/platform.h"
#include "base/text.h"
#include "engine/class_modes.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/visual_class.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"

namespace {

constexpr int32_t kEdition = 4;

// "夜行列車の窓から見える街の灯りが静かに流れて遠い海へ続く道を照らす" in Shift-JIS, repeated to 254
// bytes, then "!": 255 bytes.
std::string japaneseTitle() {
  const std::string phrase =
      "\x96\xE9\x8D\x73\x97\xF1\x8E\xD4\x82\xCC\x91\x8B\x82\xA9\x82\xE7\x8C\xA9\x82\xA6\x82\xE9\x8A\x58\x82\xCC"
      "\x93\x94\x82\xE8\x82\xAA\x90\xC3\x82\xA9\x82\xC9\x97\xAC\x82\xEA\x82\xC4\x89\x93\x82\xA2\x8A\x43\x82\xD6"
      "\x91\xB1\x82\xAD\x93\xB9\x82\xF0\x8F\xC6\x82\xE7\x82\xB7";
  std::string title;
  while (title.size() < 254) title += phrase;
  title.resize(254);
  return title + "!";
}

// One engine context of edition 4 on the stand-in host, its song the long Japanese title.
class SongRun {
 public:
  SongRun() : title_(japaneseTitle()) {
    mb::setEditionIndex(kEdition);
    mb::prepareEngine();
    mb::EngineSizes sizes = {};
    mb::engineCommand(nullptr, 0.0f, mb::kCommandSizes, &sizes);
    const auto contextSize = static_cast<uint32_t>(sizes.contextSize);
    block_ = mb::allocateGlobalBlock(contextSize + static_cast<uint32_t>(sizes.preferenceSize));
    if (!block_) return;
    auto* record = reinterpret_cast<mb::PreferenceRecord*>(static_cast<uint8_t*>(block_) + contextSize);
    mb::initPreferenceDefaults(record);
    // The song font needs the font device context that the frame buffer makes.
    if (!mb::createFrameBuffer(nullptr, mb::DrawRect{0, 0, 640, 480})) return;
    auto* context = static_cast<mb::EngineContext*>(block_);
    if (!mb::engineInit(context, record, 0.0f, 1)) return;
    context_ = context;
    context_->songName = title_.c_str();
    context_->songArtist = "";
    context_->songAlbum = "";
    context_->streamTitle = "";
  }
  ~SongRun() {
    if (context_) mb::engineFree(context_);
    mb::releaseFrameBuffer();
    if (block_) mb::freeGlobalBlock(block_);
  }
  bool ok() const { return context_ && context_->songFont; }
  mb::ClassEntry* style(int32_t index) { return &context_->classes[mb::kFirstSongInfoClass + index]; }

 private:
  std::string title_;
  void* block_ = nullptr;
  mb::EngineContext* context_ = nullptr;
};

// The argument is the style.
void SetMode(benchmark::State& state) {
  SongRun run;
  if (!run.ok()) {
    state.SkipWithError("no engine or no song font");
    return;
  }
  mb::ClassEntry* style = run.style(static_cast<int32_t>(state.range(0)));
  const int32_t quota = style->quotas[0].remaining;
  int32_t elements = 0;
  for (auto _ : state) {
    mb::classSetMode(style, mb::kShowCurrent);
    state.PauseTiming();
    elements = quota - style->quotas[0].remaining;
    mb::classSetMode(style, mb::kFreeAll);
    state.ResumeTiming();
  }
  // The pool elements of the entry: 8 + 2 per glyph in style 2, 8 + 4 per title glyph in style 4.
  state.counters["elements"] = elements;
  state.SetLabel(std::to_string(mb::textLength(japaneseTitle().c_str())) + "-byte title");
}

BENCHMARK(SetMode)->ArgName("style")->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
