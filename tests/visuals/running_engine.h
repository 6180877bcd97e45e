// An engine context inside the visuals tests, made as the host makes one (header, pool, arena,
// then the preference record) from the build's class table, and a picture that engineRender
// composes into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/context.h"
#include "engine/engine.h"

namespace mb::test {

struct RunningEngineOptions {
  int32_t background = 0;
  bool editionVisual = false;    // without it only the common classes are made
  bool songInformation = false;  // without it the song-information styles are not made either
  int32_t width = 640;
  int32_t height = 480;
  const VisualClass* atEmptyIndex = nullptr;  // a class registered at the index no build fills (18)
};

// The build's edition for the scope.
class EditionScope {
 public:
  explicit EditionScope(int32_t edition) : before_(editionIndex()) { setEditionIndex(edition); }
  ~EditionScope() { setEditionIndex(before_); }

 private:
  int32_t before_;
};

// The context of the current edition with the given background fixed (no policy switches it) and
// no logo at start.
class RunningEngine {
 public:
  explicit RunningEngine(const RunningEngineOptions& options);
  explicit RunningEngine(int32_t background) : RunningEngine(RunningEngineOptions{.background = background}) {}
  ~RunningEngine();
  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;

  bool live() const { return live_; }
  EngineContext* context() { return reinterpret_cast<EngineContext*>(storage_.get()); }
  // Ticks, one idle call each.
  void tick(int32_t count);
  // Ticks one at a time until done() holds, at most limit ticks; how many ran (limit + 1 when
  // done() never held).
  int32_t tickUntil(const std::function<bool()>& done, int32_t limit);
  // Types the keys one after another within the current tick.
  void type(const std::string& keys);
  // Renders the current tick's frame without advancing.
  void render() { engineRender(context(), context()->simTime - 0.0125f); }

 private:
  EngineSizes sizes_{};
  std::unique_ptr<std::max_align_t[]> storage_;
  bool live_ = false;
};

// While it exists, engineRender composes into this picture: three bytes per pixel, blue, green,
// red, top row first.
class EnginePicture {
 public:
  EnginePicture(int32_t width, int32_t height);
  ~EnginePicture();
  EnginePicture(const EnginePicture&) = delete;
  EnginePicture& operator=(const EnginePicture&) = delete;

  uint64_t hash() const;
  int32_t presented() const;  // frames composed into it
  // Expects the picture's hash; on a mismatch writes the picture to <name>.png in the working
  // folder and says where.
  void expectHash(uint64_t expected, const std::string& name) const;
  // Writes the picture to the PNG file; false when it could not be written.
  bool save(const std::string& path) const;
};

}  // namespace mb::test
