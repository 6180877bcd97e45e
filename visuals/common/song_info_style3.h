// Song-information style 3: the title, subtitle and album fade in as one block while every glyph,
// drawn as seven copies spread to either side, converges into one.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle3Class();

}  // namespace mb
