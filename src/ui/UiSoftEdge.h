// The automatic soft-edge set-up of the shape panel's "Auto Setup": soft
// edges for quads whose source regions overlap, so that projectors that
// show the overlap blend into each other.
#pragma once

#include <vector>

class MpShape;

// For every shape whose input mesh is an MpRect: soft edge on and all eight
// values rewritten. Each side (top, bottom, left, right) takes the neighbour
// with the largest overlap area on that side, the earliest in `shapes` on a
// tie; its value becomes 0.5 and its width the overlap across that side as a
// fraction of the shape's height (top, bottom) or width (left, right). A side
// without a neighbour gets 0 and 0. An overlap band wider than tall counts
// for top or bottom, one taller than wide for left or right, a square one for
// no side.
// A shape without an MpRect input (a triangle, or a quad from a hand-edited
// file) is skipped with a warning that names it: its values stay as they were
// and it is nobody's neighbour. Arithmetic in single precision.
void autoSetupSoftEdge(const std::vector<MpShape*>& shapes);
