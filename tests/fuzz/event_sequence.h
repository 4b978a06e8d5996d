// Arbitrary sequences of GLUT events, decoded from bytes and played into the real
// handlers through the recording stand-in, with the scene's rules checked after each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How bytes become events. Each event is one byte that picks its kind (the byte modulo 5)
// followed by its operands; an int is 4 bytes, little-endian, so every value can occur:
//   0  key        1 byte: the key's byte, 0-255
//   1  special    1 int: the GLUT key code, negative and huge ones included
//   2  mouse      4 ints: button, state, x, y
//   3  ticks      1 byte n: n + 1 animation ticks, the rules checked after each
//   4  reshape    2 ints: width, height
// An event whose operands are cut short by the end of the input is not played.
// ESC (key 27) ends the sequence unplayed: in the program it ends the process with
// exit(1), so nothing can follow it; the keyboard tests cover ESC itself.
enum class EventKind { key, special, mouse, ticks, reshape };

struct Event {
    EventKind kind;
    int operands[4] = {0, 0, 0, 0};
};

std::vector<Event> decodeEvents(const std::uint8_t *data, std::size_t size);

// For messages and tests: "key 43", "special -1", "mouse 0 0 10 20", "ticks 3", "reshape 0 -5".
std::string describe(const Event &event);

// The first rule that an event broke, and the sequence of events up to it.
struct BrokenRule {
    std::size_t eventIndex;
    std::string event;
    std::string rule;
};

// Resets the scene, then plays the events in order, checking the rules after each (after
// each tick of a run of ticks). Standard output receives the program's console lines.
std::optional<BrokenRule> playEvents(const std::vector<Event> &events);

// The rules that hold for the scene whatever happened before: the names of those that
// the scene breaks now, empty when it keeps them all.
std::vector<std::string> brokenSceneRules();
