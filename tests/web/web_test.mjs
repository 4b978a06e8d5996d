// The browser's end-to-end tests: Exemplo's site served on 127.0.0.1 and opened in each of
// three engines (Chromium, Firefox ESR, WebKitGTK), typed at and clicked, its console read
// from the page and its canvas read back pixel by pixel. The same checks as tests/e2e, from
// the same case tables where there are tables; each case is written once for every engine
// (cases/, a file for each area), and says so where an engine really differs. The runner
// (runner.mjs) says how a case is listed, run and reported.
import { runPageCases } from './runner.mjs';

import './cases/page_load.mjs';
import './cases/frames.mjs';
import './cases/small_cubes.mjs';
import './cases/keys.mjs';
import './cases/mouse_and_touch.mjs';
import './cases/buttons_and_focus.mjs';
import './cases/console.mjs';
import './cases/language.mjs';
import './cases/install_and_offline.mjs';
import './cases/from_disk.mjs';
import './cases/ending.mjs';
import './cases/lost_context.mjs';
import './cases/policy.mjs';
import './cases/gl_layer.mjs';

await runPageCases(import.meta.url);
