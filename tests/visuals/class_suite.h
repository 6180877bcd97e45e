// The suite every visual class passes, one row per class (tests/visuals/*_rows.cpp): a sane
// descriptor, registered at its index in its editions and nowhere else, a failed create at every
// allocation freeing all it took, modes and variants outside the class's range arriving as 0, and
// hashed pictures that the native and the i686 builds must both produce (a mismatch writes the
// picture beside the test). A group of classes adds its rows with
//   INSTANTIATE_TEST_SUITE_P(Group, VisualClassSuite, ::testing::ValuesIn(groupRows()), rowName);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/host_services.h"
#include "engine/visual_class.h"
#include "tests/visuals/visual_test_support.h"

namespace mb::test {

constexpr int32_t kEveryEdition = -1;
// A class that no build registers: its row's class index is the free index its tests register it
// at, and the suite checks that no edition has it there or anywhere else.
constexpr int32_t kNoEdition = -2;
constexpr int32_t kPictureWidth = 160;
constexpr int32_t kPictureHeight = 120;
constexpr int32_t kPixels = kPictureWidth * kPictureHeight;

struct ClassRow;

// One run of a class for its pictures: an instance on a zero context with settled colours, and
// the picture it is drawn into.
class FrameRun {
 public:
  explicit FrameRun(const ClassRow& row);
  ~FrameRun();

  bool created() const { return instance_.created(); }
  EngineContext* context() { return context_.get(); }
  float* levels() { return context_->levels.entries; }
  ClassInstance& instance() { return instance_; }
  void setMode(int32_t mode) { instance_.setMode(mode); }
  void step(int32_t ticks) { instance_.step(ticks); }
  void prepareFrame() { instance_.prepareFrame(); }
  // Draws one variant at full level into a new picture; the render layers it made.
  int32_t draw(int32_t variant);
  // Composes what was drawn and expects its hash and a lit part of the picture within bounds.
  void expectPicture(uint64_t hash, int32_t minLit, int32_t maxLit, const std::string& what);
  // The hash of what was drawn.
  uint64_t pictureHash();
  // A draw of each variant, 0 up, each with its hash.
  void expectVariants(const std::vector<uint64_t>& hashes, int32_t minLit, int32_t maxLit);

 private:
  std::string name_;
  std::unique_ptr<EngineContext> context_;
  TestPicture picture_;
  ClassInstance instance_;
};

struct ClassRow {
  const char* name;
  const VisualClass* (*getter)();
  int32_t classIndex;
  int32_t edition;  // the edition that registers it, kEveryEdition or kNoEdition
  int32_t maxDrawVariant;
  int32_t maxMode;
  std::vector<ElementRequest> requests = {};     // none when left out
  int32_t moreAllocationsThan;                   // a create makes more allocations than this
  int32_t seed;                                  // of the random tables, for the pictures
  int32_t scheme;                                // colour scheme of the pictures
  std::function<void(FrameRun&)> pictures = {};  // what the suite draws; none in a row for a FrameRun alone
  // Every audio level a different value, one picture at this mode; -1: the class reads no levels.
  int32_t distinctLevelsMode = -1;
  uint64_t distinctLevelsHash = 0;
  // Puts back state the class keeps outside its instances, before each run (null: none).
  void (*resetShared)() = nullptr;
  // The host services the class reaches during a run (null: none), and what it reads of the
  // context besides the colours, set before the instance is made (null: nothing).
  const HostServices* host = nullptr;
  void (*setUpContext)(EngineContext* context) = nullptr;
};

void PrintTo(const ClassRow& row, std::ostream* out);

// A row for a FrameRun of its own, outside the suite: a song-information style in the test font,
// showing the title "NIGHT".
ClassRow nightTitleRow(const char* name, const VisualClass* (*getter)());

// The name of a row, for the test names.
std::string rowName(const ::testing::TestParamInfo<ClassRow>& info);

class VisualClassSuite : public ::testing::TestWithParam<ClassRow> {};

}  // namespace mb::test
