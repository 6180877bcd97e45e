#include "visuals/edition/ripple_surface.h"

#include "base/alloc_tree.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "engine/tick.h"
#include "render/mesh_generators.h"
#include "render/renderer.h"
#include "visuals/edition/ripple_surface_internal.h"

namespace mb {

// kind, circleRadius, circleSpeed, speedX, speedY, fadeIn, hold, fadeOut, pause
const MoverPlan kMoverPlans[kMoverPlanCount] = {
    {0, 0.0f, 0.0f, 50.0f, 50.0f, 0.15f, 0.3f, 0.25f, 25.0f},   // 0 diagonal drift
    {1, 0.0f, 0.0f, -50.0f, 0.0f, 0.2f, 0.2f, 0.25f, 23.5f},    // 1 sideways, either way
    {1, 0.0f, 0.0f, 0.0f, 12.0f, 0.0f, 0.04f, 0.04f, 2.2f},     // 2 short drops, up or down
    {0, 30.0f, 0.35f, 0.0f, 0.0f, 1.5f, 0.0f, 2.0f, 29.5f},     // 3 circles
    {0, 40.0f, 0.25f, 0.0f, 0.0f, 1.5f, 0.0f, 2.0f, 29.5f},     // 4
    {0, 50.0f, -0.25f, 0.0f, 0.0f, 1.5f, 0.0f, 2.0f, 29.5f},    // 5 clockwise
    {0, 15.0f, -0.5f, 0.0f, 0.0f, 0.75f, 0.25f, 0.75f, 35.5f},  // 6 small fast circles
    {0, 0.0f, 0.0f, 0.0f, 60.0f, 0.5f, 0.1f, 0.15f, 25.0f},     // 7 upwards
};

namespace {

constexpr float kCellSpacing = 100.0f / 44.0f;  // 2.2727272 as a float
constexpr double kSplatSpacing = 100.0 / 44.0;  // the impulse grid works in double
constexpr float kDamping = 0.99725f;
constexpr float kMeshWidth = 100.5f;
constexpr float kMeshHeight = 75.5f;
constexpr float kSampleStep = 3.0f;
constexpr float kLightBiasFactor = -0.999f;

void setLight(SurfaceLight* light, float x, float y, float z) {
  normalize3(light->direction, x, y, z);
  light->bias = kLightBiasFactor * light->direction[2];
}

// Links and weights from the grid's edges; then the mesh keeps only the edges that join two rows
// (the renderer needs no edge along a row of equal height on screen).
void linkCells(RippleSurface* r) {
  MeshGeometry* mesh = r->mesh;
  for (int32_t e = 0; e < mesh->edgeCount; ++e) {
    const MeshEdge& edge = mesh->edges[e];
    const int32_t p = edge.startVertex, q = edge.endVertex;
    const MeshVertex& vp = mesh->vertices[p];
    const MeshVertex& vq = mesh->vertices[q];
    SurfaceCell* cp = &r->cells[p];
    SurfaceCell* cq = &r->cells[q];
    if (vq.y - vp.y > 1.0f) {
      cp->links[kLinkUpper] = cq;
      cq->links[kLinkLower] = cp;
    } else if (vp.y - vq.y > 1.0f) {
      cq->links[kLinkUpper] = cp;
      cp->links[kLinkLower] = cq;
    } else if (vq.x - vp.x > 1.0f) {
      cp->links[kLinkRight] = cq;
      cq->links[kLinkLeft] = cp;
    } else if (vp.x - vq.x > 1.0f) {
      cq->links[kLinkRight] = cp;
      cp->links[kLinkLeft] = cq;
    }
    cp->weight += 1.0f;
    cq->weight += 1.0f;
  }
  for (SurfaceCell& cell : r->cells) cell.weight = 1.0f / cell.weight;

  int32_t kept = 0;
  for (int32_t e = 0; e < mesh->edgeCount; ++e) {
    const MeshEdge& edge = mesh->edges[e];
    if (edge.startVertex / kSurfaceColumns != edge.endVertex / kSurfaceColumns) mesh->edges[kept++] = edge;
  }
  mesh->edgeCount = kept;
}

bool buildScene(RippleSurface* r) {
  AllocNode* c = r->container;
  r->view = newSceneView(c);
  r->surfaceNode = newShapeNode(c, kTransformTranslateAligned);
  r->vertexMaterials = newMaterialList(c, kSurfaceCellCount);
  r->mesh = buildGridMesh(c, kMeshWidth, kMeshHeight, CellCount{kSurfaceColumns - 1}, CellCount{kSurfaceRows - 1});
  if (!r->view || !r->surfaceNode || !r->vertexMaterials || !r->mesh) return false;
  r->view->roots = r->surfaceNode;
  Shape* shape = r->surfaceNode->shape;
  shape->shapeFlags = kShapeAdditive | kShapeSmoothMesh;
  shape->geometry = r->mesh;
  shape->materials = r->vertexMaterials;
  for (int32_t i = 0; i < kSurfaceCellCount; ++i) {
    r->cells[i] = SurfaceCell{};
    r->mesh->vertices[i].materialIndex = i;
    r->vertexMaterials->entry(i) = &r->cells[i].material;
  }
  linkCells(r);
  return true;
}

// Sum of the heights of the cell's neighbours, in link order.
float neighbourHeightSum(const SurfaceCell& cell) {
  float s = 0.0f;
  for (const SurfaceCell* n : cell.links)
    if (n) s += n->height;
  return s;
}

// The cell's height smoothed over itself, its neighbours and their neighbours (a diagonal cell
// counts twice), clamped to [-1, 1].
float smoothedHeight(const SurfaceCell& cell) {
  float sum = cell.height;
  int32_t terms = 1;
  for (const SurfaceCell* n : cell.links) {
    if (!n) continue;
    sum += n->height;
    ++terms;
  }
  for (const SurfaceCell* n : cell.links) {
    if (!n) continue;
    for (const SurfaceCell* m : n->links) {
      if (!m || m == &cell) continue;
      sum += m->height;
      ++terms;
    }
  }
  float h = sum / static_cast<float>(terms);
  if (h < -1.0f) h = -1.0f;
  if (h > 1.0f) h = 1.0f;
  return h;
}

void cellNormal(const RippleSurface* r, const SurfaceCell& cell, float out[3]) {
  const float* offX = r->neighbourOffsets;
  const float* offY = r->neighbourOffsets + 4;
  float nx = 0.0f, ny = 0.0f, nz = 0.0f;
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t k2 = (k + 1) % 4;
    const SurfaceCell* a = cell.links[k];
    const SurfaceCell* b = cell.links[k2];
    if (!a || !b) continue;
    const float dk = a->displayHeight - cell.displayHeight;
    const float dk2 = b->displayHeight - cell.displayHeight;
    const float ux = offX[k2], uy = offY[k2], uz = dk2;
    const float wx = offX[k], wy = offY[k], wz = dk;
    nx += uy * wz - uz * wy;
    ny += uz * wx - ux * wz;
    nz += ux * wy - uy * wx;
  }
  normalize3(out, nx, ny, nz);
}

float lightBrightness(const SurfaceLight& light, const float n[3]) {
  const float dot = n[0] * light.direction[0] + n[1] * light.direction[1] + n[2] * light.direction[2];
  float s = 20.0f * (dot - light.bias);
  s = 7.5f * (s * s) + s;
  if (s < 0.0f) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  const float t = 1.0f - s;
  return 1.0f - t * t * t * t;
}

// A start position for a new cycle: behind the mover's drift, or anywhere when it does not drift.
float cycleStart(float velocity, float half) {
  if (velocity > 0.0f) return randomRange(-half, 2.0f * half) - half;
  if (velocity < 0.0f) return randomRange(-half, 2.0f * half) + half;
  return randomRange(-2.0f * half, 4.0f * half);
}

void stepMover(RippleSurface* r, Mover& m) {
  if (m.time == 0.0f) {
    m.x = cycleStart(m.velocityX, 20.0f);
    m.y = cycleStart(m.velocityY, 15.0f);
    m.angle = randomAngle();
    m.time += kTickLength;
    return;
  }
  m.x += m.velocityX;
  m.y += m.velocityY;
  float ox = 0.0f, oy = 0.0f;
  if (m.radius > 0.0f) {
    m.angle += m.angleSpeed;
    float sine, cosine;
    sinCos(m.angle, &sine, &cosine);
    ox = m.radius * cosine;
    oy = m.radius * sine;
  }
  m.time += kTickLength;
  const float e = moverEnvelope(m);
  if (m.time >= m.period) m.time = 0.0f;
  splatImpulse(r, m.x + ox, m.y + oy, audioLevel(r->context, kRippleLevel) * e);
}

void waveStep(RippleSurface* r) {
  for (SurfaceCell& cell : r->cells) {
    const float s = neighbourHeightSum(cell);
    cell.nextVelocity = (s * cell.weight - cell.height) * 0.5f + (cell.velocity - 0.1f * cell.height);
    cell.nextHeight = 0.2f * cell.nextVelocity + cell.height;
  }
  for (SurfaceCell& cell : r->cells) {
    cell.velocity = kDamping * cell.nextVelocity;
    cell.height = kDamping * cell.nextHeight;
  }
}

}  // namespace

float moverEnvelope(const Mover& m) {
  if (m.time < m.fadeIn) return m.time / m.fadeIn;  // never with fadeIn 0
  if (m.time < m.holdEnd) return 1.0f;
  if (m.time < m.fadeOutEnd) return (m.fadeOutEnd - m.time) / m.fadeOut;
  return 0.0f;
}

void splatImpulse(RippleSurface* r, float x, float y, float amount) {
  if (!(amount > 0.0f)) return;
  const float px = x + 50.0f;
  const float py = y + 37.5f;
  // Written so that NaN fails too.
  if (!(px > 0.0f && px < 100.0f && py > 0.0f && py < 75.0f)) return;
  const double gx = static_cast<double>(px) / kSplatSpacing;
  const double gy = static_cast<double>(py) / kSplatSpacing;
  const int32_t j = static_cast<int32_t>(gx);    // 0..43
  const int32_t row = static_cast<int32_t>(gy);  // 0..32
  const float fx = static_cast<float>(gx - j);
  const float fy = static_cast<float>(gy - row);
  const float a = 0.015f * amount;
  SurfaceCell* c = &r->cells[row * kSurfaceColumns + j];
  c[0].velocity -= a * (1.0f - fx) * (1.0f - fy);
  c[1].velocity -= a * fx * (1.0f - fy);
  c[kSurfaceColumns].velocity -= a * (1.0f - fx) * fy;
  c[kSurfaceColumns + 1].velocity -= a * fx * fy;
}

bool rippleSurfaceCreate(RippleSurface* r, EngineContext* context, ElementQuota*, intptr_t) {
  r->context = context;
  r->container = allocNodeCreate();
  r->currentPlan = nullptr;
  if (!r->container) return false;
  setLight(&r->lightA, -3.0f, 3.0f, -1.5f);
  setLight(&r->lightB, 3.0f, 5.0f, -0.5f);
  if (!buildScene(r)) {
    rippleSurfaceDestroy(r);
    return false;
  }
  const float offsets[8] = {kCellSpacing, 0.0f, -kCellSpacing, 0.0f, 0.0f, kCellSpacing, 0.0f, -kCellSpacing};
  for (int32_t k = 0; k < 8; ++k) r->neighbourOffsets[k] = offsets[k];
  return true;
}

void rippleSurfaceDestroy(RippleSurface* r) {
  if (r->container) allocNodeFree(r->container);
  r->container = nullptr;
}

void rippleSurfaceStep(RippleSurface* r) {
  if (r->currentPlan)
    for (Mover& m : r->movers) stepMover(r, m);
  waveStep(r);
}

void rippleSurfacePrepareFrame(RippleSurface* r) {
  for (SurfaceCell& cell : r->cells) cell.displayHeight = smoothedHeight(cell) * kCellSpacing;
  const Material* colourA = animatedMaterial(r->context, 2, 2, 0);
  const Material* colourB = animatedMaterial(r->context, 2, 2, 3);
  for (SurfaceCell& cell : r->cells) {
    float n[3];
    cellNormal(r, cell, n);
    const float a = lightBrightness(r->lightA, n);
    const float b = lightBrightness(r->lightB, n);
    cell.material.transparency = 0.0f;
    cell.material.r = colourA->r * a + colourB->r * b;
    cell.material.g = colourA->g * a + colourB->g * b;
    cell.material.b = colourA->b * a + colourB->b * b;
  }
}

void rippleSurfaceDraw(RippleSurface* r, int32_t, float, float level) {
  r->view->sampleStep = kSampleStep;
  setViewFade(r->view, level);
  renderView(r->view);
}

void rippleSurfaceSetMode(RippleSurface* r, int32_t mode) {
  const MoverPlan* plan = &kMoverPlans[mode];
  r->currentPlan = plan;
  for (int32_t i = 0; i < kMoverCount; ++i) {
    Mover& m = r->movers[i];
    m.plan = plan;
    m.velocityX = plan->speedX * kTickLength * randomRange(0.8f, 0.4f);
    m.velocityY = plan->speedY * kTickLength * randomRange(0.8f, 0.4f);
    if (plan->kind == 1 && randomChance(0.5f)) {
      m.velocityX = -m.velocityX;
      m.velocityY = -m.velocityY;
    }
    // The step is read as a signed angle: the negative circle speeds turn clockwise.
    const int32_t step = static_cast<int32_t>(turnsToAngleWrapped(plan->circleSpeed * kTickLength));
    m.angleSpeed = static_cast<BinaryAngle>(static_cast<int32_t>(static_cast<float>(step) * randomRange(0.8f, 0.4f)));
    m.radius = plan->circleRadius;
    m.fadeIn = plan->fadeIn;
    m.fadeOut = plan->fadeOut;
    m.holdEnd = m.fadeIn + plan->hold;
    m.fadeOutEnd = m.holdEnd + m.fadeOut;
    m.period = m.fadeOutEnd + plan->pause;
    m.time = m.period / 6.0f * static_cast<float>(i);
  }
}

constexpr ClassOperations<RippleSurface> kOperations = {.create = rippleSurfaceCreate,
                                                        .destroy = rippleSurfaceDestroy,
                                                        .step = rippleSurfaceStep,
                                                        .prepareFrame = rippleSurfacePrepareFrame,
                                                        .draw = rippleSurfaceDraw,
                                                        .setMode = rippleSurfaceSetMode};

const VisualClass* rippleSurfaceClass() {
  static const VisualClass kClass = makeVisualClass<RippleSurface, kOperations>({.maxMode = kMoverPlanCount - 1});
  return &kClass;
}

}  // namespace mb
