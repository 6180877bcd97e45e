#include "render/polygon_edges.h"

namespace mb {

ScreenVertex* vertexRepresentative(ScreenVertex* v) {
  while (v->unionLink) v = v->unionLink;
  return v;
}

void mergeVertices(ScreenVertex* s, ScreenVertex* e) {
  ScreenVertex* from = vertexRepresentative(s);
  ScreenVertex* to = vertexRepresentative(e);
  if (from == to) return;
  from->unionLink = to;
  if (RasterEdge* first = from->startEdges) {
    RasterEdge* last = first;
    while (last->xNext) last = last->xNext;
    last->xNext = to->startEdges;
    to->startEdges = first;
    from->startEdges = nullptr;
  }
  if (RasterEdge* first = from->endEdges) {
    RasterEdge* last = first;
    while (last->endNext) last = last->endNext;
    last->endNext = to->endEdges;
    to->endEdges = first;
    from->endEdges = nullptr;
  }
}

RasterEdge* makeEdge(const ViewGeometry& view, const ScreenVertex& top, const ScreenVertex& bottom, bool smooth) {
  auto* edge = static_cast<RasterEdge*>(allocRenderRecord(smooth ? kRasterEdgeColourBytes : kRasterEdgeLinearBytes));
  if (!edge) return nullptr;
  const float k = 1.0f / (bottom.y - top.y);
  const float dx = (bottom.x - top.x) * k;
  edge->xNext = edge->xPrevious = edge->endNext = nullptr;
  edge->x = top.x + dx * top.rowOffset;
  edge->xBits = xBitsOf(edge->x);
  float dDepth = 0.0f;
  if (view.perspective) {
    dDepth = (bottom.depth - top.depth) * k;
    edge->depth = top.depth + dDepth * top.rowOffset;
  } else {
    edge->depth = top.depth;
  }
  float dColour[4] = {};
  if (smooth) {
    for (int c = 0; c < 4; ++c) {
      dColour[c] = (bottom.colour[c] - top.colour[c]) * k;
      edge->colour[c] = top.colour[c] + dColour[c] * top.rowOffset;
    }
  }
  edge->polygonA = edge->polygonB = nullptr;
  edge->stepNext = nullptr;
  edge->dx = 0.0f;
  edge->dDepth = 0.0f;
  if (bottom.row - top.row >= 2) {
    edge->dx = dx;
    edge->dDepth = dDepth;
    if (smooth)
      for (int c = 0; c < 4; ++c) edge->dColour[c] = dColour[c];
    const SteppingClass stepClass =
        view.perspective ? (smooth ? kStepXDepthColour : kStepXDepth) : (smooth ? kStepXColour : kStepX);
    edge->stepLink = &view.layer->pendingEdges[stepClass];
  } else {
    edge->stepLink = nullptr;
  }
  return edge;
}

void linkEdge(RasterEdge* edge, ScreenVertex* top, ScreenVertex* bottom) {
  ScreenVertex* start = vertexRepresentative(top);
  ScreenVertex* end = vertexRepresentative(bottom);
  edge->xNext = start->startEdges;
  start->startEdges = edge;
  edge->endNext = end->endEdges;
  end->endEdges = edge;
}

bool pushVertexEvents(RenderLayer* layer, ScreenVertex* first, int32_t count, size_t stride) {
  auto* bytes = reinterpret_cast<unsigned char*>(first);
  for (int32_t i = 0; i < count; ++i) {
    auto* v = reinterpret_cast<ScreenVertex*>(bytes + stride * static_cast<size_t>(i));
    if (v->row >= layer->bandCount || (!v->startEdges && !v->endEdges)) continue;
    if (!pushBandEvent(layer, v->row, v->startEdges, v->endEdges)) return false;
  }
  return true;
}

}  // namespace mb
