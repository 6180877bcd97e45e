#include "engine/settings.h"

#include "engine/context.h"
#include "engine/layers.h"
#include "engine/preferences.h"

namespace mb {

// The apply functions and switchSettings put the selections on screen; until they are built they
// change nothing, so the layers show only what engineInit requests itself.
void applyBackground(EngineContext*) {}
void applyColourScheme(EngineContext* context) {
  writeOsdCode(&context->osdText, context->currentColourScheme, 'T', 3);  // the T code follows B's
  runColourSchemeSelection(context->colourAnimators, context->currentColourScheme);
}
void applyEffect(EngineContext*) {}
void applyViewpoint(EngineContext*) {}
void applySongInfoStyle(EngineContext*) {}
void applySongFont(EngineContext*) {}
void switchSettings(EngineContext*, int32_t) {}

void showLogo(EngineContext* context) {
  DisplayLayer* layer = &context->layers[kLogoLayer];
  if (layer->entry) {
    sendLayerMode(layer, 0);
  } else {
    queueLayerRequest(layer, {&context->classes[kStartupLogoClass], 0, 0, 0, 0, 239, 0, kNoMode, kNoMode, 2});
  }
  context->logoStamp = context->simTime;
}

void sendHelpMode(EngineContext* context, int32_t mode) {
  sendLayerMode(&context->layers[kHelpLayer], mode);
  if (mode == 0) context->helpStamp = context->simTime;
  if (mode == 1) context->helpStamp = 0.0f;
}

void sendOsdMode(EngineContext* context, int32_t mode) {
  sendLayerMode(&context->layers[kSettingsOsdLayer], mode);
  if (mode == 1) context->osdStamp = context->simTime;
  if (mode == 3 || mode == 4) {
    context->inputStamp = context->simTime;
    context->highlightStamp = context->simTime;
  }
}

void takeSongInfo(EngineContext* context, const SongInfo* info) {
  context->songName = info->trackName;
  context->songFileName = info->fileName;
  context->songArtist = info->artist;
  context->songAlbum = info->album;
  context->songGenre = info->genre;
  context->songKind = info->kind;
  context->songComments = info->comments;
  context->streamTitle = info->streamTitle;
  context->streamURL = info->streamURL;
  context->streamMessage = info->streamMessage;
  if (context->ignoreNextSongInfo) {
    // engineInit has already started the song information for the song the host sends next.
    context->ignoreNextSongInfo = 0;
    return;
  }
  const bool empty = !info->trackName[0] && !info->streamTitle[0] && !info->artist[0];
  if (empty) {
    applySongInfoStyle(context);
    return;
  }
  switchSettings(context, kPolicySongChange);
  if (getInfoStylePolicy(context) != kPolicySongChange) applySongInfoStyle(context);
}

}  // namespace mb
