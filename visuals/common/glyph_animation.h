// Texts of glyph outlines that come in, stay and go: what the song-information styles and the
// start-up logo share.
//
// Every text such a class shows is one entry: a root scene node, one group node per line and one
// node per glyph, all taken from the shared element pool under the class's quota, with a list of
// records that hold those nodes. A new entry asks the previous one to leave, so an outgoing and an
// incoming text can be on screen together; an entry that has faded out is freed at once.
//
// Two families of classes use entries:
// - animated classes (the logo, song-info styles 1, 2, 4-7): every glyph has a GlyphAnimator.
//   Title glyphs come in one after another, flash, settle and hold; the other lines fade in. The
//   entry fades as a whole only while it leaves. The first title glyph is the entry's reference:
//   once it has settled, a leave request sends the holding title glyphs off in the order they
//   came, 6 ticks apart.
// - fading classes (song-info styles 0, 3, 8): the entry fades in and out as one block, and
//   GlyphHolder records hold its glyphs.
//
// A class's instance record derives from GlyphClass and its operations are built from the pieces
// below (song_info_style2.cpp is a whole example):
//   struct MyStyle : GlyphClass {};
//   bool buildGlyph(GlyphClass* c, const GlyphPlace& place);  // one glyph's records and nodes
//   constexpr SongEntryLook kLook = animatedSongLook(buildGlyph);
//   create        createGlyphClass(s, context, quotas, infoColour(context))
//   setMode       setGlyphClassMode(s, mode, {-0.0125f, -0.00625f}, build), build = buildSongEntry(c, kLook)
//   step          stepAnimatedEntries(s, {flashRate, settleRate})
//   prepareFrame  prepareAnimatedEntries(s, kSongInfoBaseOpacity, move), move placing a title glyph
//   draw          drawGlyphClass(s, kSongInfoSampleStep, level)
//   destroy       destroyGlyphClass(s)
// A class whose lines are not the song's (the logo) builds its entries from startGlyphEntry,
// startMarkedLine, takeGlyphAnimator, addGlyphNode, addSharedShapeNode and placeGlyphLine; one
// with states of its own (style 4) steps from stepEntryLevel, countGlyphTick and finishSettle.
#pragma once

#include <algorithm>
#include <climits>

#include "base/alloc_tree.h"
#include "base/types.h"
#include "render/scene.h"

namespace mb {

struct ElementQuota;
struct EngineContext;
struct OutlineGeometry;

// ---- Records ----------------------------------------------------------------------------------

// Animator states. Style 4 runs its own numbering; these are everybody else's.
enum GlyphState : int32_t {
  kGlyphTitleMarker = 0,  // a marker: holds the first line's group node; never advanced
  kGlyphEntering = 1,     // after `delay` ticks
  kGlyphFlash = 2,
  kGlyphSettle = 3,
  kGlyphHold = 4,  // until `count` reaches the entry's exitCount
  kGlyphExit = 5,
  kGlyphLineMarker = 6,  // a marker of another line
  kGlyphLineFadeIn = 7,  // a glyph of another line, after `delay` ticks
  kGlyphLineShown = 8,
  kGlyphGone = 9,  // drawn at opacity 0
};

// One glyph of an animated entry (or, as a marker, one line's group node).
struct GlyphAnimator {
  GlyphAnimator* next;  // first: it is the pool element's link word
  SceneNode* node;      // the glyph node (a marker's: the group node); null when no element was left
  Shape shape;          // the shape the glyph node points at
  SceneNode* glowNode;  // the glow dot of a title glyph in the classes that have one, or null
  int32_t state;        // GlyphState
  int32_t count;        // ticks counted since `delay` ran out
  int32_t delay;        // ticks still to wait
  float t;              // progress 0..1 within the state
  float rate;           // added to t per tick
  union {
    float start;  // start of the entrance motion: an x position or a depth
    BinaryAngle startAngle;
  };
  union {
    float travel;  // from start to the rest position
    BinaryAngle travelAngle;
  };
};

// One glyph (or one line's group node) of a fading entry.
struct GlyphHolder {
  GlyphHolder* next;  // first: the pool element's link word
  SceneNode* node;    // the glyph node, or the group node; null when no element was left
  Shape shape;        // a glyph node's shape (not set for a group)
  float startX;       // style 3: the glyph's rest x
  float spread;       // style 3: the copy's side, -1..1
};

// exitCount values: no leave request yet; a request waiting for the reference glyph to settle.
constexpr int32_t kNoExit = INT32_MAX;
constexpr int32_t kExitPending = INT32_MAX - 1;

enum EntryState : int32_t {
  kEntryShown = 0,  // a fading entry: entering, then fully in
  kEntryLeaving = 1,
};

// One text on screen. Animated classes fill `animators` and `reference`, fading classes `holders`.
struct SongInfoEntry {
  SongInfoEntry* next;       // first: the pool element's link word
  SongInfoEntry** backLink;  // the link that points at this entry
  AllocNode* container;      // the glyph outlines of its song; null in a logo run
  SceneNode* root;           // child of the class's view; null when no element was left for it
  GlyphAnimator* animators;  // last created first
  GlyphHolder* holders;      // last created first
  GlyphAnimator* reference;  // the first title glyph's animator; null when the title has none
  int32_t state;             // EntryState
  int32_t exitCount;         // the reference's count at which holding glyphs start to leave
  float level;               // the entry's fade, 0..1
  float rate;                // added to level per tick while leaving (fading: also entering)
};

// A run of the start-up logo: an animated entry without a container (its outlines are built in).
using LogoEntry = SongInfoEntry;

// Bytes of one pool element of every class of the family: the largest record or a scene node.
constexpr int32_t kGlyphElementSize = static_cast<int32_t>(
    std::max({sizeof(GlyphAnimator), sizeof(GlyphHolder), sizeof(SongInfoEntry), sizeof(SceneNode)}));

// ---- The class --------------------------------------------------------------------------------

// The start of the instance record of every class of the family.
struct GlyphClass {
  EngineContext* context;
  ElementQuota* quota;
  AllocNode* container;          // the view, material lists and shared shapes
  SongInfoEntry* entries;        // newest first
  SceneView* view;               // orthographic and unlit unless the class sets a camera
  MaterialList* glyphMaterials;  // one entry: the glyph colour
};

// The colour set of the song information, "Info Color", and its glyph colour: shade 0, variant 0.
constexpr int32_t kInfoColourSet = 3;
Material* infoColour(EngineContext* context);

// Create: stores context and quota, starts an empty list, and makes the container with the view
// and the glyph material list of glyphColour. False, with nothing kept, when memory is short.
bool createGlyphClass(GlyphClass* c, EngineContext* context, ElementQuota* quota, Material* glyphColour);
// Destroy: frees every entry, then the container.
void destroyGlyphClass(GlyphClass* c);
// Draw: the view at the sample step, faded to the layer's level.
void drawGlyphClass(GlyphClass* c, float sampleStep, float level);

// The leave rates of a class: for the entry that a new one replaces (setMode 0), and for the
// entry that setMode 1 dismisses.
struct LeaveRates {
  float replaced;
  float dismissed;
};

// setMode: 0 asks the newest entry to leave and then builds a new one with build; 1 asks it to
// leave; 2 frees every entry at once.
void setGlyphClassMode(GlyphClass* c, int32_t mode, LeaveRates rates, void (*build)(GlyphClass* c));

// The newest entry, if any, starts to leave at rate. In animated entries with a reference the
// holding title glyphs leave from the reference's current count, or, while the reference has not
// settled yet, as soon as it has (kExitPending).
void askNewestEntryToLeave(GlyphClass* c, float rate);
// Returns every node, the root, the records and the entry to the quota and frees the entry's
// container with the glyph outlines of its song.
void freeGlyphEntry(GlyphClass* c, SongInfoEntry* entry);
void clearGlyphEntries(GlyphClass* c);

// ---- Building an entry ------------------------------------------------------------------------
// Every step takes its pool elements in a fixed order; when one is missing the build stops there
// and keeps what it has built, which is shown, leaves and is freed like a whole entry.

struct EntryStart {
  bool withContainer;  // song information: an entry container for the song's glyph outlines
  int32_t rootKind;    // TransformKind
  float rootScale;
  float level;  // animated 1, fading 0
  float rate;   // animated 0, fading the entrance rate
};

// The entry, linked at the head of the list, and its root, at the head of the view's roots. Null
// when building stops: no element for the entry or its root, or no container for the outlines
// (the entry is then kept empty and builds nothing).
SongInfoEntry* startGlyphEntry(GlyphClass* c, const EntryStart& start);
// A line's group node, child of the root, with the record that holds it: in an animated entry a
// marker of markerState, in a fading entry a group holder. Null when an element is missing.
SceneNode* startMarkedLine(GlyphClass* c, SongInfoEntry* entry, int32_t markerState, int32_t groupKind);
SceneNode* startHeldLine(GlyphClass* c, SongInfoEntry* entry, int32_t groupKind);
// A line's group at height y and scale, centred: x = -width * 0.5 * scale. A line cut short is
// placed too.
void placeGlyphLine(SceneNode* group, float y, float scale, float width);

// Records pushed at the head of the entry's list, every field set (nothing stale from the
// element's last use): an animator in state with delay and rate and everything else 0 or null, or
// an empty holder. Null when the quota is used up.
GlyphAnimator* takeGlyphAnimator(GlyphClass* c, SongInfoEntry* entry, int32_t state, int32_t delay, float rate);
GlyphHolder* takeGlyphHolder(GlyphClass* c, SongInfoEntry* entry);
// A glyph node of TransformKind kind at x, at the head of the group's children, drawing shape
// (the record's own) filled with the outline in the class's glyph materials. Null when the quota
// is used up.
SceneNode* addGlyphNode(GlyphClass* c, SceneNode* group, Shape* shape, uint32_t shapeFlags,
                        const OutlineGeometry* outline, int32_t kind, float x);
// A node of TransformKind 0 at (x, y) in the group drawing one of the class's shared shapes (a
// glow dot, a separator bar). Null when the quota is used up.
SceneNode* addSharedShapeNode(GlyphClass* c, SceneNode* group, Shape* shape, float x, float y);

// ---- The song lines ---------------------------------------------------------------------------

constexpr int32_t kSongLineCount = 3;

struct SongLine {
  float y;
  float scale;
};
// Title, subtitle and album.
inline constexpr SongLine kSongLines[kSongLineCount] = {{-21.3f, 3.1f}, {-24.6f, 1.9f}, {-27.5f, 1.6f}};

// The text of song line 0..2 (null or empty: an empty line).
const char* songLineText(const EngineContext* context, int32_t line);

// One glyph with an outline, as a class builds it.
struct GlyphPlace {
  SongInfoEntry* entry;
  SceneNode* group;
  int32_t line;   // 0 title, 1 subtitle, 2 album
  float advance;  // the running advance: where the glyph's pen starts
  int32_t index;  // glyphs with an outline before it in the line
  const OutlineGeometry* outline;
};
// Builds one glyph's records and nodes; false when the record's element is missing (stop).
using BuildGlyph = bool (*)(GlyphClass* c, const GlyphPlace& place);

// Walks a line's text character by character: a Shift-JIS lead byte and the byte after it are one
// character, any other byte one of its own; a lead byte before the NUL stands alone. Each
// character's outline comes from the song font in the entry's container; a character without one
// builds nothing and takes no room. *advance grows by the advance of every glyph built. False
// when build stopped.
bool walkGlyphLine(GlyphClass* c, SongInfoEntry* entry, SceneNode* group, int32_t line, const char* text,
                   float* advance, BuildGlyph build);

// How a song-information style builds its entries.
struct SongEntryLook {
  EntryStart start = {};
  bool fading = false;                            // lines held by group holders, not markers
  int32_t markerStates[kSongLineCount] = {};      // animated classes
  int32_t groupKinds[kSongLineCount] = {};        // TransformKind
  BinaryAngle groupAnglesX[kSongLineCount] = {};  // for group kind 2
  float titleStart = 0.0f;                        // the title's running advance starts here
  BuildGlyph buildGlyph = nullptr;
};

// setMode 0's build for the current song: the entry and its three lines, each walked and placed.
void buildSongEntry(GlyphClass* c, const SongEntryLook& look);

// The look of an animated style: markers 0, 6, 6 and the entry shown at level 1 from the start.
constexpr SongEntryLook animatedSongLook(BuildGlyph buildGlyph, float titleStart = 0.0f) {
  SongEntryLook look;
  look.start = {.withContainer = true, .rootKind = kTransformTranslate, .rootScale = 1.0f, .level = 1.0f, .rate = 0.0f};
  look.markerStates[0] = kGlyphTitleMarker;
  look.markerStates[1] = look.markerStates[2] = kGlyphLineMarker;
  look.titleStart = titleStart;
  look.buildGlyph = buildGlyph;
  return look;
}
// The look of a fading style: held lines and an entry level rising from 0 by entranceRate.
constexpr SongEntryLook fadingSongLook(int32_t rootKind, float entranceRate, BuildGlyph buildGlyph) {
  SongEntryLook look;
  look.start = {.withContainer = true, .rootKind = rootKind, .rootScale = 1.0f, .level = 0.0f, .rate = entranceRate};
  look.fading = true;
  look.buildGlyph = buildGlyph;
  return look;
}

// Lines 2 and 3 of the animated styles (and the logo's name): an animator in state, waiting
// delay ticks, fading in at rate, with a glyph node of kind 0 at the running advance. False when
// the quota is used up.
bool addFadingLineGlyph(GlyphClass* c, const GlyphPlace& place, int32_t state, int32_t delay, float rate);
// A glyph of a fading entry: a holder and its glyph node of kind 0 at x. The holder, or null when
// the quota is used up.
GlyphHolder* addHeldGlyph(GlyphClass* c, const GlyphPlace& place, uint32_t shapeFlags, float x);
// The glyph of the fading styles that draw each glyph once: one holder, its node additive and
// two-sided at the running advance. False when the quota is used up.
bool addTwoSidedHeldGlyph(GlyphClass* c, const GlyphPlace& place);

// Every song-information style draws at this sample step, and its animated glyphs at this base
// opacity.
constexpr float kSongInfoSampleStep = 0.25f;
constexpr float kSongInfoBaseOpacity = 0.8f;

// ---- Step and prepareFrame ----------------------------------------------------------------------

constexpr float kGlyphExitRate = 0.0125f;

// The flash and settle rates of a class (its exit rate is kGlyphExitRate).
struct GlyphRates {
  float flash;
  float settle;
};

// The entry's own fade for one tick: entering (fading entries) rises by rate to 1.0 and stays
// there; leaving falls by rate and the entry is freed when it reaches 0. False when it was freed.
bool stepEntryLevel(GlyphClass* c, SongInfoEntry* entry);
// The tick count of an animator: its delay runs out first, then count grows.
void countGlyphTick(GlyphAnimator* a);
// The end of the settle: holds, or, for the reference while a leave request is pending, starts to
// leave at once and fixes the count from which the other title glyphs follow.
void finishSettle(SongInfoEntry* entry, GlyphAnimator* a, float exitRate);
// One tick of an animator through the states of GlyphState.
void stepGlyphAnimator(SongInfoEntry* entry, GlyphAnimator* a, const GlyphRates& rates);
// One tick of every entry (newest first): its level, and, unless it was freed, its animators.
void stepAnimatedEntries(GlyphClass* c, const GlyphRates& rates);
void stepFadingEntries(GlyphClass* c);

// The opacity law for a glyph of base opacity b, and for its glow dot. States that hold no glyph
// (markers) keep the current value.
float glyphOpacity(int32_t state, float t, float base, float current);
float glowOpacity(int32_t state, float t, float current);
// The slide of an entrance and exit from start by travel: an ease-out to the rest position, the
// rest position while flashing, settling and holding, and on by one more travel easing in.
float glyphSlide(const GlyphAnimator& a);

// For every entry with a root: the root's opacity is the entry's level; then every animator's
// glyph and glow opacity by the law, and move (when given) for every title glyph animator with a
// node in states 1 to 5.
void prepareAnimatedEntries(GlyphClass* c, float base, void (*move)(GlyphAnimator* a));

}  // namespace mb
