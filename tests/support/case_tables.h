// The case tables that the render, desktop and browser suites share, as text files in
// tests/data: one case a line, fields split by whitespace or by a given character, # for
// comments.
#pragma once

#include <string>
#include <vector>

#include "frame_probes.h"

using TableRow = std::vector<std::string>;

// The rows of tests/data/NAME. With separator '\0' fields are split at runs of whitespace;
// otherwise at the separator, each field trimmed. A missing or unreadable file throws.
std::vector<TableRow> readCaseTable(const std::string &name, char separator = '\0');

// The probes of tests/data/NAME (WHAT | X | Y | COLOUR | ALSO, see default_frame_probes.txt)
// placed in a window through `view`.
std::vector<Probe> readProbeTable(const std::string &name, const ViewMap &view);

// What the frame shows at the scene's defaults: the magenta fronts of the central cube
// and the small cubes, the red and green axes between them, the corner triad, black
// around (default_frame_probes.txt). Positioned through `view`, so any window size can be
// checked.
std::vector<Probe> defaultFrameProbes(const ViewMap &view);
