// Renders frames to PNG files, natively, with the stand-in host: either the engine of one edition
// fed a scripted spectrum (--edition), or one of the renderer's test scenes (--scene). Frames are
// presented into a stand-in window exactly as the plug-in presents them into the player's, and
// that window is what is saved, top row first.
//
//   render_frames --edition 3 --ticks 200 --size 320x240 --out frames/ [--every 10]
//   render_frames --edition 0 --key 1:B03 --key 200:B05 --ticks 260 --out frames/
//   render_frames --edition 7 --song '1:Night Train|The Stand-ins|Test Signals' --ticks 400 --out frames/
//     (a song record at a tick: track name, artist and album as bytes; \xHH writes any byte, so
//     Shift-JIS texts can be given as '\x83\x49\x83\x76')
//   render_frames --scene star --ticks 40 --size 200x150 --out frames/   (--scene all: every scene)
//   render_frames --list
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/math_tables.h"
#include "base/platform.h"
#include "base/text.h"
#include "engine/audio_levels.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"
#include "host/preference_store.h"
#include "platform/standin/standin_window.h"
#include "render/arena.h"
#include "render/renderer.h"
#include "tools/png_file.h"
#include "tools/scripted_spectrum.h"
#include "tools/test_scenes.h"

namespace {

// A song record delivered at a tick; the engine keeps pointers to its texts, which live as long
// as the options.
struct Song {
  int tick;
  std::string name;
  std::string artist;
  std::string album;
};

struct Options {
  int edition = -1;
  std::string scene;
  int ticks = 1;
  int every = 1;  // write every n-th frame
  int width = 320;
  int height = 240;
  int zoom = 1;  // each pixel saved as zoom x zoom pixels, to look at edges closely
  std::string out = ".";
  std::vector<std::pair<int, std::string>> keys;  // (tick, keys typed at that tick), editions only
  std::vector<Song> songs;                        // editions only
};

// The bytes of text with every \xHH written as that byte.
std::string unescapeBytes(const std::string& text) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i + 3 < text.size() && text[i] == '\\' && text[i + 1] == 'x' && hex(text[i + 2]) && hex(text[i + 3])) {
      bytes.push_back(static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

// TICK:NAME|ARTIST|ALBUM (artist and album may be left out).
bool parseSong(const char* value, Song* song) {
  int used = 0;
  if (std::sscanf(value, "%d:%n", &song->tick, &used) != 1 || used == 0 || song->tick < 1) return false;
  std::string fields[3];
  int field = 0;
  for (const char* c = value + used; *c; ++c) {
    if (*c == '|' && field < 2) {
      ++field;
    } else {
      fields[field].push_back(*c);
    }
  }
  song->name = unescapeBytes(fields[0]);
  song->artist = unescapeBytes(fields[1]);
  song->album = unescapeBytes(fields[2]);
  return true;
}

void deliverSongs(const Options& o, mb::EngineContext* context, int tick, float now) {
  for (const Song& song : o.songs) {
    if (song.tick != tick) continue;
    mb::SongInfo info = {};
    info.trackName = song.name.c_str();
    info.artist = song.artist.c_str();
    info.album = song.album.c_str();
    info.fileName = info.genre = info.kind = info.comments = "";
    info.streamTitle = info.streamURL = info.streamMessage = "";
    mb::engineCommand(context, now, mb::kCommandSongInfo, &info);
  }
}

void usage() {
  std::fprintf(
      stderr,
      "usage: render_frames (--edition N [--key TICK:KEYS]... [--song TICK:NAME|ARTIST|ALBUM]... | --scene NAME)\n"
      "                     [--ticks T] [--every K] [--size WxH]\n"
      "                     [--zoom Z] [--out DIR]\n"
      "       render_frames --list\n");
}

bool writePng(const std::string& path, const mb::StandinWindow& window, int zoom) {
  if (mb::writePngFile(path, window.width, window.height, window.rgb.data(), window.width * 3, zoom)) return true;
  std::fprintf(stderr, "render_frames: cannot write %s\n", path.c_str());
  return false;
}

// Makes the output folder when it is missing; false, saying why, when that fails.
bool makeOutputFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error)) return true;
  std::fprintf(stderr, "render_frames: cannot use %s as the output folder: %s\n", folder.c_str(),
               error ? error.message().c_str() : "not a folder");
  return false;
}

std::string framePath(const Options& o, const char* stem, int tick) {
  char name[128];
  std::snprintf(name, sizeof name, "/%s-%05d.png", stem, tick);
  return o.out + name;
}

int runEdition(const Options& o) {
  if (o.edition < 0 || o.edition > 7) {
    std::fprintf(stderr, "edition must be 0 to 7\n");
    return 2;
  }
  mb::setEditionIndex(o.edition);
  mb::prepareEngine();
  mb::EngineSizes sizes = {};
  mb::engineCommand(nullptr, 0.0f, mb::kCommandSizes, &sizes);
  const uint32_t contextSize = static_cast<uint32_t>(sizes.contextSize);
  void* block = mb::allocateGlobalBlock(contextSize + static_cast<uint32_t>(sizes.preferenceSize));
  if (!block) return 1;
  auto* context = static_cast<mb::EngineContext*>(block);
  auto* record = reinterpret_cast<mb::PreferenceRecord*>(static_cast<uint8_t*>(block) + contextSize);
  mb::loadPreferences(record, static_cast<uint32_t>(sizes.preferenceSize));

  mb::StandinWindow window(o.width, o.height);
  mb::createFrameBuffer(&window, mb::DrawRect{0, 0, o.width, o.height});
  if (!mb::engineInit(context, record, 0.0f, 1)) {
    std::fprintf(stderr, "engineInit failed\n");
    mb::releaseFrameBuffer();
    mb::freeGlobalBlock(block);
    return 1;
  }
  mb::engineResize(context, 0.0f, o.width, o.height);
  char stem[32];
  std::snprintf(stem, sizeof stem, "edition%d", o.edition);
  int status = 0;
  double movedBack = 0.0;  // the seconds the engine's clock moved back, as the host's clock does
  for (int tick = 1; tick <= o.ticks && status == 0; ++tick) {
    movedBack += mb::engineRebaseClock(context);
    const float now = static_cast<float>(tick * 0.025 - movedBack);
    for (const auto& [at, typed] : o.keys) {
      if (at != tick) continue;
      for (const char key : typed) mb::engineKey(context, now, static_cast<uint16_t>(static_cast<unsigned char>(key)));
    }
    deliverSongs(o, context, tick, now);
    mb::SpectrumFrame spectrum;
    scriptedSpectrum(tick, &spectrum);
    mb::engineCommand(context, now, mb::kCommandSpectrum, &spectrum);
    mb::engineRender(context, now);
    if (tick % o.every == 0 && !writePng(framePath(o, stem, tick), window, o.zoom)) status = 1;
  }
  mb::engineFree(context);
  mb::releaseFrameBuffer();
  mb::freeGlobalBlock(block);
  return status;
}

int runScene(const Options& o, const mb::test::TestScene* scene) {
  mb::connectHostServices();
  mb::initMathTables(1);
  std::vector<unsigned char> arena(mb::kRenderArenaSize);
  mb::initRenderer(arena.data(), arena.size());
  mb::setViewportForPicture(o.width, o.height);
  mb::StandinWindow window(o.width, o.height);
  if (!mb::createFrameBuffer(&window, mb::DrawRect{0, 0, o.width, o.height})) return 1;
  int status = 0;
  for (int tick = 0; tick < o.ticks && status == 0; ++tick) {
    mb::AllocNode* container = mb::allocNodeCreate();
    if (!container || !mb::test::renderTestScene(*scene, container, tick)) status = 1;
    if (status == 0) {
      mb::composeFrame();
      if (tick % o.every == 0 && !writePng(framePath(o, scene->name, tick), window, o.zoom)) status = 1;
    }
    if (container) mb::allocNodeFree(container);
  }
  mb::releaseFrameBuffer();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--list") {
      int32_t count = 0;
      const mb::test::TestScene* scenes = mb::test::testScenes(&count);
      for (int32_t k = 0; k < count; ++k) std::printf("%-10s %s\n", scenes[k].name, scenes[k].what);
      return 0;
    }
    if (!value) {
      usage();
      return 2;
    }
    ++i;
    if (a == "--edition") {
      o.edition = std::atoi(value);
    } else if (a == "--scene") {
      o.scene = value;
    } else if (a == "--ticks") {
      o.ticks = std::atoi(value);
    } else if (a == "--every") {
      o.every = std::atoi(value);
    } else if (a == "--size") {
      if (std::sscanf(value, "%dx%d", &o.width, &o.height) != 2) {
        usage();
        return 2;
      }
    } else if (a == "--zoom") {
      o.zoom = std::atoi(value);
    } else if (a == "--key") {
      int at = 0, used = 0;
      if (std::sscanf(value, "%d:%n", &at, &used) != 1 || used == 0 || at < 1) {
        usage();
        return 2;
      }
      o.keys.emplace_back(at, value + used);
    } else if (a == "--song") {
      Song song;
      if (!parseSong(value, &song)) {
        usage();
        return 2;
      }
      o.songs.push_back(std::move(song));
    } else if (a == "--out") {
      o.out = value;
    } else {
      usage();
      return 2;
    }
  }
  if ((o.edition < 0) == o.scene.empty() || o.ticks < 1 || o.every < 1 || o.zoom < 1 || o.zoom > 16 || o.width < 1 ||
      o.height < 1 || o.width > 8192 || o.height > 8192) {
    usage();
    return 2;
  }
  if (!makeOutputFolder(o.out)) return 1;
  if (o.scene.empty()) return runEdition(o);
  int32_t count = 0;
  const mb::test::TestScene* scenes = mb::test::testScenes(&count);
  if (o.scene == "all") {
    for (int32_t k = 0; k < count; ++k)
      if (const int status = runScene(o, &scenes[k])) return status;
    return 0;
  }
  const mb::test::TestScene* scene = mb::test::findTestScene(o.scene.c_str());
  if (!scene) {
    std::fprintf(stderr, "no scene '%s' (--list shows them)\n", o.scene.c_str());
    return 2;
  }
  return runScene(o, scene);
}
