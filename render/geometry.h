// The geometry stage's shared state and helpers: what renderView hands the shape emitters (mesh
// and outline polygons, particles) and the transform, lighting and projection rules they all use.
#pragma once

#include <cstdint>

#include "render/arena.h"
#include "render/render_layer.h"
#include "render/scene.h"

namespace mb {

// Per view, fixed for one renderView call.
struct ViewGeometry {
  RenderLayer* layer;
  bool perspective;
  float projectionDistance;  // f
  float rowScale;            // yScale / sampleStep
  float rowCentre;           // screenCentreY / sampleStep
  float rowLimit;            // outputHeightFloat / sampleStep
  float bandLimit;           // bandCount as a float: rows saturate here
  int32_t bandCount;
  bool hasLight;
  float light[3];  // L, the light direction in view space
  float lightColour[3];
};

// Per node: where and how its shape is placed.
struct NodeGeometry {
  float position[3];  // P, in view space
  bool hasMatrix;
  float matrix[9];  // N by columns (column 0 first): rotation and accumulated scale
  float lightScale;
  float opacity;
};

// What an emitter needs for one drawn shape. The material table (T, r*A, g*A, b*A per entry)
// lies in the scratch area, taken first after the shape's scratch reset.
struct ShapeContext {
  const ViewGeometry* view;
  const NodeGeometry* node;
  const Shape* shape;
  const float* materials;  // materialCount entries of four floats
  int32_t materialCount;
  bool lit;  // not additive and the view has a light
};

// The outcome of emitting one mesh or outline.
enum EmitResult : int32_t {
  kEmitContinue = 0,     // drawn (or not on screen): the children are visited
  kEmitSkipSubtree = 1,  // a point at or behind the eye: the node and its subtree are skipped
  kEmitOverflow = 2      // the arena is full: the view's geometry is dropped for this frame
};

// One level of the walk's frame stack: the frame a node's children are placed in.
struct TransformFrame {
  float translation[3];    // where the level's origin lies in view space
  bool hasMatrix;          // false: the view axes at scale 1
  float matrix[9];         // accumulated rotation and scale by columns; valid with hasMatrix
  float lightScale;        // 1 / the product of the scales on the path
  float opacity;           // the view's fade times every opacity on the path
  const SceneNode* owner;  // the node whose children this frame serves; null for the root
};

// The walk's per-node composition, which the tests check on their own.
// The root frame of a view: perspective views translate by -camera and rotate by rotation (when
// their flags say so); orthographic views sit at z + 1 without a matrix.
void rootTransformFrame(const SceneView& view, TransformFrame* root);
// A node's geometry in its parent's frame: opacity, position P, matrix N by transformKind, scale
// and light scale. A transformKind outside 0-3 is placed like 0.
void composeNodeGeometry(const TransformFrame& parent, const SceneNode& node, NodeGeometry* out);
// The frame a node's children are placed in.
void childTransformFrame(const NodeGeometry& node, const SceneNode* owner, TransformFrame* out);
// The view's row factors and light. The layer and bandCount are filled by renderView.
void initViewGeometry(const SceneView& view, ViewGeometry* out);
// The shape's material table in the scratch area: (T, r*A, g*A, b*A) per entry with
// A = (1 - t) * opacity and T = 1 for additive shapes, else 1 - A. A null entry gives an invisible
// colour. Null (count 0) for a missing or empty list, or when the scratch area is full.
const float* buildMaterialTable(const Shape& shape, float opacity, int32_t* count);

// The emitters renderView calls by ShapeKind. Tests may put their own in place; null restores the
// renderer's.
struct ShapeEmitters {
  EmitResult (*mesh)(const ShapeContext& shape);       // kinds 0, 1
  EmitResult (*outline)(const ShapeContext& shape);    // kind 2
  EmitResult (*particles)(const ShapeContext& shape);  // kinds 3 to 6
};
void setShapeEmitters(const ShapeEmitters* emitters);

// The material-table entry for index; a fully transparent entry for an index outside the table.
const float* materialEntry(const ShapeContext& shape, int32_t index);

// V = N * p + P (p + P without matrix).
void transformPoint(const NodeGeometry& node, float x, float y, float z, float out[3]);
// n' = N * n (n without matrix).
void transformNormal(const NodeGeometry& node, float x, float y, float z, float out[3]);
// The light factor of a transformed normal: light colour * (lightScale * max(d, 0) * 0.893 + 0.5).
void lightFactor(const ViewGeometry& view, const NodeGeometry& node, const float normal[3], float out[3]);

// The row rule: row 0 with offset -y above the picture; otherwise the smallest integer >= y with
// offset row - y. Rows saturate at view.bandLimit (offset 0), so any y, however far away or not
// finite, gives a row in [0, bandCount].
void rowOf(const ViewGeometry& view, float y, int32_t* row, float* rowOffset);

// Projects a view-space point into v (x, y, depth, row, rowOffset; chains and unionLink null).
// False, with v untouched, for a perspective point at or behind the eye (Z <= 0).
bool projectPoint(const ViewGeometry& view, const float point[3], ScreenVertex* v);

// Outcode of a projected point: 1 left, 0x10 right, 0x100 above, 0x1000 below the picture.
uint32_t outcodeOf(const ViewGeometry& view, const ScreenVertex& v);

// Pushes an event {start, end} at the head of row's list; false (overflow) when the arena is full.
bool pushBandEvent(RenderLayer* layer, int32_t row, RasterEdge* startEdges, RasterEdge* endEdges);

}  // namespace mb
