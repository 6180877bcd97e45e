// The settings overlay on its own: its scene, the rows it fills from the overlay texts, the levels
// its codes move, where prepareFrame puts the rows and what each draw pass hands the renderer.
#include "visuals/common/settings_osd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/class_modes.h"
#include "engine/colours.h"
#include "engine/keys.h"
#include "render/arena.h"
#include "render/outline_library.h"
#include "render/scene.h"
#include "tests/visuals/background_fixture.h"
#include "tests/visuals/running_engine.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/common/settings_osd_internal.h"

namespace mb::test {
namespace {

std::vector<SceneNode*> childrenOf(const SceneNode* node) {
  std::vector<SceneNode*> nodes;
  for (SceneNode* child = node->firstChild; child; child = child->next) nodes.push_back(child);
  return nodes;
}

const OutlineGeometry* glyphOf(const SceneNode* node) {
  return static_cast<const OutlineGeometry*>(node->shape->geometry);
}

const OutlineGeometry* fontGlyph(char c) { return getOutlineRowEntry(0, static_cast<unsigned char>(c)); }

// The overlay texts as the engine keeps them for the codes B03 T12 P00 L02 I07, ranges
// [00-05] [00-12] [00-08] [00-03] [00-08], nothing highlighted.
void fillTexts(OsdTextRecord* t) {
  const int32_t maxima[kOsdRowCount] = {5, 12, 8, 3, 8};
  const int32_t values[kOsdRowCount] = {3, 12, 0, 2, 7};
  for (int32_t k = 0; k < kOsdRowCount; ++k) {
    setOsdRange(t, k, maxima[k]);
    writeOsdCode(t, values[k], "BTPLI"[k], 3 * k);
  }
  t->highlight = kNoHighlight;
}

class SettingsOsdTest : public ::testing::Test {
 protected:
  SettingsOsdTest() { fillTexts(osdTextRecord(context_.get())); }
  SettingsOsd* osd() { return instance_.as<SettingsOsd>(); }
  OsdTextRecord* texts() { return osdTextRecord(context_.get()); }
  // The render layers one prepareFrame and draw make.
  int32_t layersDrawn() {
    picture_.beginFrame();
    instance_.prepareFrame();
    instance_.draw(1.0f);
    int32_t layers = 0;
    for (const RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
    return layers;
  }
  // The characters a row shows: its glyphs' font characters, '.' for an empty cell.

 public:
  static std::string rowText(const SceneNode* row) {
    std::string text;
    for (const SceneNode* glyph : childrenOf(row)) {
      char shown = glyphOf(glyph) ? '?' : '.';
      for (int32_t c = 32; c < 127; ++c)
        if (glyphOf(glyph) && glyphOf(glyph) == fontGlyph(static_cast<char>(c))) shown = static_cast<char>(c);
      text += shown;
    }
    return text;
  }

 protected:
  std::unique_ptr<EngineContext> context_ = contextWithSettledColours(0);
  TestPicture picture_{160, 120};
  ClassInstance instance_{settingsOsdClass(), context_.get()};
};

TEST_F(SettingsOsdTest, BuildsAPanelAndATextGroupOfFiveCodeRowsFiveRangeRowsAndTheTitle) {
  ASSERT_TRUE(instance_.created());
  SettingsOsd* o = osd();
  EXPECT_EQ(o->text, texts());
  EXPECT_EQ(o->showLevel, 0.0f);
  EXPECT_EQ(o->highlightLevel, 0.0f);

  ASSERT_EQ(o->panelView->roots, o->panel);
  EXPECT_EQ(o->panel->next, nullptr);
  EXPECT_EQ(o->panel->shape->shapeFlags, static_cast<uint32_t>(kShapeSmoothMesh));
  ASSERT_EQ(o->panel->shape->materials->materialCount, 2);
  EXPECT_EQ(o->panel->shape->materials->entry(0), fixedMaterial(27));
  EXPECT_EQ(o->panel->shape->materials->entry(1), fixedMaterial(0));
  // 22 x 14 moved by (6, 5.25): x -5..17, y -1.75..12.25; the left corners take the transparent entry.
  const auto* mesh = static_cast<const MeshGeometry*>(o->panel->shape->geometry);
  ASSERT_EQ(mesh->vertexCount, 4);
  for (int32_t v = 0; v < 4; ++v) {
    const MeshVertex& p = mesh->vertices[v];
    EXPECT_TRUE(p.x == -5.0f || p.x == 17.0f) << v;
    EXPECT_TRUE(p.y == -1.75f || p.y == 12.25f) << v;
    EXPECT_EQ(p.materialIndex, p.x < 0.0f ? 1 : 0) << v;
  }

  ASSERT_EQ(o->textView->roots, o->textGroup);
  EXPECT_EQ(o->textGroup->shape, nullptr);
  std::vector<SceneNode*> expected(o->codeRows, o->codeRows + kOsdRowCount);
  expected.insert(expected.end(), o->rangeRows, o->rangeRows + kOsdRowCount);
  expected.push_back(o->titleRow);
  EXPECT_EQ(childrenOf(o->textGroup), expected);
  for (int32_t i = 0; i < kOsdRowCount; ++i) {
    EXPECT_EQ(childrenOf(o->codeRows[i]).size(), 3u);
    EXPECT_EQ(childrenOf(o->rangeRows[i]).size(), 12u);
    for (const SceneNode* row : {o->codeRows[i], o->rangeRows[i]}) {
      for (const SceneNode* glyph : childrenOf(row)) {
        EXPECT_EQ(glyph->shape->shapeFlags, static_cast<uint32_t>(kShapeFilledOutline));
        EXPECT_EQ(glyph->shape->materials, o->textMaterials);
        EXPECT_EQ(glyph->shape->geometry, nullptr);  // until the first refresh
      }
    }
  }
}

// Head insertion would turn the title round: its glyphs must stand in the row's entry order, each
// centred in a unit cell from x = 0.
TEST_F(SettingsOsdTest, TheTitleReadsInOrder) {
  const std::vector<SceneNode*> glyphs = childrenOf(osd()->titleRow);
  ASSERT_EQ(static_cast<int32_t>(glyphs.size()), getOutlineRowCount(kOsdTitleRow));
  for (size_t k = 0; k < glyphs.size(); ++k) {
    SCOPED_TRACE(k);
    const OutlineGeometry* entry = getOutlineRowEntry(kOsdTitleRow, static_cast<int32_t>(k));
    EXPECT_EQ(glyphOf(glyphs[k]), entry);
    EXPECT_EQ(glyphs[k]->shape->materials, osd()->textMaterials);
    EXPECT_FLOAT_EQ(glyphs[k]->x, static_cast<float>(k) + (1.0f - entry->advance) * 0.5f);
    EXPECT_EQ(glyphs[k]->y, 0.0f);
  }
}

// A refresh fills the code rows from the codes and the range rows from the ranges up to their NUL,
// in cells of 0.7; the cells after the NUL stay empty.
TEST_F(SettingsOsdTest, ARefreshFillsTheRowsFromTheTexts) {
  instance_.setMode(kOsdCodesChanged);
  const char* codes[kOsdRowCount] = {"B03", "T12", "P00", "L02", "I07"};
  const char* ranges[kOsdRowCount] = {" [00-05]....", " [00-12]....", " [00-08]....", " [00-03]....", " [00-08]...."};
  for (int32_t j = 0; j < kOsdRowCount; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(rowText(osd()->codeRows[j]), codes[j]);
    EXPECT_EQ(rowText(osd()->rangeRows[j]), ranges[j]);
    const std::vector<SceneNode*> cells = childrenOf(osd()->rangeRows[j]);
    for (size_t k = 0; k < 8; ++k)
      EXPECT_FLOAT_EQ(cells[k]->x, 0.7f * static_cast<float>(k) + (0.7f - glyphOf(cells[k])->advance) * 0.5f) << k;
  }
  // A range ends at its NUL, or without one at its ninth byte; a changed code shows at the next
  // refresh.
  texts()->ranges[1][4] = '\0';
  texts()->ranges[2][8] = 'x';
  writeOsdCode(texts(), 9, 'B', 0);
  EXPECT_EQ(rowText(osd()->codeRows[0]), "B03");
  instance_.setMode(kOsdCodesChanged);
  EXPECT_EQ(rowText(osd()->codeRows[0]), "B09");
  EXPECT_EQ(rowText(osd()->rangeRows[1]), " [00........");
  EXPECT_EQ(rowText(osd()->rangeRows[2]), " [00-08]x...");
}

// Show and highlight levels, tick by tick: x += f x + a with the code's addend and factor.
TEST_F(SettingsOsdTest, LevelsMoveAsTheirCodesSay) {
  struct Case {
    const char* name;
    float show, highlight;  // at the start
    std::vector<int32_t> codes;
    int32_t ticks;
    float expectedShow, expectedHighlight, tolerance;
  };
  const Case cases[] = {
      {"show, one tick", 0, 0, {kOsdShow}, 1, 0.0525f, 0, 0},
      {"show, three ticks", 0, 0, {kOsdShow}, 3, 0.1494f, 0, 5e-5f},
      {"show never passes 1", 0, 0, {kOsdShow}, 2000, 1.0f, 0, 1e-6f},
      {"shown at 1 stays", 1, 0, {kOsdShow}, 10, 1.0f, 0, 0},
      {"hide, one tick", 1, 0, {kOsdHide}, 1, 0.970833333f, 0, 1e-7f},
      {"hide, 101 ticks", 1, 0, {kOsdHide}, 101, 0.0503f, 0, 1e-4f},
      {"prompt, one tick", 0, 0, {kOsdPromptChanged}, 1, 0, 0.13125f, 0},
      {"entry ended, one tick", 0, 1, {kOsdEntryEnded}, 1, 0, 0.86875f, 1e-7f},
      {"entry ended stops the prompt's growth", 0, 0.5f, {kOsdPromptChanged, kOsdEntryEnded}, 1, 0, 0.434375f, 1e-7f},
      {"the codes move independently", 1, 0, {kOsdHide, kOsdPromptChanged}, 1, 0.970833333f, 0.13125f, 1e-7f},
      {"no code, no motion", 0.5f, 0.5f, {}, 50, 0.5f, 0.5f, 0},
      {"codes 0, 5 and 6 move nothing", 0.5f, 0.5f, {0, kOsdCodesChanged, 6}, 50, 0.5f, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassInstance instance(settingsOsdClass(), context_.get());
    auto* o = instance.as<SettingsOsd>();
    o->showLevel = c.show;
    o->highlightLevel = c.highlight;
    for (int32_t code : c.codes) instance.setMode(code);
    instance.step(c.ticks);
    EXPECT_NEAR(o->showLevel, c.expectedShow, c.tolerance);
    EXPECT_NEAR(o->highlightLevel, c.expectedHighlight, c.tolerance);
    EXPECT_LE(o->showLevel, 1.0f);
  }
}

// Shown from the first tick after code 1 (0.0525 is above 0.05); after code 2 from 1.0 drawn for
// 101 more ticks and gone at the 102nd. Each draw is three render layers: panel, shadow, text.
TEST_F(SettingsOsdTest, ShownFromTheFirstTickAndGoneAtThe102ndTickOfAHide) {
  EXPECT_EQ(layersDrawn(), 0);
  instance_.setMode(kOsdShow);
  EXPECT_EQ(layersDrawn(), 0);
  instance_.step();
  EXPECT_EQ(layersDrawn(), 3);

  osd()->showLevel = 1.0f;
  instance_.setMode(kOsdHide);
  for (int32_t tick = 1; tick <= 101; ++tick) {
    instance_.step();
    ASSERT_EQ(layersDrawn(), 3) << "tick " << tick;
  }
  instance_.step();
  EXPECT_EQ(layersDrawn(), 0);
  EXPECT_GT(osd()->showLevel, 0.0f);  // the decay never reaches 0
}

// Codes outside 1..5 neither show the overlay nor touch it.
TEST_F(SettingsOsdTest, CodesThatShowNothingDrawNothing) {
  for (int32_t code : {0, 6, 7, -1}) {
    SCOPED_TRACE(code);
    ClassInstance instance(settingsOsdClass(), context_.get());
    instance.setMode(code);
    instance.step(40);
    picture_.beginFrame();
    instance.prepareFrame();
    instance.draw(1.0f);
    EXPECT_EQ(gRenderArena.layerList, nullptr);
    const auto* o = instance.as<SettingsOsd>();
    EXPECT_EQ(o->showAddend, 0.0f);
    EXPECT_EQ(o->highlightAddend, 0.0f);
    EXPECT_EQ(rowText(o->codeRows[0]), "...");
  }
}

// Category T highlighted at level 1: the rows grow to heights 1, 1.35, 1, 1, 1, every row moves
// down by 0.07, the T row shows the prompt; the group and panel stand at x = 35.
TEST_F(SettingsOsdTest, TheHighlightedRowGrowsAndShowsThePrompt) {
  texts()->highlight = 1;
  std::memcpy(texts()->prompt, "T1_", 4);
  instance_.setMode(kOsdPromptChanged);
  instance_.setMode(kOsdCodesChanged);
  SettingsOsd* o = osd();
  o->showLevel = 1.0f;
  o->highlightLevel = 1.0f;
  instance_.prepareFrame();

  EXPECT_EQ(rowText(o->codeRows[0]), "B03");
  EXPECT_EQ(rowText(o->codeRows[1]), "T1_");
  EXPECT_EQ(rowText(o->codeRows[2]), "P00");
  const float bottoms[kOsdRowCount] = {0.0f, 1.0f, 2.35f, 3.35f, 4.35f};
  for (int32_t i = 0; i < kOsdRowCount; ++i) {
    SCOPED_TRACE(i);
    const float s = i == 1 ? 1.35f : 1.0f;
    EXPECT_FLOAT_EQ(o->codeRows[i]->scale, s);
    EXPECT_FLOAT_EQ(o->codeRows[i]->x, 0.8f);
    EXPECT_NEAR(o->codeRows[i]->y, bottoms[i] - 0.07f, 1e-6f);
    EXPECT_FLOAT_EQ(o->rangeRows[i]->scale, 0.8f);
    EXPECT_FLOAT_EQ(o->rangeRows[i]->x, 3.4f);
    EXPECT_NEAR(o->rangeRows[i]->y, bottoms[i] + 0.1f + 0.5f * (s - 1.0f) - 0.07f, 1e-6f);
  }
  EXPECT_NEAR(o->titleRow->y, 5.45f, 1e-6f);
  EXPECT_EQ(o->textGroup->scale, 1.7f);
  EXPECT_EQ(o->textGroup->x, 35.0f);
  EXPECT_EQ(o->textGroup->opacity, 1.0f);
  EXPECT_EQ(o->panel->x, 35.0f);
  EXPECT_EQ(o->panel->opacity, 0.5f);

  // The entry ends: the row shrinks back over the following ticks and the refresh shows the prompt
  // until the highlight is released.
  instance_.setMode(kOsdEntryEnded);
  instance_.step(60);
  instance_.prepareFrame();
  EXPECT_LT(o->codeRows[1]->scale, 1.0001f);
  EXPECT_EQ(rowText(o->codeRows[1]), "T1_");
  texts()->highlight = kNoHighlight;
  instance_.setMode(kOsdCodesChanged);
  EXPECT_EQ(rowText(o->codeRows[1]), "T12");
}

// Without a highlight no row grows, whatever the highlight level, and the rows stack from y = 0.
TEST_F(SettingsOsdTest, WithoutAHighlightTheRowsStackByOne) {
  SettingsOsd* o = osd();
  o->showLevel = 0.5f;
  o->highlightLevel = 1.0f;
  instance_.prepareFrame();
  for (int32_t i = 0; i < kOsdRowCount; ++i) {
    EXPECT_EQ(o->codeRows[i]->scale, 1.0f) << i;
    EXPECT_EQ(o->codeRows[i]->y, static_cast<float>(i)) << i;
  }
  EXPECT_FLOAT_EQ(o->titleRow->y, 5.1f);
  EXPECT_EQ(o->textGroup->x, 45.0f);
  EXPECT_EQ(o->textGroup->opacity, 0.5f);
  EXPECT_EQ(o->panel->opacity, 0.25f);
}

// The panel first, then the text twice: a half-transparent black shadow at sample step 1, moved by
// (0.2, -0.2), and the white text at sample step 0.25 in its own place.
TEST_F(SettingsOsdTest, DrawsThePanelTheShadowAndTheText) {
  RecordingRenderer renderer;
  SettingsOsd* o = osd();
  instance_.setMode(kOsdCodesChanged);
  o->showLevel = 1.0f;
  instance_.prepareFrame();
  renderer.beginFrame();
  instance_.draw(0.3f);  // the layer's level is not used
  const std::vector<Emission>& drawn = renderer.emissions();
  // Glyphs: 15 code cells, 40 range characters and the title's five.
  const size_t glyphs = 15 + 5 * 8 + 5;
  ASSERT_EQ(drawn.size(), 1 + 2 * glyphs);
  EXPECT_EQ(renderer.layerCount(), 3);
  EXPECT_EQ(drawn[0].shape, o->panel->shape);
  EXPECT_EQ(drawn[0].sampleStep, 1.0f);
  EXPECT_FLOAT_EQ(drawn[0].opacity, 0.5f);
  for (size_t k = 0; k < glyphs; ++k) {
    SCOPED_TRACE(k);
    const Emission& shadow = drawn[1 + k];
    const Emission& text = drawn[1 + glyphs + k];
    EXPECT_EQ(shadow.shape, text.shape);
    EXPECT_EQ(shadow.sampleStep, 1.0f);
    EXPECT_EQ(text.sampleStep, 0.25f);
    EXPECT_FLOAT_EQ(text.opacity, 1.0f);
    EXPECT_NEAR(shadow.position[0] - text.position[0], 0.2f, 1e-4f);
    EXPECT_NEAR(shadow.position[1] - text.position[1], -0.2f, 1e-4f);
  }
  EXPECT_EQ(o->textMaterials->entry(0), fixedMaterial(3));  // the last pass's
  EXPECT_NEAR(o->textGroup->x, 35.0f, 1e-5f);
  EXPECT_EQ(o->textGroup->y, 0.0f);
}

// Inside the engine: the overlay key shows the overlay, its timer hides it 15 s later, and from
// the 102nd tick after that it is no longer drawn.
TEST(SettingsOsdInEngine, TheOverlayKeyShowsItAndItsTimerHidesIt) {
  RunningEngine engine(0);
  ASSERT_TRUE(engine.live());
  EngineContext* ctx = engine.context();
  auto* o = static_cast<SettingsOsd*>(ctx->classes[kSettingsOsdClass].instance);
  ASSERT_NE(o, nullptr);
  engine.tick(10);
  EXPECT_EQ(ctx->layers[kSettingsOsdLayer].entry, &ctx->classes[kSettingsOsdClass]);
  EXPECT_EQ(o->showLevel, 0.0f);
  engine.type("o");
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[0]), "B00");  // refreshed by the key
  engine.tick(1);
  EXPECT_EQ(o->showLevel, 0.0525f);
  // 15 s after the key, give or take the clock's rounding.
  const int32_t hiddenAt = 1 + engine.tickUntil([&] { return o->showFactor == kOsdHideFactor; }, 700);
  EXPECT_GE(hiddenAt, 600);
  EXPECT_LE(hiddenAt, 602);
  engine.tick(101);
  EXPECT_GT(o->showLevel, kOsdVisibleAbove);
  engine.tick(1);
  EXPECT_LE(o->showLevel, kOsdVisibleAbove);
}

// A category letter highlights its row and shows the prompt; each accepted digit shows in it, and
// the second selects the value. When the highlight is released the row shows the new code.
TEST(SettingsOsdInEngine, ALetterKeyHighlightsItsRowAndShowsThePrompt) {
  RunningEngine engine(0);
  ASSERT_TRUE(engine.live());
  EngineContext* ctx = engine.context();
  auto* o = static_cast<SettingsOsd*>(ctx->classes[kSettingsOsdClass].instance);
  engine.tick(10);
  engine.type("t");
  EXPECT_EQ(o->text->highlight, 1);
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[1]), "T__");
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[0]), "B00");
  engine.tick(30);
  EXPECT_GT(o->highlightLevel, 0.98f);
  EXPECT_GT(o->showLevel, 0.75f);
  settingsOsdPrepareFrame(o);
  EXPECT_GT(o->codeRows[1]->scale, 1.34f);
  engine.type("1");
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[1]), "T1_");
  engine.type("3");  // 13 is above the scheme maximum 12: refused
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[1]), "T1_");
  engine.type("2");
  EXPECT_EQ(ctx->currentColourScheme, 12);
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[1]), "T12");
  engine.tick(30);
  EXPECT_LT(o->highlightLevel, 0.02f);  // the entry ended: the row shrinks back
  // The digit-entry timer ends the entry again after 5 s and so holds the highlight 5.5 s longer.
  engine.tick(370);  // 10 s after the last digit
  EXPECT_EQ(o->text->highlight, 1);
  engine.tick(40);
  EXPECT_EQ(o->text->highlight, kNoHighlight);
  EXPECT_EQ(SettingsOsdTest::rowText(o->codeRows[1]), "T12");
  EXPECT_EQ(std::string(o->text->codes, 6), "B00T12");
}

}  // namespace
}  // namespace mb::test
