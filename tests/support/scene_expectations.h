// The scene as a reset leaves it, checked field by field by the tests that reset it.
#pragma once

void expectDefaultScene();
