// The scene's program-wide variables: what is drawn and how it is animated.
// Every handler reads and writes them directly; only resetState gives them their defaults.
#pragma once

#include <cstdint>

struct SceneState {
    std::int32_t timerInterval;  // milliseconds between animation ticks
    bool smallCubesMoving;
    bool rotating;
    float rotationAngles[3];    // degrees about X, Y and Z
    std::int32_t rotationAxis;  // 0, 1 or 2: which angle the rotation advances
    float cubeSize;             // central cube's scale; also the small cubes' inner turning point
    float angleStep;            // degrees per tick
    float offsetStep;           // small cubes' travel per tick
    bool smallCubesInward;      // true while the small cubes head for the centre
    float smallCubeOffset;      // small cubes' distance from the origin
    float smallCubeSpin;        // small cubes' turn about their own axes, degrees

    // Every field, in order, and nothing else: a field added above is compared too.
    bool operator==(const SceneState &) const = default;
};

extern SceneState sceneState;

void resetState();
