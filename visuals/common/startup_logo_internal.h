// The instance record and the operations of the class in startup_logo.h, for its own file and
// its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/glyph_animation.h"

namespace mb {

// Two runs of a six-letter name: 38 elements a run and 2 per letter of the name.
constexpr int32_t kStartupLogoElements = 100;

// The instance record. The glyphs are opaque white; the glow dot and the bar share one material
// list, light blue fading to transparent.
struct StartupLogo : GlyphClass {
  Shape* glowShape;       // behind a logotype glyph while it flashes and settles
  Shape* separatorShape;  // the bar between the logotype and the name
};

// The operations of the class.
bool startupLogoCreate(StartupLogo* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void startupLogoDestroy(StartupLogo* self);
void startupLogoStep(StartupLogo* self);
void startupLogoPrepareFrame(StartupLogo* self);
void startupLogoDraw(StartupLogo* self, int32_t variant, float scale, float level);
void startupLogoSetMode(StartupLogo* self, int32_t mode);

// What a run spells: the logotype's glyphs in order (a null one is left out, with no gap and no
// delay) and the name below it, whose letters a-z come from the italic row of the built-in
// outline library (any other character is left out).
struct LogoText {
  int32_t logotypeCount;
  const OutlineGeometry* (*logotypeGlyph)(int32_t index);
  const char* name;
};
// The built-in logotype and the build's edition name: what setMode 0 builds.
LogoText builtInLogoText();
// Builds a new run of text at the head of the list (the previous run is not asked to leave).
void buildLogoRun(StartupLogo* self, const LogoText& text);

}  // namespace mb
