// The help panel on its own: its panel and thirty lines of built-in glyphs, its level, and what a
// draw hands the renderer.
#include "visuals/common/help_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/math_tables.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "render/arena.h"
#include "render/outline.h"
#include "render/outline_library.h"
#include "render/scene.h"
#include "tests/visuals/background_fixture.h"
#include "tests/visuals/running_engine.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/help_panel_internal.h"

namespace mb::test {
namespace {

std::vector<SceneNode*> listOf(SceneNode* first) {
  std::vector<SceneNode*> nodes;
  for (SceneNode* node = first; node; node = node->next) nodes.push_back(node);
  return nodes;
}

class HelpPanelTest : public ::testing::Test {
 protected:
  HelpPanel* help() { return instance_.as<HelpPanel>(); }

  // The panel's corners come from the sine table, which the engine fills before it makes classes.
  std::unique_ptr<EngineContext> context_ = (initMathTables(1), contextWithSettledColours(0));
  ClassInstance instance_{helpPanelClass(), context_.get()};
};

TEST_F(HelpPanelTest, BuildsARoundedPanelAtLowOpacity) {
  ASSERT_TRUE(instance_.created());
  HelpPanel* p = help();
  EXPECT_EQ(p->level, 0.0f);
  EXPECT_EQ(p->rate, 0.0f);
  const std::vector<SceneNode*> roots = listOf(p->panelView->roots);
  ASSERT_EQ(roots.size(), 1u);
  const SceneNode* panel = roots[0];
  EXPECT_EQ(panel->x, -20.0f);
  EXPECT_EQ(panel->y, 4.0f);
  EXPECT_EQ(panel->opacity, 0.2f);
  EXPECT_EQ(panel->shape->shapeFlags, static_cast<uint32_t>(kShapeFilledOutline));
  ASSERT_EQ(panel->shape->materials->materialCount, 1);
  EXPECT_EQ(panel->shape->materials->entry(0), fixedMaterial(2));
  const auto* outline = static_cast<const OutlineGeometry*>(panel->shape->geometry);
  EXPECT_EQ(outline->pointCount, 28);
  EXPECT_EQ(outline->advance, 46.0f);
  for (int32_t i = 0; i < outline->pointCount; ++i) {  // 50 x 48 around the node
    EXPECT_LE(std::fabs(outline->points[i].x), 25.0f + 1e-4f);
    EXPECT_LE(std::fabs(outline->points[i].y), 24.0f + 1e-4f);
  }
  EXPECT_EQ(listOf(p->textView->roots), std::vector<SceneNode*>{p->textGroup});
  EXPECT_EQ(p->textGroup->x, 0.0f);
  EXPECT_EQ(p->textGroup->y, 0.0f);
}

// Every line holds its row's glyphs in reading order, one after another by their advances, scaled
// by 1.95 at its column and line; the lines were made in table order, each at the head of the list.
TEST_F(HelpPanelTest, EachLineReadsItsRowInOrderAtItsColumnAndLine) {
  const std::vector<SceneNode*> lines = listOf(help()->textGroup->firstChild);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kHelpLineCount));
  for (int32_t e = 0; e < kHelpLineCount; ++e) {
    SCOPED_TRACE(e);
    const HelpLine& entry = kHelpLines[e];
    const SceneNode* line = lines[kHelpLineCount - 1 - e];
    EXPECT_EQ(line->scale, 1.95f);
    EXPECT_EQ(line->x, -41.6f + entry.column);
    EXPECT_EQ(line->y, 27.0f - 2.4f * entry.line);
    const std::vector<SceneNode*> glyphs = listOf(line->firstChild);
    ASSERT_EQ(static_cast<int32_t>(glyphs.size()), getOutlineRowCount(entry.row));
    float x = 0.0f;
    for (size_t k = 0; k < glyphs.size(); ++k) {
      const auto* outline = static_cast<const OutlineGeometry*>(glyphs[k]->shape->geometry);
      ASSERT_EQ(outline, getOutlineRowEntry(entry.row, static_cast<int32_t>(k))) << k;
      EXPECT_EQ(glyphs[k]->shape->materials, help()->textMaterials);
      EXPECT_EQ(glyphs[k]->x, x) << k;
      EXPECT_EQ(glyphs[k]->y, 0.0f);
      x += outline->advance;
    }
  }
  EXPECT_EQ(help()->textMaterials->entry(0), fixedMaterial(3));
  // The lines stand inside the panel (x -45..5, y -20..28).
  EXPECT_FLOAT_EQ(lines.back()->y, 24.6f);    // line 1
  EXPECT_FLOAT_EQ(lines.front()->y, -18.6f);  // line 19
}

// The table, entry by entry: each key or code in column 0 on the line of its meaning in column 7,
// the notes on the number entry in column 9; rows 4 to 33, each once.
TEST_F(HelpPanelTest, TheTableSetsEachRowAtItsColumnAndLine) {
  const HelpLine layout[kHelpLineCount] = {
      {4, 0, 1},   {5, 0, 2},   {6, 0, 3},   {7, 0, 4},   {8, 0, 5},   {9, 0, 6},   {10, 0, 8},  {11, 0, 9},
      {12, 0, 10}, {13, 0, 11}, {14, 0, 12}, {15, 0, 13}, {16, 9, 14}, {17, 9, 15}, {18, 0, 17}, {19, 0, 18},
      {20, 0, 19}, {21, 7, 2},  {22, 7, 3},  {23, 7, 4},  {24, 7, 5},  {25, 7, 6},  {26, 7, 9},  {27, 7, 10},
      {28, 7, 11}, {29, 7, 12}, {30, 7, 13}, {31, 7, 17}, {32, 7, 18}, {33, 7, 19},
  };
  for (int32_t e = 0; e < kHelpLineCount; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(kHelpLines[e].row, layout[e].row);
    EXPECT_EQ(kHelpLines[e].column, layout[e].column);
    EXPECT_EQ(kHelpLines[e].line, layout[e].line);
  }
}

// Level, tick by tick, in 32-bit sums: up by 1/60 after code 0, down after code 1, held to 0..1
// with the rate kept at the bounds.
TEST_F(HelpPanelTest, TheLevelMovesByASixtiethPerTick) {
  struct Case {
    const char* name;
    float start;
    int32_t code;
    int32_t ticks;
    float expected;
    float tolerance;
  };
  const Case cases[] = {
      {"show, one tick", 0.0f, kHelpShow, 1, 0.016666668f, 0},
      {"show, 60 ticks", 0.0f, kHelpShow, 60, 0.9999997f, 1e-7f},
      {"show, 61 ticks", 0.0f, kHelpShow, 61, 1.0f, 0},
      {"show, 500 ticks", 0.0f, kHelpShow, 500, 1.0f, 0},
      {"hide from 0.5, 29 ticks", 0.5f, kHelpHide, 29, 0.016666668f, 1e-6f},
      {"hide from 0.5, 30 ticks", 0.5f, kHelpHide, 30, 0.0f, 0},
      {"hide from 1, 500 ticks", 1.0f, kHelpHide, 500, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassInstance instance(helpPanelClass(), context_.get());
    auto* p = instance.as<HelpPanel>();
    p->level = c.start;
    instance.setMode(c.code);
    instance.step(c.ticks);
    EXPECT_NEAR(p->level, c.expected, c.tolerance);
    EXPECT_GE(p->level, 0.0f);
    EXPECT_LE(p->level, 1.0f);
    EXPECT_EQ(p->rate, c.code == kHelpShow ? kHelpRate : -kHelpRate);
  }
  // After 60 ticks the level is still below 1, and only the 61st reaches it.
  ClassInstance instance(helpPanelClass(), context_.get());
  instance.setMode(kHelpShow);
  instance.step(60);
  EXPECT_LT(instance.as<HelpPanel>()->level, 1.0f);
}

// Codes other than 0 and 1 leave the rate as it was (the engine sends no other code; through its
// clamp a 2 would arrive as 0).
TEST_F(HelpPanelTest, OtherCodesLeaveTheRate) {
  helpPanelSetMode(help(), kHelpShow);
  for (int32_t code : {2, 3, -1}) {
    helpPanelSetMode(help(), code);
    EXPECT_EQ(help()->rate, kHelpRate) << code;
  }
  helpPanelSetMode(help(), kHelpHide);
  helpPanelSetMode(help(), 2);
  EXPECT_EQ(help()->rate, -kHelpRate);
}

// Nothing below a level of 0.005; above it the panel and the text, both at a fade of level²,
// panel at sample step 1, text at 0.25. The layer's level is not used.
TEST_F(HelpPanelTest, DrawsBothViewsAtTheSquareOfTheLevel) {
  RecordingRenderer renderer;
  int32_t glyphs = 0;
  for (const HelpLine& line : kHelpLines) glyphs += getOutlineRowCount(line.row);
  for (const float level : {0.0f, 0.004f, 0.0049999f, 0.005f, 0.5f, 1.0f}) {
    SCOPED_TRACE(level);
    help()->level = level;
    renderer.beginFrame();
    instance_.draw(0.25f);
    const std::vector<Emission>& drawn = renderer.emissions();
    if (level < 0.005f) {
      EXPECT_TRUE(drawn.empty());
      EXPECT_EQ(renderer.layerCount(), 0);
      continue;
    }
    EXPECT_EQ(renderer.layerCount(), 2);
    ASSERT_EQ(drawn.size(), static_cast<size_t>(1 + glyphs));
    const float fade = level * level;
    EXPECT_FLOAT_EQ(drawn[0].opacity, 0.2f * fade);
    EXPECT_EQ(drawn[0].sampleStep, 1.0f);
    for (size_t k = 1; k < drawn.size(); ++k) {
      ASSERT_FLOAT_EQ(drawn[k].opacity, fade) << k;
      ASSERT_EQ(drawn[k].sampleStep, 0.25f) << k;
    }
  }
}

// Inside the engine: h, H and ? each show the panel, fully after 61 ticks; its timer lets it fade
// 15 s later: drawn for 59 more ticks, not from the 60th, at rest at 0 from the 61st.
TEST(HelpPanelInEngine, TheHelpKeysShowItAndItsTimerHidesIt) {
  for (const char* key : {"h", "H", "?"}) {
    SCOPED_TRACE(key);
    RunningEngine engine(0);
    ASSERT_TRUE(engine.live());
    EngineContext* ctx = engine.context();
    auto* p = static_cast<HelpPanel*>(ctx->classes[kHelpPanelClass].instance);
    ASSERT_NE(p, nullptr);
    engine.tick(10);
    EXPECT_EQ(ctx->layers[kHelpLayer].entry, &ctx->classes[kHelpPanelClass]);
    engine.type(key);
    engine.tick(1);
    EXPECT_EQ(p->level, kHelpRate);
    engine.tick(60);
    EXPECT_EQ(p->level, 1.0f);
    // 15 s after the key, give or take the clock's rounding.
    const int32_t hiddenAt = 61 + engine.tickUntil([&] { return p->rate < 0.0f; }, 700);
    EXPECT_GE(hiddenAt, 600);
    EXPECT_LE(hiddenAt, 602);
    engine.tick(59);
    EXPECT_GE(p->level, kHelpVisibleFrom);
    engine.tick(1);
    EXPECT_LT(p->level, kHelpVisibleFrom);
    engine.tick(1);
    EXPECT_EQ(p->level, 0.0f);
  }
}

}  // namespace
}  // namespace mb::test
