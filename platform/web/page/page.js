// The page's start-up, run before the module (linked in with --pre-js): checks what the browser
// offers, starts the music's fetch (decoded as it arrives, library_tessora.js), and starts the
// intro or, with ?frames=N&silent or ?frames=N&music, the check mode. Messages go to the element "notice".
// ?from=SECONDS (for the tests) starts each run that far into its timeline. ?exact-flashes turns
// the flash limiter off (every flash the music triggers, more than three a second included).
(function() {
  var query = new URLSearchParams(location.search);
  var notice = document.getElementById('notice');
  var say = function(text) {
    var line = document.createElement('p');
    line.textContent = text;
    notice.appendChild(line);
  };
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('This browser cannot run WebAssembly, which tessora needs. ' +
        'A current Firefox, Chrome, Safari or Edge can.');
    document.getElementById('start').hidden = true;
    throw new Error('no WebAssembly');
  }
  // The test parameters take no harm from any address: a value out of its range is refused with a
  // line, and the page goes on without it. 7081 passes are the whole run at 60 a second.
  var wholeNumber = function(name, least, most) {
    if (!query.has(name)) return null;
    var text = query.get(name);
    var value = /^[0-9]{1,9}$/.test(text) ? parseInt(text, 10) : NaN;
    if (value >= least && value <= most) return value;
    say('?' + name + '=' + text + ' is refused: a whole number from ' + least + ' to ' + most +
        ' is expected.');
    return null;
  };
  var checkPasses = wholeNumber('frames', 1, 7081);
  var checking = checkPasses !== null && (query.has('silent') || query.has('music'));
  if (!checking && !(window.AudioContext || window.webkitAudioContext)) {
    say('This browser has no Web Audio: the intro runs without sound, ' +
        'its picture still following the music.');
  }
  if (query.has('from')) {
    var from = Number(query.get('from'));
    if (from > 0 && from < 118) {
      Module['tessoraFrom'] = from;
    } else {
      say('?from=' + query.get('from') + ' is refused: seconds between 0 and 118 are expected.');
    }
  }
  if (query.has('exact-flashes')) {
    document.getElementById('flash-rule').textContent =
        'The flash limiter is off (?exact-flashes): every flash the music triggers is shown, ' +
        'more than three a second included.';
  }
  if (checking) window.tessoraCheck = {state: 'running', hashes: []};
  // The module's download, counted on the progress line from the first moment: on a slow line it
  // takes seconds, and the page must not look dead meanwhile. Fetched here rather than by the
  // loader so that its bytes can be counted; compiled once it has all arrived.
  var progress = document.getElementById('progress');
  var loading = function(loaded, total) {
    if (document.body.classList.contains('ready')) return;
    progress.textContent = 'loading tessora: ' +
        (total ? Math.floor(100 * Math.min(loaded / total, 1)) + ' %' :
                 Math.round(loaded / 1000) + ' kB');
    progress.hidden = false;
  };
  loading(0, 1);
  Module['instantiateWasm'] = function(imports, receive) {
    fetch(window.tessoraModule.replace(/\.js$/, '.wasm')).then(function(response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      var length = Number(response.headers.get('Content-Length'));
      var total = length > 0 && !response.headers.get('Content-Encoding') ? length : 0;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var pieces = [];
      var loaded = 0;
      var next = function() {
        return reader.read().then(function(piece) {
          if (piece.done) {
            var bytes = new Uint8Array(loaded);
            var at = 0;
            pieces.forEach(function(p) {
              bytes.set(p, at);
              at += p.length;
            });
            return bytes;
          }
          pieces.push(piece.value);
          loaded += piece.value.length;
          loading(loaded, total);
          return next();
        });
      };
      return next();
    }).then(function(bytes) {
      return WebAssembly.instantiate(bytes, imports);
    }).then(function(result) {
      receive(result.instance, result.module);
    }).catch(function(error) {
      progress.hidden = true;
      say('tessora could not be loaded (' + (error.message || error) + '): reload the page.');
    });
    return {};
  };
  // The music streams in once the module is compiled (it would otherwise share the line with the
  // module, which the button needs first), and is decoded as it comes (library_tessora.js). A
  // silent check needs none.
  if (!checking || query.has('music')) {
    Module['preRun'] = [function() {
      TessoraPage.startMusic('tess.ogg', say);
    }];
  }
  Module['onRuntimeInitialized'] = function() {
    document.body.classList.add('ready');
    TessoraPage.moduleReady = true;
    TessoraPage.pumpSoon();
    if (checking) {
      Module['callMain'](['--check', String(checkPasses), query.has('music') ? 'music' : 'silent']);
    } else {
      Module['callMain'](query.has('exact-flashes') ? ['--exact-flashes'] : []);
    }
  };
  Module['printErr'] = function(text) { console.error(text); };
  Module['onAbort'] = function(what) {
    say('tessora stopped: ' + what);
    if (window.tessoraCheck) window.tessoraCheck.state = 'failed';
  };
})();
