// The scenarios the player runs after its first session with the plug-in, each a number of
// showings over a prepared stored value, checked against what the registry holds afterwards.
// `played` counts the frames played so far and goes on counting.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "player/capture.h"
#include "player/options.h"
#include "player/registry_checks.h"
#include "player/session.h"

namespace player {

// A second show over the record the first session stored, with a byte no edition touches marked:
// the show reads the record back, and with nothing changed the next hide writes nothing.
void reshowing(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data, int& played,
               std::vector<Picture>& captures, Seen& seen, const StoredValue& stored);

// Shows over each of the options' stored values that hold no usable record (and over the record
// with bytes behind it): without a change the value stays; a change stores a record over it.
void corruptValueShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                          int& played, std::vector<Picture>& captures);

// Shows whose first registry read is refused, over the record a first session stored.
void refusedReadShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                         int& played, std::vector<Picture>& captures, int edition);

// A change whose save at 'hide' cannot read the stored value: nothing is written, and the next
// showing's 'hide' saves it.
void refusedSaveShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                         int& played, std::vector<Picture>& captures, int edition);

// Another edition's library shown while this one is, then hidden first.
void twoEditionShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                        int& played, int edition);

// The options dialog opened by 'cnfg' while shown and driven like a user; `dialogs` receives its
// captures.
void optionsDialogShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                           int& played, std::vector<Picture>& captures, std::vector<Picture>& dialogs, int edition);

// Over a stored text value (the showing runs on the defaults): two policies, always show the song
// information and a face chosen in the dialog, then Cancel and 'hide' leave the value byte for byte.
void dialogCancelOverText(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                          int& played, std::vector<Picture>& captures);

// The options dialog opened options.dialogOpenings times, each closed at once: after a few warm-up
// openings the process's working set and GDI objects stay flat.
void repeatedDialogOpenings(Session& session, HWND window, const Options& options);

}  // namespace player
