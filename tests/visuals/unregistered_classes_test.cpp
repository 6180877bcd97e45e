// The classes that no build registers: the empty visual does nothing wherever it stands, and the
// colour swatch viewer shows set 0 beside the set its mode chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/colours.h"
#include "engine/context.h"
#include "render/arena.h"
#include "render/outline.h"
#include "render/render_layer.h"
#include "render/scene.h"
#include "tests/visuals/running_engine.h"
#include "tests/visuals/test_glyph_source.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/colour_swatch_viewer.h"
#include "visuals/common/colour_swatch_viewer_internal.h"
#include "visuals/common/empty_visual.h"

namespace mb::test {
namespace {

// The roots of a view in the order they were made (the list runs newest first).
std::vector<SceneNode*> rootsOf(const SceneView* view) {
  std::vector<SceneNode*> roots;
  for (SceneNode* node = view->roots; node; node = node->next) roots.insert(roots.begin(), node);
  return roots;
}

std::vector<const RenderLayer*> renderLayers() {
  std::vector<const RenderLayer*> layers;  // oldest (drawn first) first
  for (const RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next)
    layers.insert(layers.begin(), layer);
  return layers;
}

// ---- The empty visual ----

// At the index no build fills, the engine makes its instance (the smallest it makes), runs it
// and frees it like any class's.
TEST(EmptyVisualTest, RegisteredAtAFreeIndexItIsMadeRunAndFreedLikeAnyClass) {
  EXPECT_EQ(emptyVisualClass()->instanceSize, 1);  // an instance size of 0 is skipped
  EXPECT_EQ(emptyVisualClass()->requestCount, 0);
  EnginePicture picture(160, 120);
  RunningEngine engine({.width = 160, .height = 120, .atEmptyIndex = emptyVisualClass()});
  ASSERT_TRUE(engine.live());
  const ClassEntry& entry = engine.context()->classes[kEmptyClass];
  EXPECT_EQ(entry.visualClass, emptyVisualClass());
  EXPECT_NE(entry.instance, nullptr);
  EXPECT_EQ(entry.quotas, nullptr);
  engine.tick(40);
  engine.render();
  EXPECT_GT(picture.presented(), 0);
}

TEST(EmptyVisualTest, CreatedSteppedDrawnAndDestroyedItLeavesTheRenderArenaUntouched) {
  auto context = contextWithSettledColours(0);
  TestPicture picture(160, 120);
  picture.beginFrame();
  const RenderArena before = gRenderArena;
  const std::vector<uint8_t> bytes(gRenderArena.arenaBase, gRenderArena.arenaBase + gRenderArena.arenaSize);
  {
    ClassInstance empty(emptyVisualClass(), context.get());
    ASSERT_TRUE(empty.created());
    empty.setMode(0);
    empty.step(10);
    empty.prepareFrame();
    empty.draw(1.0f);
  }
  EXPECT_EQ(gRenderArena.layerList, nullptr);
  EXPECT_EQ(gRenderArena.arenaCursor, before.arenaCursor);
  EXPECT_EQ(gRenderArena.scratchCursor, before.scratchCursor);
  EXPECT_EQ(gRenderArena.spanBump, before.spanBump);
  EXPECT_FALSE(gRenderArena.overflow);
  EXPECT_EQ(std::memcmp(bytes.data(), gRenderArena.arenaBase, bytes.size()), 0);
}

// ---- The colour swatch viewer ----

class SwatchViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(viewer_.created()); }
  // The labels are made at create in the song font.
  static std::unique_ptr<EngineContext> contextWithFont() {
    auto context = contextWithSettledColours(2);
    context->songFont = testSongFont();
    return context;
  }
  EngineContext* ctx() { return context_.get(); }
  ColourSwatchViewer* viewer() { return viewer_.as<ColourSwatchViewer>(); }
  // The render layers of one draw.
  std::vector<const RenderLayer*> draw() {
    picture_.beginFrame();
    viewer_.draw(1.0f);
    return renderLayers();
  }

  TestGlyphSource glyphs_{testGlyphHost()};
  std::unique_ptr<EngineContext> context_ = contextWithFont();
  TestPicture picture_{160, 120};
  ClassInstance viewer_{colourSwatchViewerClass(), context_.get()};
};

// Set 0: shade 1, then 0, then 2, each as seven stripes 2.5 apart.
TEST_F(SwatchViewerTest, Set0IsTwentyOneStripesOfEveryShadeAndVariant) {
  const std::vector<SceneNode*> stripes = rootsOf(viewer()->set0View);
  ASSERT_EQ(stripes.size(), 21u);
  const int32_t shades[] = {1, 0, 2};
  const float lefts[] = {-13.0f, 7.0f, 27.0f};
  for (int32_t k = 0; k < 21; ++k) {
    SCOPED_TRACE(k);
    const SceneNode* node = stripes[k];
    const int32_t shade = shades[k / 7], v = k % 7;
    EXPECT_EQ(node->transformKind, kTransformTranslate);
    EXPECT_EQ(node->shape->shapeFlags, static_cast<uint32_t>(kShapeFlatMesh));
    EXPECT_EQ(node->shape->materials->entry(0), animatedMaterial(ctx(), 0, shade, v));
    EXPECT_FLOAT_EQ(node->x, 2.5f * static_cast<float>(v) + lefts[k / 7]);
    EXPECT_EQ(node->y, 0.0f);
    const auto* mesh = static_cast<const MeshGeometry*>(node->shape->geometry);
    float width = 0.0f, height = 0.0f;
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
      width = std::max(width, 2.0f * mesh->vertices[i].x);
      height = std::max(height, 2.0f * mesh->vertices[i].y);
    }
    EXPECT_FLOAT_EQ(width, 2.4f);
    EXPECT_FLOAT_EQ(height, 70.0f);
  }
}

// A set's view: per variant three plain and three additive bars, then seven labels in the label
// colour's variants, four times the size, 40 to the left of centred.
TEST_F(SwatchViewerTest, EachSetIsFortyTwoBarsAndSevenLabels) {
  struct Case {
    SceneView* ColourSwatchViewer::*view;
    int32_t set;
    const char* label;
  };
  const Case cases[] = {{&ColourSwatchViewer::set1View, 1, "Main Color"},
                        {&ColourSwatchViewer::set2View, 2, "Light Color"},
                        {&ColourSwatchViewer::set3View, 3, "Info Color"}};
  const int32_t shades[] = {1, 0, 2, 1, 0, 2};
  const float bases[] = {-25.0f, -15.0f, -5.0f, 5.0f, 15.0f, 25.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<SceneNode*> roots = rootsOf(viewer()->*c.view);
    ASSERT_EQ(roots.size(), 42u + 7u);
    for (int32_t k = 0; k < 42; ++k) {
      const SceneNode* bar = roots[k];
      const int32_t v = k / 6, row = k % 6;
      EXPECT_EQ(bar->shape->shapeFlags, kShapeFlatMesh | (row >= 3 ? kShapeAdditive : 0u)) << k;
      EXPECT_EQ(bar->shape->materials->entry(0), animatedMaterial(ctx(), c.set, shades[row], v)) << k;
      EXPECT_EQ(bar->x, 15.0f) << k;
      EXPECT_FLOAT_EQ(bar->y, 1.3f * static_cast<float>(v) + bases[row]) << k;
    }
    for (int32_t g = 0; g < 7; ++g) {
      const SceneNode* label = roots[42 + g];
      EXPECT_EQ(childCount(label), static_cast<int32_t>(std::strlen(c.label))) << g;
      EXPECT_EQ(label->scale, 4.0f) << g;
      EXPECT_EQ(label->y, 5.0f * static_cast<float>(g) - 17.0f) << g;
      float advance = 0.0f;
      for (const SceneNode* glyph = label->firstChild; glyph; glyph = glyph->next) {
        ASSERT_NE(glyph->shape->geometry, nullptr) << g;
        EXPECT_EQ(glyph->shape->materials->entry(0), animatedMaterial(ctx(), 3, 0, g)) << g;
        advance += static_cast<const OutlineGeometry*>(glyph->shape->geometry)->advance;
      }
      EXPECT_FLOAT_EQ(label->x, -0.5f * advance - 40.0f) << g;
    }
  }
}

// Set 0's view at sample step 1, then the set of the mode at 0.25: taking the nodes out of the
// expected set's view leaves only set 0's layer.
TEST_F(SwatchViewerTest, EachModeDrawsSet0ThenItsOwnSet) {
  struct Case {
    int32_t mode;
    SceneView* ColourSwatchViewer::*view;
  };
  const Case cases[] = {{0, &ColourSwatchViewer::set1View},
                        {1, &ColourSwatchViewer::set2View},
                        {2, &ColourSwatchViewer::set3View},
                        {3, &ColourSwatchViewer::set1View}};  // held to the range: 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    viewer_.setMode(c.mode);
    const std::vector<const RenderLayer*> layers = draw();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->sampleStep, 1.0f);
    EXPECT_EQ(layers[1]->sampleStep, 0.25f);
    SceneView* set = viewer()->*c.view;
    SceneNode* roots = set->roots;
    set->roots = nullptr;
    EXPECT_EQ(draw().size(), 1u);
    set->roots = roots;
  }
}

// A mode outside 0 to 2 stored directly (the engine would send 0) draws set 0 alone.
TEST_F(SwatchViewerTest, AnyOtherModeDrawsSet0Alone) {
  for (int32_t mode : {-1, 3, 100}) {
    colourSwatchViewerSetMode(viewer(), mode);
    const std::vector<const RenderLayer*> layers = draw();
    ASSERT_EQ(layers.size(), 1u) << mode;
    EXPECT_EQ(layers[0]->sampleStep, 1.0f) << mode;
  }
}

}  // namespace
}  // namespace mb::test
