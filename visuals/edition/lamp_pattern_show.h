// Edition 7's signature visual: a cone-shaped ornament of about two thousand small lights (a dense
// cone of lamps, sixteen lamp lines, six branched posts and six tiers of garlands, crowned by a
// spinning star) blinking in coordinated patterns while sparkles drift down and fade on the
// ground. Every light belongs to one of 48 lamp channels; a channel is two Shapes and one private
// Material, so changing a channel changes all its lights at once. Each channel runs a timeline
// (fade in, lit, fade out, hidden); the effect chooses one of 15 patterns and one of 6 colourings
// and is taken over channel by channel in a cross-fade. Five viewpoints.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* lampPatternShowClass();

}  // namespace mb
