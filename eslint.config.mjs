// The JavaScript linter's configuration (ESLint, pinned in package.json, run by
// scripts/check.sh): its recommended rules on the page's code (the program's libraries of
// listeners and of the GL layer, the key translation and the page's script), the browser
// tests, the benchmarks and the site's server.
import js from '@eslint/js';
import globals from 'globals';

export default [
    { ignores: ['build*/**', 'dist/**', 'node_modules/**'] },
    js.configs.recommended,
    {
        // An Emscripten library: its functions run in the program's module, beside these.
        files: ['src/web/web_library.js'],
        languageOptions: {
            ecmaVersion: 2020,
            sourceType: 'script',
            globals: {
                ...globals.browser,
                mergeInto: 'readonly',
                LibraryManager: 'readonly',
                Module: 'readonly',
                GLUT: 'readonly',
                HEAPU8: 'readonly',
                out: 'readonly',
                _exemploWebKey: 'readonly',
                _exemploWebSpecial: 'readonly',
                _exemploWebMouse: 'readonly',
                exemploKeyTranslation: 'readonly',
            },
        },
    },
    {
        // The GL layer's Emscripten library: WebGL and Emscripten's GL tables and strings.
        files: ['src/web/layer_library.js'],
        languageOptions: {
            ecmaVersion: 2020,
            sourceType: 'script',
            globals: {
                ...globals.browser,
                mergeInto: 'readonly',
                LibraryManager: 'readonly',
                GL: 'readonly',
                GLctx: 'readonly',
                stringToUTF8: 'readonly',
                UTF8ToString: 'readonly',
            },
        },
    },
    {
        // The key translation: a script before the program, and a module to Node's tests.
        files: ['src/web/key_translation.js'],
        languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: { module: 'writable' } },
    },
    {
        // The page's own script.
        files: ['src/web/page.js'],
        languageOptions: { ecmaVersion: 2020, sourceType: 'script', globals: { ...globals.browser, Module: 'writable' } },
    },
    {
        files: ['**/*.mjs'],
        languageOptions: { ecmaVersion: 2022, sourceType: 'module', globals: { ...globals.node } },
    },
];
