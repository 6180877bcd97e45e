#include "visuals/edition/fireworks_show.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/alloc_tree.h"
#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/tick.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "visuals/edition/fireworks_show_internal.h"

namespace mb {

namespace {

// ---- The particle kinds ---------------------------------------------------------------------

constexpr BurstSpec kNone = {kFireworkKindCount, 0, 0, 0.0f, 0.0f};
constexpr TrailTimer kNoTimer = {0.0f, 0.0f, 0.0f};

constexpr BurstSpec burst(int32_t kind, int32_t count, int32_t mode, float speed, float speedRange) {
  return BurstSpec{kind, count, mode, speed, speedRange};
}

// A launch recipe: shape 4, no times, no motion, no trails; only its end bursts are used.
constexpr ParticleKind recipe(const BurstSpec& end0, const BurstSpec& end1, const BurstSpec& end2) {
  return ParticleKind{0.0f, 0.0f, 0.0f,  0.0f,     0,     0,        kFireworkRecipeShape,
                      0.0f, 0.0f, kNone, kNoTimer, kNone, kNoTimer, {end0, end1, end2}};
}

struct Times {
  float fadeInStart, fadeInEnd, fadeOutStart, lifeEnd;
};

// A flying particle: no end bursts.
constexpr ParticleKind particle(Times t, int32_t colour1, int32_t colour2, int32_t shape, float gravity, float drag,
                                const BurstSpec& trail1, TrailTimer timer1, const BurstSpec& trail2,
                                TrailTimer timer2) {
  return ParticleKind{t.fadeInStart, t.fadeInEnd, t.fadeOutStart, t.lifeEnd, colour1, colour2, shape,
                      gravity,       drag,        trail1,         timer1,    trail2,  timer2,  {kNone, kNone, kNone}};
}

constexpr std::array<ParticleKind, kFireworkKindCount> buildKinds() {
  std::array<ParticleKind, kFireworkKindCount> kinds{};
  int32_t i = 0;
  // Recipes 0 to 56.
  constexpr int32_t kFlash0[7] = {116, 117, 118, 117, 117, 116, 117};
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(57 + k, 260, kBurstSphere, 2700, 300), kNone, burst(kFlash0[k], 1, kBurstStill, 6, 0));
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(64 + k, 80, kBurstSphere, 3500, 400), kNone, burst(117, 1, kBurstStill, 6, 0));
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(57 + k, 24, kBurstRing, 2000, 100), kNone, burst(116 + k, 1, kBurstStill, 4, 0));
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(71 + k, 6, kBurstSphere, 2000, 400), kNone, burst(117, 1, kBurstStill, 7, 0));
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(85 + k, 10, kBurstCone, 600, 300), kNone, burst(117, 1, kBurstStill, 2, 0));
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(78 + k, 10, kBurstCone, 600, 300), kNone, burst(116, 1, kBurstStill, 2, 0));
  constexpr int32_t kPairs[8][2] = {{63, 88}, {60, 86}, {58, 86}, {59, 86}, {59, 88}, {59, 91}, {62, 87}, {61, 88}};
  for (const auto& pair : kPairs)
    kinds[i++] = recipe(burst(pair[0], 120, kBurstSphere, 2400, 50), burst(pair[1], 40, kBurstSphere, 800, 50),
                        burst(117, 1, kBurstStill, 4, 0));
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = recipe(burst(57 + k, 15, kBurstSphere, 2000, 100), kNone, burst(116 + k, 1, kBurstStill, 4, 0));

  // Particles 57 to 122.
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.5f, 1.0f, 1.2f, 4.5f}, 1, k, 0, 7.0f, 0.978f, burst(99 + k, 1, kBurstSphere, 50, 0),
                          {0.05f, 0.15f, 0.2f}, kNone, kNoTimer);
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.5f, 4.0f, 6.0f}, 1, k, 0, 15.0f, 0.975f, burst(106, 3, kBurstSphere, 70, 0),
                          {0.05f, 0.2f, 0.2f}, burst(110, 1, kBurstSphere, 100, 0), {0.02f, 1.8f, 1.5f});
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.15f, 2.5f, 4.0f}, 1, k, 0, 5.0f, 0.975f, burst(107, 6, kBurstSphere, 150, 0),
                          {0.02f, 0.05f, 0.15f}, kNone, kNoTimer);
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.5f, 3.0f, 3.5f}, k, k, 0, 5.0f, 0.99f, burst(108, 1, kBurstSphere, 50, 0),
                          {0.05f, 0.1f, 0.2f}, burst(109, 1, kBurstSphere, 100, 0), {0.02f, 0.4f, 1.0f});
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.5f, 3.0f, 3.5f}, k, k, 0, 5.0f, 0.99f, burst(107, 1, kBurstSphere, 50, 0),
                          {0.05f, 0.1f, 0.2f}, burst(110, 1, kBurstSphere, 100, 0), {0.02f, 0.4f, 1.0f});
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.1f, 0.5f, 1.2f, 2.5f}, 0, k, 0, 7.5f, 0.96f, kNone, kNoTimer, kNone, kNoTimer);
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.3f, 0.4f, 0.8f}, k, k, 1, 5.0f, 0.95f, kNone, kNoTimer, kNone, kNoTimer);
  kinds[i++] = particle({0.0f, 0.0f, 1.2f, 2.0f}, 1, 1, 1, 5.0f, 0.95f, kNone, kNoTimer, kNone, kNoTimer);
  kinds[i++] = particle({0.0f, 0.4f, 1.4f, 3.4f}, 1, 1, 1, 3.0f, 0.96f, kNone, kNoTimer, kNone, kNoTimer);
  kinds[i++] = particle({0.0f, 0.4f, 1.4f, 3.4f}, 0, 0, 1, 3.0f, 0.96f, kNone, kNoTimer, kNone, kNoTimer);
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.1f, 0.35f, 0.5f}, k, k, 2, 2.0f, 0.95f, kNone, kNoTimer, kNone, kNoTimer);
  for (int32_t k = 0; k < 7; ++k)
    kinds[i++] = particle({0.0f, 0.0f, 0.2f, 1.5f}, k, k, 3, 0.0f, 0.0f, kNone, kNoTimer, kNone, kNoTimer);
  return kinds;
}

constexpr std::array<ParticleKind, kFireworkKindCount> kKinds = buildKinds();

// Every record written, recipes first, and every referenced kind a particle or none.
constexpr bool kindsAreComplete() {
  for (int32_t i = 0; i < kFireworkKindCount; ++i) {
    const ParticleKind& k = kKinds[i];
    if ((k.shape == kFireworkRecipeShape) != (i < kFireworkRecipeCount)) return false;
    if (i >= kFireworkRecipeCount && k.lifeEnd <= 0.0f) return false;
    for (const BurstSpec* s : {&k.trail1, &k.trail2, &k.end[0], &k.end[1], &k.end[2]})
      if (s->kind < kFireworkRecipeCount) return false;
  }
  return true;
}
static_assert(kindsAreComplete(), "the particle kind table is incomplete");

constexpr LaunchPlanRow kLaunchPlan[kLaunchPlanRows] = {
    {{10, 19, 2}, {15, 22, 3}, {10, 19, 1}, {15, 22, 5}, {15, 22, 6}, {10, 19, 4}},
    {{14, 24, 9}, {18, 24, 10}, {14, 24, 8}, {18, 24, 12}, {14, 24, 13}, {18, 24, 11}},
    {{0.75f, 5, 14}, {0.75f, 5, 17}, {0.75f, 5, 15}, {0.75f, 5, 19}, {0.75f, 5, 20}, {0.75f, 5, 18}},
    {{3, 6, 21}, {3, 6, 24}, {3, 6, 22}, {3, 6, 26}, {3, 6, 27}, {3, 6, 25}},
    {{0.7f, 3, 30}, {1.5f, 5, 31}, {0.7f, 3, 29}, {1.5f, 5, 33}, {1.5f, 5, 34}, {1.5f, 5, 32}},
    {{10, 19, 42}, {10, 19, 45}, {10, 19, 49}, {10, 19, 46}, {10, 19, 47}, {10, 19, 48}},
    {{0.3f, 2, 52}, {0.7f, 3, 29}, {0.5f, 3, 16}, {0.3f, 2, 51}, {0.5f, 3, 15}, {10, 19, 1}},
    {{0.3f, 2, 50}, {0.3f, 2, 55}, {0.3f, 2, 54}, {0.3f, 2, 52}, {0.3f, 2, 51}, {0.3f, 2, 56}},
};

// ---- The ring and the scene -----------------------------------------------------------------

constexpr EmitterRingValues kRingValues = {kFireworksEvenLevel,
                                           kFireworksOddLevel,
                                           true,
                                           0.0f,
                                           0.0f,
                                           {0.025f, 0.025f, 0.0125f},
                                           80.0,
                                           100000.0f,
                                           75000.0f,
                                           0.5f,
                                           75000.0f,
                                           0.0f,
                                           0.0f,
                                           2};

constexpr float kCreateCameraZ = -400000.0f;
constexpr float kShownWindow = 0.001f;

// The parts of the node trees, the first index of shapes[][].
enum FireworkPart : int32_t { kPartDot = 0, kPartFlare = 1, kPartSpark = 2, kPartStar = 3 };

// Elements per particle by node tree: the record, the top node, its children.
constexpr int32_t kElementsByShape[kFireworkShapeCount] = {4, 2, 4, 3};
constexpr int32_t kMaxElements = std::ranges::max(kElementsByShape);

// A burst's size and speed grow with the energy of its launch: factor = gain x energy + base.
constexpr float kBurstEnergyGain = 0.4f;
constexpr float kBurstEnergyBase = 0.6f;
constexpr int32_t kUnscaledBurstCount = 10;  // bursts of at most this many particles keep their count
// A new particle's age is uniform over [kStartAge, kStartAge + kStartAgeSpread), seconds.
constexpr float kStartAge = -0.5f;
constexpr float kStartAgeSpread = 1.0f;
// Ring and cone bursts: particle k of n points k/n turn round, plus a random share of a turn.
constexpr float kRingJitterTurns = 0.03f;
constexpr float kConeJitterTurns = 0.3f;
// A cone's direction before its turn about y: kConeRadius round the z axis, kConeAxis along it.
constexpr float kConeRadius = 0.3f;
constexpr float kConeAxis = 0.7f;

SceneNode* newGroupNode(AllocNode* c) {
  SceneNode* node = newSceneNode(c);
  if (node) node->transformKind = kTransformRotateZYX;
  return node;
}

bool buildScene(FireworksShow* f) {
  AllocNode* c = f->container;
  f->view = newRingView(c, 0.0f, 0.0f, kCreateCameraZ);
  f->root = newGroupNode(c);
  f->tilt = newGroupNode(c);
  f->particleGroup = newGroupNode(c);
  if (!f->view || !f->root || !f->tilt || !f->particleGroup) return false;
  linkNodeAtHead(&f->view->roots, f->root);
  linkNodeAtHead(&f->root->firstChild, f->tilt);
  linkNodeAtHead(&f->tilt->firstChild, f->particleGroup);

  setUpRingEmitters(&f->ring, kRingValues);

  ParticleArray* dot = newSingleParticle(c, 500.0f);
  ParticleArray* flare = newSingleParticle(c, 4000.0f);
  ParticleArray* spark = newSingleParticle(c, 300.0f);
  MeshGeometry* star = buildStarMesh(c, 4000.0f, 8000.0f, 450.0f);
  if (!dot || !flare || !spark || !star) return false;
  rotateMesh(star, 0.0f, 0.0f, -0.22f);

  if (!buildRingColourLists(c, f->context, kRingValues.animatorSet, f->lists)) return false;
  struct PartShape {
    uint32_t kind;
    void* geometry;
  };
  const PartShape parts[kFireworkShapeCount] = {{kShapeParticleDiscs, dot},
                                                {kShapeTwoColourDiscs, flare},
                                                {kShapeParticleDiscs, spark},
                                                {kShapeSmoothMesh, star}};
  for (int32_t k = 0; k < kRingColourListCount; ++k) {
    for (int32_t s = 0; s < kFireworkShapeCount; ++s)
      f->shapes[s][k] = Shape{kShapeAdditive | parts[s].kind, parts[s].geometry, f->lists[k]};
  }
  return true;
}

// A node of a particle's tree, set up in place and pushed at the head of *head.
SceneNode* initPartNode(void* element, SceneNode** head, Shape* shape, float opacity, float scale) {
  SceneNode* node = static_cast<SceneNode*>(element);
  initSceneNode(node, kTransformTranslate);
  node->shape = shape;
  node->opacity = opacity;
  node->scale = scale;
  linkNodeAtHead(head, node);
  return node;
}

void buildParticleTree(FireworksShow* f, const ParticleKind& kind, SceneNode* top, void* const* children) {
  const int32_t colour1 = kind.colour1;
  const int32_t colour2 = kind.colour2;
  SceneNode** head = &top->firstChild;
  switch (kind.shape) {
    case 0:
      initPartNode(children[0], head, &f->shapes[kPartDot][colour1], 1.0f, 1.0f);
      initPartNode(children[1], head, &f->shapes[kPartFlare][colour2], 0.5f, 1.0f);
      break;
    case 1:
      top->shape = &f->shapes[kPartSpark][colour1];
      break;
    case 2:
      initPartNode(children[0], head, &f->shapes[kPartStar][colour1], 1.0f, 1.0f);
      initPartNode(children[1], head, &f->shapes[kPartFlare][colour2], 0.2f, 1.25f);
      break;
    default:  // 3, the flash
      initPartNode(children[0], head, &f->shapes[kPartFlare][colour1], 0.2f, 1.0f);
      break;
  }
}

// Turns (x, y, z) about the y axis by the angle of (sine, cosine).
void turnAboutY(float* x, float* z, float sine, float cosine) {
  const float x0 = *x;
  const float z0 = *z;
  *x = x0 * cosine + z0 * sine;
  *z = z0 * cosine - x0 * sine;
}

SceneNode* topNodeOf(BurstObject* record) { return static_cast<FireworkParticle*>(record)->node; }

struct Viewpoint {
  float tiltZTurns;
  float tiltXTurns;
  float groupYTurns;
  float camera[3];
  float projectionDistance;
};

constexpr Viewpoint kViewpoints[] = {
    {0.0f, -0.05f, 0.0f, {0.0f, -60000.0f, -400000.0f}, 80.0f},
    {0.0f, 0.11f, 0.3f, {0.0f, -100000.0f, -300000.0f}, 70.0f},
    {0.05f, 0.07f, 0.3f, {0.0f, -50000.0f, -1200000.0f}, 250.0f},
    {-0.08f, 0.0f, 0.7f, {0.0f, -100000.0f, -500000.0f}, 110.0f},
};

}  // namespace

const ParticleKind* fireworkKinds() { return kKinds.data(); }
const LaunchPlanRow* launchPlan() { return kLaunchPlan; }

void setParticleVelocity(SceneNode* node, float vx, float vy, float vz) {
  std::memcpy(&node->angleX, &vx, sizeof(float));
  std::memcpy(&node->angleY, &vy, sizeof(float));
  std::memcpy(&node->angleZ, &vz, sizeof(float));
}

void particleVelocity(const SceneNode* node, float* vx, float* vy, float* vz) {
  std::memcpy(vx, &node->angleX, sizeof(float));
  std::memcpy(vy, &node->angleY, sizeof(float));
  std::memcpy(vz, &node->angleZ, sizeof(float));
}
static_assert(sizeof(BinaryAngle) == sizeof(float), "a velocity component fills one angle word");

float fireworkFade(const ParticleKind& kind, float age) {
  if (age < kind.fadeInStart) return 0.0f;
  if (age < kind.fadeInEnd) return (age - kind.fadeInStart) / (kind.fadeInEnd - kind.fadeInStart);
  if (age < kind.fadeOutStart) return 1.0f;
  return (kind.lifeEnd - age) / (kind.lifeEnd - kind.fadeOutStart);
}

float computeTrailTime(float fade, float age, float min, float max, float extra) {
  if (max == 0.0f) return 0.0f;
  float v = age + min + (1.0f - fade) * (max - min);
  if (extra > 0.0f) v = randomRange(v, extra);
  return v;
}

void spawnBurst(FireworksShow* f, FireworkParticle** newList, const BurstSpec& burstSpec, float x, float y, float z,
                float energy) {
  if (burstSpec.kind < 0 || burstSpec.kind >= kFireworkKindCount || !f->quotas) return;
  const ParticleKind& kind = kKinds[burstSpec.kind];
  const float factor = kBurstEnergyGain * energy + kBurstEnergyBase;
  if (kind.shape < 0 || kind.shape >= kFireworkShapeCount) return;  // a recipe is never a particle
  const int32_t elementCount = kElementsByShape[kind.shape];

  const BinaryAngle rA = randomAngle();
  const BinaryAngle rB = randomAngle();
  float sinA, cosA, sinB, cosB;
  sinCos(rA, &sinA, &cosA);
  sinCos(rB, &sinB, &cosB);

  int32_t n = burstSpec.count;
  if (n > kUnscaledBurstCount) n = static_cast<int32_t>(static_cast<float>(n) * factor);
  for (int32_t k = 0; k < n; ++k) {
    void* elements[kMaxElements];
    if (!takeObjectElements(f->quotas, elements, elementCount)) return;  // the rest of the burst is dropped
    auto* record = static_cast<FireworkParticle*>(elements[0]);
    SceneNode* top = static_cast<SceneNode*>(elements[1]);
    initSceneNode(top, kTransformTranslate);
    linkNodeAtHead(&f->particleGroup->firstChild, top);
    buildParticleTree(f, kind, top, elements + 2);

    record->next = nullptr;
    record->backLink = nullptr;
    record->kind = &kind;
    record->node = top;
    record->energy = energy;
    record->age = randomRange(kStartAge, kStartAgeSpread);
    record->trail1Time =
        computeTrailTime(0.0f, record->age, kind.trail1Timer.min, kind.trail1Timer.max, kind.trail1Timer.extra);
    record->trail2Time =
        computeTrailTime(0.0f, record->age, kind.trail2Timer.min, kind.trail2Timer.max, kind.trail2Timer.extra);

    const float s = randomRange(burstSpec.speed, burstSpec.speedRange) * factor;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    switch (burstSpec.mode) {
      case kBurstSphere:
        randomOnSphere(s, &vx, &vy, &vz);
        break;
      case kBurstRing: {
        const float t = static_cast<float>(k) / static_cast<float>(n) + randomRange(0.0f, kRingJitterTurns);
        float sinT, cosT;
        sinCos(turnsToAngleWrapped(t), &sinT, &cosT);
        float dx = sinT, dz = cosT * sinA;
        const float dy = cosT * cosA;
        turnAboutY(&dx, &dz, sinB, cosB);
        vx = dx * s;
        vy = dy * s;
        vz = dz * s;
        break;
      }
      case kBurstCone: {
        const float t = static_cast<float>(k) / static_cast<float>(n) + randomRange(0.0f, kConeJitterTurns);
        float sinT, cosT;
        sinCos(turnsToAngleWrapped(t), &sinT, &cosT);
        float dx = kConeRadius * sinT, dz = kConeAxis;
        const float dy = kConeRadius * cosT;
        turnAboutY(&dx, &dz, sinB, cosB);
        vx = dx * s;
        vy = dy * s;
        vz = dz * s;
        break;
      }
      case kBurstStill:
        record->age = 0.0f;
        if (top->firstChild) top->firstChild->scale = s;
        break;
      default:
        break;  // an unknown mode spawns particles that stand still
    }
    setParticleVelocity(top, vx, vy, vz);
    top->x = x + vx;
    top->y = y + vy;
    top->z = z + vz;
    top->opacity = 0.0f;

    record->next = *newList;
    *newList = record;
  }
}

bool fireworksShowCreate(FireworksShow* f, EngineContext* context, ElementQuota* quotas, intptr_t) {
  f->context = context;
  f->quotas = quotas;
  f->container = allocNodeCreate();
  if (!f->container) return false;
  f->ring.cycle = 0.0f;
  f->ring.now = 0.0f;
  f->ring.currentRow = nullptr;
  f->ring.objects = nullptr;
  f->lastLaunch = -3.0f;
  if (!buildScene(f)) {
    fireworksShowDestroy(f);
    return false;
  }
  return true;
}

void fireworksShowDestroy(FireworksShow* f) {
  if (f->quotas) destroyBurstObjects(&f->ring, f->quotas, topNodeOf);
  if (f->container) allocNodeFree(f->container);
  f->container = nullptr;
}

void fireworksShowStep(FireworksShow* f) {
  EmitterRing& ring = f->ring;
  f->lastLaunch -= advanceRingClock(&ring);  // the launch stamp moves with the ring's clock
  FireworkParticle* newList = nullptr;

  for (BurstObject* object = ring.objects; object;) {
    BurstObject* next = object->next;
    auto* p = static_cast<FireworkParticle*>(object);
    const ParticleKind& kind = *p->kind;
    SceneNode* node = p->node;
    float vx, vy, vz;
    particleVelocity(node, &vx, &vy, &vz);
    p->age += kTickLength;
    node->x += vx;
    node->y += vy;
    node->z += vz;
    if (p->age >= kind.lifeEnd) {
      for (const BurstSpec& end : kind.end) spawnBurst(f, &newList, end, node->x, node->y, node->z, p->energy);
      removeBurstObject(f->quotas, p, node);
    } else {
      const float a = fireworkFade(kind, p->age);
      if (a > 0.0f) {
        if (kind.trail1.kind < kFireworkKindCount && p->trail1Time <= p->age) {
          spawnBurst(f, &newList, kind.trail1, node->x, node->y, node->z, p->energy);
          p->trail1Time =
              computeTrailTime(a, p->age, kind.trail1Timer.min, kind.trail1Timer.max, kind.trail1Timer.extra);
        }
        if (kind.trail2.kind < kFireworkKindCount && p->trail2Time <= p->age) {
          spawnBurst(f, &newList, kind.trail2, node->x, node->y, node->z, p->energy);
          p->trail2Time =
              computeTrailTime(a, p->age, kind.trail2Timer.min, kind.trail2Timer.max, kind.trail2Timer.extra);
        }
        node->opacity = a;
      }
      vy -= kind.gravity;
      vx *= kind.drag;
      vy *= kind.drag;
      vz *= kind.drag;
      setParticleVelocity(node, vx, vy, vz);
    }
    object = next;
  }

  if (ring.currentRow) {
    for (BurstEmitter& e : ring.emitters) {
      const bool waiting = e.pending != 0;
      advanceRingEmitter(&e, ring.cycle, kRingValues, ring.currentRow);
      if (waiting && !e.pending) e.lastRelease = -static_cast<const LaunchEntry*>(e.row)[e.colour].minInterval;
      const float w = e.intensity;
      if (w <= kShownWindow || !e.row) continue;
      float position[3];
      emitterPosition(e, kRingValues, position);
      const LaunchEntry& entry = static_cast<const LaunchEntry*>(e.row)[e.colour];
      const float energy = emitterEnergy(audioLevel(f->context, e.levelIndex), w);
      const bool launchGap = f->lastLaunch + 0.2f + 2.8f * (1.0f - energy) <= ring.now;
      const bool launcherGap =
          e.lastRelease + entry.maxInterval - (entry.maxInterval - entry.minInterval) * energy <= ring.now;
      if (launchGap && energy > 0.0f && launcherGap) {
        e.lastRelease = f->lastLaunch = ring.now;
        for (const BurstSpec& end : kKinds[entry.kind].end)
          spawnBurst(f, &newList, end, position[0], position[1], position[2], energy);
      }
    }
  }

  // This tick's particles join the list; they move from the next tick on.
  for (FireworkParticle* p = newList; p;) {
    auto* next = static_cast<FireworkParticle*>(p->next);
    linkBurstObject(&ring, p);
    p = next;
  }
}

void fireworksShowPrepareFrame(FireworksShow* f) {
  for (BurstObject* object = f->ring.objects; object; object = object->next) {
    SceneNode* node = static_cast<FireworkParticle*>(object)->node;
    const float a = node->opacity;
    if (a <= 0.0f) {
      node->opacity = 0.0f;
    } else {
      const float u = 1.0f - a;
      node->opacity = node->scale = 1.0f - u * u;
    }
  }
}

void fireworksShowDraw(FireworksShow* f, int32_t variant, float, float level) {
  const Viewpoint& vp = kViewpoints[variant];
  f->tilt->angleZ = turnsToAngleWrapped(vp.tiltZTurns);
  f->tilt->angleX = turnsToAngleWrapped(vp.tiltXTurns);
  f->particleGroup->angleY = turnsToAngleWrapped(vp.groupYTurns);
  setViewCamera(f->view, vp.camera[0], vp.camera[1], vp.camera[2]);
  f->view->projectionDistance = vp.projectionDistance;
  f->view->sampleStep = 1.0f;
  setViewFade(f->view, level);
  renderView(f->view);
}

void fireworksShowSetMode(FireworksShow* f, int32_t mode) { setRingMode(&f->ring, kLaunchPlan[mode]); }

constexpr ClassOperations<FireworksShow> kOperations = {.create = fireworksShowCreate,
                                                        .destroy = fireworksShowDestroy,
                                                        .step = fireworksShowStep,
                                                        .prepareFrame = fireworksShowPrepareFrame,
                                                        .draw = fireworksShowDraw,
                                                        .setMode = fireworksShowSetMode};

const VisualClass* fireworksShowClass() {
  static const ElementRequest kRequests[1] = {{kFireworksElementSize, kFireworksElementCount}};
  static const VisualClass kClass = makeVisualClass<FireworksShow, kOperations>(
      {.requests = kRequests, .maxDrawVariant = lastIndex(kViewpoints), .maxMode = kLaunchPlanRows - 1});
  return &kClass;
}

}  // namespace mb
