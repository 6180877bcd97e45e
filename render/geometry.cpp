#include "render/geometry.h"

#include "base/math_tables.h"

namespace mb {

namespace {

constexpr float kIdentity[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kInvisible[4] = {1.0f, 0.0f, 0.0f, 0.0f};

// out = a * b, all three by columns: out[col * 3 + row] = sum over k of a[k * 3 + row] * b[col * 3 + k].
void multiply3(const float a[9], const float b[9], float out[9]) {
  float r[9];
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row)
      r[col * 3 + row] = a[row] * b[col * 3] + a[3 + row] * b[col * 3 + 1] + a[6 + row] * b[col * 3 + 2];
  for (int i = 0; i < 9; ++i) out[i] = r[i];
}

}  // namespace

void rootTransformFrame(const SceneView& view, TransformFrame* root) {
  if (view.projectionDistance != 0.0f) {
    const bool camera = (view.flags & kViewCameraValid) != 0;
    for (int i = 0; i < 3; ++i) root->translation[i] = camera ? -view.camera[i] : 0.0f;
    root->hasMatrix = (view.flags & kViewRotationValid) != 0;
    // rotation is row-major; the frame keeps its matrix by columns.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        root->matrix[col * 3 + row] = root->hasMatrix ? view.rotation[row * 3 + col] : kIdentity[col * 3 + row];
  } else {
    root->translation[0] = 0.0f;
    root->translation[1] = 0.0f;
    root->translation[2] = 1.0f;
    root->hasMatrix = false;
    for (int i = 0; i < 9; ++i) root->matrix[i] = kIdentity[i];
  }
  root->lightScale = 1.0f;
  root->opacity = (view.flags & kViewFadeValid) != 0 ? view.fade : 1.0f;
  root->owner = nullptr;
}

void composeNodeGeometry(const TransformFrame& parent, const SceneNode& node, NodeGeometry* out) {
  out->opacity = parent.opacity * node.opacity;
  const float* t = parent.translation;
  if (parent.hasMatrix) {
    const float* f = parent.matrix;
    out->position[0] = f[0] * node.x + f[3] * node.y + f[6] * node.z + t[0];
    out->position[1] = f[1] * node.x + f[4] * node.y + f[7] * node.z + t[1];
    out->position[2] = f[2] * node.x + f[5] * node.y + f[8] * node.z + t[2];
  } else {
    out->position[0] = node.x + t[0];
    out->position[1] = node.y + t[1];
    out->position[2] = node.z + t[2];
  }
  const float* m = parent.hasMatrix ? parent.matrix : kIdentity;
  switch (node.transformKind) {
    case kTransformRotateZ: {
      float sz, cz;
      sinCos(node.angleZ, &sz, &cz);
      const float r[9] = {cz, sz, 0.0f, -sz, cz, 0.0f, 0.0f, 0.0f, 1.0f};
      multiply3(m, r, out->matrix);
      out->hasMatrix = true;
      break;
    }
    case kTransformRotateZYX: {
      float sx, cx, sy, cy, sz, cz;
      sinCos(node.angleX, &sx, &cx);
      sinCos(node.angleY, &sy, &cy);
      sinCos(node.angleZ, &sz, &cz);
      const float r[9] = {cz * cy,
                          sz * cy,
                          -sy,
                          cz * sy * sx - sz * cx,
                          sz * sy * sx + cz * cx,
                          cy * sx,
                          cz * sy * cx + sz * sx,
                          sz * sy * cx - cz * sx,
                          cy * cx};
      multiply3(m, r, out->matrix);
      out->hasMatrix = true;
      break;
    }
    case kTransformTranslateAligned:
      for (int i = 0; i < 9; ++i) out->matrix[i] = kIdentity[i];
      out->hasMatrix = false;
      break;
    default:  // kTransformTranslate
      for (int i = 0; i < 9; ++i) out->matrix[i] = m[i];
      out->hasMatrix = true;
      break;
  }
  const float k = node.scale;
  if (k != 1.0f) {
    for (int i = 0; i < 9; ++i) out->matrix[i] = out->matrix[i] * k;
    out->hasMatrix = true;
    out->lightScale = (1.0f / k) * parent.lightScale;
  } else {
    out->lightScale = parent.lightScale;
  }
}

void childTransformFrame(const NodeGeometry& node, const SceneNode* owner, TransformFrame* out) {
  for (int i = 0; i < 3; ++i) out->translation[i] = node.position[i];
  out->hasMatrix = node.hasMatrix;
  for (int i = 0; i < 9; ++i) out->matrix[i] = node.matrix[i];
  out->lightScale = node.lightScale;
  out->opacity = node.opacity;
  out->owner = owner;
}

void initViewGeometry(const SceneView& view, ViewGeometry* out) {
  const float reciprocal = 1.0f / view.sampleStep;
  out->perspective = view.projectionDistance != 0.0f;
  out->projectionDistance = view.projectionDistance;
  out->rowScale = gViewport.yScale * reciprocal;
  out->rowCentre = gViewport.screenCentreY * reciprocal;
  out->rowLimit = gViewport.outputHeightFloat * reciprocal;
  out->hasLight = view.light != nullptr;
  const float* l = view.lightDirection;
  if ((view.flags & kViewRotationValid) != 0) {
    const float* m = view.rotation;
    for (int i = 0; i < 3; ++i) out->light[i] = m[i * 3] * l[0] + m[i * 3 + 1] * l[1] + m[i * 3 + 2] * l[2];
  } else {
    for (int i = 0; i < 3; ++i) out->light[i] = l[i];
  }
  if (view.light) {
    out->lightColour[0] = view.light->r;
    out->lightColour[1] = view.light->g;
    out->lightColour[2] = view.light->b;
  } else {
    out->lightColour[0] = out->lightColour[1] = out->lightColour[2] = 1.0f;
  }
}

const float* buildMaterialTable(const Shape& shape, float opacity, int32_t* count) {
  *count = 0;
  const MaterialList* list = shape.materials;
  if (!list || list->materialCount <= 0) return nullptr;
  const int32_t n = list->materialCount;
  auto* table = static_cast<float*>(allocScratch(static_cast<size_t>(n) * 4 * sizeof(float)));
  if (!table) return nullptr;
  const bool additive = (shape.shapeFlags & kShapeAdditive) != 0;
  for (int32_t i = 0; i < n; ++i) {
    float* e = table + 4 * i;
    const Material* m = list->entry(i);
    if (!m) {
      for (int c = 0; c < 4; ++c) e[c] = kInvisible[c];
      continue;
    }
    const float a = (1.0f - m->transparency) * opacity;
    e[0] = additive ? 1.0f : 1.0f - a;
    e[1] = m->r * a;
    e[2] = m->g * a;
    e[3] = m->b * a;
  }
  *count = n;
  return table;
}

const float* materialEntry(const ShapeContext& shape, int32_t index) {
  if (index < 0 || index >= shape.materialCount) return kInvisible;
  return shape.materials + 4 * index;
}

void transformPoint(const NodeGeometry& node, float x, float y, float z, float out[3]) {
  const float* p = node.position;
  if (!node.hasMatrix) {
    out[0] = x + p[0];
    out[1] = y + p[1];
    out[2] = z + p[2];
    return;
  }
  const float* m = node.matrix;
  out[0] = m[0] * x + m[3] * y + m[6] * z + p[0];
  out[1] = m[1] * x + m[4] * y + m[7] * z + p[1];
  out[2] = m[2] * x + m[5] * y + m[8] * z + p[2];
}

void transformNormal(const NodeGeometry& node, float x, float y, float z, float out[3]) {
  if (!node.hasMatrix) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return;
  }
  const float* m = node.matrix;
  out[0] = m[0] * x + m[3] * y + m[6] * z;
  out[1] = m[1] * x + m[4] * y + m[7] * z;
  out[2] = m[2] * x + m[5] * y + m[8] * z;
}

void lightFactor(const ViewGeometry& view, const NodeGeometry& node, const float normal[3], float out[3]) {
  float d = normal[0] * view.light[0] + normal[1] * view.light[1] + normal[2] * view.light[2];
  if (d < 0.0f) d = 0.0f;
  const float intensity = node.lightScale * d * 0.893f + 0.5f;
  for (int i = 0; i < 3; ++i) out[i] = view.lightColour[i] * intensity;
}

void rowOf(const ViewGeometry& view, float y, int32_t* row, float* rowOffset) {
  if (y < 0.0f) {
    *row = 0;
    *rowOffset = -y;
  } else if (!(y < view.bandLimit)) {  // below the last sample row, or not a number
    *row = view.bandCount;
    *rowOffset = 0.0f;
  } else {
    const int32_t whole = static_cast<int32_t>(y);  // 0 <= y < bandCount: in range
    const float fraction = y - static_cast<float>(whole);
    if (fraction > 0.0f) {
      *row = whole + 1;
      *rowOffset = 1.0f - fraction;
    } else {
      *row = whole;
      *rowOffset = 0.0f;
    }
  }
}

bool projectPoint(const ViewGeometry& view, const float point[3], ScreenVertex* v) {
  float x = point[0], y = point[1], depth = point[2];
  if (view.perspective) {
    if (point[2] <= 0.0f) return false;
    const float q = (1.0f / point[2]) * view.projectionDistance;
    x = x * q;
    y = y * q;
    depth = q;
  }
  v->x = x * gViewport.xScale + gViewport.screenCentreX;
  v->y = y * view.rowScale + view.rowCentre;
  v->depth = depth;
  rowOf(view, v->y, &v->row, &v->rowOffset);
  v->startEdges = nullptr;
  v->endEdges = nullptr;
  v->unionLink = nullptr;
  return true;
}

uint32_t outcodeOf(const ViewGeometry& view, const ScreenVertex& v) {
  uint32_t code = 0;
  if (v.x < 0.0f)
    code = 1;
  else if (v.x >= gViewport.outputWidthX)
    code = 0x10;
  if (v.y < 0.0f)
    code |= 0x100;
  else if (v.y >= view.rowLimit)
    code |= 0x1000;
  return code;
}

bool pushBandEvent(RenderLayer* layer, int32_t row, RasterEdge* startEdges, RasterEdge* endEdges) {
  if (row < 0 || row >= layer->bandCount) return true;  // no sample row there: nothing to record
  auto* event = allocRenderRecord<BandEvent>();
  if (!event) return false;
  event->next = layer->bandEvents[row];
  event->startEdges = startEdges;
  event->endEdges = endEdges;
  layer->bandEvents[row] = event;
  return true;
}

}  // namespace mb
