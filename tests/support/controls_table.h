// The program's controls as their one table gives them (docs/controls.md), for the suites that
// must press every one of them or none: each row's keys and buttons as the events they hand
// the program.
#pragma once

#include <string>
#include <vector>

struct ControlEvent {
    enum class Kind { key, special, button };
    Kind kind;
    int code;  // a key's byte, a special key's GLUT code, or a GLUT mouse button

    bool operator==(const ControlEvent &) const = default;
};

struct Control {
    std::string name;  // the table's Control cell, as it stands
    std::vector<ControlEvent> events;
};

// The rows of docs/controls.md; a row it cannot read throws, with the line.
std::vector<Control> readControlsTable();

// The controls none of whose events is among `sent`, by name; `ESC` left out where asked,
// for a run that must go on.
std::vector<std::string> controlsNotSent(const std::vector<ControlEvent> &sent, bool exceptTheEnd = false);
