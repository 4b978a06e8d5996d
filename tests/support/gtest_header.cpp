// Compiles GoogleTest's header once, for every test program and library to reuse (tests/CMakeLists.txt).
