#include "visuals/common/song_info_style1.h"

#include "base/math_tables.h"
#include "engine/class_adapter.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/outline.h"
#include "visuals/common/song_info_style1_internal.h"

namespace mb {

namespace {

constexpr uint32_t kTitleFlags = kShapeAdditive | kShapeFilledOutline;  // one-sided: hidden while turned away
constexpr float kEntranceRate = 0.01f;
constexpr GlyphRates kRates = {1.0f / 14.0f, 0.02f};
constexpr LeaveRates kLeaveRates = {-0.0125f, -0.00625f};
constexpr int32_t kGlyphDelay = 6;  // ticks between one title glyph and the next
constexpr int32_t kLineDelay = 80;
constexpr float kLineRate = 0.0125f;
constexpr float kGlowY = 0.25f;

bool buildGlyph(GlyphClass* c, const GlyphPlace& place) {
  if (place.line != 0) return addFadingLineGlyph(c, place, kGlyphLineFadeIn, kLineDelay, kLineRate);
  GlyphAnimator* a = takeGlyphAnimator(c, place.entry, kGlyphEntering, kGlyphDelay * place.index, kEntranceRate);
  if (!a) return false;
  a->startAngle = turnsToAngleWrapped(-0.5f);
  a->travelAngle = turnsToAngleWrapped(0.5f);
  if (!place.entry->reference) place.entry->reference = a;
  a->node = addGlyphNode(c, place.group, &a->shape, kTitleFlags, place.outline, kTransformRotateZYX, place.advance);
  a->glowNode = addSharedShapeNode(c, place.group, static_cast<SongInfoStyle1*>(c)->glowShape,
                                   place.advance + place.outline->advance * 0.5f, kGlowY);
  return true;
}

constexpr SongEntryLook kLook = animatedSongLook(buildGlyph);

void build(GlyphClass* c) { buildSongEntry(c, kLook); }

// The glyph turns about its own vertical axis: in from half a turn (facing away) to facing the
// viewer, and out on to half a turn, with an ease-out.
void turnGlyph(GlyphAnimator* a) {
  const float t = a->t;
  switch (a->state) {
    case kGlyphEntering:
      a->node->angleY = turnsToAngleWrapped(-0.5f - 0.5f * (t * t));
      return;
    case kGlyphExit: {
      const float u = 1.0f - t;
      a->node->angleY = turnsToAngleWrapped(-0.5f * (1.0f - u * u));
      return;
    }
    default:
      a->node->angleY = 0;
      return;
  }
}

// A dot of "Info Color" shade 2 whose rim fades out, a little off the glyph's centre.
Shape* buildGlowShape(AllocNode* container, EngineContext* context) {
  Shape* shape = newShape(container);
  MeshGeometry* disc = buildDiscMesh(container, 1.2f, PointCount{12});
  MaterialList* materials = newMaterialList(container, 2);
  if (!shape || !disc || !materials) return nullptr;
  translateMesh(disc, 0.1f, 0.2f, 0.0f);
  materials->entry(0) = animatedMaterial(context, kInfoColourSet, 2, 0);
  materials->entry(1) = const_cast<Material*>(fixedMaterial(0));
  shape->shapeFlags = kShapeAdditive | kShapeSmoothMesh;
  shape->geometry = disc;
  shape->materials = materials;
  return shape;
}

}  // namespace

bool songInfoStyle1Create(SongInfoStyle1* s, EngineContext* context, ElementQuota* quotas, intptr_t) {
  if (!createGlyphClass(s, context, quotas, infoColour(context))) return false;
  s->glowShape = buildGlowShape(s->container, context);
  if (s->glowShape) return true;
  destroyGlyphClass(s);
  return false;
}

void songInfoStyle1Destroy(SongInfoStyle1* s) {
  destroyGlyphClass(s);
  s->glowShape = nullptr;
}

void songInfoStyle1Step(SongInfoStyle1* s) { stepAnimatedEntries(s, kRates); }

void songInfoStyle1PrepareFrame(SongInfoStyle1* s) { prepareAnimatedEntries(s, kSongInfoBaseOpacity, turnGlyph); }

void songInfoStyle1Draw(SongInfoStyle1* s, int32_t, float, float level) {
  drawGlyphClass(s, kSongInfoSampleStep, level);
}

void songInfoStyle1SetMode(SongInfoStyle1* s, int32_t mode) { setGlyphClassMode(s, mode, kLeaveRates, build); }

constexpr ClassOperations<SongInfoStyle1> kOperations = {.create = songInfoStyle1Create,
                                                         .destroy = songInfoStyle1Destroy,
                                                         .step = songInfoStyle1Step,
                                                         .prepareFrame = songInfoStyle1PrepareFrame,
                                                         .draw = songInfoStyle1Draw,
                                                         .setMode = songInfoStyle1SetMode};

const VisualClass* songInfoStyle1Class() {
  static constexpr ElementRequest kRequests[1] = {{kGlyphElementSize, kSongInfoStyle1Elements}};
  static const VisualClass kClass =
      makeVisualClass<SongInfoStyle1, kOperations>({.requests = kRequests, .maxMode = kFreeAll});
  return &kClass;
}

}  // namespace mb
