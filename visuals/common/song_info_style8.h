// Song-information style 8: the title, subtitle and album fade in as one block while the block
// turns once about the vertical axis and grows; leaving, it turns back and shrinks.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* songInfoStyle8Class();

}  // namespace mb
