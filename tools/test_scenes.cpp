#include "tools/test_scenes.h"

#include <cstring>
#include <initializer_list>

#include "render/arena.h"
#include "render/mesh_generators.h"
#include "render/outline.h"
#include "render/outline_library.h"
#include "render/renderer.h"

namespace mb::test {

namespace {

constexpr BinaryAngle kDegree = 11930465u;  // 2^32 / 360, truncated

SceneView* orthographicView(AllocNode* c) { return newSceneView(c); }

SceneView* perspectiveView(AllocNode* c, float distance) {
  SceneView* view = newSceneView(c);
  if (!view) return nullptr;
  view->projectionDistance = distance;
  setViewCamera(view, 0.0f, 0.0f, -distance);
  return view;
}

MaterialList* materials(AllocNode* c, std::initializer_list<Material> list) {
  MaterialList* m = newMaterialList(c, static_cast<int32_t>(list.size()));
  if (!m) return nullptr;
  int32_t i = 0;
  for (const Material& k : list) {
    m->entry(i) = newMaterial(c, k.transparency, k.r, k.g, k.b);
    if (!m->entry(i)) return nullptr;
    ++i;
  }
  return m;
}

// An opaque yellow star turning on a dark blue ground: flat faces, anti-aliased slanted edges.
int32_t buildStar(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* view = orthographicView(c);
  MaterialList* ground = materials(c, {{0.0f, 0.05f, 0.1f, 0.4f}});
  MaterialList* star = materials(c, {{0.0f, 1.0f, 0.85f, 0.2f}, {0.0f, 1.0f, 0.5f, 0.1f}});
  if (!appendShapeNode(c, view, kTransformTranslate, kShapeFlatMesh, buildRectMesh(c, 100.0f, 75.0f), ground, 0.0f,
                       0.0f))
    return 0;
  SceneNode* node = appendShapeNode(c, view, kTransformRotateZ, kShapeFlatMesh, buildStarMesh(c, 30.0f, 22.0f, 6.0f),
                                    star, 8.0f, 4.0f);
  if (!node) return 0;
  node->angleZ = static_cast<BinaryAngle>(tick) * 3u * kDegree + 10u * kDegree;
  views[0] = view;
  return 1;
}

// A smooth rectangle with red, green, blue and white corners over black; the top edge is white
// and the bottom red-green, so the orientation of the picture shows.
int32_t buildGradient(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* view = orthographicView(c);
  MaterialList* corners = materials(
      c, {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}});
  SceneNode* node = appendShapeNode(c, view, kTransformRotateZ, kShapeSmoothMesh,
                                    buildGradientRectMesh(c, 80.0f, 50.0f, 0, 1, 2, 3), corners, 0.0f, 0.0f);
  if (!node) return 0;
  node->angleZ = static_cast<BinaryAngle>(tick + 4) * kDegree;
  views[0] = view;
  return 1;
}

// Rounded outlines: an opaque orange one, a translucent cyan one over it, at two sample steps.
int32_t buildOutlines(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* back = orthographicView(c);
  SceneView* front = orthographicView(c);
  if (!back || !front) return 0;
  front->sampleStep = 0.25f;
  MaterialList* orange = materials(c, {{0.0f, 1.0f, 0.45f, 0.05f}});
  MaterialList* cyan = materials(c, {{0.5f, 0.1f, 0.9f, 0.9f}});
  OutlineGeometry* wide = buildRoundedRectOutline(c, 60.0f, 30.0f, 8.0f);
  OutlineGeometry* tall = buildRoundedRectOutline(c, 24.0f, 56.0f, 10.0f);
  const float shift = static_cast<float>(tick % 40) * 0.5f - 10.0f;
  if (!appendShapeNode(c, back, kTransformTranslate, kShapeFilledOutline, wide, orange, -8.0f, 6.0f)) return 0;
  if (!appendShapeNode(c, front, kTransformTranslate, kShapeFilledOutline, tall, cyan, shift, -4.0f)) return 0;
  views[0] = back;
  views[1] = front;
  return 2;
}

// A lit box turning in perspective over a grey ground (own layer behind it).
int32_t buildBox(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* ground = orthographicView(c);
  SceneView* view = perspectiveView(c, 120.0f);
  if (!ground || !view) return 0;
  view->light = newMaterial(c, 0.0f, 1.0f, 1.0f, 1.0f);
  if (!view->light) return 0;
  normalize3(view->lightDirection, -0.4f, 0.6f, -1.0f);
  MaterialList* grey = materials(c, {{0.0f, 0.25f, 0.25f, 0.25f}});
  MaterialList* box = materials(c, {{0.0f, 0.3f, 0.6f, 0.9f}});
  if (!appendShapeNode(c, ground, kTransformTranslate, kShapeFlatMesh, buildRectMesh(c, 100.0f, 75.0f), grey, 0.0f,
                       0.0f))
    return 0;
  SceneNode* node = appendShapeNode(c, view, kTransformRotateZYX, kShapeFlatMesh, buildBoxMesh(c, 36.0f, 36.0f, 36.0f),
                                    box, 0.0f, 0.0f);
  if (!node) return 0;
  node->angleX = static_cast<BinaryAngle>(tick) * 2u * kDegree + 25u * kDegree;
  node->angleY = static_cast<BinaryAngle>(tick) * 3u * kDegree + 35u * kDegree;
  node->angleZ = 5u * kDegree;
  views[0] = ground;
  views[1] = view;
  return 2;
}

// Additive discs (red, green, blue) overlapping into white, over a translucent white ring.
int32_t buildAdditive(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* ring = orthographicView(c);
  SceneView* discs = orthographicView(c);
  if (!ring || !discs) return 0;
  discs->sampleStep = 0.5f;
  MaterialList* white = materials(c, {{0.6f, 1.0f, 1.0f, 1.0f}});
  if (!appendShapeNode(c, ring, kTransformTranslate, kShapeFlatMesh, buildRingMesh(c, 26.0f, 34.0f, PointCount{48}),
                       white, 0.0f, 0.0f))
    return 0;
  const Material colours[3] = {{0.0f, 0.9f, 0.1f, 0.1f}, {0.0f, 0.1f, 0.9f, 0.1f}, {0.0f, 0.1f, 0.1f, 0.9f}};
  const float centres[3][2] = {{-8.0f, 5.0f}, {8.0f, 5.0f}, {0.0f, -8.0f}};
  const float spread = static_cast<float>(tick % 20) * 0.25f;
  for (int i = 0; i < 3; ++i) {
    MaterialList* m = materials(c, {colours[i], colours[i]});
    const float grow = 1.0f + spread / 10.0f;
    if (!appendShapeNode(c, discs, kTransformTranslate, kShapeFlatMesh | kShapeAdditive,
                         buildDiscMesh(c, 16.0f, PointCount{40}), m, centres[i][0] * grow, centres[i][1] * grow))
      return 0;
  }
  views[0] = ring;
  views[1] = discs;
  return 2;
}

// Thin slivers and a grid checkerboard at coarse sample steps: the box filter at work.
int32_t buildFilter(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* grid = orthographicView(c);
  SceneView* bars = orthographicView(c);
  if (!grid || !bars) return 0;
  grid->sampleStep = 2.0f;
  bars->sampleStep = 0.8f;
  MaterialList* checks = materials(c, {{0.0f, 0.9f, 0.9f, 0.9f}, {0.0f, 0.2f, 0.2f, 0.3f}});
  MaterialList* bar = materials(c, {{0.0f, 0.9f, 0.2f, 0.5f}});
  SceneNode* g = appendShapeNode(c, grid, kTransformRotateZ, kShapeFlatMesh,
                                 buildGridMesh(c, 90.0f, 66.0f, CellCount{9}, CellCount{6}), checks, 0.0f, 0.0f);
  if (!g) return 0;
  g->angleZ = 7u * kDegree;
  for (int i = 0; i < 5; ++i) {
    const float width = 0.3f + 0.4f * static_cast<float>(i);
    SceneNode* n = appendShapeNode(c, bars, kTransformRotateZ, kShapeFlatMesh, buildRectMesh(c, width, 60.0f), bar,
                                   -30.0f + 15.0f * static_cast<float>(i), 0.0f);
    if (!n) return 0;
    n->angleZ = static_cast<BinaryAngle>(tick + 4 * i) * kDegree;
  }
  views[0] = grid;
  views[1] = bars;
  return 2;
}

// The four particle kinds in rows, growing from left to right: squares (the last ones fading),
// discs, two-colour discs and ring discs, over a dark ground; the tick moves them by a fraction of
// a pixel.
int32_t buildParticles(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* view = orthographicView(c);
  MaterialList* ground = materials(c, {{0.0f, 0.1f, 0.1f, 0.15f}});
  // 0 orange, 1 green, 2 yellow centre, 3 fully transparent, 4 blue, 5 white.
  MaterialList* list = materials(c, {{0.0f, 1.0f, 0.5f, 0.1f},
                                     {0.0f, 0.2f, 0.9f, 0.3f},
                                     {0.0f, 1.0f, 1.0f, 0.3f},
                                     {1.0f, 0.0f, 0.0f, 0.0f},
                                     {0.0f, 0.2f, 0.3f, 1.0f},
                                     {0.0f, 1.0f, 1.0f, 1.0f}});
  if (!appendShapeNode(c, view, kTransformTranslate, kShapeFlatMesh, buildRectMesh(c, 100.0f, 75.0f), ground, 0.0f,
                       0.0f))
    return 0;
  struct Row {
    uint32_t kind;
    float y;
    int32_t material;
  };
  const Row rows[4] = {{kShapeParticleSquares, 27.0f, 0},
                       {kShapeParticleDiscs, 10.0f, 1},
                       {kShapeTwoColourDiscs, -8.0f, 2},
                       {kShapeRingDiscs, -26.0f, 4}};
  constexpr int32_t kPerRow = 6;
  const float sizes[kPerRow] = {0.4f, 1.0f, 2.0f, 3.5f, 5.5f, 8.0f};
  const float shift = static_cast<float>(tick % 8) * 0.125f;
  for (const Row& row : rows) {
    ParticleArray* array = newMeshGeometry(c, kPerRow, 0, 0, 0);
    if (!array) return 0;
    float x = -44.0f + shift;
    for (int32_t i = 0; i < kPerRow; ++i) {
      Particle& p = particlesOf(array)[i];
      x += sizes[i] + 1.5f;
      p.x = x;
      p.y = row.y + shift;
      p.size = sizes[i];
      if (row.kind == kShapeRingDiscs)
        p.innerRadius = 0.5f * sizes[i];
      else
        p.transparency = i >= 4 ? 0.5f : 0.0f;
      p.materialIndex = row.material;
      x += sizes[i];
    }
    if (!appendShapeNode(c, view, kTransformTranslate, row.kind, array, list, 0.0f, 0.0f)) return 0;
  }
  views[0] = view;
  return 1;
}

// Lines of the built-in outline library in white on dark blue: the printable characters of row 0
// in three lines, the italic alphabet, the logotype and two Japanese lines (holes must stay open).
int32_t buildGlyphs(AllocNode* c, int32_t tick, SceneView* views[kMaxSceneViews]) {
  SceneView* view = orthographicView(c);
  MaterialList* ground = materials(c, {{0.0f, 0.05f, 0.05f, 0.25f}});
  MaterialList* ink = materials(c, {{0.0f, 1.0f, 1.0f, 0.9f}});
  if (!appendShapeNode(c, view, kTransformTranslate, kShapeFlatMesh, buildRectMesh(c, 100.0f, 75.0f), ground, 0.0f,
                       0.0f))
    return 0;
  struct Line {
    int32_t row;
    int32_t first;
    int32_t last;  // entries first..last of the row
    float scale;   // units per em
    float y;       // baseline
  };
  const Line lines[] = {{2, 0, 9, 9.0f, 27.0f},   {0, 33, 64, 4.5f, 17.0f}, {0, 65, 96, 4.5f, 11.0f},
                        {0, 97, 128, 4.5f, 5.0f}, {1, 0, 25, 5.0f, -3.0f},  {3, 0, 4, 7.0f, -13.0f},
                        {16, 0, 13, 6.5f, -24.0f}};
  const float shift = static_cast<float>(tick % 10) * 0.1f;
  for (const Line& line : lines) {
    float width = 0.0f;
    for (int32_t i = line.first; i <= line.last; ++i) {
      if (const OutlineGeometry* g = getOutlineRowEntry(line.row, i)) width += g->advance;
    }
    float x = -0.5f * width * line.scale + shift;
    for (int32_t i = line.first; i <= line.last; ++i) {
      const OutlineGeometry* g = getOutlineRowEntry(line.row, i);
      if (!g) continue;
      SceneNode* node = appendShapeNode(c, view, kTransformTranslate, kShapeFilledOutline,
                                        const_cast<OutlineGeometry*>(g), ink, x, line.y);
      if (!node) return 0;
      node->scale = line.scale;
      x += g->advance * line.scale;
    }
  }
  views[0] = view;
  return 1;
}

const TestScene kScenes[] = {
    {"star", "an opaque flat star turning on a dark ground", buildStar},
    {"gradient", "a smooth four-colour rectangle; white at the top", buildGradient},
    {"outlines", "rounded outlines, a translucent one in front at sample step 0.25", buildOutlines},
    {"box", "a lit box turning in perspective", buildBox},
    {"additive", "additive red, green and blue discs over a translucent ring", buildAdditive},
    {"filter", "slivers and a checkerboard at sample steps 0.8 and 2.0", buildFilter},
    {"particles", "particle squares, discs, two-colour discs and ring discs of growing size", buildParticles},
    {"glyphs", "lines of the built-in outline library: ASCII, italic, logotype, Japanese", buildGlyphs},
};

}  // namespace

const TestScene* testScenes(int32_t* count) {
  *count = static_cast<int32_t>(sizeof kScenes / sizeof kScenes[0]);
  return kScenes;
}

const TestScene* findTestScene(const char* name) {
  for (const TestScene& scene : kScenes)
    if (std::strcmp(scene.name, name) == 0) return &scene;
  return nullptr;
}

SceneNode* appendShapeNode(AllocNode* c, SceneView* view, int32_t transform, uint32_t flags, void* geometry,
                           MaterialList* list, float x, float y) {
  if (!view || !geometry || !list) return nullptr;
  SceneNode* node = newShapeNode(c, transform);
  if (!node) return nullptr;
  node->shape->shapeFlags = flags;
  node->shape->geometry = geometry;
  node->shape->materials = list;
  node->x = x;
  node->y = y;
  SceneNode** link = &view->roots;
  while (*link) link = &(*link)->next;
  *link = node;
  return node;
}

bool renderTestScene(const TestScene& scene, AllocNode* container, int32_t tick) {
  SceneView* views[kMaxSceneViews] = {};
  const int32_t count = scene.build(container, tick, views);
  beginRenderFrame();
  for (int32_t i = 0; i < count; ++i) renderView(views[i]);
  return count > 0;
}

}  // namespace mb::test
