// Per-layer raster bookkeeping: the vertical box filter over a layer's bands, and bringing the
// x-ordered edge list from one band to the next.
#include <cfloat>

#include "base/math_tables.h"
#include "render/arena.h"
#include "render/raster.h"
#include "render/span_list.h"

namespace mb {

namespace {

void linkAfter(RasterEdge* anchor, RasterEdge* edge) {
  edge->xPrevious = anchor;
  edge->xNext = anchor->xNext;
  if (anchor->xNext) anchor->xNext->xPrevious = edge;
  anchor->xNext = edge;
}

void unlinkFromXList(RasterEdge* edge) {
  if (edge->xPrevious) edge->xPrevious->xNext = edge->xNext;
  if (edge->xNext) edge->xNext->xPrevious = edge->xPrevious;
  edge->xNext = edge->xPrevious = nullptr;
}

// The insertion column of the edge-code table: which polygon edges an inserted edge becomes.
void setPolygonEdges(RasterEdge* edge) {
  RasterPolygon* a = edge->polygonA;
  RasterPolygon* b = edge->polygonB;
  auto setLeft = [edge](RasterPolygon* p) {
    if (p) p->leftEdge = edge;
  };
  auto setRight = [edge](RasterPolygon* p) {
    if (p) p->rightEdge = edge;
  };
  switch (edge->code) {
    case kEdgeALeft:
    case kEdgeALeftColour:
      setLeft(a);
      break;
    case kEdgeARight:
    case kEdgeARightColour:
      setRight(a);
      break;
    case kEdgeALeftBLeft:
    case kEdgeALeftBLeftColour:
      setLeft(a);
      setLeft(b);
      break;
    case kEdgeARightBLeft:
    case kEdgeARightBLeftColour:
      setRight(a);
      setLeft(b);
      break;
    case kEdgeARightBRight:
    case kEdgeARightBRightColour:
      setRight(a);
      setRight(b);
      break;
    default:  // outline edges and the sentinel: set on the walk, or nothing
      break;
  }
}

bool isPendingHead(RenderLayer* layer, RasterEdge** link) {
  for (RasterEdge*& head : layer->pendingEdges)
    if (link == &head) return true;
  return false;
}

void stepEdge(RasterEdge* edge, SteppingClass stepClass) {
  switch (stepClass) {
    case kStepXDepth:
      edge->x += edge->dx;
      edge->depth += edge->dDepth;
      break;
    case kStepXDepthColour:
      edge->x += edge->dx;
      edge->depth += edge->dDepth;
      for (int c = 0; c < 4; ++c) edge->colour[c] += edge->dColour[c];
      break;
    case kStepX:
      edge->x += edge->dx;
      break;
    case kStepXColour:
      edge->x += edge->dx;
      for (int c = 0; c < 4; ++c) edge->colour[c] += edge->dColour[c];
      break;
    case kStepDisc: {  // the left edge and its partner move by the same half chord
      edge->chordPosition += edge->chordStep;
      const float half = halfChord(edge->chordPosition) * edge->radiusX;
      edge->x = edge->centreX - half;
      if (RasterEdge* partner = edge->endNext) {
        partner->x = edge->centreX + half;
        partner->xBits = xBitsOf(partner->x);
      }
      break;
    }
  }
  edge->xBits = xBitsOf(edge->x);
}

void sortByX(RasterEdge* sentinel) {
  RasterEdge* previous = sentinel;
  for (RasterEdge* edge = sentinel->xNext; edge;) {
    RasterEdge* next = edge->xNext;
    if (previous != sentinel && edge->x < previous->x) {
      previous->xNext = next;
      if (next) next->xPrevious = previous;
      // Ahead of every edge with an equal x; the sentinel ends the search.
      RasterEdge* at = previous->xPrevious;
      while (at != sentinel && !(at->x < edge->x)) at = at->xPrevious;
      linkAfter(at, edge);
    } else {
      previous = edge;
    }
    edge = next;
  }
}

}  // namespace

bool startLayerRaster(RenderLayer* layer) {
  layer->rowAccumulator = 0.0f;
  layer->bandCursor = layer->bandEvents;
  for (int c = 0; c < kSteppingClassCount; ++c) layer->pendingEdges[c] = layer->activeEdges[c] = nullptr;
  RasterEdge& s = layer->sentinel;
  s.xNext = s.xPrevious = s.endNext = nullptr;
  s.code = kEdgeSentinel;
  s.x = -FLT_MAX;
  s.xBits = gViewport.leftBorderBits;
  s.depth = 0.0f;
  s.polygonA = s.polygonB = nullptr;
  s.stepLink = nullptr;

  SpanRecord* head = newSpanList();
  layer->spanHead = head;
  layer->spanTail = head ? head->next : nullptr;
  return head != nullptr;
}

void rasterLayerRow(RenderLayer* layer, RowComposite& row) {
  const float step = layer->sampleStep;
  if (!layer->spanHead || !(step > 0.0f)) return;  // the layer draws nothing
  float a = layer->rowAccumulator;
  if (a >= 1.0f) {
    // The band taken last still covers this whole row: reuse its records, then scale them by what
    // is left of it for the rows after this one.
    a = a - 1.0f;
    for (SpanRecord* s = layer->spanHead; s && s->length != 0; s = s->next) compositeBehind(row, s);
    const __m128 scale = _mm_set1_ps(a);
    for (SpanRecord* s = layer->spanHead; s && s->length != 0; s = s->next) {
      storeColour(s->leftColour, _mm_mul_ps(loadColour(s->leftColour), scale));
      storeColour(s->rightColour, _mm_mul_ps(loadColour(s->rightColour), scale));
      storeColour(s->slopes, _mm_mul_ps(loadColour(s->slopes), scale));
    }
    layer->rowAccumulator = a;
    return;
  }
  if (a == 0.0f) {
    resetSpanList(layer->spanHead);
    layer->spanTail = layer->spanHead;
  }
  bool rowDone = false;
  while (!rowDone) {
    float w = step;
    float carry = 0.0f;
    a = a + step;
    rowDone = a >= 1.0f;
    if (rowDone) {
      carry = a - 1.0f;
      w = step - carry;
      if (carry > 1.0f) carry = 1.0f;
    }
    advanceBand(layer);
    walkBand(layer, w, rowDone, carry, row);
  }
  layer->rowAccumulator = a - 1.0f;
}

void advanceBand(RenderLayer* layer) {
  RasterEdge* sentinel = &layer->sentinel;
  // A layer never takes more than bandCount bands; past them there are no events.
  BandEvent* event = nullptr;
  if (layer->bandCursor < layer->bandEvents + layer->bandCount) event = *layer->bandCursor++;
  for (; event; event = event->next) {
    RasterEdge* anchor = event->endEdges ? event->endEdges : sentinel;
    for (RasterEdge* edge = event->startEdges; edge;) {
      RasterEdge* nextStart = edge->xNext;
      linkAfter(anchor, edge);
      if (edge->stepLink && !isPendingHead(layer, edge->stepLink)) edge->stepLink = nullptr;
      if (RasterEdge** head = edge->stepLink) {
        edge->stepNext = *head;
        if (*head) (*head)->stepLink = &edge->stepNext;
        *head = edge;
      }
      setPolygonEdges(edge);
      anchor = edge;
      edge = nextStart;
    }
    for (RasterEdge* edge = event->endEdges; edge; edge = edge->endNext) {
      unlinkFromXList(edge);
      if (RasterEdge** link = edge->stepLink) {
        *link = edge->stepNext;
        if (edge->stepNext) edge->stepNext->stepLink = link;
        edge->stepLink = nullptr;
      }
    }
  }
  for (int c = 0; c < kSteppingClassCount; ++c) {
    RasterEdge** link = &layer->activeEdges[c];
    for (RasterEdge* edge = *link; edge; edge = edge->stepNext) {
      stepEdge(edge, static_cast<SteppingClass>(c));
      link = &edge->stepNext;
    }
    if (RasterEdge* pending = layer->pendingEdges[c]) {
      *link = pending;
      pending->stepLink = link;
      layer->pendingEdges[c] = nullptr;
    }
  }
  sortByX(sentinel);
}

}  // namespace mb
