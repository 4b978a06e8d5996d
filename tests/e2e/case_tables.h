// The case tables that the desktop and browser suites share, as text files in tests/data:
// one case a line, fields split by whitespace or by a given character, # for comments.
#pragma once

#include <string>
#include <vector>

#include "capture.h"

using TableRow = std::vector<std::string>;

// The rows of tests/data/NAME. With separator '\0' fields are split at runs of whitespace;
// otherwise at the separator, each field trimmed. A missing or unreadable file throws.
std::vector<TableRow> readCaseTable(const std::string &name, char separator = '\0');

// The probes of tests/data/NAME (WHAT | X | Y | COLOUR | ALSO, see default_frame_probes.txt)
// placed in a window through `view`.
std::vector<Probe> readProbeTable(const std::string &name, const ViewMap &view);

// The X keysym of that name ("a", "Shift_L", "F1"...), as <X11/keysym.h> names them without
// their XK_; an unknown name throws.
unsigned long keysymNamed(const std::string &name);
