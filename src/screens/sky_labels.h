// Where the sky plot's labels go: the compass letters at the horizon, then
// every satellite's PRN where its azimuth and elevation fall, moved to the
// nearest free place when it would touch a label already placed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screens/sky_geometry.h"
#include "sky/sky_view.h"

// A label on one row: its text from (row, first_column); prn 0 for a compass letter.
struct PlacedLabel {
  int16_t prn;
  int row;
  int first_column;
  std::string text;
};

// The label of a satellite: its PRN, in parentheses when its almanac health
// is not 0.
std::string sky_label_text(const SkySatellite& satellite);

struct LabelPlacement {
  std::vector<PlacedLabel> labels;  // the compass letters N, E, S, W, then the PRNs placed
  int left_out = 0;                 // PRNs that found no free place (tiny windows only)
};

// Places the labels for the satellites of a plot with geometry `g`. A
// satellite unhealthy in the almanac is labelled with its PRN in
// parentheses, the digits where a healthy one's would stand. Two labels on a
// row keep at least one blank cell between them; a label stays within the
// plot's columns (up to right_column), inside the horizon (sky_cell_inside
// of its first cell) and, on the time lines' rows 0 and 1, a blank cell
// clear of them. The satellites are taken from the highest elevation down,
// each at the usable place nearest its own cell by the distance with a row
// counting as two columns; ties go to the nearer row, then up before down,
// then left before right.
LabelPlacement place_sky_labels(const SkyGeometry& g, const SkySatellite* satellites, int count);
