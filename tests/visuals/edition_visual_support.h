// Checks shared by the edition-visual tests: where a class registers, that a failed create frees
// what it made, and pictures drawn by the real renderer and hashed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/visual_class.h"

namespace mb::test {

// Registers the classes of `edition` and expects `visual` at the edition-visual index, then of
// `otherEdition` and expects it not there; restores the running edition and its registry.
void expectRegisteredOnlyInEdition(const VisualClass* visual, int32_t edition, int32_t otherEdition);

// A zero engine context whose colour animators have run colour scheme `scheme` through its fade.
std::unique_ptr<EngineContext> contextWithSettledColours(int32_t scheme);

// Zero-filled, suitably aligned storage of at least `bytes` bytes for one instance.
std::vector<std::max_align_t> zeroedBlock(size_t bytes);

// One create into a fresh zeroed block and, when it succeeded, its destroy; checks what the test
// needs of the block afterwards (its container gone, quotas untouched) and returns create's result.
using CreateAttempt = std::function<bool()>;

// Runs `attempt` once with no allocation failing (it must succeed, after more than
// `moreAllocationsThan` allocations), then with one allocation failing at each of `early`, half
// way and the last two. Each failing create must say so and every run must leave nothing
// allocated.
void expectFailedCreatesFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan,
                                         std::initializer_list<int> early);
// The same, failing at every allocation in turn.
void expectFailedCreatesFreeWhatTheyMade(const CreateAttempt& attempt, int moreAllocationsThan);

// A 160 by 120 picture written by the real renderer, with its own render arena. Made, it
// initialises the renderer on that arena and sets the viewport to the picture.
class HashedFrame {
 public:
  static constexpr int32_t kWidth = 160;
  static constexpr int32_t kHeight = 120;
  static constexpr int32_t kPixels = kWidth * kHeight;

  HashedFrame();

  // Fills the picture with a marker colour and writes the render layers drawn since the frame
  // began into it; false when composing failed.
  bool compose();
  // Pixels that are not black.
  int32_t litPixels() const;
  // FNV-1a over the picture's bytes.
  uint64_t hash() const;

 private:
  std::vector<unsigned char> arena_;
  std::vector<uint8_t> pixels_;
};

}  // namespace mb::test
