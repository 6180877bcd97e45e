#include "tests/visuals/class_suite.h"

#include <climits>

#include "base/math_tables.h"
#include "base/text.h"
#include "render/arena.h"
#include "tests/visuals/test_glyph_source.h"
#include "visuals/class_table.h"

namespace mb::test {

void PrintTo(const ClassRow& row, std::ostream* out) { *out << row.name; }

std::string rowName(const ::testing::TestParamInfo<ClassRow>& info) { return std::string(info.param.name); }

ClassRow nightTitleRow(const char* name, const VisualClass* (*getter)()) {
  return {.name = name,
          .getter = getter,
          .classIndex = 0,
          .edition = kEveryEdition,
          .maxDrawVariant = 0,
          .maxMode = 2,
          .moreAllocationsThan = 0,
          .seed = 1,
          .scheme = 0,
          .host = testGlyphHost(),
          .setUpContext = [](EngineContext* context) { setTestSong(context, "NIGHT", "", ""); }};
}

namespace {

// The context is set up before the instance is made from it.
std::unique_ptr<EngineContext> contextOfRow(const ClassRow& row) {
  if (row.resetShared) row.resetShared();
  setHostServices(row.host);
  initMathTables(row.seed);
  auto context = contextWithSettledColours(row.scheme);
  if (row.setUpContext) row.setUpContext(context.get());
  return context;
}

}  // namespace

FrameRun::FrameRun(const ClassRow& row)
    : name_(row.name),
      context_(contextOfRow(row)),
      picture_(kPictureWidth, kPictureHeight),
      instance_(row.getter(), context_.get()) {}

FrameRun::~FrameRun() {
  instance_.destroy();
  setHostServices(nullptr);
}

int32_t FrameRun::draw(int32_t variant) {
  picture_.beginFrame();
  instance_.draw(1.0f, variant);
  int32_t layers = 0;
  for (const RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
  return layers;
}

void FrameRun::expectPicture(uint64_t hash, int32_t minLit, int32_t maxLit, const std::string& what) {
  ASSERT_TRUE(picture_.compose()) << what;
  EXPECT_GT(picture_.litPixels(), minLit) << what;
  EXPECT_LT(picture_.litPixels(), maxLit) << what;
  picture_.expectHash(hash, name_ + "-" + what);
}

uint64_t FrameRun::pictureHash() {
  EXPECT_TRUE(picture_.compose());
  return picture_.hash();
}

void FrameRun::expectVariants(const std::vector<uint64_t>& hashes, int32_t minLit, int32_t maxLit) {
  for (size_t variant = 0; variant < hashes.size(); ++variant) {
    draw(static_cast<int32_t>(variant));
    expectPicture(hashes[variant], minLit, maxLit, "viewpoint" + std::to_string(variant));
  }
}

TEST_P(VisualClassSuite, HasASaneDescriptor) {
  const ClassRow& row = GetParam();
  const VisualClass* c = row.getter();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, row.getter());  // one descriptor
  EXPECT_GT(c->instanceSize, 0);
  EXPECT_NE(c->create, nullptr);
  EXPECT_NE(c->destroy, nullptr);
  EXPECT_NE(c->draw, nullptr);
  EXPECT_EQ(c->unused, nullptr);
  EXPECT_EQ(c->maxDrawVariant, row.maxDrawVariant);
  EXPECT_EQ(c->maxMode, row.maxMode);
  EXPECT_EQ(c->createArgument, 0);
  EXPECT_EQ(c->requests == nullptr, c->requestCount == 0);
  ASSERT_EQ(c->requestCount, static_cast<int32_t>(row.requests.size()));
  for (int32_t k = 0; k < c->requestCount; ++k) {
    EXPECT_EQ(c->requests[k].elementSize, row.requests[k].elementSize) << "request " << k;
    EXPECT_EQ(c->requests[k].elementCount, row.requests[k].elementCount) << "request " << k;
  }
}

TEST_P(VisualClassSuite, IsRegisteredAtItsIndexInItsEditionsOnly) {
  const ClassRow& row = GetParam();
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    const ClassTable table = editionClassTable(edition);
    const bool registers = row.edition == kEveryEdition || row.edition == edition;
    EXPECT_EQ(table[row.classIndex] == row.getter(), registers) << "edition " << edition;
    for (int32_t index = 0; index < kClassCount; ++index) {
      if (index != row.classIndex) {
        EXPECT_NE(table[index], row.getter()) << "edition " << edition << " index " << index;
      }
    }
  }
}

TEST_P(VisualClassSuite, AFailedCreateAtEveryAllocationFreesAllItTook) {
  const ClassRow& row = GetParam();
  auto context = contextWithSettledColours(0);
  expectFailedCreatesFreeWhatTheyMade([&] { return createAndDestroy(row.getter(), context.get()); },
                                      row.moreAllocationsThan);
}

// Through the engine's calls, a mode or variant outside the class's range gives the picture that
// 0 gives.
TEST_P(VisualClassSuite, ModesAndVariantsOutsideTheRangeArriveAsZero) {
  const ClassRow& row = GetParam();
  const VisualClass* c = row.getter();
  auto pictureOf = [&](int32_t mode, int32_t variant) {
    FrameRun run(row);
    EXPECT_TRUE(run.created());
    for (int32_t i = 0; i < kLevelCount; ++i) run.levels()[i] = 0.5f;
    run.setMode(mode);
    run.step(40);
    run.prepareFrame();
    run.draw(variant);
    return run.pictureHash();
  };
  const uint64_t zero = pictureOf(0, 0);
  const int32_t outside[] = {-1, INT_MIN, c->maxMode + 1, INT_MAX};
  for (int32_t mode : outside) EXPECT_EQ(pictureOf(mode, 0), zero) << "mode " << mode;
  const int32_t outsideVariants[] = {-1, INT_MIN, c->maxDrawVariant + 1, INT_MAX};
  for (int32_t variant : outsideVariants) EXPECT_EQ(pictureOf(0, variant), zero) << "variant " << variant;
}

TEST_P(VisualClassSuite, PicturesAreTheSameOnEveryTarget) {
  const ClassRow& row = GetParam();
  FrameRun run(row);
  ASSERT_TRUE(run.created());
  row.pictures(run);
  run.instance().destroy();
  EXPECT_TRUE(run.instance().pool().full()) << "every pool element back after destroy";
}

// Every audio level a value of its own: a class that reads one level in place of another draws
// another picture.
TEST_P(VisualClassSuite, EachAudioLevelIsReadFromItsOwnEntry) {
  const ClassRow& row = GetParam();
  if (row.distinctLevelsMode < 0) GTEST_SKIP() << "the class reads no audio levels";
  FrameRun run(row);
  ASSERT_TRUE(run.created());
  for (int32_t i = 0; i < kLevelCount; ++i) run.levels()[i] = 0.2f + 0.75f * static_cast<float>(i) / kLevelCount;
  run.setMode(row.distinctLevelsMode);
  run.step(150);
  run.prepareFrame();
  run.draw(0);
  run.expectPicture(row.distinctLevelsHash, 0, kPixels + 1, "distinct-levels");
}

}  // namespace mb::test
