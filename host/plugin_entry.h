// The library's face to the player before any visualizer exists: the work of the exported entry
// point, which each plug-in library's edition unit calls with its edition index.
#pragma once

#include <cstdint>

namespace mb {

// 'init': registers the visualizer for the edition and returns the player's answer; 'clr ':
// engine clean-up, 0; any other code -4.
int32_t pluginMain(uint32_t code, void* record, int32_t edition);

}  // namespace mb
