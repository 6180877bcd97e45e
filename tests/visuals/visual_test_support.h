// What the visual-class tests share: a zero context with settled colours, one element pool, an
// instance made through its class descriptor and stepped, failed creates, a node's children, and
// pictures drawn by the real renderer and hashed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/element_pool.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/scene.h"

namespace mb::test {

// A zero engine context whose colour animators have run colour scheme `scheme` through its fade.
std::unique_ptr<EngineContext> contextWithSettledColours(int32_t scheme);

// Zero-filled, suitably aligned storage of at least `bytes` bytes for one instance.
std::vector<std::max_align_t> zeroedBlock(size_t bytes);

// An element pool for one class: elements of the largest request's size, as many as all requests
// ask for, and one quota per request over the one free list (as the engine gives them).
class TestElementPool {
 public:
  TestElementPool(int32_t elementSize, int32_t count);
  explicit TestElementPool(std::span<const ElementRequest> requests);
  TestElementPool(const TestElementPool&) = delete;
  TestElementPool& operator=(const TestElementPool&) = delete;

  ElementQuota* quota(int32_t request = 0) { return quotas_.empty() ? nullptr : &quotas_[request]; }
  ElementQuota* quotas() { return quotas_.empty() ? nullptr : quotas_.data(); }
  void* element(int32_t i);
  // Elements on the free list; -1 when one appears twice (an element given back twice).
  int32_t freeElements() const;
  // Whether every quota has all of its elements again and the free list holds every element once.
  bool full() const;

 private:
  void build(std::span<const ElementRequest> requests);
  int32_t elementSize_ = 0;
  int32_t count_ = 0;
  std::vector<int32_t> requested_;
  std::vector<std::max_align_t> storage_;
  void* head_ = nullptr;
  std::vector<ElementQuota> quotas_;
};

// An instance of a class made through its descriptor, the way the engine makes one: a zeroed
// block, an element pool of the class's requests, and the engine's calls (with their clamps) on a
// class entry. Created on construction, destroyed with the object when create succeeded.
class ClassInstance {
 public:
  ClassInstance(const VisualClass* visualClass, EngineContext* context);
  ~ClassInstance();
  ClassInstance(const ClassInstance&) = delete;
  ClassInstance& operator=(const ClassInstance&) = delete;

  bool created() const { return entry_.instance != nullptr; }
  void* data() { return block_.data(); }
  template <typename T>
  T* as() {
    return static_cast<T*>(data());
  }
  ClassEntry* entry() { return &entry_; }
  TestElementPool& pool() { return pool_; }
  void step(int32_t ticks = 1);
  // Steps one tick at a time until done() holds: the ticks stepped, counting the one that made it
  // hold; -1 after limit ticks.
  int32_t stepUntil(const std::function<bool()>& done, int32_t limit = 2000);
  void prepareFrame() { classPrepareFrame(&entry_); }
  void draw(float level, int32_t variant = 0) { classDraw(&entry_, variant, level); }
  void setMode(int32_t mode) { classSetMode(&entry_, mode); }
  void destroy();  // through the class once; later calls do nothing

 private:
  std::vector<std::max_align_t> block_;
  TestElementPool pool_;
  ClassEntry entry_{};
};

// The number of a node's children.
int32_t childCount(const SceneNode* node);

// The engine's calls of one instance's setMode and draw (at scale 1), which hold the mode and the
// variant to the class's range.
void engineSetMode(const VisualClass* visualClass, void* instance, int32_t mode);
void engineDraw(const VisualClass* visualClass, void* instance, int32_t variant, float level);

// One create of the class on the context into a fresh zeroed block with a fresh pool and, when it
// succeeded, its destroy; expects the pool full afterwards and returns create's result.
bool createAndDestroy(const VisualClass* visualClass, EngineContext* context);

// Runs `attempt` once with no allocation failing (it must succeed, after more than
// `moreAllocationsThan` allocations), then failing at every allocation in turn. Each failing
// create must say so and every run must leave nothing allocated.
using CreateAttempt = std::function<bool()>;
void expectFailedCreatesFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan);

// A picture written by the real renderer, with its own render arena: made, it initialises the
// renderer on that arena and sets the viewport to the picture. Three bytes per pixel, blue, green,
// red, top row first; black where nothing was drawn.
class TestPicture {
 public:
  TestPicture(int32_t width, int32_t height);

  // Starts a frame: the render layers drawn from now on are what compose writes.
  void beginFrame();
  // Writes the render layers drawn since the frame began into the picture; false when composing
  // failed.
  bool compose();
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  const std::vector<uint8_t>& bytes() const { return pixels_; }
  const uint8_t* pixel(int32_t x, int32_t y) const { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 3]; }
  int32_t litPixels() const;  // pixels that are not black
  uint64_t hash() const;      // FNV-1a over the picture's bytes
  // Expects the picture's hash; on a mismatch writes the picture to <name>.png in the working
  // folder and says where, with both hashes.
  void expectHash(uint64_t expected, const std::string& name) const;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<unsigned char> arena_;
  std::vector<uint8_t> pixels_;
};

// Writes a picture of three bytes per pixel (blue, green, red, top row first) to a PNG file, each
// pixel 2 x 2; false when it could not be written.
bool writePicturePng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const std::string& path);
// Expects the hash of a picture of three bytes per pixel (blue, green, red, top row first); on a
// mismatch writes it to <name>.png in the working folder and says where, with both hashes.
void expectPictureHash(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, uint64_t expected,
                       const std::string& name);

}  // namespace mb::test
