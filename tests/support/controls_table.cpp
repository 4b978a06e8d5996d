// Reading docs/controls.md's table: its first column, each key or button read as
// scripts/controls.mjs reads it for the page (a key in backquotes is its byte, F1 to F12 GLUT's
// special keys, any other word as the file's table of words gives it).
#include "controls_table.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

// Strips spaces and tabs from both ends only; blank text gives an empty string.
static std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct TableRow {
    std::string where;  // the file and line
    std::vector<std::string> cells;
};

// The rows of the file's table headed `heading`: those after its header and rule, up to the
// first line that is not the table's.
static std::vector<TableRow> tableRows(const std::string &path, const std::vector<std::string> &lines,
                                       const std::string &heading)
{
    // The header is the first line starting with the heading. Rows begin two lines below it, past
    // the rule, and end at the first line not starting with '|'. A missing header gives no rows,
    // which throws below.
    const auto header =
        std::find_if(lines.begin(), lines.end(), [&](const std::string &line) { return line.rfind(heading, 0) == 0; });
    std::vector<TableRow> rows;
    for (auto row = header == lines.end() ? lines.end() : header + 2; row < lines.end() && row->rfind('|', 0) == 0;
         ++row) {
        // Line numbers count from 1 for the message.
        TableRow found{path + ":" + std::to_string(row - lines.begin() + 1), {}};
        // Cells are the text between consecutive bars: "| a | b |" gives "a" and "b". The leading
        // bar is skipped, and text after the last bar is dropped.
        for (std::size_t start = 1, bar; (bar = row->find('|', start)) != std::string::npos; start = bar + 1)
            found.cells.push_back(trimmed(row->substr(start, bar - start)));
        rows.push_back(found);
    }
    if (rows.empty())
        throw std::runtime_error(path + ": no rows under a table headed \"" + heading + "\"");
    return rows;
}

using Words = std::map<std::string, ControlEvent>;

static Words readWords(const std::string &path, const std::vector<std::string> &lines)
{
    static const std::map<std::string, ControlEvent::Kind> kinds = {{"key", ControlEvent::Kind::key},
                                                                    {"special", ControlEvent::Kind::special},
                                                                    {"button", ControlEvent::Kind::button}};
    Words words;
    for (const TableRow &row : tableRows(path, lines, "| Word |")) {
        // The code must be a non-empty run of decimal digits, so no sign and no spaces.
        const bool numbered =
            row.cells.size() >= 3 && !row.cells[2].empty() &&
            std::all_of(row.cells[2].begin(), row.cells[2].end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!numbered || !kinds.contains(row.cells[1]))
            throw std::runtime_error(row.where + ": a word's event is key, special or button, and its code a number");
        // A word listed twice keeps its later row.
        words[row.cells[0]] = {kinds.at(row.cells[1]), std::stoi(row.cells[2])};
    }
    return words;
}

static ControlEvent eventOf(const std::string &word, const Words &words, const std::string &where)
{
    // One character between backquotes: ASCII here, which is all a table cell's byte can be.
    if (word.size() == 3 && word.front() == '`' && word.back() == '`' && static_cast<unsigned char>(word[1]) < 0x80)
        return {ControlEvent::Kind::key, static_cast<unsigned char>(word[1])};
    // F1 to F12 give the special code equal to their number; F0 or F13 fall through to the table
    // of words.
    if (word.size() >= 2 && word.size() <= 3 && word[0] == 'F' &&
        std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int number = std::stoi(word.substr(1));
        if (number >= 1 && number <= 12)
            return {ControlEvent::Kind::special, number};
    }
    if (const auto found = words.find(word); found != words.end())
        return found->second;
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
    // The words are read first because the Control cells are resolved through them.
    const Words words = readWords(path, lines);
    std::vector<Control> controls;
    for (const TableRow &row : tableRows(path, lines, "| Control |")) {
        // at throws on a row with no cells.
        Control control{row.cells.at(0), {}};
        std::size_t start = 0;
        // The cell is split at commas, each piece trimmed: "h, H" gives two events. A trailing
        // comma leaves an empty piece, which fails in eventOf unless the words define one.
        while (start <= control.name.size()) {
            const std::size_t comma = control.name.find(',', start);
            const std::string word =
                trimmed(control.name.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            control.events.push_back(eventOf(word, words, row.where));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        controls.push_back(control);
    }
    return controls;
}

std::vector<std::string> controlsNotSent(const std::vector<ControlEvent> &sent, bool exceptTheEnd)
{
    std::vector<std::string> missing;
    for (const Control &control : readControlsTable()) {
        const auto wasSent = [&](const ControlEvent &event) {
            return std::find(sent.begin(), sent.end(), event) != sent.end();
        };
        // The quitting control is the one whose first event is the key with byte 27.
        const bool ends = control.events.front() == ControlEvent{ControlEvent::Kind::key, 27};
        // A control counts as sent when any one of its events was sent.
        if (!(exceptTheEnd && ends) && std::none_of(control.events.begin(), control.events.end(), wasSent))
            missing.push_back(control.name);
    }
    return missing;
}
