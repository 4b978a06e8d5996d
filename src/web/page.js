// Exemplo's page (index.html): its words in Portuguese or English, the console's lines, the
// state of the run, and the program loaded last.
(function () {
  var canvas = document.getElementById('canvas');
  var pictureKeys = document.getElementById('picture-keys');
  var consoleBox = document.getElementById('console');
  var consoleLines = document.getElementById('console-lines');
  var scrollbackNote = document.getElementById('scrollback');
  var status = document.getElementById('status');
  var restart = document.getElementById('restart');
  var ended = false;
  var contextLost = false;

  // ---- the page's own words, in Portuguese or English ----

  // The program's lines are not among them: its help, echo and trace stay as it writes them.
  var words = {
    pt: {
      about: 'O Exemplo é uma pequena demonstração interativa de gráficos 3-D: um cubo de seis cores, os seus eixos e ' +
        'três cubinhos que deslizam ao longo deles, que o rato faz rodar e as teclas mudam; cada tecla e cada botão ' +
        'ficam escritos na consola, em baixo.',
      canvas: 'A figura do Exemplo: um cubo de seis cores com os seus eixos, três cubinhos sobre eles e um pequeno triedro no canto',
      buttons: 'Controlos',
      // controls, pt: written by scripts/controls.mjs from docs/controls.md, where they change
      button0: 'Rodar X', button0Name: 'Rodar X: botão esquerdo do rato',
      button1: 'Rodar Y', button1Name: 'Rodar Y: botão do meio do rato',
      button2: 'Rodar Z', button2Name: 'Rodar Z: botão direito do rato',
      key112: 'Cubinhos', key112Name: 'Cubinhos: tecla p',
      key43: '+', key43Name: '+: aumentar os cubos, tecla +',
      key45: '−', key45Name: '−: diminuir os cubos, tecla -',
      key105: 'Reiniciar', key105Name: 'Reiniciar: tecla i',
      key104: 'Ajuda', key104Name: 'Ajuda: tecla h',
      special2: 'Faces', special2Name: 'Faces: faces cheias, F2',
      special3: 'Arestas', special3Name: 'Arestas: só as arestas, F3',
      special4: 'Vértices', special4Name: 'Vértices: só os vértices, F4',
      key27: 'Sair', key27Name: 'Sair: tecla ESC',
      controls: 'Botões do rato (esquerdo, do meio, direito): rodar sobre X, Y, Z ou parar · p: cubinhos · + e -: tamanho · i ou F1: reiniciar · h: ajuda · F2, F3, F4: faces, arestas, vértices · ESC: sair',
      // end of the controls, pt
      keyboard: 'Com a figura em foco, as teclas são do programa, Tab incluída; Shift+Tab sai da figura para os botões.',
      touch: 'Num ecrã tátil, um toque na figura é o botão esquerdo, e os botões acima dão o resto.',
      restart: 'Recomeçar',
      console: 'Consola do programa',
      otherLanguage: 'English',
      ended: function (code) { return 'O programa terminou, com o estado ' + code + '.'; },
      noWebGL: function () { return 'Este navegador não tem WebGL (ou tem-no desligado): o Exemplo não pode desenhar aqui.'; },
      contextLost: function () {
        return 'O navegador tirou ao Exemplo o seu contexto WebGL (um telemóvel fá-lo, por exemplo, ' +
          'quando a página fica em segundo plano): sem ele não há figura, e o programa parou aqui. ' +
          'Carregue em Recomeçar para o correr de novo.';
      },
      aborted: function (what) { return 'O programa parou com um erro: ' + what; },
      fromDisk: function () {
        return 'Aberta do disco (file://), esta página não pôde carregar o programa: este navegador não o deixa. ' +
          'Sirva a pasta a este computador, por exemplo com python3 -m http.server -b 127.0.0.1 dentro dela, ' +
          'e abra o endereço que ele der (http://127.0.0.1:8000/).';
      },
      linesLetGo: function (kept, gone) {
        return 'A consola guarda só as ' + kept + ' linhas mais recentes, ou pouco mais: as ' + gone + ' anteriores já saíram.';
      }
    },
    en: {
      description: 'Exemplo: a small interactive 3-D graphics demonstration in OpenGL and GLUT, in the browser: ' +
        'a cube of six colours, its axes and three sliding small cubes, which the mouse turns and the keys change.',
      about: 'Exemplo is a small interactive 3-D graphics demonstration: a cube of six colours, its axes and three ' +
        'small cubes that slide along them, which the mouse turns and the keys change; every key and button is ' +
        'written on the console below.',
      canvas: 'Exemplo\'s picture: a cube of six colours with its axes, three small cubes on them and a small triad in the corner',
      buttons: 'Controls',
      // controls, en: written by scripts/controls.mjs from docs/controls.md, where they change
      button0: 'Turn X', button0Name: 'Turn X: left mouse button',
      button1: 'Turn Y', button1Name: 'Turn Y: middle mouse button',
      button2: 'Turn Z', button2Name: 'Turn Z: right mouse button',
      key112: 'Small cubes', key112Name: 'Small cubes: key p',
      key43: '+', key43Name: '+: grow the cubes, key +',
      key45: '−', key45Name: '−: shrink the cubes, key -',
      key105: 'Reset', key105Name: 'Reset: key i',
      key104: 'Help', key104Name: 'Help: key h',
      special2: 'Faces', special2Name: 'Faces: filled faces, F2',
      special3: 'Edges', special3Name: 'Edges: outlines only, F3',
      special4: 'Vertices', special4Name: 'Vertices: points only, F4',
      key27: 'Quit', key27Name: 'Quit: key ESC',
      controls: 'Mouse buttons (left, middle, right): turn about X, Y, Z or stop · p: small cubes · + and -: size · i or F1: reset · h: help · F2, F3, F4: faces, edges, vertices · ESC: quit',
      // end of the controls, en
      keyboard: 'While the picture has the focus the keys are the program\'s, Tab included; Shift+Tab leaves the picture for the buttons.',
      touch: 'On a touch screen a tap on the picture is the left button, and the buttons above give the rest.',
      restart: 'Restart',
      console: 'The program\'s console',
      otherLanguage: 'Português',
      ended: function (code) { return 'The program ended, with status ' + code + '.'; },
      noWebGL: function () { return 'This browser has no WebGL (or has it turned off): Exemplo cannot draw here.'; },
      contextLost: function () {
        return 'The browser took Exemplo\'s WebGL context away (a phone does so, for instance, when the page goes ' +
          'to the background): without it there is no picture, and the program stopped here. Press Restart to run it again.';
      },
      aborted: function (what) { return 'The program stopped with an error: ' + what; },
      fromDisk: function () {
        return 'Opened from disk (file://), this page could not load the program: this browser does not let it. ' +
          'Serve the folder to this computer, for instance with python3 -m http.server -b 127.0.0.1 inside it, ' +
          'and open the address it gives (http://127.0.0.1:8000/).';
      },
      linesLetGo: function (kept, gone) {
        return 'The console keeps only the most recent ' + kept + ' lines or so: the ' + gone + ' before them have gone.';
      }
    }
  };

  var description = document.querySelector('meta[name="description"]');
  words.pt.description = description.content;
  // The manifest, for a browser that installs the page, where the page is served: opened from
  // disk, Chromium refuses to read it and says so in its console. Its language follows the page's.
  var served = location.protocol === 'http:' || location.protocol === 'https:';
  var manifest = null;
  if (served) {
    manifest = document.createElement('link');
    manifest.rel = 'manifest';
    document.head.appendChild(manifest);
  }

  // The first of the browser's preferred languages that the page has; English where it has none.
  function preferredLanguage() {
    try {
      var chosen = localStorage.getItem('exemplo-language');
      if (words[chosen])
        return chosen;
    } catch {
      // No storage here (a page from disk, say): the browser's languages decide.
    }
    var preferred = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    for (var i = 0; i < preferred.length; ++i) {
      var primary = String(preferred[i]).toLowerCase().split('-')[0];
      if (words[primary])
        return primary;
    }
    return 'en';
  }

  var language = preferredLanguage();
  // What the status says, kept as words and their values, so that a switch says it again.
  var said = null;

  function say(what, value) {
    said = what ? { what: what, value: value } : null;
    status.textContent = said ? words[language][what](value) : '';
  }

  function showLanguage() {
    var w = words[language];
    document.documentElement.lang = language;
    description.content = w.description;
    if (manifest)
      manifest.href = 'manifest.' + language + '.webmanifest';
    Array.prototype.forEach.call(document.querySelectorAll('[data-text]'), function (element) {
      element.textContent = w[element.getAttribute('data-text')];
    });
    Array.prototype.forEach.call(document.querySelectorAll('[data-label]'), function (element) {
      element.setAttribute('aria-label', w[element.getAttribute('data-label')]);
    });
    var switcher = document.getElementById('language');
    switcher.textContent = w.otherLanguage;
    switcher.lang = language === 'pt' ? 'en' : 'pt';
    if (said)
      say(said.what, said.value);
    if (linesLetGoSaid)
      scrollbackNote.textContent = w.linesLetGo(scrollback, linesLetGoSaid);
  }

  document.getElementById('language').addEventListener('click', function () {
    language = language === 'pt' ? 'en' : 'pt';
    try {
      localStorage.setItem('exemplo-language', language);
    } catch {
      // Not kept: the next visit follows the browser's languages again.
    }
    showLanguage();
  });

  // ---- the console: a terminal's bounded scrollback ----

  // The lines kept on the page: about as many as a terminal keeps. Older ones are let go
  // a whole block at a time, and the page says how many have gone.
  var scrollback = 10000;
  var linesPerBlock = 100;
  var blocks = [];        // { element, text: its one text node, count: its lines }
  var linesShown = 0;
  var linesLetGo = 0;
  var linesLetGoSaid = 0;
  var waiting = [];       // written since the last frame
  var frameAsked = false;

  function writeLine(text) {
    if (ended)
      return;
    waiting.push(text);
    // No frame comes while the tab is hidden: what waits stays within the same bound.
    if (waiting.length > 2 * scrollback) {
      var surplus = waiting.length - scrollback;
      waiting.splice(0, surplus);
      linesLetGo += surplus;
    }
    if (!frameAsked) {
      frameAsked = true;
      requestAnimationFrame(showWaitingLines);
    }
  }

  function newBlock() {
    var element = document.createElement('div');
    var block = { element: element, text: document.createTextNode(''), count: 0 };
    element.appendChild(block.text);
    consoleLines.appendChild(element);
    blocks.push(block);
    return block;
  }

  // Once a frame at most: one text node grows and whole blocks go, so the work does not
  // grow with what came before.
  function showWaitingLines() {
    frameAsked = false;
    if (waiting.length === 0)
      return;
    var atEnd = consoleBox.scrollTop + consoleBox.clientHeight >= consoleBox.scrollHeight - 2;
    var lines = waiting;
    waiting = [];
    var next = 0;
    while (next < lines.length) {
      var block = blocks.length && blocks[blocks.length - 1].count < linesPerBlock ? blocks[blocks.length - 1] : newBlock();
      var taken = Math.min(linesPerBlock - block.count, lines.length - next);
      block.text.appendData(lines.slice(next, next + taken).join('\n') + '\n');
      block.count += taken;
      linesShown += taken;
      next += taken;
    }
    var heightLetGo = 0, blocksLetGo = 0;
    while (linesShown - blocks[blocksLetGo].count >= scrollback) {
      // A reader scrolled up keeps their place: what goes above them is measured first.
      if (!atEnd)
        heightLetGo += blocks[blocksLetGo].element.offsetHeight;
      linesShown -= blocks[blocksLetGo].count;
      linesLetGo += blocks[blocksLetGo].count;
      ++blocksLetGo;
    }
    var scrolledTo = consoleBox.scrollTop;
    for (var i = 0; i < blocksLetGo; ++i)
      blocks[i].element.remove();
    blocks.splice(0, blocksLetGo);
    // Only when it changes: a paragraph above the console laid out again every frame would
    // cost what the blocks save.
    if (linesLetGo !== linesLetGoSaid) {
      linesLetGoSaid = linesLetGo;
      scrollbackNote.textContent = words[language].linesLetGo(scrollback, linesLetGo);
      scrollbackNote.setAttribute('data-lines-let-go', String(linesLetGo));
    }
    keepInView(atEnd, scrolledTo - heightLetGo);
  }

  // As in a terminal: the newest line in view while the reader is at the end; a reader who
  // scrolled up stays on the same lines.
  function keepInView(atEnd, scrolledTo) {
    consoleBox.scrollTop = atEnd ? consoleBox.scrollHeight : Math.max(0, scrolledTo);
  }

  // ---- the end, and starting again ----

  function enableButtons(enabled) {
    Array.prototype.forEach.call(document.querySelectorAll('#buttons button'), function (button) {
      button.disabled = !enabled;
    });
  }

  // The keyboard goes to Recomeçar: the picture it was on takes no more keys.
  function endRun(canStartAgain) {
    ended = true;
    showWaitingLines();
    enableButtons(false);
    if (canStartAgain) {
      restart.hidden = false;
      restart.focus();
    }
  }

  restart.addEventListener('click', function () { location.reload(); });

  // The run stopped by an error. Opened from disk, a browser may refuse the program's script
  // or what it reads before it runs: that is said plainly, with what to do, rather than left
  // to the developer's console; starting again there would fail the same way.
  function failed(otherwise, what) {
    var refusedFromDisk = location.protocol === 'file:' && !running;
    say(refusedFromDisk ? 'fromDisk' : otherwise, what);
    endRun(!refusedFromDisk);
  }

  // Emscripten's loader leaves a refused fetch of its parts unhandled, and from disk the
  // browser does not even tell the page of it: until the program runs, a fetch that fails
  // is said as any other failure to load. Nothing is fetched when all goes well.
  var running = false;
  var fetchForPage = window.fetch;
  if (fetchForPage) {
    window.fetch = function () {
      return fetchForPage.apply(this, arguments).catch(function (error) {
        if (!running && !ended)
          failed('aborted', String(error));
        throw error;
      });
    };
  }

  // An error thrown while the program starts would leave the page silent too.
  window.addEventListener('error', function (event) {
    if (!running && !ended)
      failed('aborted', event.message);
  });

  // A phone takes the context away from a tab in the background. What the program drew
  // lived in it, so the run stops there, at once, rather than trace on under a dead picture.
  canvas.addEventListener('webglcontextlost', function () {
    if (ended)
      return;
    contextLost = true;
    say('contextLost');
    endRun(true);
    if (Module._exemploWebHalt) {
      try {
        Module._exemploWebHalt();
      } catch (e) {
        // The program's way out unwinds through here.
        if (!(e && e.name === 'ExitStatus') && e !== 'unwind')
          throw e;
      }
    } else {
      Module.exemploEnded = true;
    }
  });

  window.Module = {
    canvas: canvas,
    keys: pictureKeys,
    print: writeLine,
    // The program writes nothing on standard error; the runtime's own notes go to the browser's console.
    printErr: function (text) { console.warn(text); },
    // Whether WebGL is there is learnt from the program's own context: the program ends at
    // once, before its help, when its window (the context) cannot be made. A second context
    // made only to ask would cost a long task at load.
    onExit: function (code) {
      if (!Module.ctx) {
        say('noWebGL');
        endRun(false);
        return;
      }
      if (!contextLost)
        say('ended', code);
      endRun(true);
    },
    onAbort: function (what) {
      failed('aborted', what);
    },
    // The buttons work once the program runs, and not before: with no program they are off.
    postRun: function () {
      running = true;
      window.fetch = fetchForPage;
      if (!ended)
        enableButtons(true);
    }
  };

  showLanguage();

  // Kept for visits without a network by the service worker, where there can be one: served
  // over http(s) to a browser that has them. Opened from disk the page has none, and says
  // nothing of it; nor of a registration that fails, since the page works as well without.
  if (served && 'serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).catch(function () {});
    });
  }

  // A browser with WebGL turned off may lack even its interface (WebKit does), on which the
  // program's GL is built: the program is not loaded there at all.
  if (typeof WebGLRenderingContext === 'undefined') {
    say('noWebGL');
    endRun(false);
    return;
  }
  pictureKeys.focus();
  var program = document.createElement('script');
  program.src = 'exemplo.js';
  program.onerror = function () { failed('aborted', 'exemplo.js'); };
  document.body.appendChild(program);
})();
