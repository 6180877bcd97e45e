#include "visuals/edition/lamp_pattern_show.h"

#include <initializer_list>

#include "base/alloc_tree.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "visuals/edition/emitter_ring.h"
#include "visuals/edition/lamp_pattern_show_internal.h"

namespace mb {

namespace {

// ---------------------------------------------------------------------------------------------
// The pattern table, written as groups of channels that share a timeline, shape and start.
// Every pattern names every channel exactly once (the channels it leaves off included); the
// compiler checks that.

struct LampGroup {
  int32_t pattern;
  const char* channels;  // "0-5,7,9"
  int32_t fadeIn;
  int32_t lit;
  int32_t fadeOut;
  int32_t hidden;
  int32_t shapeIndex;
  int32_t start;  // the counter: a position, kLampRandomStart or kLampChannelOff
};

constexpr int32_t R = kLampRandomStart;

// A group of channels that are off.
constexpr LampGroup off(int32_t pattern, const char* channels) {
  return LampGroup{pattern, channels, 0, 0, 0, 0, 0, kLampChannelOff};
}

constexpr LampGroup kLampGroups[] = {
    {0, "0-5,7,9,11,24,25,27,29-31,33,35", 0, 10000, 0, 0, 4, 0},
    {0, "6,8,10,26,28,32,34", 0, 10000, 0, 0, 0, 0},
    off(0, "12-23,36-47"),

    {1, "12-23", 10, 400, 10, 0, 3, R},
    {1, "24-35", 10, 400, 10, 0, 0, R},
    off(1, "0-11,36-47"),

    {2, "0,6,10", 20, 230, 20, 500, 5, R},
    {2, "1,3,5", 0, 10000, 0, 0, 2, 0},
    {2, "2,8", 20, 260, 20, 500, 5, R},
    {2, "4", 20, 290, 20, 500, 5, R},
    {2, "12,14,16,26,32", 0, 10000, 0, 0, 0, 0},
    {2, "24,25,27,29-31,33,35", 0, 10000, 0, 0, 4, 0},
    off(2, "7,9,11,13,15,17-23,28,34,36-47"),

    {3, "0", 0, 100000, 0, 0, 4, 0},
    {3, "1", 0, 200, 0, 300, 9, R},
    {3, "2", 0, 230, 0, 300, 9, R},
    {3, "3,9", 0, 310, 0, 300, 4, R},
    {3, "4", 0, 330, 0, 300, 9, R},
    {3, "5,11", 0, 370, 0, 300, 4, R},
    {3, "6,7", 0, 200, 0, 300, 4, R},
    {3, "8", 0, 230, 0, 300, 0, R},
    {3, "10", 0, 330, 0, 300, 0, R},
    {3, "24,28,30,34", 0, 100000, 0, 0, 0, 0},
    {3, "25,31", 0, 230, 0, 290, 4, R},
    {3, "26,32", 0, 230, 0, 330, 0, R},
    {3, "27,29,33,35", 0, 230, 0, 400, 4, R},
    off(3, "12-23,36-47"),

    {4, "0", 250, 250, 250, 750, 5, 0},
    {4, "2", 250, 250, 250, 750, 5, 375},
    {4, "6", 250, 250, 250, 750, 5, 750},
    {4, "8", 250, 250, 250, 750, 5, 1125},
    {4, "1,3-5,7,9-35", 0, 10000, 0, 0, 0, 0},
    off(4, "36-47"),

    {5, "0", 0, 10000, 0, 0, 5, 0},
    {5, "6", 0, 10000, 0, 0, 3, 0},
    {5, "12", 100, 120, 100, 280, 0, 0},
    {5, "13", 100, 120, 100, 280, 0, 100},
    {5, "14", 100, 120, 100, 280, 0, 200},
    {5, "15", 100, 120, 100, 280, 0, 300},
    {5, "16", 100, 120, 100, 280, 0, 400},
    {5, "17", 100, 120, 100, 280, 0, 500},
    {5, "18", 100, 120, 100, 280, 0, 50},
    {5, "19", 100, 120, 100, 280, 0, 150},
    {5, "20", 100, 120, 100, 280, 0, 250},
    {5, "21", 100, 120, 100, 280, 0, 350},
    {5, "22", 100, 120, 100, 280, 0, 450},
    {5, "23", 100, 120, 100, 280, 0, 550},
    {5, "24,25,27,29-31,33,35", 0, 10000, 0, 0, 1, 0},
    {5, "26,28,32,34", 0, 10000, 0, 0, 0, 0},
    off(5, "1-5,7-11,36-47"),

    {6, "0,1,3-5", 600, 0, 600, 900, 8, R},
    {6, "2,6,8", 0, 10000, 0, 0, 5, 0},
    {6, "24,30", 0, 10000, 0, 0, 4, 0},
    {6, "25,27,29,31,33,35", 100, 200, 100, 200, 4, R},
    {6, "26,28,32,34", 100, 200, 100, 200, 1, R},
    off(6, "7,9-23,36-47"),

    {7, "0", 0, 10000, 0, 0, 5, 0},
    {7, "6,26,28,32,34", 0, 10000, 0, 0, 0, 0},
    {7, "12-17", 50, 250, 50, 250, 3, 0},
    {7, "18-23", 50, 250, 50, 250, 3, 300},
    {7, "24,25,27,29", 50, 250, 50, 250, 1, 150},
    {7, "30,31,33,35", 50, 250, 50, 250, 1, 450},
    off(7, "1-5,7-11,36-47"),

    {8, "0,6,24,30", 0, 211, 0, 600, 5, R},
    {8, "1,7,25,31", 0, 222, 0, 600, 5, R},
    {8, "2,8,26,32", 0, 233, 0, 600, 5, R},
    {8, "3,9,27,33", 0, 244, 0, 600, 5, R},
    {8, "4,10,28,34", 0, 255, 0, 600, 5, R},
    {8, "5,11,29,35", 0, 266, 0, 600, 5, R},
    off(8, "12-23,36-47"),

    {9, "0,6,24,30", 200, 211, 200, 600, 9, R},
    {9, "1,7,25,31", 200, 222, 200, 600, 9, R},
    {9, "2,8,26,32", 200, 233, 200, 600, 9, R},
    {9, "3,9,27,33", 200, 244, 200, 600, 9, R},
    {9, "4,10,28,34", 200, 255, 200, 600, 9, R},
    {9, "5,11,29,35", 200, 266, 200, 600, 9, R},
    off(9, "12-23,36-47"),

    {10, "12,14,16,18,20,22,24,26,28,30,32,34", 0, 10000, 0, 0, 10, 0},
    {10, "13,19,25,31", 200, 222, 200, 600, 4, R},
    {10, "15,21,27,33", 200, 244, 200, 600, 4, R},
    {10, "17,23,29,35", 200, 266, 200, 600, 4, R},
    off(10, "0-11,36-47"),

    {11, "12,18", 60, 30, 60, 90, 3, 40},
    {11, "13,19", 60, 30, 60, 90, 3, 80},
    {11, "14,20", 60, 30, 60, 90, 3, 120},
    {11, "15,21", 60, 30, 60, 90, 3, 160},
    {11, "16,22", 60, 30, 60, 90, 3, 200},
    {11, "17,23", 60, 30, 60, 90, 3, 240},
    {11, "24-35", 0, 10000, 0, 0, 0, 0},
    off(11, "0-11,36-47"),

    {12, "12-23", 60, 100, 60, 90, 3, R},
    {12, "24,26,28,30,32,34", 0, 10000, 0, 0, 0, 0},
    {12, "25,31", 200, 222, 200, 600, 4, R},
    {12, "27,33", 200, 244, 200, 600, 4, R},
    {12, "29,35", 200, 266, 200, 600, 4, R},
    {12, "36-47", 0, 10000, 0, 0, 4, 0},
    off(12, "0-11"),

    {13, "0", 0, 10000, 0, 0, 5, 0},
    {13, "6,13,15,17,19,21,23", 0, 10000, 0, 0, 0, 0},
    {13, "24,26,28", 10, 400, 10, 0, 0, R},
    {13, "25,27,29", 10, 400, 10, 0, 4, R},
    {13, "30,32,34", 10, 400, 10, 0, 5, R},
    {13, "36,38,40,42,44,46", 0, 10000, 0, 0, 10, 0},
    {13, "37,43", 200, 222, 200, 600, 10, R},
    {13, "39,45", 200, 244, 200, 600, 10, R},
    {13, "41,47", 200, 266, 200, 600, 10, R},
    off(13, "1-5,7-12,14,16,18,20,22,31,33,35"),

    {14, "1-3,5", 600, 0, 600, 900, 1, R},
    {14, "6", 0, 10000, 0, 0, 1, 0},
    {14, "8", 0, 10000, 0, 0, 5, 0},
    {14, "13,15,17,19,21,23,24,26,28,30,32,34,37,39,41,43,45,47", 0, 10000, 0, 0, 0, 0},
    {14, "25,31", 200, 222, 200, 600, 4, R},
    {14, "27,33", 200, 244, 200, 600, 4, R},
    {14, "29,35", 200, 266, 200, 600, 4, R},
    {14, "36,38,40,42,44,46", 0, 10000, 0, 0, 9, 0},
    off(14, "0,4,7,9-12,14,16,18,20,22"),
};

struct LampPatternTable {
  LampStep steps[kLampPatternCount][kLampChannelCount];
  bool valid;  // every pattern names every channel once, with a valid shape
};

constexpr LampPatternTable buildLampPatterns() {
  LampPatternTable table{};
  int32_t named[kLampPatternCount][kLampChannelCount] = {};
  table.valid = true;
  for (const LampGroup& g : kLampGroups) {
    if (g.pattern < 0 || g.pattern >= kLampPatternCount || g.shapeIndex < 0 || g.shapeIndex >= kLampShapeCount) {
      table.valid = false;
      continue;
    }
    const char* p = g.channels;
    while (*p) {
      int32_t first = 0;
      while (*p >= '0' && *p <= '9') first = first * 10 + (*p++ - '0');
      int32_t last = first;
      if (*p == '-') {
        ++p;
        last = 0;
        while (*p >= '0' && *p <= '9') last = last * 10 + (*p++ - '0');
      }
      if (*p == ',') ++p;
      for (int32_t k = first; k <= last; ++k) {
        if (k >= kLampChannelCount) {
          table.valid = false;
          break;
        }
        table.steps[g.pattern][k] = LampStep{g.start, g.fadeIn, g.lit, g.fadeOut, g.hidden, g.shapeIndex, 0};
        ++named[g.pattern][k];
      }
    }
  }
  for (const auto& pattern : named)
    for (int32_t count : pattern)
      if (count != 1) table.valid = false;
  return table;
}

constexpr LampPatternTable kLampPatterns = buildLampPatterns();
static_assert(kLampPatterns.valid, "every lamp pattern names each of the 48 channels exactly once");

// Lamp colour of channel k under colouring q: kColouringMap[q][k mod 6].
constexpr int32_t kColouringColumns = 6;
constexpr int32_t kColouringMap[kLampColouringCount][kColouringColumns] = {
    {7, 7, 7, 7, 7, 7}, {0, 0, 0, 0, 0, 0}, {14, 1, 14, 1, 14, 1},
    {0, 1, 0, 6, 0, 5}, {7, 0, 7, 1, 7, 0}, {7, 3, 7, 4, 7, 2},
};

// (shade, variant) of the set-2 animator behind each lamp colour.
constexpr int32_t kLampColourAnimators[kLampColourCount][2] = {
    {0, 0}, {0, 1}, {0, 4}, {0, 3}, {0, 5}, {0, 6}, {2, 6}, {2, 1},
    {1, 5}, {2, 5}, {1, 4}, {2, 4}, {2, 3}, {1, 3}, {0, 2},
};
constexpr int32_t kLampAnimatorSet = 2;
constexpr int32_t kStarColour = 7;
constexpr int32_t kStarShape = 7;
constexpr int32_t kSmallStarShape = 5;
constexpr int32_t kGlowSparkleShape = 1;
constexpr int32_t kDotSparkleShape = 6;

constexpr uint32_t kParticleDisc = kShapeAdditive | kShapeParticleDiscs;
constexpr uint32_t kGradientDisc = kShapeAdditive | kShapeTwoColourDiscs;
constexpr uint32_t kLampMesh = kShapeAdditive | kShapeSmoothMesh;

constexpr float kRiseStart = -400.0f;
constexpr float kSparkleLaunchRise = -100.0f;
constexpr float kSparkleStartY = 700.0f;
constexpr float kSparkleRetireScale = 0.05f;
constexpr float kSparkleMaxDrift = 0.1f;
constexpr int32_t kSparkleRerollPeriod = 3000;
constexpr int32_t kSparkleDriftPeriod = 200;
constexpr int32_t kSubSteps = 4;
constexpr float kHalfPi = 1.5707963267948966f;

// ---------------------------------------------------------------------------------------------
// Create

bool buildLampShapes(AllocNode* c, LampShape* shapes) {
  struct Disc {
    uint32_t flags;
    float size;  // 0: none
  };
  // Shapes made only of discs: first and second disc.
  const struct {
    int32_t index;
    Disc first;
    Disc second;
  } discs[] = {
      {0, {kParticleDisc, 1.8f}, {0, 0.0f}},
      {1, {kGradientDisc, 5.0f}, {0, 0.0f}},
      {2, {kGradientDisc, 12.75f}, {0, 0.0f}},
      {3, {kParticleDisc, 1.35f}, {kGradientDisc, 4.5f}},
      {4, {kParticleDisc, 1.95f}, {kGradientDisc, 6.5f}},
      {6, {kParticleDisc, 1.5f}, {0, 0.0f}},
      {8, {kParticleDisc, 6.0f}, {0, 0.0f}},
  };
  for (const auto& d : discs) {
    LampShape& s = shapes[d.index];
    s.firstFlags = d.first.flags;
    s.firstGeometry = newSingleParticle(c, d.first.size);
    if (!s.firstGeometry) return false;
    if (d.second.size > 0.0f) {
      s.secondFlags = d.second.flags;
      s.secondGeometry = newSingleParticle(c, d.second.size);
      if (!s.secondGeometry) return false;
    }
  }
  shapes[5] = LampShape{kLampMesh, buildStarMesh(c, 13.75f, 13.75f, 1.25f), kGradientDisc, newSingleParticle(c, 5.0f)};
  shapes[7] = LampShape{kLampMesh, buildStarMesh(c, 45.0f, 45.0f, 3.0f), kGradientDisc, newSingleParticle(c, 25.0f)};
  MeshGeometry* diamond = buildDiamondMesh(c, 14.0f, 6.5f);
  if (diamond) rotateMesh(diamond, 0.0f, 0.0f, kHalfPi);
  shapes[9] = LampShape{kLampMesh, diamond, 0, nullptr};
  shapes[10] = LampShape{kLampMesh, buildGradientRectMesh(c, 2.0f, 12.0f, 0, 1, 0, 0), 0, nullptr};
  for (int32_t i : {5, 7}) {
    if (!shapes[i].firstGeometry || !shapes[i].secondGeometry) return false;
  }
  return shapes[9].firstGeometry && shapes[10].firstGeometry;
}

// Both Shapes of channel k take flags and geometry of lamp shape kind s; null clears the geometry.
void setChannelShapes(LampPatternShow* show, int32_t k, const LampShape* s) {
  Shape* first = show->channelShapes[k][0];
  Shape* second = show->channelShapes[k][1];
  if (!s) {
    first->geometry = nullptr;
    second->geometry = nullptr;
    return;
  }
  first->shapeFlags = s->firstFlags;
  first->geometry = s->firstGeometry;
  second->shapeFlags = s->secondFlags;
  second->geometry = s->secondGeometry;
}

Material* channelMaterial(LampPatternShow* show, int32_t k) { return show->channelShapes[k][0]->materials->entry(0); }

void linkSparkle(Sparkle** head, Sparkle* s) {
  s->next = *head;
  if (*head) (*head)->backLink = &s->next;
  *head = s;
  s->backLink = head;
}

void unlinkSparkle(Sparkle* s) {
  *s->backLink = s->next;
  if (s->next) s->next->backLink = s->backLink;
  s->next = nullptr;
  s->backLink = nullptr;
}

bool buildScene(LampPatternShow* show) {
  AllocNode* c = show->container;
  EngineContext* context = show->context;

  for (int32_t i = 0; i < kLampColourCount; ++i) {
    MaterialList* list = newMaterialList(c, 2);
    if (!list) return false;
    list->entry(0) =
        animatedMaterial(context, kLampAnimatorSet, kLampColourAnimators[i][0], kLampColourAnimators[i][1]);
    list->entry(1) = const_cast<Material*>(fixedMaterial(0));
    show->lampColours[i] = list;
  }

  for (int32_t k = 0; k < kLampChannelCount; ++k) {
    Shape* first = newShape(c);
    Shape* second = newShape(c);
    MaterialList* list = newMaterialList(c, 2);
    Material* own = newMaterial(c, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!first || !second || !list || !own) return false;
    list->entry(0) = own;
    list->entry(1) = const_cast<Material*>(fixedMaterial(0));
    first->materials = second->materials = list;
    show->channelShapes[k][0] = first;
    show->channelShapes[k][1] = second;
  }

  if (!buildLampShapes(c, show->lampShapes)) return false;

  SceneView* view = newSceneView(c);
  show->view = view;
  show->riseGroup = newSceneNode(c);
  show->tiltGroup = newSceneNode(c);
  show->sparkleGroup = newSceneNode(c);
  show->decorationGroup = newSceneNode(c);
  if (!view || !show->riseGroup || !show->tiltGroup || !show->sparkleGroup || !show->decorationGroup) return false;
  setViewCamera(view, 0.0f, 200.0f, -600.0f);
  view->projectionDistance = 60.0f;
  view->light = const_cast<Material*>(fixedMaterial(3));
  normalize3(view->lightDirection, -3.0f, 4.0f, -5.0f);
  for (SceneNode* group : {show->riseGroup, show->tiltGroup, show->sparkleGroup, show->decorationGroup})
    group->transformKind = kTransformRotateZYX;
  linkNodeAtHead(&view->roots, show->riseGroup);
  linkNodeAtHead(&show->riseGroup->firstChild, show->tiltGroup);
  // Prepended: the list reads sparkleGroup, decorationGroup.
  linkNodeAtHead(&show->tiltGroup->firstChild, show->decorationGroup);
  linkNodeAtHead(&show->tiltGroup->firstChild, show->sparkleGroup);

  MaterialList* sparkleList = newMaterialList(c, 2);
  if (!sparkleList) return false;
  sparkleList->entry(0) = animatedMaterial(context, 2, 2, 0);
  sparkleList->entry(1) = const_cast<Material*>(fixedMaterial(0));
  for (Sparkle& s : show->sparkles) {
    initSceneNode(&s.node, kTransformTranslateAligned);
    s.shape = Shape{0, nullptr, sparkleList};
    s.node.shape = &s.shape;
    linkNodeAtHead(&show->sparkleGroup->firstChild, &s.node);
  }
  show->freeSparkles = nullptr;
  show->liveSparkles = nullptr;
  for (int32_t i = kSparkleCount - 1; i >= 0; --i) linkSparkle(&show->freeSparkles, &show->sparkles[i]);
  return true;
}

// The crowning star: a star mesh and a glow disc turning about z at the top of the cone.
bool addCrowningStar(LampPatternShow* show) {
  AllocNode* c = show->container;
  SceneNode* top = newSceneNode(c);
  if (!top) return false;
  top->transformKind = kTransformTranslateAligned;
  top->y = 426.5f;
  linkNodeAtHead(&show->decorationGroup->firstChild, top);
  const LampShape& star = show->lampShapes[kStarShape];
  SceneNode* mesh = newShapeNode(c, kTransformRotateZ);
  if (!mesh) return false;
  *mesh->shape = Shape{star.firstFlags, star.firstGeometry, show->lampColours[kStarColour]};
  linkNodeAtHead(&top->firstChild, mesh);
  SceneNode* disc = newShapeNode(c, kTransformRotateZ);
  if (!disc) return false;
  *disc->shape = Shape{star.secondFlags, star.secondGeometry, show->lampColours[kStarColour]};
  linkNodeAtHead(&top->firstChild, disc);
  return true;
}

float draw0(float range) { return randomRange(0.0f, range); }

// The random offsets of one lamp, drawn for x, then y, then z.
struct Jitter {
  float x, y, z;
};
Jitter drawJitter(float range) {
  Jitter j{};
  j.x = draw0(range);
  j.y = draw0(range);
  j.z = draw0(range);
  return j;
}

bool addCone(LampPatternShow* show) {
  for (int32_t i = 0; i < 700; ++i) {
    const float u = draw0(1.0f);
    const float y = 385.0f * (u * u) + 15.0f;
    const float spread = draw0(4.0f);
    const float radius = (385.0f - y) * (spread + 85.0f) / 385.0f;
    float sA, cA;
    sinCos(randomAngle(), &sA, &cA);
    if (!addLampNode(show, -radius * sA, y, radius * cA, i % 12)) return false;
  }
  return true;
}

bool addPosts(LampPatternShow* show) {
  for (int32_t s = 0; s < 6; ++s) {
    float sp, cp;
    sinCos(turnsToAngleWrapped(static_cast<float>(s) / 6.0f), &sp, &cp);
    const float x0 = -400.0f * sp;
    const float z0 = 400.0f * cp;
    const int32_t group = s % 2 == 0 ? 30 : 24;
    auto channel = [&] { return show->decorationCount % 6 + group; };
    for (float t = 0.0f; t < 1.0f; t += 0.075f) {
      const Jitter j = drawJitter(2.0f);
      if (!addLampNode(show, x0 + j.x, 160.0f * t + j.y, z0 + j.z, channel())) return false;
    }
    for (float t2 = 0.2f; t2 < 0.9f; t2 += 0.025f) {
      float sb, cb;
      sinCos(randomAngle(), &sb, &cb);
      for (float u = 0.1f; u < 1.0f - t2; u += 0.2f) {
        const Jitter j = drawJitter(2.0f);
        const float x = x0 - 70.0f * u * sb + j.x;
        const float y = 160.0f * t2 + 40.0f * u + j.y;
        const float z = z0 + 70.0f * u * cb + j.z;
        if (!addLampNode(show, x, y, z, channel())) return false;
      }
    }
  }
  return true;
}

bool addLines(LampPatternShow* show) {
  for (int32_t j = 0; j < 16; ++j) {
    float sA, cA;
    sinCos(turnsToAngleWrapped(static_cast<float>(j) / 16.0f), &sA, &cA);
    const int32_t group = j % 2 == 0 ? 18 : 12;
    for (int32_t i = 0; i < 35; ++i) {
      const float radius = static_cast<float>(35 - i) / 35.0f * 120.0f + 3.5f;
      const Jitter d = drawJitter(1.0f);
      const float x = -radius * sA + d.x;
      const float y = static_cast<float>(415 * i) / 35.0f + d.y;
      const float z = radius * cA + d.z;
      if (!addLampNode(show, x, y, z, (i + j) % 6 + group)) return false;
    }
  }
  return true;
}

// The garland channel follows its formula: decorationCount before the lamp is added is always
// even at the first garland lamp, so tiers alternate between 42 + 2t mod 6 and 36 + 2t mod 6 and
// the odd garland channels show on no lamp.
bool addGarlands(LampPatternShow* show) {
  for (int32_t t = 0; t < 6; ++t) {
    const int32_t m = static_cast<int32_t>(2.5f * static_cast<float>(t + 1)) + 1;
    const int32_t n = 4 * m;
    const float h = (static_cast<float>(t) + 0.5f) / 6.5f;
    const float radius = 105.0f * h + 3.5f;
    const float base = 390.0f * (1.0f - h);
    const float sag = 0.65f * h + 0.35f;
    const float turn = t % 2 == 0 ? 0.125f : 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      float f = static_cast<float>(2 * (i % m)) / static_cast<float>(m);
      if (f > 1.0f) f = 2.0f - f;
      const float w = 1.0f - f * f;
      float sA, cA;
      sinCos(turnsToAngleWrapped(static_cast<float>(i) / static_cast<float>(n) + turn), &sA, &cA);
      const float rr = radius * (0.1f * w + 1.0f);
      const Jitter d = drawJitter(0.25f);
      const float x = -rr * sA + d.x;
      const float y = base + d.y - 50.0f * w * sag;
      const float z = rr * cA + d.z;
      const int32_t channel = (2 * t) % 6 + (show->decorationCount % 2 != 0 ? 36 : 42);
      if (!addLampNode(show, x, y, z, channel)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Step

void launchSparkle(LampPatternShow* show) {
  Sparkle* s = show->freeSparkles;
  if (!s) return;  // every sparkle is in the air or on the ground: this launch is skipped
  unlinkSparkle(s);
  linkSparkle(&show->liveSparkles, s);
  s->driftCount = 0;
  s->shrinkStep = 0.0f;
  s->x = randomRange(-450.0f, 900.0f);
  s->z = randomRange(-450.0f, 900.0f);
  s->y = kSparkleStartY;
  s->velocityY = show->sparkleFallSpeed;
  s->velocityX = randomRange(-0.1f, 0.2f);
  s->velocityZ = randomRange(-0.1f, 0.2f);
  s->accelerationX = randomRange(-0.001f, 0.002f);
  s->accelerationZ = randomRange(-0.001f, 0.002f);
  const bool glow = randomChance(0.1f);
  const LampShape& kind = show->lampShapes[glow ? kGlowSparkleShape : kDotSparkleShape];
  s->shape.shapeFlags = kind.firstFlags;
  s->shape.geometry = kind.firstGeometry;
  s->scale = glow ? 1.0f : 0.7f;
  s->opacity = glow ? 0.2f : 0.4f;
}

float clampDrift(float v) {
  return v < -kSparkleMaxDrift ? -kSparkleMaxDrift : v > kSparkleMaxDrift ? kSparkleMaxDrift : v;
}

void moveSparkles(LampPatternShow* show) {
  for (Sparkle* s = show->liveSparkles; s;) {
    Sparkle* next = s->next;
    if (s->scale < kSparkleRetireScale) {
      s->node.opacity = 0.0f;
      unlinkSparkle(s);
      linkSparkle(&show->freeSparkles, s);
      s = next;
      continue;
    }
    s->y += s->velocityY;
    if (s->y > 0.0f) {
      s->x += s->velocityX;
      s->z += s->velocityZ;
      s->velocityX = clampDrift(s->velocityX + s->accelerationX);
      s->velocityZ = clampDrift(s->velocityZ + s->accelerationZ);
      if (++s->driftCount > kSparkleDriftPeriod) {
        s->driftCount = 0;
        s->accelerationX = randomRange(-0.01f, 0.02f);
        s->accelerationZ = randomRange(-0.01f, 0.02f);
      }
    } else {
      s->y = 0.0f;
      const bool glow = s->shape.geometry == show->lampShapes[kGlowSparkleShape].firstGeometry;
      s->shrinkStep = glow ? -0.0015f : -0.00015f;
    }
    s->scale += s->shrinkStep;
    s = next;
  }
}

void stepSparkles(LampPatternShow* show) {
  if (++show->sparkleRerollCount >= kSparkleRerollPeriod) {
    show->sparkleInterval = static_cast<int32_t>(randomRange(0.0f, 1.0f) * 30.0f + 20.0f);
    show->sparkleRerollCount = 0;
    show->sparkleFallSpeed = static_cast<float>(show->sparkleInterval - 50) * 0.002f - 0.2f;
  }
  if (show->rise >= kSparkleLaunchRise) {
    // At or past the interval: a reroll can set the interval below the running count, and an
    // exact match would then never come again.
    if (++show->sparkleLaunchCount >= show->sparkleInterval) {
      show->sparkleLaunchCount = 0;
      launchSparkle(show);
    }
  }
  moveSparkles(show);
}

// The cross-fade factor of channel k for this sub-step; at the midpoint the channel takes over
// its pending timeline.
float crossFadeFactor(LampPatternShow* show, int32_t k) {
  if (show->crossFadeCounters[k] == 0) return 1.0f;
  const int32_t q = --show->crossFadeCounters[k];
  if (q < kCrossFadeLength / 2) return static_cast<float>(100 - q) / 100.0f;
  if (q > kCrossFadeLength / 2) return 1.0f - static_cast<float>(200 - q) / 200.0f;
  LampStep& step = show->currentSteps[k];
  step = show->pendingSteps[k];
  setChannelShapes(show, k, step.counter == kLampChannelOff ? nullptr : &show->lampShapes[step.shapeIndex]);
  *channelMaterial(show, k) = *show->lampColours[step.colour]->entry(0);
  if (step.counter >= 0) step.counter += 3 * (kLampChannelCount - k);
  return 0.0f;
}

void stepChannel(LampPatternShow* show, int32_t k) {
  const float f = crossFadeFactor(show, k);
  LampStep& step = show->currentSteps[k];
  if (step.counter == kLampChannelOff) return;
  Material* m = channelMaterial(show, k);
  const int32_t n = step.counter++;
  const int32_t e1 = step.fadeIn;
  const int32_t e2 = e1 + step.lit;
  const int32_t e3 = e2 + step.fadeOut;
  const int32_t e4 = e3 + step.hidden;
  float transparency = m->transparency;
  if (n < e1) {
    transparency = static_cast<float>(e1 - n) / static_cast<float>(e1);
  } else if (n < e2) {
    transparency = 0.0f;
  } else if (n < e3) {
    transparency = 1.0f - static_cast<float>(e3 - n) / static_cast<float>(step.fadeOut);
  } else if (n < e4) {
    setChannelShapes(show, k, nullptr);
  } else {
    step.counter = n + 1 - e4;
    setChannelShapes(show, k, &show->lampShapes[step.shapeIndex]);
  }
  m->transparency = 1.0f - (1.0f - transparency) * f;
}

void subStep(LampPatternShow* show) {
  if (show->rise < 0.0f) show->rise = (show->rise + 0.03f) * 0.998f;
  stepSparkles(show);
  if (show->crossFadeCountdown != 0) {
    const int32_t v = --show->crossFadeCountdown;
    if (v % 3 == 0) show->crossFadeCounters[v / 3] = kCrossFadeLength;
  }
  for (int32_t k = 0; k < kLampChannelCount; ++k) stepChannel(show, k);
}

// ---------------------------------------------------------------------------------------------
// Draw

struct LampViewpoint {
  float tiltTurns;
  bool halfSpin;  // the half-speed counter-turn instead of -spin
  float camera[3];
  float projectionDistance;
};

constexpr LampViewpoint kViewpoints[] = {
    {0.0f, false, {0.0f, 200.0f, -600.0f}, 60.0f},     {0.07f, true, {0.0f, 230.0f, -450.0f}, 50.0f},
    {0.0f, false, {0.0f, 250.0f, -10000.0f}, 1300.0f}, {0.25f, false, {0.0f, 0.0f, 0.0f}, 10.0f},
    {-0.11f, false, {0.0f, 100.0f, -1000.0f}, 100.0f},
};

}  // namespace

const LampStep& lampPatternEntry(int32_t pattern, int32_t channel) { return kLampPatterns.steps[pattern][channel]; }

int32_t lampColouring(int32_t colouring, int32_t channel) {
  return kColouringMap[colouring][channel % kColouringColumns];
}

SceneNode* addLampNode(LampPatternShow* show, float x, float y, float z, int32_t channel) {
  if (channel < 0 || channel >= kLampChannelCount) return nullptr;
  AllocNode* c = show->container;
  show->decorationCount += 1;
  SceneNode* node = newSceneNode(c);
  if (!node) return nullptr;
  node->transformKind = kTransformTranslateAligned;
  node->x = x;
  node->y = y;
  node->z = z;
  linkNodeAtHead(&show->decorationGroup->firstChild, node);
  SceneNode* first = newSceneNode(c);
  SceneNode* second = first ? newSceneNode(c) : nullptr;
  if (!second) return nullptr;
  first->transformKind = second->transformKind = kTransformRotateZ;
  first->shape = show->channelShapes[channel][0];
  first->opacity = 1.0f;
  second->shape = show->channelShapes[channel][1];
  second->opacity = 0.7f;
  linkNodeAtHead(&node->firstChild, first);
  linkNodeAtHead(&node->firstChild, second);
  return node;
}

bool lampPatternShowCreate(LampPatternShow* show, EngineContext* context, ElementQuota*, intptr_t) {
  show->context = context;
  show->container = allocNodeCreate();
  if (!show->container) return false;
  show->spin = 0;
  show->spinStep = turnsToAngleWrapped(-0.0001f);
  show->halfSpin = 0;
  // Half the spin step, read as signed, truncated toward zero.
  show->halfSpinStep =
      static_cast<BinaryAngle>(static_cast<int32_t>(0.5f * static_cast<float>(static_cast<int32_t>(show->spinStep))));
  bool ok = buildScene(show);
  if (ok) {
    show->rise = kRiseStart;
    show->decorationCount = 0;
    show->sparkleFallSpeed = -0.2f;
    show->crossFadeCountdown = 0;
    show->sparkleInterval = static_cast<int32_t>(randomRange(0.0f, 1.0f) * 30.0f + 20.0f);
    show->sparkleRerollCount = 0;
    show->sparkleLaunchCount = 0;
    show->starSpin = turnsToAngleWrapped(0.2f);
    show->starSpinStep = turnsToAngleWrapped(0.0001f);
    for (int32_t k = 0; k < kLampChannelCount; ++k) {
      show->currentSteps[k].counter = kLampChannelOff;
      setChannelShapes(show, k, nullptr);
      show->crossFadeCounters[k] = 0;
    }
    ok = addCrowningStar(show) && addCone(show) && addPosts(show) && addLines(show) && addGarlands(show);
  }
  if (!ok) {
    lampPatternShowDestroy(show);
    return false;
  }
  return true;
}

void lampPatternShowDestroy(LampPatternShow* show) {
  if (show->container) allocNodeFree(show->container);
  show->container = nullptr;
}

void lampPatternShowStep(LampPatternShow* show) {
  for (int32_t i = 0; i < kSubSteps; ++i) subStep(show);
  show->starSpin += show->starSpinStep;
  show->spin += show->spinStep;
  show->halfSpin += show->halfSpinStep;
}

void lampPatternShowPrepareFrame(LampPatternShow* show) {
  show->riseGroup->y = show->rise < 0.0f ? show->rise : 0.0f;
  for (Sparkle* s = show->liveSparkles; s; s = s->next) {
    s->node.x = s->x;
    s->node.y = s->y;
    s->node.z = s->z;
    s->node.opacity = s->opacity;
    s->node.scale = s->scale;
  }
  const float level = audioLevel(show->context, kLampShowLevel);
  const void* smallStar = show->lampShapes[kSmallStarShape].firstGeometry;
  const void* bigStar = show->lampShapes[kStarShape].firstGeometry;
  for (SceneNode* node = show->decorationGroup->firstChild; node; node = node->next) {
    node->scale = 0.3f * level + 0.7f;
    SceneNode* lamp = node->firstChild ? node->firstChild->next : nullptr;  // the node of the first Shape
    if (!lamp) continue;
    const void* geometry = lamp->shape ? lamp->shape->geometry : nullptr;
    if (geometry && (geometry == smallStar || geometry == bigStar)) {
      lamp->angleZ = show->starSpin;
      node->scale = 0.8f * level + 0.35f;
    } else {
      lamp->angleZ = 0;
    }
  }
}

void lampPatternShowDraw(LampPatternShow* show, int32_t variant, float, float level) {
  const LampViewpoint& vp = kViewpoints[variant];
  const BinaryAngle turn = vp.halfSpin ? show->halfSpin : 0u - show->spin;
  show->tiltGroup->angleX = turnsToAngleWrapped(vp.tiltTurns);
  show->decorationGroup->angleY = turn;
  show->sparkleGroup->angleY = turn;
  setViewCamera(show->view, vp.camera[0], vp.camera[1], vp.camera[2]);
  show->view->projectionDistance = vp.projectionDistance;
  show->view->sampleStep = 1.0f;
  setViewFade(show->view, level);
  renderView(show->view);
}

void lampPatternShowSetMode(LampPatternShow* show, int32_t mode) {
  const int32_t pattern = mode / kLampColouringCount;
  if (pattern >= kLampPatternCount) return;
  const int32_t colouring = mode % kLampColouringCount;
  for (int32_t k = 0; k < kLampChannelCount; ++k) {
    LampStep step = kLampPatterns.steps[pattern][k];
    if (step.counter == kLampRandomStart) {
      const int32_t length = step.fadeIn + step.lit + step.fadeOut + step.hidden;
      step.counter = static_cast<int32_t>(randomRange(0.0f, static_cast<float>(length)));
    }
    step.colour = lampColouring(colouring, k);
    show->pendingSteps[k] = step;
  }
  show->crossFadeCountdown = kCrossFadeCountdown;
}

constexpr ClassOperations<LampPatternShow> kOperations = {.create = lampPatternShowCreate,
                                                          .destroy = lampPatternShowDestroy,
                                                          .step = lampPatternShowStep,
                                                          .prepareFrame = lampPatternShowPrepareFrame,
                                                          .draw = lampPatternShowDraw,
                                                          .setMode = lampPatternShowSetMode};

const VisualClass* lampPatternShowClass() {
  static const VisualClass kClass = makeVisualClass<LampPatternShow, kOperations>(
      {.maxDrawVariant = lastIndex(kViewpoints), .maxMode = kLampPatternCount * kLampColouringCount - 1});
  return &kClass;
}

}  // namespace mb
