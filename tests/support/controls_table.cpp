// Reading docs/controls.md's table: its first column, each key or button read as
// scripts/controls.mjs reads it for the page (a key in backquotes is its byte, F1 to F12 and
// the arrows GLUT's special keys, ESC, Tab, Enter and Backspace their bytes).
#include "controls_table.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

static std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

static ControlEvent eventOf(const std::string &word, const std::string &where)
{
    static const std::map<std::string, ControlEvent> named = {
        {"ESC", {ControlEvent::Kind::key, 27}},
        {"Tab", {ControlEvent::Kind::key, 9}},
        {"Enter", {ControlEvent::Kind::key, 13}},
        {"Backspace", {ControlEvent::Kind::key, 8}},
        {"Left", {ControlEvent::Kind::special, 100}},
        {"Up", {ControlEvent::Kind::special, 101}},
        {"Right", {ControlEvent::Kind::special, 102}},
        {"Down", {ControlEvent::Kind::special, 103}},
        {"left mouse button", {ControlEvent::Kind::button, 0}},
        {"middle mouse button", {ControlEvent::Kind::button, 1}},
        {"right mouse button", {ControlEvent::Kind::button, 2}},
    };
    // One character between backquotes: ASCII here, which is all a table cell's byte can be.
    if (word.size() == 3 && word.front() == '`' && word.back() == '`' && static_cast<unsigned char>(word[1]) < 0x80)
        return {ControlEvent::Kind::key, static_cast<unsigned char>(word[1])};
    if (const auto found = named.find(word); found != named.end())
        return found->second;
    if (word.size() >= 2 && word.size() <= 3 && word[0] == 'F' &&
        std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int number = std::stoi(word.substr(1));
        if (number >= 1 && number <= 12)
            return {ControlEvent::Kind::special, number};
    }
    throw std::runtime_error(where + ": \"" + word + "\" is no key or mouse button the table's reader knows");
}

std::vector<Control> readControlsTable()
{
    const std::string path = EXEMPLO_CONTROLS_TABLE;
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the controls' table " + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const auto header = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string &line) { return line.rfind("| Control |", 0) == 0; });
    std::vector<Control> controls;
    // The rows follow the header and its rule, up to the first line that is not the table's.
    for (auto row = header == lines.end() ? lines.end() : header + 2; row < lines.end() && row->rfind('|', 0) == 0;
         ++row) {
        const std::string &line = *row;
        const auto number = row - lines.begin() + 1;
        const std::string where = path + ":" + std::to_string(number);
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        Control control{trimmed(cell), {}};
        std::size_t start = 0;
        while (start <= cell.size()) {
            const std::size_t comma = cell.find(',', start);
            const std::string word =
                trimmed(cell.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            control.events.push_back(eventOf(word, where));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        controls.push_back(control);
    }
    if (controls.empty())
        throw std::runtime_error(path + ": no rows under a table headed \"| Control |\"");
    return controls;
}

std::vector<std::string> controlsNotSent(const std::vector<ControlEvent> &sent, bool exceptTheEnd)
{
    std::vector<std::string> missing;
    for (const Control &control : readControlsTable()) {
        const auto wasSent = [&](const ControlEvent &event) {
            return std::find(sent.begin(), sent.end(), event) != sent.end();
        };
        const bool ends = control.events.front() == ControlEvent{ControlEvent::Kind::key, 27};
        if (!(exceptTheEnd && ends) && std::none_of(control.events.begin(), control.events.end(), wasSent))
            missing.push_back(control.name);
    }
    return missing;
}
