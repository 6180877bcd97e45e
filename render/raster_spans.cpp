// Walking one band: the walk codes open and close polygons in a depth-ordered list, and every
// interval between two edges is coloured front to back and added to the layer's span list.
#include <initializer_list>

#include "render/arena.h"
#include "render/raster.h"
#include "render/span_list.h"

namespace mb {

namespace {

bool isOpen(const RasterPolygon* p) { return p->listBackLink != nullptr; }

// Links the chain first..last in at link.
void linkChainAt(RasterPolygon** link, RasterPolygon* first, RasterPolygon* last) {
  last->listNext = *link;
  if (*link) (*link)->listBackLink = &last->listNext;
  first->listBackLink = link;
  *link = first;
}

void chain(RasterPolygon* first, RasterPolygon* second) {
  first->listNext = second;
  second->listBackLink = &first->listNext;
}

void closePolygon(RasterPolygon* p) {
  if (!p->listBackLink) return;
  *p->listBackLink = p->listNext;
  if (p->listNext) p->listNext->listBackLink = p->listBackLink;
  p->listBackLink = nullptr;
}

void pushHidden(BandPolygonLists& lists, RasterPolygon* first, RasterPolygon* last) {
  linkChainAt(&lists.hiddenList, first, last);
}

// b takes a's place in a's list; a is closed.
void replacePolygon(RasterPolygon* a, RasterPolygon* b) {
  b->listNext = a->listNext;
  b->listBackLink = a->listBackLink;
  *b->listBackLink = b;
  if (b->listNext) b->listNext->listBackLink = &b->listNext;
  a->listBackLink = nullptr;
}

const RasterEdge* rightOf(const RasterPolygon* p) { return p->rightEdge ? p->rightEdge : p->leftEdge; }

void computeColourSlopes(RasterPolygon* p) {
  const RasterEdge* l = p->leftEdge;
  const RasterEdge* r = rightOf(p);
  const float width = r->x - l->x;
  storeColour(p->colourSlopes,
              _mm_div_ps(_mm_sub_ps(loadColour(r->colour), loadColour(l->colour)), _mm_set1_ps(width)));
}

void interpolate(const RasterPolygon* p, int32_t x, float out[4]) {
  const RasterEdge* l = p->leftEdge;
  const float d = static_cast<float>(x - l->xBits);
  storeColour(out, _mm_add_ps(loadColour(l->colour), _mm_mul_ps(loadColour(p->colourSlopes), _mm_set1_ps(d))));
}

void store(RasterPolygon* p, int32_t x, const float value[4]) {
  p->colourCacheX = x;
  copyColour(p->colour, value);
}

// A polygon's colour over [x0, x1): at x0, and for a long interval also at x1. Flat polygons
// carry one colour; smooth ones are interpolated between their edges and cached at the last point
// stored.
void polygonColour(RasterPolygon* p, int32_t x0, int32_t x1, bool longInterval, float v0[4], float v1[4]) {
  const RasterEdge* left = p->leftEdge;
  const RasterEdge* right = rightOf(p);
  if (longInterval) {
    if (x0 < p->colourCacheX) {
      copyColour(v0, p->colour);
      copyColour(v1, p->colour);
      return;
    }
    bool fromLeft = false;
    if (x0 == left->xBits) {
      copyColour(v0, left->colour);
      fromLeft = true;
    } else if (x0 == p->colourCacheX) {
      copyColour(v0, p->colour);
    } else {
      if (p->colourCacheX < left->xBits) computeColourSlopes(p);
      interpolate(p, x0, v0);
    }
    if (x1 == right->xBits) {
      copyColour(v1, right->colour);
    } else {
      if (fromLeft) computeColourSlopes(p);
      interpolate(p, x1, v1);
      store(p, x1, v1);
    }
    return;
  }
  if (x0 <= p->colourCacheX) {
    copyColour(v0, p->colour);
  } else if (x0 == left->xBits) {
    copyColour(v0, left->colour);
  } else if (x1 == right->xBits) {
    copyColour(v0, right->colour);
  } else {
    if (p->colourCacheX < left->xBits) computeColourSlopes(p);
    interpolate(p, x1, v0);
    store(p, x1, v0);
  }
}

}  // namespace

void applyWalkCode(BandPolygonLists& lists, RasterEdge* edge) {
  RasterPolygon* a = edge->polygonA;
  RasterPolygon* b = edge->polygonB;
  const int32_t code = edge->code;
  if (code < 0 || code >= kEdgeSentinel || !a) return;
  switch (code) {
    case kEdgeOutlineLeft:
      a->leftEdge = a->rightEdge = edge;
      [[fallthrough]];
    case kEdgeALeft:
    case kEdgeALeftColour:
      if (code == kEdgeALeftColour) a->colourCacheX = kColourCacheStale;
      if (isOpen(a))
        closePolygon(a);
      else
        insertByDepth(lists, a, a, edge);
      return;
    case kEdgeARight:
    case kEdgeARightColour:
    case kEdgeOutlineRight:
      if (isOpen(a))
        closePolygon(a);
      else
        pushHidden(lists, a, a);
      return;
    default:
      break;
  }
  // Codes that bound two polygons. An edge with one polygon on both sides bounds nothing.
  if (!b || a == b) return;
  const bool openA = isOpen(a);
  const bool openB = isOpen(b);
  if (code == kEdgeALeftBLeftColour) a->colourCacheX = b->colourCacheX = kColourCacheStale;
  if (code == kEdgeARightBLeftColour) b->colourCacheX = kColourCacheStale;
  if (openA && openB) {
    closePolygon(a);
    closePolygon(b);
    return;
  }
  switch (code) {
    case kEdgeALeftBLeft:
    case kEdgeALeftBLeftColour:
      if (!openA && !openB) {
        chain(a, b);
        insertByDepth(lists, a, b, edge);
      } else if (openB) {
        closePolygon(b);
        insertByDepth(lists, a, a, edge);
      } else {
        closePolygon(a);
        pushHidden(lists, b, b);
      }
      return;
    case kEdgeARightBLeft:
    case kEdgeARightBLeftColour:
      if (openA) {
        replacePolygon(a, b);
      } else if (!openB) {
        pushHidden(lists, a, a);
        insertByDepth(lists, b, b, edge);
      } else {
        pushHidden(lists, a, a);
        closePolygon(b);
      }
      return;
    default:  // kEdgeARightBRight, kEdgeARightBRightColour
      if (!openA && !openB) {
        chain(a, b);
        pushHidden(lists, a, b);
      } else if (openA) {
        closePolygon(a);
        pushHidden(lists, b, b);
      } else {
        closePolygon(b);
        pushHidden(lists, a, a);
      }
      return;
  }
}

void insertByDepth(BandPolygonLists& lists, RasterPolygon* first, RasterPolygon* last, RasterEdge* edge) {
  const RasterEdge* pLeft = first->leftEdge ? first->leftEdge : edge;
  const float d = pLeft->depth;
  RasterPolygon** link = &lists.depthList;
  for (RasterPolygon* q = *link; q; link = &q->listNext, q = *link) {
    const RasterEdge* ql = q->leftEdge;
    const RasterEdge* qr = rightOf(q);
    const float dl = ql->depth;
    const float dr = qr->depth;
    if (d >= dl && d >= dr) break;
    if (d < dl && d < dr) continue;
    const float dq = dl + (edge->x - ql->x) * (dr - dl) / (qr->x - ql->x);
    if (d > dq) break;
    if (d < dq) continue;
    // Equal depth here: the one rising faster to the right lies in front; on a tie the later one.
    const RasterEdge* pRight = rightOf(first);
    const float sP = (pRight->depth - d) / (pRight->x - pLeft->x);
    const float sQ = (dr - dl) / (qr->x - ql->x);
    if (sP < sQ) continue;
    break;
  }
  linkChainAt(link, first, last);
}

void intervalColour(const BandPolygonLists& lists, int32_t x0, int32_t x1, float v0[4], float v1[4]) {
  RasterPolygon* front = lists.depthList;
  if (!front) {
    const float empty[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    copyColour(v0, empty);
    copyColour(v1, empty);
    return;
  }
  const bool longInterval = x1 - x0 > kPixelLength;
  polygonColour(front, x0, x1, longInterval, v0, v1);
  RasterPolygon* q = front->listNext;
  if (!q || !(v0[0] > 0.0f)) return;
  __m128 u0 = loadColour(v0);
  float c0[4], c1[4];
  if (!longInterval) {
    for (; q && _mm_cvtss_f32(u0) > 0.0f; q = q->listNext) {
      polygonColour(q, x0, x1, false, c0, c1);
      u0 = behind(u0, loadColour(c0));
    }
    storeColour(v0, u0);
    return;
  }
  __m128 u1 = loadColour(v1);
  for (; q && _mm_cvtss_f32(u0) > 0.0f; q = q->listNext) {
    polygonColour(q, x0, x1, true, c0, c1);
    u0 = behind(u0, loadColour(c0));
    u1 = behind(u1, loadColour(c1));
  }
  storeColour(v0, u0);
  storeColour(v1, u1);
}

void walkBand(RenderLayer* layer, float w, bool rowDone, float carry, RowComposite& row) {
  if (!layer->spanHead) return;
  BandPolygonLists lists;
  SpanRecord* p = layer->spanHead;
  const int32_t right = gViewport.rightBorderBits;
  // The walk's position: every interval starts where the last one ended (at the left border
  // first), so the intervals tile the row even if far-off edges are out of order.
  int32_t position = gViewport.leftBorderBits;
  // A band that completes the row and carries nothing, on a layer list that holds nothing yet (a
  // layer of one band per row): each interval goes to the row as the record it would make, and the
  // list stays empty, as the next row empties it anyway.
  const bool direct = rowDone && carry == 0.0f;
  for (RasterEdge* edge = &layer->sentinel; edge; edge = edge->xNext) {
    applyWalkCode(lists, edge);
    int32_t x1 = edge->xNext ? edge->xNext->xBits : right;
    const bool last = x1 >= right;
    if (last) x1 = right;
    if (x1 > position) {
      const int32_t x0 = position;
      const int32_t length = x1 - x0;
      float v0[4], v1[4];
      intervalColour(lists, x0, x1, v0, v1);
      if (direct && p->length == 0) {
        SpanRecord s;
        s.length = length;
        s.lengthFloat = static_cast<float>(length);
        const __m128 weight = _mm_set1_ps(w);
        storeColour(s.leftColour, _mm_mul_ps(weight, loadColour(v0)));
        storeColour(s.rightColour,
                    _mm_mul_ps(weight, loadColour(lists.depthList == nullptr || length > kPixelLength ? v1 : v0)));
        s.slopesValid = 0;
        compositeBehind(row, &s);
        position = x1;
        if (last) break;
        continue;
      }
      SpanRecord* p0 = p;
      p = addIntervalSpans(p, length, v0, v1, w, lists.depthList == nullptr);
      if (rowDone && p0 != p) {
        SpanRecord* before = p0;
        for (SpanRecord* r = p0; r != p; r = r->next) {
          compositeBehind(row, r);
          before = r;
        }
        // What this band carries into the next row: one record for the interval.
        if (before != p0) releaseSpans(p0->next, before);
        p0->next = p;
        p0->length = length;
        p0->lengthFloat = static_cast<float>(length);
        const __m128 carryVector = _mm_set1_ps(carry);
        storeColour(p0->leftColour, _mm_mul_ps(loadColour(v0), carryVector));
        if (length > kPixelLength) {
          storeColour(p0->rightColour, _mm_mul_ps(loadColour(v1), carryVector));
          p0->slopesValid = 0;
        }
      }
      position = x1;
    }
    if (last) break;
  }
  for (RasterPolygon** list : {&lists.depthList, &lists.hiddenList}) {
    for (RasterPolygon* poly = *list; poly; poly = poly->listNext) poly->listBackLink = nullptr;
    *list = nullptr;
  }
}

}  // namespace mb
