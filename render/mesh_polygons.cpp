// Mesh faces as raster polygons: a plane table of facings and light factors, projected vertices
// (merged where an edge stays within one sample row), one polygon per face plus one for the absent
// face, and one edge per mesh edge that borders a visible face.
#include "render/polygon_edges.h"
#include "render/polygons.h"

namespace mb {

namespace {

struct PlaneEntry {
  float facing;    // > 0 front, < 0 back (two-sided only), 0 not drawn
  float light[3];  // light factor of the plane's normal
};

enum Side { kAbsent, kFront, kBack };

Side sideOf(const RasterPolygon* p) {
  if (!p->listNext) return kAbsent;
  return p->facing > 0.0f ? kFront : kBack;
}

// Edge code and polygons for the faces seen first (right of a downward edge) and second.
struct CodeRow {
  Side first, second;
  EdgeCode code;
  bool aIsSecond;  // polygonA is the second polygon (and polygonB the first)
  bool twoPolygons;
};
constexpr CodeRow kCodeTable[] = {
    {kAbsent, kFront, kEdgeALeft, true, false},      {kAbsent, kBack, kEdgeARight, true, false},
    {kBack, kAbsent, kEdgeALeft, false, false},      {kFront, kAbsent, kEdgeARight, false, false},
    {kBack, kFront, kEdgeALeftBLeft, true, true},    {kBack, kBack, kEdgeARightBLeft, true, true},
    {kFront, kFront, kEdgeARightBLeft, false, true}, {kFront, kBack, kEdgeARightBRight, false, true},
};

}  // namespace

EmitResult emitMeshPolygons(const ShapeContext& context) {
  const auto* mesh = static_cast<const MeshGeometry*>(context.shape->geometry);
  const ViewGeometry& view = *context.view;
  const NodeGeometry& node = *context.node;
  if (mesh->vertexCount <= 0 || mesh->edgeCount <= 0 || mesh->faceCount <= 0 || mesh->planeCount <= 0)
    return kEmitContinue;
  const bool smooth = (context.shape->shapeFlags & kShapeKindMask) == kShapeSmoothMesh;
  const bool twoSided = (context.shape->shapeFlags & kShapeTwoSided) != 0;
  const bool planeLighting = context.lit && !smooth;
  const bool vertexLighting = context.lit && smooth;

  auto* planes = static_cast<PlaneEntry*>(allocScratch(sizeof(PlaneEntry) * static_cast<size_t>(mesh->planeCount)));
  auto* vertices =
      static_cast<ScreenVertex*>(allocScratch(sizeof(ScreenVertex) * static_cast<size_t>(mesh->vertexCount)));
  if (!planes || !vertices) return kEmitOverflow;

  for (int32_t i = 0; i < mesh->planeCount; ++i) {
    const MeshPlane& plane = mesh->planes[i];
    float n[3];
    transformNormal(node, plane.normalX, plane.normalY, plane.normalZ, n);
    float facing = 0.0f;
    if (!view.perspective) {
      facing = -n[2];
    } else if (plane.vertexIndex >= 0 && plane.vertexIndex < mesh->vertexCount) {
      const MeshVertex& on = mesh->vertices[plane.vertexIndex];
      float v[3];
      transformPoint(node, on.x, on.y, on.z, v);
      facing = -(v[0] * n[0] + v[1] * n[1] + v[2] * n[2]);
    }
    if (!(facing > 0.0f || facing < 0.0f) || (!twoSided && facing < 0.0f)) facing = 0.0f;
    planes[i].facing = facing;
    if (facing != 0.0f) {
      if (planeLighting) {
        lightFactor(view, node, n, planes[i].light);
      } else {
        planes[i].light[0] = planes[i].light[1] = planes[i].light[2] = 1.0f;
      }
    }
  }

  uint32_t outcodes = ~0u;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    const MeshVertex& in = mesh->vertices[i];
    ScreenVertex& v = vertices[i];
    float p[3];
    transformPoint(node, in.x, in.y, in.z, p);
    if (!projectPoint(view, p, &v)) return kEmitSkipSubtree;  // at or behind the eye
    outcodes &= outcodeOf(view, v);
    if (smooth) {
      const float* m = materialEntry(context, in.materialIndex);
      for (int c = 0; c < 4; ++c) v.colour[c] = m[c];
      if (vertexLighting) {
        float n[3], f[3];
        transformNormal(node, in.normalX, in.normalY, in.normalZ, n);
        lightFactor(view, node, n, f);
        for (int c = 0; c < 3; ++c) v.colour[c + 1] *= f[c];
      }
    }
  }
  if (outcodes != 0) return kEmitContinue;  // every vertex beyond one border

  const int32_t slots = mesh->faceCount + 1;
  auto* polygons = static_cast<RasterPolygon*>(allocRenderRecord(sizeof(RasterPolygon) * static_cast<size_t>(slots)));
  if (!polygons) return kEmitOverflow;
  for (int32_t i = 0; i < slots; ++i) {
    RasterPolygon& p = polygons[i];
    p.listNext = nullptr;
    p.listBackLink = nullptr;
    p.leftEdge = p.rightEdge = nullptr;
    p.colourCacheX = smooth ? kColourCacheStale : kColourCacheFlat;
    for (int c = 0; c < 4; ++c) p.colour[c] = 0.0f;
    p.facing = 0.0f;
    if (i == 0) continue;  // the absent face
    const MeshFace& face = mesh->faces[i - 1];
    if (face.planeIndex < 0 || face.planeIndex >= mesh->planeCount) continue;
    const PlaneEntry& plane = planes[face.planeIndex];
    if (plane.facing == 0.0f) continue;  // culled
    p.listNext = &p;
    p.facing = plane.facing;
    if (!smooth) {
      const float* m = materialEntry(context, face.materialIndex);
      p.colour[0] = m[0];
      for (int c = 1; c < 4; ++c) p.colour[c] = m[c] * plane.light[c - 1];
    }
  }
  auto slotOf = [&](int32_t face) { return &polygons[face >= 0 && face < mesh->faceCount ? face + 1 : 0]; };

  for (int32_t i = 0; i < mesh->edgeCount; ++i) {
    const MeshEdge& in = mesh->edges[i];
    if (in.startVertex < 0 || in.startVertex >= mesh->vertexCount || in.endVertex < 0 ||
        in.endVertex >= mesh->vertexCount)
      continue;
    ScreenVertex* s = &vertices[in.startVertex];
    ScreenVertex* e = &vertices[in.endVertex];
    if (s->row == e->row) {
      mergeVertices(s, e);
      continue;
    }
    const bool down = s->row < e->row;
    ScreenVertex* top = down ? s : e;
    ScreenVertex* bottom = down ? e : s;
    RasterPolygon* first = slotOf(down ? in.faceA : in.faceB);
    RasterPolygon* second = slotOf(down ? in.faceB : in.faceA);
    const Side firstSide = sideOf(first);
    const Side secondSide = sideOf(second);
    if (firstSide == kAbsent && secondSide == kAbsent) continue;
    if (first == second) continue;  // one face on both sides: the edge bounds nothing
    const CodeRow* row = nullptr;
    for (const CodeRow& r : kCodeTable)
      if (r.first == firstSide && r.second == secondSide) row = &r;
    RasterEdge* edge = makeEdge(view, *top, *bottom, smooth);
    if (!edge) return kEmitOverflow;
    edge->code = row->code + (smooth ? kEdgeColourOffset : 0);
    edge->polygonA = row->aIsSecond ? second : first;
    edge->polygonB = row->twoPolygons ? (row->aIsSecond ? first : second) : nullptr;
    linkEdge(edge, top, bottom);
  }

  if (!pushVertexEvents(view.layer, vertices, mesh->vertexCount, sizeof(ScreenVertex))) return kEmitOverflow;
  return kEmitContinue;
}

}  // namespace mb
