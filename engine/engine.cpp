#include "engine/engine.h"

#include <initializer_list>

#include "base/math_tables.h"
#include "base/profile_marks.h"
#include "base/text.h"
#include "engine/clock_rebase.h"
#include "engine/colours.h"
#include "engine/host_services.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "engine/tick.h"
#include "render/arena.h"
#include "render/renderer.h"

namespace mb {

namespace {

constexpr int32_t kMajorVersion = 3;
constexpr int32_t kMinorVersion = 0;

// The edition visual's first fade-in, and its fade-out when a new viewpoint replaces it.
constexpr int32_t kEditionVisualFadeIn = 79;
constexpr int32_t kEditionVisualFadeOut = 119;
// With the logo at start the edition visual and the first song information wait for it.
constexpr int32_t kEditionVisualDelayWithLogo = 119;
constexpr int32_t kSongInfoDelayWithLogo = 200;
constexpr int32_t kSongInfoDelayWithoutLogo = 40;

static_assert(kMaxColourScheme == kColourSchemeCount - 1, "the stored scheme indexes the scheme table");

// The edition visual's effect and viewpoint ranges; 0 while no edition visual is registered.
int32_t editionMaxMode() {
  const VisualClass* visual = classRegistry[kEditionVisualClass];
  return visual ? visual->maxMode : 0;
}

int32_t editionMaxDrawVariant() {
  const VisualClass* visual = classRegistry[kEditionVisualClass];
  return visual ? visual->maxDrawVariant : 0;
}

// The layers' partners, the overlay text and the requests that start the picture.
void startLayers(EngineContext* context) {
  DisplayLayer* layers = context->layers;
  layers[kBackgroundLayer].partner = &layers[kOutgoingBackgroundLayer];
  layers[kEditionLayer].partner = &layers[kOutgoingEditionLayer];
  layers[kSongInfoLayer].partner = &layers[kOutgoingSongInfoLayer];

  OsdTextRecord* osd = &context->osdText;
  osd->inputTarget = 0;
  osd->digitCount = 0;
  osd->typedNumber = 0;
  osd->debugMode = 0;
  osd->highlight = kNoHighlight;
  setOsdRange(osd, 0, kMaxBackground);
  setOsdRange(osd, 1, kMaxColourScheme);
  setOsdRange(osd, 2, editionMaxMode());
  setOsdRange(osd, 3, editionMaxDrawVariant());
  setOsdRange(osd, 4, kMaxInfoStyle);

  ClassEntry* classes = context->classes;
  queueLayerRequest(&layers[kEditionLayer],
                    {&classes[kEditionVisualClass], 0, context->editionVisualDelay, kEditionVisualFadeIn, 0,
                     kEditionVisualFadeOut, kNoMode, kNoMode, kNoMode, kNoMode});
  queueLayerRequest(&layers[kSettingsOsdLayer],
                    {&classes[kSettingsOsdClass], 0, 0, 0, 0, 0, kNoMode, kNoMode, kNoMode, kNoMode});
  queueLayerRequest(&layers[kHelpLayer],
                    {&classes[kHelpPanelClass], 0, 0, 0, 0, 0, kNoMode, kNoMode, kNoMode, kNoMode});
}

// The four lines of the profiling overlay; each keeps its digits until the next overlay.
constexpr int32_t kOverlayLineCount = 4;
constexpr int32_t kOverlayLineLength = 17;
constexpr int32_t kOverlayDigitsAt = 8;  // behind "cycle : "
char gOverlayLines[kOverlayLineCount][kOverlayLineLength + 1] = {"cycle : ?????????", "stack : ?????????",
                                                                 "image : ?????????", "frame : ?????????"};

bool drawsProfilingOverlay(int32_t debugMode) {
  return debugMode == 1 || debugMode == 3 || debugMode == 4 || debugMode == 5;
}

// Last tick, prepare and draw, composition, and the whole frame since the previous overlay. A
// span too long for the wrapping 32-bit difference (the overlay was off for over 35 minutes)
// comes out negative and shows as 0.
void drawProfilingOverlay() {
  const int32_t values[kOverlayLineCount] = {
      getProfileElapsed(kMarkTickStart, kMarkTickEnd), getProfileElapsed(kMarkDrawStart, kMarkComposeStart),
      getProfileElapsed(kMarkComposeStart, kMarkComposeEnd), getProfileElapsed(kMarkOverlay, kMarkComposeEnd)};
  setProfileMark(kMarkOverlay);
  for (int i = 0; i < kOverlayLineCount; ++i) {
    formatDecimal(values[i] < 0 ? 0 : values[i], gOverlayLines[i] + kOverlayDigitsAt,
                  kOverlayLineLength - kOverlayDigitsAt);
  }
  hostServices().setDebugTextColour(50, 230, 230);
  for (int i = 0; i < kOverlayLineCount; ++i) hostServices().drawDebugLine(i + 1, gOverlayLines[i], kOverlayLineLength);
}

bool buildContext(EngineContext* context, PreferenceRecord* record, float now, int32_t seed) {
  const int32_t edition = editionIndex();
  context->preferences = record;
  context->editionSlot = editionSettings(record, edition);
  context->changed = initPreferenceDefaults(record) ? 1 : 0;
  context->changedFields = context->changed ? kAllSlotFields : 0;
  // A loaded slot may hold anything: values out of range take the edition's defaults, and the
  // mended fields are saved at the next save point.
  const EditionSettings loaded = *context->editionSlot;
  if (validateEditionSettings(context->editionSlot, edition, editionMaxMode(), editionMaxDrawVariant())) {
    context->changed = 1;
    context->changedFields |= differingFields(loaded, *context->editionSlot);
  }

  context->tickLength = kTickLength;
  context->startTime = now;
  context->simTime = now + kTickLength;
  context->tickCount = 0;
  context->renderedTick = 0;
  context->seed = seed;
  context->width = 0;
  context->height = 0;

  context->allocRoot = allocNodeCreate();
  if (!context->allocRoot) return false;

  initSpectrumBands(&context->bands);
  context->levels = AudioLevelTable{};
  // The default face; null when the frame buffer has no font device context.
  context->songFont = hostServices().createSongFont(context->allocRoot, nullptr);

  context->osdStamp = context->inputStamp = context->highlightStamp = 0.0f;
  context->helpStamp = context->songInfoStamp = context->logoStamp = 0.0f;
  for (float& stamp : context->policyStamps) stamp = context->simTime;
  context->ignoreNextSongInfo = 1;

  const bool logoAtStart = getShowLogoAtStart(context) != 0;
  context->editionVisualDelay = logoAtStart ? kEditionVisualDelayWithLogo : 0;
  context->songInfoDelay = logoAtStart ? kSongInfoDelayWithLogo : kSongInfoDelayWithoutLogo;

  initMathTables(seed);
  buildFreeList(&context->poolHead, enginePoolStorage(context), static_cast<size_t>(poolTotals.poolElementSize),
                poolTotals.poolElementCount);
  initRenderer(engineRenderArena(context), kRenderArenaSize);
  clearColourAnimators(context->colourAnimators);

  if (!createClassInstances(context)) return false;
  startLayers(context);

  const EditionSettings* slot = context->editionSlot;
  context->currentColourScheme = slot->colourScheme;
  context->currentBackground = slot->background;
  context->currentEffect = slot->effect;
  context->currentViewpoint = slot->viewpoint;
  context->currentInfoStyle = slot->infoStyle;

  if (logoAtStart) showLogo(context);
  applyColourScheme(context);
  applyBackground(context);
  applyEffect(context);
  applyViewpoint(context);
  applySongFont(context);
  applySongInfoStyle(context);
  return true;
}

void fillSizes(EngineSizes* sizes) {
  sizes->preferenceSize = static_cast<int32_t>(sizeof(PreferenceRecord));
  sizes->contextSize =
      static_cast<int32_t>(sizeof(EngineContext) + static_cast<size_t>(poolTotals.poolBytes) + kRenderArenaSize);
}

void fillIdentity(PluginIdentity* identity) {
  static char name[64];
  textCopy(name, sizeof name, "Mirabelune Visualizer - ");
  textAppend(name, sizeof name, editionName());
  textAppend(name, sizeof name, " -");
  identity->name = name;
  identity->majorVersion = kMajorVersion;
  identity->minorVersion = kMinorVersion;
}

// An armed stamp moves with the clock. One that lands on 0 was taken at least 1024 s before the
// simulation time, so it is due for every timer; it stays armed, further back.
void rebaseStamp(float* stamp, float shift) {
  if (*stamp == 0.0f) return;
  *stamp -= shift;
  if (*stamp == 0.0f) *stamp = -shift;
}

}  // namespace

unsigned char* engineRenderArena(EngineContext* context) {
  return enginePoolStorage(context) + static_cast<size_t>(poolTotals.poolBytes);
}

bool engineInit(EngineContext* context, PreferenceRecord* record, float now, int32_t seed) {
  if (!context) return false;
  zeroBytes(context, sizeof(EngineContext));
  if (!record) return false;
  if (buildContext(context, record, now, seed)) return true;
  engineFree(context);
  return false;
}

void engineFree(EngineContext* context) {
  if (!context) return;
  if (context->songFont) hostServices().destroySongFont(context->songFont);
  destroyClassInstances(context);
  if (context->allocRoot) allocNodeFree(context->allocRoot);
  zeroBytes(context, sizeof(EngineContext));
}

void engineResize(EngineContext* context, float now, int32_t width, int32_t height) {
  if (!engineIsLive(context)) return;
  advanceTicks(context, now);
  context->width = width;
  context->height = height;
  // A window without area keeps the old viewport; frames wait for a usable size.
  if (width < 1 || height < 1) return;
  setViewportForPicture(width, height);
}

void engineIdle(EngineContext* context, float now) {
  if (!engineIsLive(context)) return;
  advanceTicks(context, now);
}

void engineRender(EngineContext* context, float now) {
  if (!engineIsLive(context) || context->tickCount == context->renderedTick) return;
  advanceTicks(context, now);
  if (context->width < 1 || context->height < 1) {
    context->renderedTick = context->tickCount;  // no picture to draw into: the frame is skipped
    return;
  }
  setProfileMark(kMarkDrawStart);
  for (ClassEntry& entry : context->classes) {
    if (entry.users != 0) classPrepareFrame(&entry);
  }
  beginRenderFrame();
  for (DisplayLayer& layer : context->layers) {
    if (layerIsDrawn(layer.state)) classDraw(layer.entry, layer.variant, layer.level);
  }
  setProfileMark(kMarkComposeStart);
  composeFrame();
  setProfileMark(kMarkComposeEnd);
  context->renderedTick = context->tickCount;
  if (drawsProfilingOverlay(context->osdText.debugMode)) drawProfilingOverlay();
}

float engineRebaseClock(EngineContext* context) {
  if (!engineIsLive(context)) return 0.0f;
  const float shift = clockRebaseShift(context->simTime);
  if (shift == 0.0f) return 0.0f;
  context->simTime -= shift;
  context->startTime -= shift;
  for (float* stamp : {&context->osdStamp, &context->inputStamp, &context->highlightStamp, &context->songInfoStamp,
                       &context->helpStamp, &context->logoStamp}) {
    rebaseStamp(stamp, shift);
  }
  for (float& stamp : context->policyStamps) rebaseStamp(&stamp, shift);
  return shift;
}

void engineCommand(EngineContext* context, float now, int32_t command, void* record) {
  const bool live = engineIsLive(context);
  if (live) advanceTicks(context, now);
  if (!record) return;
  switch (command) {
    case kCommandSongInfo:
      if (live) takeSongInfo(context, static_cast<const SongInfo*>(record));
      break;
    case kCommandSpectrum:
      if (live) foldSpectrumFrame(context->bands, &context->levels, static_cast<SpectrumFrame*>(record));
      break;
    case kCommandSizes:
      fillSizes(static_cast<EngineSizes*>(record));
      break;
    case kCommandIdentity:
      fillIdentity(static_cast<PluginIdentity*>(record));
      break;
    case kCommandChangedFlag:
      if (live) {
        *static_cast<uint8_t*>(record) = context->changed;
        context->changed = 0;
      }
      break;
    default:
      break;
  }
}

void engineCleanup() {}

}  // namespace mb
