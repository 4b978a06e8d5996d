// The GL layer's side in JavaScript, an Emscripten JavaScript library (linked with --js-library,
// src/web/CMakeLists.txt) that src/web/layer_platform_web.cpp calls: WebGL's word on a shader or
// a program, read from Emscripten's own GL tables, and the browser's console for the layer's errors.
mergeInto(LibraryManager.library, {
    // Whether the shader (isProgram 0) compiled or the program (1) linked; where not, its log is
    // written to the C string `log` of `room` bytes. 0x8B81 and 0x8B82: COMPILE_STATUS, LINK_STATUS.
    exemploWebObjectBuilt: function (isProgram, object, log, room) {
        var built = isProgram ? GLctx.getProgramParameter(GL.programs[object], 0x8B82)
                              : GLctx.getShaderParameter(GL.shaders[object], 0x8B81);
        if (built)
            return 1;
        var said = isProgram ? GLctx.getProgramInfoLog(GL.programs[object]) : GLctx.getShaderInfoLog(GL.shaders[object]);
        stringToUTF8(said || '', log, room);
        return 0;
    },

    exemploWebSayLayerError: function (message, detail) {
        console.error("Exemplo's GL layer: " + UTF8ToString(message) + '. ' + UTF8ToString(detail));
    },
});
