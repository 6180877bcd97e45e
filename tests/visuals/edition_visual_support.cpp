#include "tests/visuals/edition_visual_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "engine/colours.h"
#include "host/frame_buffer.h"
#include "render/arena.h"
#include "render/compose.h"
#include "render/pixel_writers.h"
#include "render/renderer.h"
#include "tests/test_support.h"
#include "visuals/class_table.h"

namespace mb::test {

void expectRegisteredOnlyInEdition(const VisualClass* visual, int32_t edition, int32_t otherEdition) {
  const int32_t running = editionIndex();
  setEditionIndex(edition);
  sizeElementPool(editionClassTable(editionIndex()));
  EXPECT_EQ(classRegistry[kEditionVisualClass], visual);
  setEditionIndex(otherEdition);
  sizeElementPool(editionClassTable(editionIndex()));
  EXPECT_NE(classRegistry[kEditionVisualClass], visual);
  setEditionIndex(running);
  sizeElementPool(editionClassTable(editionIndex()));
}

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

namespace {

// Runs the attempt with allocation `failAt` failing (0: none); expects nothing left allocated.
bool attemptFailingAt(const CreateAttempt& attempt, int failAt, int* allocations) {
  CountingAllocator allocator(failAt);
  const bool ok = attempt();
  EXPECT_EQ(allocator.live(), 0) << "failing at " << failAt;
  *allocations = allocator.allocations();
  return ok;
}

// Runs the attempt with no failure, then failing at each of the points `failAts` gives for its
// allocation count.
void expectFailuresFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan,
                                    const std::function<std::vector<int>(int total)>& failAts) {
  int total = 0;
  ASSERT_TRUE(attemptFailingAt(attempt, 0, &total));
  EXPECT_GT(total, moreAllocationsThan);
  int ignored = 0;
  for (int failAt : failAts(total)) EXPECT_FALSE(attemptFailingAt(attempt, failAt, &ignored)) << failAt;
}

}  // namespace

void expectFailedCreatesFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan,
                                         std::initializer_list<int> early) {
  expectFailuresFreeWhatTheyMade(attempt, moreAllocationsThan, [&](int total) {
    std::vector<int> failAts(early);
    failAts.insert(failAts.end(), {total / 2, total - 1, total});
    return failAts;
  });
}

void expectFailedCreatesFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan) {
  expectFailuresFreeWhatTheyMade(attempt, moreAllocationsThan, [](int total) {
    std::vector<int> failAts;
    for (int failAt = 1; failAt <= total; ++failAt) failAts.push_back(failAt);
    return failAts;
  });
}

HashedFrame::HashedFrame() : arena_(kRenderArenaSize), pixels_(static_cast<size_t>(kWidth) * kHeight * 3) {
  initRenderer(arena_.data(), arena_.size());
  setViewportForPicture(kWidth, kHeight);
}

bool HashedFrame::compose() {
  const FrameTarget target = {pixels_.data(), 3, kWidth * 3, writeGradientSpan, writeSolidSpan, writePixel};
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0xA5});
  return composeFrameRows(target, kWidth, kHeight);
}

int32_t HashedFrame::litPixels() const {
  int32_t lit = 0;
  for (size_t i = 0; i < pixels_.size(); i += 3) lit += pixels_[i] | pixels_[i + 1] | pixels_[i + 2] ? 1 : 0;
  return lit;
}

uint64_t HashedFrame::hash() const { return fnv1a(pixels_.data(), pixels_.size()); }

}  // namespace mb::test
