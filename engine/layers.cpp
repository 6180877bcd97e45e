#include "engine/layers.h"

#include "engine/context.h"
#include "engine/visual_class.h"

namespace mb {

namespace {

void sendMode(ClassEntry* entry, int32_t mode) {
  if (mode != kNoMode) classSetMode(entry, mode);
}

// Copies a layer's content (not its partner or request) into another layer.
void copyContent(DisplayLayer* to, const DisplayLayer& from) {
  to->state = from.state;
  to->level = from.level;
  to->countdown = from.countdown;
  to->levelStep = from.levelStep;
  to->entry = from.entry;
  to->variant = from.variant;
  to->fadeIn = from.fadeIn;
  to->hold = from.hold;
  to->fadeOut = from.fadeOut;
  to->fadeInMode = from.fadeInMode;
  to->shownMode = from.shownMode;
  to->fadeOutMode = from.fadeOutMode;
  to->goneMode = from.goneMode;
}

void takeRequest(DisplayLayer* layer) {
  const LayerRequest& r = layer->request;
  layer->state = LayerState::Waiting;
  layer->level = 0.0f;
  layer->countdown = r.delay;
  layer->levelStep = 0.0f;
  layer->entry = r.entry;
  layer->variant = r.variant;
  layer->fadeIn = r.fadeIn;
  layer->hold = r.hold;
  layer->fadeOut = r.fadeOut;
  layer->fadeInMode = r.fadeInMode;
  layer->shownMode = r.shownMode;
  layer->fadeOutMode = r.fadeOutMode;
  layer->goneMode = r.goneMode;
  layer->request.entry = nullptr;
}

void runStateMachine(DisplayLayer* layer) {
  if (layer->state == LayerState::Waiting && layer->countdown <= 0) {
    layer->state = LayerState::FadingIn;
    if (layer->entry) layer->entry->users += 1;
    sendMode(layer->entry, layer->fadeInMode);
    layer->countdown = layer->fadeIn;
    // With no fade-in the next check makes the layer Shown at once.
    layer->levelStep = layer->fadeIn != 0 ? 1.0f / static_cast<float>(layer->fadeIn) : 0.0f;
  }
  if (layer->state == LayerState::FadingIn && layer->countdown <= 0) {
    layer->state = LayerState::Shown;
    sendMode(layer->entry, layer->shownMode);
    layer->countdown = 0;
    layer->level = 1.0f;
    layer->levelStep = 0.0f;
  }
  if (layer->state == LayerState::FadeOutRequested) {
    layer->state = LayerState::Holding;
    layer->countdown = layer->hold;
    layer->levelStep = 0.0f;
  }
  if (layer->state == LayerState::Holding && layer->countdown <= 0) {
    layer->state = LayerState::FadingOut;
    sendMode(layer->entry, layer->fadeOutMode);
    if (layer->fadeOut != 0) {
      // From wherever the fade-in had got to, at the full fade-out rate.
      layer->levelStep = -1.0f / static_cast<float>(layer->fadeOut);
      layer->countdown = static_cast<int32_t>(layer->level * static_cast<float>(layer->fadeOut));
    }
  }
  if (layer->state == LayerState::FadingOut && layer->countdown <= 0) {
    layer->state = LayerState::Idle;
    sendMode(layer->entry, layer->goneMode);
    if (layer->entry) layer->entry->users -= 1;
    layer->entry = nullptr;
  }
}

}  // namespace

void queueLayerRequest(DisplayLayer* layer, const LayerRequest& request) {
  if (layer->entry == request.entry && layer->variant == request.variant) return;
  layer->request = request;
}

void sendLayerMode(DisplayLayer* layer, int32_t value) {
  ClassEntry* target = layer->request.entry ? layer->request.entry : layer->entry;
  classSetMode(target, value);
}

void countLayers(EngineContext* context) {
  for (DisplayLayer& layer : context->layers) {
    if (layer.state != LayerState::Idle) {
      layer.countdown -= 1;
      layer.level += layer.levelStep;
    }
    if (layer.partner && layer.partner->state == LayerState::Shown) {
      layer.partner->state = LayerState::FadeOutRequested;
    }
  }
}

void promoteLayerRequests(EngineContext* context) {
  for (DisplayLayer& layer : context->layers) {
    if (!layer.request.entry) continue;
    if (DisplayLayer* partner = layer.partner) {
      if (partner->state != LayerState::Idle) continue;  // the partner is still fading out
      copyContent(partner, layer);
    }
    takeRequest(&layer);
  }
}

void runLayerStateMachines(EngineContext* context) {
  for (DisplayLayer& layer : context->layers) runStateMachine(&layer);
}

}  // namespace mb
