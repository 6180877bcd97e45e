// What the stand-in player is asked to do, from its command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace player {

struct Options {
  std::string plugin;
  std::string renderData;    // file of 1024-byte frames (2 x 512 spectrum values); none: synthetic
  std::string captureDir;    // BMP files of captured frames
  std::string contactSheet;  // one BMP of the captured frames side by side
  std::string expectName;
  std::string registry = "keep";  // keep, clear, wrong-size, wrong-type, random
  int frames = 120;
  int captureEvery = 20;
  int width = 320;
  int height = 240;
  bool requirePicture = false;
  bool edgeCases = false;
  bool reshow = false;
  bool debugOverlay = false;             // types the debug entry that makes the engine write its timing lines
  std::vector<int> captureAt;            // frame numbers to capture besides every captureEvery-th
  std::vector<std::string> corruptions;  // stored values to show over after the first session
  bool refuseFirstRead = false;          // shows whose first registry read the plug-in is refused
  bool refuseSaveRead = false;           // a change whose save at 'hide' cannot read the stored value
  std::string secondPlugin;              // another edition shown while this one is, hidden before it
  bool visible = false;
  bool optionsDialog = false;   // opens the options dialog and drives it (OK, Cancel, a 'hide' inside)
  bool cancelOverText = false;  // the options dialog's Cancel over a stored value of another type
  int dialogOpenings = 0;       // the options dialog opened this many times, the process's memory watched
  // Keys typed before a frame (frames numbered from 1).
  std::vector<std::pair<int, std::string>> keysAt;
};

}  // namespace player
