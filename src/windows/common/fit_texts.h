#pragma once

// Room for texts that translation made longer than the design's, keeping the design's edges.

#include <initializer_list>
#include <utility>

class QWidget;

namespace orb {

// The boxes, each with the label before it, start at one left edge, as in the design: after
// the longest label when a label reaches past its box. Each box keeps its right edge.
void AlignAfterLabels(QWidget* form, std::initializer_list<std::pair<QWidget*, QWidget*>> fields);

}  // namespace orb
