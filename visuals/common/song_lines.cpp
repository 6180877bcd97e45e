#include "visuals/common/song_lines.h"

#include "base/text.h"
#include "engine/context.h"
#include "engine/host_services.h"
#include "render/outline.h"
#include "render/scene.h"
#include "render/text_lines.h"

namespace mb {

namespace {

bool hasText(const char* text) { return text && text[0] != '\0'; }

}  // namespace

OutlineGeometry* getSongFontGlyph(EngineContext* context, AllocNode* container, const char* text) {
  return outlineOf(hostServices().buildGlyphOutline(container, context->songFont, text));
}

SceneNode* buildTextLine(AllocNode* container, EngineContext* context, const char* text, MaterialList* materials) {
  if (!hasText(text)) return nullptr;
  SceneNode* group = newSceneNode(container);
  if (!group) return nullptr;
  // From the last byte to the first, each node at the head of the list: the children end in text
  // order.
  for (int32_t i = textLength(text) - 1; i >= 0; --i) {
    SceneNode* node = newShapeNode(container, kTransformTranslate);
    if (!node) return nullptr;
    const char character[2] = {text[i], '\0'};
    node->shape->shapeFlags = kShapeFilledOutline;
    node->shape->geometry = getSongFontGlyph(context, container, character);
    node->shape->materials = materials;
    linkNodeAtHead(&group->firstChild, node);
  }
  group->x = -0.5f * layoutAdvance(group->firstChild, 0, 0.0f);
  return group;
}

const char* getSongAlbum(const EngineContext* context) { return context->songAlbum; }

const char* chooseSongTitle(const EngineContext* context) {
  return hasText(context->streamTitle) ? context->streamTitle : context->songName;
}

const char* chooseSongSubtitle(const EngineContext* context) {
  return hasText(context->streamTitle) ? context->songName : context->songArtist;
}

}  // namespace mb
