// Song-information style 0: the title, subtitle and album fade in as one block, stay, and fade
// out again when the song changes or the information is dismissed.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle0Class();

}  // namespace mb
