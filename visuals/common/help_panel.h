// The help panel (class 17, display layer 6): a black rounded panel at low opacity over the left
// part of the picture with thirty lines of key help in Japanese from the built-in outline library,
// each key or code in the first column beside its meaning. It fades in and out with its own level
// (the views fade with its square), not with its layer's.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* helpPanelClass();

}  // namespace mb
