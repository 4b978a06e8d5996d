# GL and GLUT in the web build: Emscripten's own, JavaScript libraries that its linker
# takes by name, GL as WebGL 1 (its OpenGL ES 2 bindings). The fixed-function calls the
# program makes are this folder's layer, not Emscripten's emulation of them.
add_library(exemplo_emscripten_glut INTERFACE)
target_link_options(exemplo_emscripten_glut INTERFACE -lglut)
set(exemplo_glut exemplo_emscripten_glut)
if(NOT TARGET OpenGL::GL)
    add_library(OpenGL::GL INTERFACE IMPORTED)
    set_target_properties(OpenGL::GL PROPERTIES INTERFACE_LINK_OPTIONS -lGL)
endif()
