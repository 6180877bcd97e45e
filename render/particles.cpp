// Particle squares and discs: every particle becomes one to three polygons and two to six edges
// hung on band events. No per-row work happens here: disc sides are traced row by row by the
// raster stage from a chord position and step, and colour edges step their colour there.
#include "render/particles.h"

#include "base/math_tables.h"

namespace mb {

namespace {

// A particle projected to the screen, with the vertical extent of one radius.
struct Projected {
  float cx;  // 1/256 pixel
  float cy;  // sample rows
  float depth;
  float q;  // perspective factor (1 orthographic)
};

struct Extent {
  float ry;  // rows of the radius (negative: rowScale is)
  float rx;  // x units of the radius
  int32_t topRow;
  float topOffset;
  int32_t bottomRow;
  float bottomOffset;
};

struct Emitter {
  const ViewGeometry& view;
  RenderLayer* layer;
  float g;  // 1 / lightScale

  bool project(const NodeGeometry& node, const Particle& p, Projected* out) const {
    float v[3];
    transformPoint(node, p.x, p.y, p.z, v);
    float q = 1.0f;
    float depth = v[2];
    if (view.perspective) {
      if (v[2] <= 0.0f) return false;
      q = (1.0f / v[2]) * view.projectionDistance;
      v[0] = v[0] * q;
      v[1] = v[1] * q;
      depth = q;
    }
    out->cx = v[0] * gViewport.xScale + gViewport.screenCentreX;
    out->cy = v[1] * view.rowScale + view.rowCentre;
    out->depth = depth;
    out->q = q;
    return true;
  }

  Extent extent(const Projected& p, float radius) const {
    const float h = radius * g * p.q;
    Extent e;
    e.ry = view.rowScale * h;
    e.rx = gViewport.xScale * h;
    rowOf(view, p.cy + e.ry, &e.topRow, &e.topOffset);
    rowOf(view, p.cy - e.ry, &e.bottomRow, &e.bottomOffset);
    return e;
  }

  bool drawn(const Projected& p, const Extent& e) const {
    return e.topRow < e.bottomRow && e.bottomRow > 0 && e.topRow < view.bandCount && p.cx + e.rx >= 0.0f &&
           p.cx - e.rx < gViewport.outputWidthX;
  }

  // A polygon with listBackLink null; flat ones carry their colour, smooth ones take theirs from
  // their edges.
  static RasterPolygon* polygon(bool shortForm, const float* colour) {
    auto* p =
        static_cast<RasterPolygon*>(allocRenderRecord(shortForm ? kRasterPolygonShortBytes : kRasterPolygonBytes));
    if (!p) return nullptr;
    p->listNext = nullptr;
    p->listBackLink = nullptr;
    p->leftEdge = p->rightEdge = nullptr;
    p->colourCacheX = colour ? kColourCacheFlat : kColourCacheStale;
    for (int c = 0; c < 4; ++c) p->colour[c] = colour ? colour[c] : 0.0f;
    return p;
  }

  // An edge of one of the four forms, chains empty, not stepped.
  static RasterEdge* edge(size_t bytes, int32_t code, float x, float depth, const float* colour, RasterPolygon* a,
                          RasterPolygon* b) {
    auto* e = static_cast<RasterEdge*>(allocRenderRecord(bytes));
    if (!e) return nullptr;
    e->xNext = e->xPrevious = e->endNext = nullptr;
    e->code = code;
    e->x = x;
    e->xBits = xBitsOf(x);
    e->depth = depth;
    for (int c = 0; c < 4; ++c) e->colour[c] = colour ? colour[c] : 0.0f;
    e->polygonA = a;
    e->polygonB = b;
    e->stepLink = nullptr;
    return e;
  }

  // The left side of a disc of extent e at cx - w: stepped by chord when it spans two rows or
  // more, otherwise a single-row edge. *w receives the half width on the first row.
  RasterEdge* discLeft(const Projected& p, const Extent& e, int32_t code, const float* colour, RasterPolygon* a,
                       RasterPolygon* b, float* w) const {
    const float s = 0.5f / -e.ry;
    const uint32_t chordStep = turnsToAngle(s);
    const uint32_t chordPosition = turnsToAngle(e.topOffset * s);
    *w = halfChord(chordPosition) * e.rx;
    const bool stepped = e.bottomRow - e.topRow >= 2;
    RasterEdge* left =
        edge(stepped ? kRasterEdgeDiscBytes : kRasterEdgeSingleRowBytes, code, p.cx - *w, p.depth, colour, a, b);
    if (left && stepped) {
      left->stepNext = nullptr;
      left->centreX = p.cx;
      left->radiusX = e.rx;
      left->chordPosition = chordPosition;
      left->chordStep = chordStep;
      left->stepLink = &layer->pendingEdges[kStepDisc];
    }
    return left;
  }

  // A vertical colour edge at cx from colour at its first row, dColour per row.
  RasterEdge* colourEdge(const Projected& p, const float* colour, const float* dColour, int32_t rows, RasterPolygon* a,
                         RasterPolygon* b) const {
    RasterEdge* e = edge(kRasterEdgeColourBytes, kEdgeARightBLeftColour, p.cx, p.depth, colour, a, b);
    if (!e) return nullptr;
    e->stepNext = nullptr;
    e->dx = 0.0f;
    e->dDepth = 0.0f;
    for (int c = 0; c < 4; ++c) e->dColour[c] = dColour[c];
    if (rows >= 2) e->stepLink = &layer->pendingEdges[kStepXColour];
    return e;
  }

  // The start event at topRow and, inside the layer, the end event at bottomRow.
  bool pushOuterEvents(const Extent& e, RasterEdge* left) const {
    if (!pushBandEvent(layer, e.topRow, left, nullptr)) return false;
    return e.bottomRow >= view.bandCount || pushBandEvent(layer, e.bottomRow, nullptr, left);
  }

  bool event(int32_t row, RasterEdge* start, RasterEdge* end) const {
    if (row >= view.bandCount || (!start && !end)) return true;
    return pushBandEvent(layer, row, start, end);
  }

  // Kinds 3 and 4.
  bool square(const Particle& particle, const Projected& p, const Extent& e, const float* m, bool disc) const {
    const float k = 1.0f - particle.transparency;
    const float colour[4] = {m[0], m[1] * k, m[2] * k, m[3] * k};
    RasterPolygon* polygon = Emitter::polygon(true, colour);
    if (!polygon) return false;
    float w = e.rx;
    RasterEdge* left =
        disc ? discLeft(p, e, kEdgeALeft, nullptr, polygon, nullptr, &w)
             : edge(kRasterEdgeSingleRowBytes, kEdgeALeft, p.cx - e.rx, p.depth, nullptr, polygon, nullptr);
    RasterEdge* right =
        left ? edge(kRasterEdgeSingleRowBytes, kEdgeARight, p.cx + w, p.depth, nullptr, polygon, nullptr) : nullptr;
    if (!right) return false;
    left->xNext = left->endNext = right;
    return pushOuterEvents(e, left);
  }

  // Kind 5: two smooth halves shaded from the rim to a centre line whose colour runs from the rim
  // at the top to the centre colour at the middle and back.
  bool twoColour(const Particle& particle, const Projected& p, const Extent& e, const ShapeContext& shape) const {
    const float* centre = materialEntry(shape, particle.materialIndex);
    const float* rim = materialEntry(shape, particle.materialIndex + 1);
    RasterPolygon* p1 = polygon(false, nullptr);
    RasterPolygon* p2 = p1 ? polygon(false, nullptr) : nullptr;
    if (!p2) return false;
    float w = 0.0f;
    RasterEdge* left = discLeft(p, e, kEdgeALeftColour, rim, p1, nullptr, &w);
    RasterEdge* right =
        left ? edge(kRasterEdgeSingleRowBytes, kEdgeARightColour, p.cx + w, p.depth, rim, p2, nullptr) : nullptr;
    if (!right) return false;
    left->xNext = left->endNext = right;

    int32_t centreRow;
    float centreOffset;
    rowOf(view, p.cy, &centreRow, &centreOffset);
    const float cs = 2.0f * (0.5f / -e.ry);
    RasterEdge* upper = nullptr;
    RasterEdge* lower = nullptr;
    if (centreRow != e.topRow) {
      float d[4], colour[4];
      for (int c = 0; c < 4; ++c) {
        d[c] = (centre[c] - rim[c]) * cs;
        colour[c] = rim[c] + d[c] * e.topOffset;
      }
      if (!(upper = colourEdge(p, colour, d, centreRow - e.topRow, p1, p2))) return false;
    }
    if (e.bottomRow != centreRow) {
      float d[4], colour[4];
      for (int c = 0; c < 4; ++c) {
        d[c] = (rim[c] - centre[c]) * cs;
        colour[c] = centre[c] + d[c] * centreOffset;
      }
      if (!(lower = colourEdge(p, colour, d, e.bottomRow - centreRow, p1, p2))) return false;
    }
    right->xNext = upper ? upper : lower;
    right->endNext = lower ? lower : upper;
    if (!pushOuterEvents(e, left)) return false;
    return !(upper && lower) || event(centreRow, lower, upper);
  }

  // Kind 6: an outer ring of two smooth halves around a flat inner disc.
  bool ring(const Particle& particle, const Projected& p, const Extent& outer, const ShapeContext& shape) const {
    const float* inner = materialEntry(shape, particle.materialIndex);
    const float* ringColour = materialEntry(shape, particle.materialIndex + 1);
    const float* rim = materialEntry(shape, particle.materialIndex + 2);
    // An inner radius outside [0, size] would start the inner edges above the ring's or end them
    // before they start: hold it within the ring.
    float innerRadius = particle.innerRadius;
    if (!(innerRadius > 0.0f)) innerRadius = 0.0f;
    if (innerRadius > particle.size) innerRadius = particle.size;
    const Extent in = extent(p, innerRadius);

    RasterPolygon* p1 = polygon(false, nullptr);
    RasterPolygon* p2 = p1 ? polygon(false, nullptr) : nullptr;
    if (!p2) return false;
    float wO = 0.0f;
    RasterEdge* left = discLeft(p, outer, kEdgeALeftColour, rim, p1, nullptr, &wO);
    RasterEdge* right =
        left ? edge(kRasterEdgeSingleRowBytes, kEdgeARightColour, p.cx + wO, p.depth, rim, p2, nullptr) : nullptr;
    if (!right) return false;
    left->xNext = left->endNext = right;

    RasterEdge* upper = nullptr;
    RasterEdge* lower = nullptr;
    if (in.topRow != outer.topRow || outer.bottomRow != in.bottomRow) {
      const float ryO = outer.ry < 0.0f ? -outer.ry : outer.ry;
      const float ryI = in.ry < 0.0f ? -in.ry : in.ry;
      const float cs = 1.0f / (ryO - ryI);
      if (in.topRow != outer.topRow) {
        float d[4], colour[4];
        for (int c = 0; c < 4; ++c) {
          d[c] = (ringColour[c] - rim[c]) * cs;
          colour[c] = rim[c] + d[c] * outer.topOffset;
        }
        if (!(upper = colourEdge(p, colour, d, in.topRow - outer.topRow, p1, p2))) return false;
      }
      if (outer.bottomRow != in.bottomRow) {
        float d[4], colour[4];
        for (int c = 0; c < 4; ++c) {
          d[c] = (rim[c] - ringColour[c]) * cs;
          colour[c] = ringColour[c] + d[c] * in.bottomOffset;
        }
        if (!(lower = colourEdge(p, colour, d, outer.bottomRow - in.bottomRow, p1, p2))) return false;
      }
    }

    RasterEdge* innerLeft = nullptr;
    if (in.bottomRow != in.topRow) {
      RasterPolygon* p3 = polygon(false, inner);
      if (!p3) return false;
      float wI = 0.0f;
      innerLeft = discLeft(p, in, kEdgeARightBLeft, ringColour, p1, p3, &wI);
      RasterEdge* innerRight =
          innerLeft ? edge(kRasterEdgeSingleRowBytes, kEdgeARightBLeftColour, p.cx + wI, p.depth, ringColour, p3, p2)
                    : nullptr;
      if (!innerRight) return false;
      innerLeft->xNext = innerLeft->endNext = innerRight;
    }

    right->xNext = upper ? upper : innerLeft ? innerLeft : lower;
    right->endNext = lower ? lower : innerLeft ? innerLeft : upper;
    if (!pushOuterEvents(outer, left)) return false;
    if (upper || innerLeft) {
      if (!event(in.topRow, upper ? innerLeft : nullptr, innerLeft || lower ? upper : nullptr)) return false;
    }
    if (innerLeft || lower) {
      if (!event(in.bottomRow, upper || innerLeft ? lower : nullptr, lower ? innerLeft : nullptr)) return false;
    }
    return true;
  }
};

}  // namespace

EmitResult emitParticles(const ShapeContext& shape) {
  const auto* array = static_cast<const ParticleArray*>(shape.shape->geometry);
  if (!array || array->vertexCount <= 0 || !array->vertices) return kEmitContinue;
  const int32_t kind = static_cast<int32_t>(shape.shape->shapeFlags & kShapeKindMask);
  const NodeGeometry& node = *shape.node;
  const Emitter emitter{*shape.view, shape.view->layer, 1.0f / node.lightScale};
  const Particle* particles = particlesOf(array);
  for (int32_t i = 0; i < array->vertexCount; ++i) {
    const Particle& particle = particles[i];
    if (particle.materialIndex == -1) continue;
    Projected p;
    if (!emitter.project(node, particle, &p)) continue;  // behind the eye: this particle only
    const Extent e = emitter.extent(p, particle.size);
    if (!emitter.drawn(p, e)) continue;
    bool ok = false;
    switch (kind) {
      case kShapeParticleSquares:
      case kShapeParticleDiscs:
        ok = emitter.square(particle, p, e, materialEntry(shape, particle.materialIndex), kind == kShapeParticleDiscs);
        break;
      case kShapeTwoColourDiscs:
        ok = emitter.twoColour(particle, p, e, shape);
        break;
      case kShapeRingDiscs:
        ok = emitter.ring(particle, p, e, shape);
        break;
      default:
        return kEmitContinue;
    }
    if (!ok) return kEmitOverflow;
  }
  return kEmitContinue;
}

}  // namespace mb
