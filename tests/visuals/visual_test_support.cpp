#include "tests/visuals/visual_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/colours.h"
#include "render/arena.h"
#include "render/compose.h"
#include "render/pixel_writers.h"
#include "tests/test_support.h"
#include "tools/png_file.h"

namespace mb::test {

std::unique_ptr<EngineContext> contextWithSettledColours(int32_t scheme) {
  auto context = std::make_unique<EngineContext>();
  runColourSchemeSelection(context->colourAnimators, scheme);
  for (int i = 0; i < 200; ++i) stepColourAnimators(context->colourAnimators);
  return context;
}

std::vector<std::max_align_t> zeroedBlock(size_t bytes) {
  std::vector<std::max_align_t> block(bytes / sizeof(std::max_align_t) + 1);
  std::memset(block.data(), 0, block.size() * sizeof(std::max_align_t));
  return block;
}

TestElementPool::TestElementPool(int32_t elementSize, int32_t count) {
  const ElementRequest request{elementSize, count};
  build(std::span<const ElementRequest>(&request, 1));
}

TestElementPool::TestElementPool(std::span<const ElementRequest> requests) { build(requests); }

void TestElementPool::build(std::span<const ElementRequest> requests) {
  for (const ElementRequest& r : requests) {
    elementSize_ = std::max(elementSize_, r.elementSize);
    count_ += r.elementCount;
    requested_.push_back(r.elementCount);
  }
  // Pool elements hold a link word and are used in place as records: pointer-aligned, as the engine's.
  const int32_t align = static_cast<int32_t>(alignof(void*));
  elementSize_ = (std::max(elementSize_, static_cast<int32_t>(sizeof(void*))) + align - 1) / align * align;
  storage_.resize(static_cast<size_t>(count_) * elementSize_ / sizeof(std::max_align_t) + 1);
  buildFreeList(&head_, storage_.data(), static_cast<size_t>(elementSize_), count_);
  for (int32_t n : requested_) quotas_.push_back(ElementQuota{n, &head_});
}

void* TestElementPool::element(int32_t i) {
  return reinterpret_cast<unsigned char*>(storage_.data()) + static_cast<size_t>(i) * elementSize_;
}

int32_t TestElementPool::freeElements() const {
  std::set<void*> seen;
  for (void* e = head_; e; e = elementLink(e)) {
    if (!seen.insert(e).second || static_cast<int32_t>(seen.size()) > count_) return -1;
  }
  return static_cast<int32_t>(seen.size());
}

bool TestElementPool::full() const {
  for (size_t k = 0; k < quotas_.size(); ++k)
    if (quotas_[k].remaining != requested_[k]) return false;
  return freeElements() == count_;
}

ClassInstance::ClassInstance(const VisualClass* visualClass, EngineContext* context)
    : block_(zeroedBlock(static_cast<size_t>(visualClass->instanceSize))),
      pool_(std::span<const ElementRequest>(
          visualClass->requests, visualClass->requests ? static_cast<size_t>(visualClass->requestCount) : 0)) {
  entry_.visualClass = visualClass;
  entry_.quotas = pool_.quotas();
  if (visualClass->create(data(), context, entry_.quotas, visualClass->createArgument)) entry_.instance = data();
}

ClassInstance::~ClassInstance() { destroy(); }

void ClassInstance::step(int32_t ticks) {
  for (int32_t i = 0; i < ticks; ++i) classStep(&entry_);
}

int32_t childCount(const SceneNode* node) {
  int32_t n = 0;
  for (const SceneNode* child = node->firstChild; child; child = child->next) ++n;
  return n;
}

int32_t ClassInstance::stepUntil(const std::function<bool()>& done, int32_t limit) {
  for (int32_t tick = 1; tick <= limit; ++tick) {
    step();
    if (done()) return tick;
  }
  return -1;
}

void ClassInstance::destroy() {
  if (created() && entry_.visualClass->destroy) entry_.visualClass->destroy(data());
  entry_.instance = nullptr;
}

void engineSetMode(const VisualClass* visualClass, void* instance, int32_t mode) {
  ClassEntry entry{visualClass, instance, nullptr, 1};
  classSetMode(&entry, mode);
}

void engineDraw(const VisualClass* visualClass, void* instance, int32_t variant, float level) {
  ClassEntry entry{visualClass, instance, nullptr, 1};
  classDraw(&entry, variant, level);
}

bool createAndDestroy(const VisualClass* visualClass, EngineContext* context) {
  ClassInstance instance(visualClass, context);
  const bool created = instance.created();
  instance.destroy();
  EXPECT_TRUE(instance.pool().full());
  return created;
}

void expectFailedCreatesFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan) {
  auto run = [&](int failAt, int* allocations) {
    CountingAllocator allocator(failAt);
    const bool ok = attempt();
    EXPECT_EQ(allocator.live(), 0) << "failing at " << failAt;
    *allocations = allocator.allocations();
    return ok;
  };
  int total = 0;
  ASSERT_TRUE(run(0, &total));
  EXPECT_GT(total, moreAllocationsThan);
  int ignored = 0;
  for (int failAt = 1; failAt <= total; ++failAt) EXPECT_FALSE(run(failAt, &ignored)) << "failing at " << failAt;
}

TestPicture::TestPicture(int32_t width, int32_t height)
    : width_(width), height_(height), arena_(kRenderArenaSize), pixels_(static_cast<size_t>(width) * height * 3) {
  initRenderer(arena_.data(), arena_.size());
  setViewportForPicture(width, height);
  beginFrame();
}

void TestPicture::beginFrame() { beginRenderFrame(); }

bool TestPicture::compose() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  return composeFrameRows(pixelFrameTarget(pixels_.data(), width_ * 3), width_, height_);
}

int32_t TestPicture::litPixels() const {
  int32_t lit = 0;
  for (size_t i = 0; i < pixels_.size(); i += 3) lit += pixels_[i] | pixels_[i + 1] | pixels_[i + 2] ? 1 : 0;
  return lit;
}

uint64_t TestPicture::hash() const { return fnv1a(pixels_.data(), pixels_.size()); }

void TestPicture::expectHash(uint64_t expected, const std::string& name) const {
  expectPictureHash(pixels_, width_, height_, expected, name);
}

bool writePicturePng(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const std::string& path) {
  std::vector<uint8_t> rgb(pixels.size());
  for (size_t i = 0; i < pixels.size(); i += 3) {
    rgb[i] = pixels[i + 2];
    rgb[i + 1] = pixels[i + 1];
    rgb[i + 2] = pixels[i];
  }
  return writePngFile(path, width, height, rgb.data(), width * 3, 2);
}

void expectPictureHash(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, uint64_t expected,
                       const std::string& name) {
  const uint64_t actual = fnv1a(pixels.data(), pixels.size());
  if (actual == expected) return;
  const std::string path = name + ".png";
  const bool written = writePicturePng(pixels, width, height, path);
  ADD_FAILURE() << name << ": hash 0x" << std::hex << actual << ", expected 0x" << expected << std::dec
                << (written ? "; the picture is in " + path : "; the picture could not be written to " + path);
}

}  // namespace mb::test
