// A filled outline as one raster polygon: its points are projected, its quadratic curves are
// flattened adaptively into straight pieces, and every straight edge toggles the polygon
// (kEdgeOutlineLeft on a left boundary, kEdgeOutlineRight on a right boundary of a front-facing
// outline).
#include "render/outline.h"
#include "render/polygon_edges.h"
#include "render/polygons.h"

namespace mb {

namespace {

// Pending pieces of one curve: a piece is tested only while fewer than 9 wait, and a split pushes
// two, so the stack reaches 10 entries.
constexpr int kMaxWaitingForTest = 9;
constexpr int kCurveStackSize = kMaxWaitingForTest + 1;
constexpr float kFlatnessLimit = 1.5f;  // squared distance (pixels, sample rows) of control to chord

struct CurvePiece {
  ScreenVertex* start;
  ScreenVertex* end;
  float controlX;
  float controlY;
};

bool indicesValid(const OutlineGeometry& outline) {
  const int32_t n = outline.pointCount;
  for (int32_t i = 0; i < outline.lineCount; ++i)
    if (outline.lines[i].startPoint >= n || outline.lines[i].endPoint >= n) return false;
  for (int32_t i = 0; i < outline.curveCount; ++i) {
    const OutlineCurve& c = outline.curves[i];
    if (c.startPoint >= n || c.controlPoint >= n || c.endPoint >= n) return false;
  }
  return true;
}

class OutlineEmitter {
 public:
  OutlineEmitter(const ViewGeometry& view, RasterPolygon* polygon, bool reversed)
      : view_(view), polygon_(polygon), reversed_(reversed) {}

  // The straight edge from s to e; false when the arena is full.
  bool straightEdge(ScreenVertex* s, ScreenVertex* e) {
    if (s->row == e->row) {
      mergeVertices(s, e);
      return true;
    }
    const bool down = s->row < e->row;
    ScreenVertex* top = down ? s : e;
    ScreenVertex* bottom = down ? e : s;
    RasterEdge* edge = makeEdge(view_, *top, *bottom, false);
    if (!edge) return false;
    edge->code = (down != reversed_) ? kEdgeOutlineRight : kEdgeOutlineLeft;
    edge->polygonA = polygon_;
    linkEdge(edge, top, bottom);
    return true;
  }

  // Flattens the curve from s through control point c to e; false when the arena or the scratch
  // area is full.
  bool curve(ScreenVertex* s, const ScreenVertex& c, ScreenVertex* e) {
    CurvePiece stack[kCurveStackSize];
    int waiting = 0;
    CurvePiece piece{s, e, c.x, c.y};
    for (;;) {
      if (waiting < kMaxWaitingForTest) {
        const float mx = (piece.start->x + piece.end->x) * 0.5f;
        const float my = (piece.start->y + piece.end->y) * 0.5f;
        const float ex = (piece.controlX - mx) / 256.0f;
        const float ey = piece.controlY - my;
        if (ex * ex + ey * ey > kFlatnessLimit) {
          const float leftX = (piece.start->x + piece.controlX) * 0.5f;
          const float leftY = (piece.start->y + piece.controlY) * 0.5f;
          const float rightX = (piece.controlX + piece.end->x) * 0.5f;
          const float rightY = (piece.controlY + piece.end->y) * 0.5f;
          auto* mid = static_cast<ScreenVertex*>(allocScratch(sizeof(ScreenVertex)));
          if (!mid) return false;
          if (!firstMidpoint_) firstMidpoint_ = mid;
          ++midpointCount_;
          mid->x = (leftX + rightX) * 0.5f;
          mid->y = (leftY + rightY) * 0.5f;
          mid->depth = piece.start->depth;
          rowOf(view_, mid->y, &mid->row, &mid->rowOffset);
          mid->startEdges = mid->endEdges = nullptr;
          mid->unionLink = nullptr;
          stack[waiting++] = CurvePiece{piece.start, mid, leftX, leftY};
          stack[waiting++] = CurvePiece{mid, piece.end, rightX, rightY};
          piece = stack[--waiting];
          continue;
        }
      }
      if (!straightEdge(piece.start, piece.end)) return false;
      if (waiting == 0) return true;
      piece = stack[--waiting];
    }
  }

  ScreenVertex* firstMidpoint() const { return firstMidpoint_; }
  int32_t midpointCount() const { return midpointCount_; }

 private:
  const ViewGeometry& view_;
  RasterPolygon* polygon_;
  bool reversed_;  // back-facing: left and right boundaries swap
  ScreenVertex* firstMidpoint_ = nullptr;
  int32_t midpointCount_ = 0;
};

}  // namespace

EmitResult emitOutlinePolygons(const ShapeContext& context) {
  const auto* outline = static_cast<const OutlineGeometry*>(context.shape->geometry);
  const ViewGeometry& view = *context.view;
  const NodeGeometry& node = *context.node;
  if (outline->pointCount <= 0) return kEmitContinue;
  if (!indicesValid(*outline)) return kEmitContinue;  // a malformed outline draws nothing

  float n[3];
  transformNormal(node, 0.0f, 0.0f, 1.0f, n);
  float facing = view.perspective ? node.position[0] * n[0] + node.position[1] * n[1] + node.position[2] * n[2] : n[2];
  const bool twoSided = (context.shape->shapeFlags & kShapeTwoSided) != 0;
  if (!(facing > 0.0f || facing < 0.0f) || (!twoSided && facing < 0.0f)) facing = 0.0f;
  float light[3] = {1.0f, 1.0f, 1.0f};
  if (context.lit) lightFactor(view, node, n, light);

  const int32_t count = outline->pointCount;
  auto* vertices = static_cast<ScreenVertex*>(allocScratch(sizeof(ScreenVertex) * static_cast<size_t>(count)));
  if (!vertices) return kEmitOverflow;
  bool onScreen = false;
  for (int32_t i = 0; i < count; ++i) {
    float p[3];
    transformPoint(node, outline->points[i].x, outline->points[i].y, 0.0f, p);
    ScreenVertex& v = vertices[i];
    if (!projectPoint(view, p, &v)) return kEmitSkipSubtree;  // at or behind the eye
    if (v.y >= 0.0f && v.y < view.rowLimit && v.x > 0.0f && v.x < gViewport.outputWidthX) onScreen = true;
  }
  if (!onScreen || facing == 0.0f) return kEmitContinue;

  auto* polygon = allocRenderRecord<RasterPolygon>();
  if (!polygon) return kEmitOverflow;
  polygon->listNext = nullptr;
  polygon->listBackLink = nullptr;
  polygon->leftEdge = polygon->rightEdge = nullptr;
  polygon->colourCacheX = kColourCacheFlat;
  const float* m = materialEntry(context, 0);
  polygon->colour[0] = m[0];
  for (int c = 1; c < 4; ++c) polygon->colour[c] = m[c] * light[c - 1];
  polygon->facing = facing;

  OutlineEmitter emitter(view, polygon, facing < 0.0f);
  for (int32_t i = 0; i < outline->curveCount; ++i) {
    const OutlineCurve& c = outline->curves[i];
    if (!emitter.curve(&vertices[c.startPoint], vertices[c.controlPoint], &vertices[c.endPoint])) return kEmitOverflow;
  }
  for (int32_t i = 0; i < outline->lineCount; ++i) {
    const OutlineLine& l = outline->lines[i];
    if (!emitter.straightEdge(&vertices[l.startPoint], &vertices[l.endPoint])) return kEmitOverflow;
  }
  if (!pushVertexEvents(view.layer, vertices, count, sizeof(ScreenVertex)) ||
      !pushVertexEvents(view.layer, emitter.firstMidpoint(), emitter.midpointCount(),
                        roundToArenaStep(sizeof(ScreenVertex))))
    return kEmitOverflow;
  return kEmitContinue;
}

}  // namespace mb
