// Draws the options dialog's banner with the renderer: the logotype of the built-in outline library
// over a night-blue ground with a haloed moon and a few stars, 382 x 66 pixels, written as a 24-bit
// BMP file (bottom-up rows padded to four bytes, no palette).
//
//   generate_banner OUTPUT.bmp
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/alloc_tree.h"
#include "base/math_tables.h"
#include "render/arena.h"
#include "render/mesh_generators.h"
#include "render/outline.h"
#include "render/outline_library.h"
#include "render/pixel_writers.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "tools/test_scenes.h"

namespace {

constexpr int32_t kWidth = 382;
constexpr int32_t kHeight = 66;
constexpr int32_t kRowBytes = (kWidth * 3 + 3) & ~3;  // a BMP row is padded to four bytes
constexpr int32_t kLogotypeRow = 2;

std::vector<uint8_t> gPixels(static_cast<size_t>(kRowBytes) * kHeight);  // bottom row first, as in the file

bool bindBanner(mb::FrameTarget* target, int32_t* width, int32_t* height) {
  *target = mb::pixelFrameTarget(gPixels.data() + static_cast<size_t>(kHeight - 1) * kRowBytes, -kRowBytes);
  *width = kWidth;
  *height = kHeight;
  return true;
}

const mb::FrameOutput kBannerOutput = {bindBanner, [] {}};

mb::MaterialList* materials(mb::AllocNode* c, std::initializer_list<mb::Material> list) {
  mb::MaterialList* m = mb::newMaterialList(c, static_cast<int32_t>(list.size()));
  if (!m) return nullptr;
  int32_t i = 0;
  for (const mb::Material& k : list) {
    m->entry(i) = mb::newMaterial(c, k.transparency, k.r, k.g, k.b);
    if (!m->entry(i++)) return nullptr;
  }
  return m;
}

// A node drawing geometry with the materials at (x, y), scaled, appended to the view's roots.
mb::SceneNode* addNode(mb::AllocNode* c, mb::SceneView* view, uint32_t flags, void* geometry, mb::MaterialList* list,
                       float x, float y, float scale = 1.0f) {
  mb::SceneNode* node = mb::test::appendShapeNode(c, view, mb::kTransformTranslate, flags, geometry, list, x, y);
  if (node) node->scale = scale;
  return node;
}

// The logotype's glyphs from x along the baseline y at scale (pixels per em).
bool addLogotype(mb::AllocNode* c, mb::SceneView* view, mb::MaterialList* ink, float x, float y, float scale) {
  for (int32_t i = 0; i < mb::getOutlineRowCount(kLogotypeRow); ++i) {
    const mb::OutlineGeometry* glyph = mb::getOutlineRowEntry(kLogotypeRow, i);
    if (!glyph) continue;
    if (!addNode(c, view, mb::kShapeFilledOutline, const_cast<mb::OutlineGeometry*>(glyph), ink, x, y, scale)) {
      return false;
    }
    x += glyph->advance * scale;
  }
  return true;
}

// The views of the banner, back first; false when a record could not be made.
bool buildBanner(mb::AllocNode* c, std::vector<mb::SceneView*>& views) {
  // The ground: night blue, lighter towards the top right.
  mb::SceneView* ground = mb::newSceneView(c);
  mb::MaterialList* sky = materials(c, {{0.0f, 0.02f, 0.03f, 0.12f},
                                        {0.0f, 0.10f, 0.05f, 0.22f},
                                        {0.0f, 0.24f, 0.12f, 0.40f},
                                        {0.0f, 0.05f, 0.09f, 0.28f}});
  if (!addNode(c, ground, mb::kShapeSmoothMesh, mb::buildGradientRectMesh(c, kWidth, kHeight, 0, 1, 2, 3), sky, 0.0f,
               0.0f)) {
    return false;
  }
  // Stars: small discs, brighter and larger here and there.
  mb::MaterialList* starlight = materials(c, {{0.15f, 0.85f, 0.88f, 1.0f}});
  const struct {
    float x, y, size;
  } stars[] = {{-182.0f, 22.0f, 1.6f}, {-150.0f, -24.0f, 1.2f}, {-38.0f, 26.0f, 1.4f}, {12.0f, -27.0f, 1.1f},
               {62.0f, 20.0f, 1.8f},   {96.0f, -20.0f, 1.2f},   {118.0f, 27.0f, 1.3f}, {176.0f, -26.0f, 1.5f},
               {184.0f, 12.0f, 1.1f},  {-120.0f, 28.0f, 1.0f}};
  for (const auto& star : stars) {
    if (!addNode(c, ground, mb::kShapeParticleDiscs, mb::newSingleParticle(c, star.size), starlight, star.x, star.y)) {
      return false;
    }
  }
  views.push_back(ground);

  // The moon on the right: a pale disc, its shadowed part a disc of the sky's colour there.
  const float moonX = 148.0f;
  const float moonY = 4.0f;
  mb::SceneView* face = mb::newSceneView(c);
  if (!addNode(c, face, mb::kShapeFlatMesh, mb::buildDiscMesh(c, 13.0f, mb::PointCount{48}),
               materials(c, {{0.0f, 0.98f, 0.95f, 0.82f}}), moonX, moonY)) {
    return false;
  }
  if (!addNode(c, face, mb::kShapeFlatMesh, mb::buildDiscMesh(c, 11.5f, mb::PointCount{48}),
               materials(c, {{0.0f, 0.20f, 0.10f, 0.35f}}), moonX + 6.5f, moonY + 3.5f)) {
    return false;
  }
  views.push_back(face);
  // A halo of additive rings over it.
  mb::SceneView* moon = mb::newSceneView(c);
  mb::MaterialList* glow = materials(c, {{0.95f, 0.55f, 0.55f, 0.8f}});
  for (float radius = 31.0f; radius > 14.0f; radius -= 2.5f) {
    if (!addNode(c, moon, mb::kShapeFlatMesh | mb::kShapeAdditive, mb::buildDiscMesh(c, radius, mb::PointCount{48}),
                 glow, moonX, moonY)) {
      return false;
    }
  }
  views.push_back(moon);

  // The logotype with a soft shadow behind it.
  const float scale = 44.0f;
  const float x = -182.0f;
  const float baseline = -15.0f;
  mb::SceneView* shadow = mb::newSceneView(c);
  if (!addLogotype(c, shadow, materials(c, {{0.45f, 0.0f, 0.0f, 0.03f}}), x + 2.0f, baseline - 2.0f, scale)) {
    return false;
  }
  views.push_back(shadow);
  mb::SceneView* letters = mb::newSceneView(c);
  if (!addLogotype(c, letters, materials(c, {{0.0f, 1.0f, 0.90f, 0.62f}}), x, baseline, scale)) return false;
  views.push_back(letters);
  return true;
}

bool writeBmp(const char* path) {
  const uint32_t imageSize = static_cast<uint32_t>(gPixels.size());
  uint8_t header[54] = {'B', 'M'};
  auto put32 = [&header](int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put32(2, 54 + imageSize);  // file size
  put32(10, 54);             // pixels' offset
  put32(14, 40);             // BITMAPINFOHEADER
  put32(18, kWidth);
  put32(22, kHeight);  // positive: bottom-up
  header[26] = 1;      // planes
  header[28] = 24;     // bits per pixel
  put32(34, imageSize);
  put32(38, 2835);  // 72 dots per inch
  put32(42, 2835);
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                       std::fwrite(gPixels.data(), 1, gPixels.size(), file) == gPixels.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_banner OUTPUT.bmp\n");
    return 2;
  }
  mb::initMathTables(1);
  std::vector<unsigned char> arena(mb::kRenderArenaSize);
  mb::initRenderer(arena.data(), arena.size());
  mb::setViewport(1.0f, 1.0f, kWidth, kHeight);  // one scene unit per pixel, the origin in the middle
  mb::setFrameOutput(&kBannerOutput);

  mb::AllocNode* container = mb::allocNodeCreate();
  std::vector<mb::SceneView*> views;
  const bool built = container && buildBanner(container, views);
  if (built) {
    mb::beginRenderFrame();
    for (mb::SceneView* view : views) mb::renderView(view);
    mb::composeFrame();
  }
  if (container) mb::allocNodeFree(container);
  mb::setFrameOutput(nullptr);
  if (!built) {
    std::fprintf(stderr, "generate_banner: out of memory building the banner\n");
    return 1;
  }
  if (!writeBmp(argv[1])) {
    std::fprintf(stderr, "generate_banner: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
