#include "visuals/class_table.h"

#include "base/text.h"
#include "visuals/common/band_background.h"
#include "visuals/common/flat_background.h"
#include "visuals/common/gradient_background.h"
#include "visuals/common/help_panel.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/rotating_grid_background.h"
#include "visuals/common/settings_osd.h"
#include "visuals/common/song_info_style0.h"
#include "visuals/common/song_info_style1.h"
#include "visuals/common/song_info_style2.h"
#include "visuals/common/song_info_style3.h"
#include "visuals/common/song_info_style4.h"
#include "visuals/common/song_info_style5.h"
#include "visuals/common/song_info_style6.h"
#include "visuals/common/song_info_style7.h"
#include "visuals/common/song_info_style8.h"
#include "visuals/common/startup_logo.h"
#include "visuals/edition/bead_chain_field.h"
#include "visuals/edition/cluster_burst_field.h"
#include "visuals/edition/fireworks_show.h"
#include "visuals/edition/fountain_field.h"
#include "visuals/edition/lamp_pattern_show.h"
#include "visuals/edition/level_history_trails.h"
#include "visuals/edition/ring_burst_field.h"
#include "visuals/edition/ripple_surface.h"

namespace mb {

namespace {

using ClassGetter = const VisualClass* (*)();

// The getters of the common classes by class index; a null getter leaves its index empty.
constexpr ClassGetter kCommonClasses[kClassCount] = {
    flatBackgroundClass,
    bandBackgroundClass,
    gradientBackgroundClass,
    orbitingDiamondsBackgroundClass,
    rotatingGridBackgroundClass,
    orbitingRingsBackgroundClass,
    nullptr,              // 6 the edition visual, below
    songInfoStyle0Class,  // 7
    songInfoStyle1Class,  // 8
    songInfoStyle2Class,  // 9
    songInfoStyle3Class,  // 10
    songInfoStyle4Class,  // 11
    songInfoStyle5Class,  // 12
    songInfoStyle6Class,  // 13
    songInfoStyle7Class,  // 14
    songInfoStyle8Class,  // 15
    settingsOsdClass,
    helpPanelClass,
    nullptr,  // 18 empty
    startupLogoClass,
};

// The signature visual of each edition.
constexpr ClassGetter kEditionVisuals[kEditionCount] = {
    clusterBurstFieldClass,   // 0
    fountainFieldClass,       // 1
    beadChainFieldClass,      // 2
    fireworksShowClass,       // 3
    rippleSurfaceClass,       // 4
    levelHistoryTrailsClass,  // 5
    ringBurstFieldClass,      // 6
    lampPatternShowClass,     // 7
};

}  // namespace

ClassTable editionClassTable(int32_t edition) {
  ClassTable table{};
  for (int32_t i = 0; i < kClassCount; ++i) table[i] = kCommonClasses[i] ? kCommonClasses[i]() : nullptr;
  if (edition >= 0 && edition < kEditionCount) table[kEditionVisualClass] = kEditionVisuals[edition]();
  return table;
}

}  // namespace mb
