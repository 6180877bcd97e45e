#include "visuals/common/camera_song_info.h"

#include "base/math_tables.h"
#include "render/scene.h"

namespace mb {

namespace {

constexpr float kCameraZ = -1000.0f;
constexpr float kProjectionDistance = 100.0f;

constexpr uint32_t kTitleFlags = kShapeAdditive | kShapeTwoSided | kShapeFilledOutline;
constexpr float kEntranceRate = 1.0f / 60.0f;
constexpr int32_t kGlyphDelay = 6;  // ticks between one title glyph and the next
constexpr int32_t kLineDelay = 60;
constexpr float kLineRate = 0.0125f;
constexpr float kTumblePerDepth = -0.025f;  // turns per line unit of depth
constexpr float kGrowthPerDepth = 0.1f;     // of the size per line unit of depth

}  // namespace

bool createPerspectiveGlyphClass(GlyphClass* c, EngineContext* context, ElementQuota* quota) {
  if (!createGlyphClass(c, context, quota, infoColour(context))) return false;
  setViewCamera(c->view, 0.0f, 0.0f, kCameraZ);
  c->view->projectionDistance = kProjectionDistance;
  return true;
}

bool addFlyingGlyph(GlyphClass* c, const GlyphPlace& place, const GlyphFlight& flight) {
  if (place.line != 0) return addFadingLineGlyph(c, place, kGlyphLineFadeIn, kLineDelay, kLineRate);
  GlyphAnimator* a = takeGlyphAnimator(c, place.entry, kGlyphEntering, kGlyphDelay * place.index, kEntranceRate);
  if (!a) return false;
  a->start = flight.start;
  a->travel = -flight.start;
  if (!place.entry->reference) place.entry->reference = a;
  a->node = addGlyphNode(c, place.group, &a->shape, kTitleFlags, place.outline, kTransformRotateZYX, place.advance);
  return true;
}

void flyGlyph(GlyphAnimator* a, const GlyphFlight& flight) {
  SceneNode* node = a->node;
  const float z = glyphSlide(*a);
  if (a->state == kGlyphEntering) {
    node->z = z;
    node->y = flight.heightPerDepth * z;
    if (flight.tumbles) node->angleX = node->angleZ = turnsToAngleWrapped(kTumblePerDepth * z);
    if (flight.grows) node->scale = 1.0f - kGrowthPerDepth * z;
    return;
  }
  node->z = a->state == kGlyphExit && flight.exitMirrored ? -z : z;
  node->y = 0.0f;
  node->angleX = node->angleZ = 0;
  node->scale = 1.0f;
}

}  // namespace mb
