// Reading the shared case tables; a malformed line stops the suite with its file and number.
#include "case_tables.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

// Strips spaces and tabs from both ends only; a line of nothing but those gives an empty string.
static std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<TableRow> readCaseTable(const std::string &name, char separator)
{
    // The folder comes from a build-time macro, so the tables are found whatever the working
    // directory.
    const std::string path = std::string(EXEMPLO_TEST_DATA_DIR) + "/" + name;
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read the case table " + path);
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(file, line)) {
        // A line is skipped when it is blank or its first non-blank character is #; a # further
        // along stays part of the row.
        if (trimmed(line).empty() || trimmed(line)[0] == '#')
            continue;
        TableRow row;
        std::istringstream fields(line);
        std::string field;
        // In whitespace mode runs of blanks count as one break, so no field can be empty.
        if (separator == '\0') {
            while (fields >> field)
                row.push_back(field);
        } else {
            while (std::getline(fields, field, separator))
                row.push_back(trimmed(field));
            // getline yields no field after a final separator, so "a|b|" would give only two
            // fields without this push; with it the row is "a", "b", "".
            if (!line.empty() && line.back() == separator)
                row.push_back("");
        }
        rows.push_back(row);
    }
    return rows;
}

// "2.5" is the pixel holding that scene position; "0-1px" the pixel one before the origin's.
static int pixelOf(const std::string &position, int (ViewMap::*pixel)(double) const, const ViewMap &view,
                   const std::string &what)
{
    std::size_t end = 0;
    // The scene value is the leading number; any rest must be a signed pixel count followed by
    // "px". For "0-1px" stod reads 0, stoi reads -1 from "-1px" with two characters used, and "px"
    // remains. A malformed number throws from stod or stoi.
    const double scene = std::stod(position, &end);
    int offset = 0;
    if (end < position.size()) {
        std::size_t unitAt = 0;
        offset = std::stoi(position.substr(end), &unitAt);
        if (position.substr(end + unitAt) != "px")
            throw std::runtime_error("probe '" + what + "': bad position '" + position + "'");
    }
    // The member pointer picks column or row, so one parser serves both coordinates.
    return (view.*pixel)(scene) + offset;
}

std::vector<Probe> readProbeTable(const std::string &name, const ViewMap &view)
{
    static const std::map<std::string, Rgb> colours = {
        {"black", colour::black}, {"red", colour::red},         {"green", colour::green},
        {"blue", colour::blue},   {"magenta", colour::magenta}, {"yellow", colour::yellow},
    };
    // An empty ALSO cell means the single pixel; the other words add the pixel before it in the
    // row, the column, or both.
    static const std::map<std::string, Spot> spots = {
        {"", pixel}, {"left", columnPair}, {"above", rowPair}, {"left above", diagonalPair}};
    std::vector<Probe> probes;
    for (const TableRow &row : readCaseTable(name, '|')) {
        // Every non-blank line has at least one field, so row[0] is there for the message even
        // when the row is short.
        if (row.size() != 5 || colours.count(row[3]) == 0 || spots.count(row[4]) == 0)
            throw std::runtime_error(name + ": a probe must read WHAT | X | Y | COLOUR | ALSO, not: " + row[0]);
        probes.push_back(Probe{row[0],
                               pixelOf(row[1], &ViewMap::column, view, row[0]),
                               pixelOf(row[2], &ViewMap::row, view, row[0]),
                               spots.at(row[4]),
                               {colours.at(row[3])}});
    }
    return probes;
}

std::vector<Probe> defaultFrameProbes(const ViewMap &view)
{
    return readProbeTable("default_frame_probes.txt", view);
}
