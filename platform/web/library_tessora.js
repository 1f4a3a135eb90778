// The JavaScript half of the web backend: keys, the launcher button, the stage canvas and its
// pacing, the music's fetch (handed to the module's decoder a few milliseconds at a time), Web
// Audio, the audio session on phones, and the check mode's frame digests. Linked into the page's module with
// --js-library; the C++ side calls these functions through platform/web/web_page.h.
//
// The page's elements (platform/web/page/index.html) are found by id: "launcher" with the button
// "start" and the line "progress", "stage" (the canvas), "run-line" (what the run must say over
// it), "message" (caption, text, OK button). Functions listed in the module's
// ASYNCIFY_IMPORTS return to the browser and resume the module later (Asyncify.handleSleep).
// Asyncify calls such a function a second time when it resumes the module, to collect its
// result: whatever it does besides waiting happens in the callback given to handleSleep or
// handleAsync, which runs in the first call only.

mergeInto(LibraryManager.library, {
  $TessoraPage__postset: 'TessoraPage.install();',
  $TessoraPage: {
    keys: ['Escape', 'ArrowUp', 'ArrowDown'],  // key codes 0, 1, 2 of the C++ side
    down: [false, false, false],     // held now
    pressed: [false, false, false],  // pressed since the last poll
    running: false,                  // the stage is shown
    wentFullscreen: false,           // this run entered full-screen
    nextPass: null,                  // performance.now() at which the next pass is due
    clickAt: null,                   // performance.now() of the launcher's last click
    firstFrameAt: null,              // when the run's first frame was drawn
    passes: 0,                       // frames drawn in this run
    from: 0,                         // s into the timeline at which runs start (page.js, ?from=)
    clockSkip: 0,                    // ms the run's clock is ahead by (?from=, after the start)
    following: false,                // the run's clock follows the music heard (audio_play on)
    ending: false,                   // the run ends at its next pass: no more music is scheduled
    clockOrigin: 0,                  // the run's clock (ms) at the music's start (`from`)
    stampDue: false,                 // the run's next clock reading is its start stamp
    smooth: null,                    // {position, at, waiting}: the music as the run reads it
    pictureOffsetMost: 0,            // ms: the picture's clock against the music heard, at most
    pictureOffsetsAfterWaits: [],    // ms: the same at the first reading after each wait
    skipPending: false,              // the run's clock jumps by `from` at the next frame drawn
    endPosition: null,               // audio position (s) at which the last run's music stopped
    audio: null,                     // the page's one AudioContext, made at the first open
    gain: null,
    musicRate: 0,                    // Hz of the music playing (the module's), 0: none
    sources: [],                     // AudioBufferSourceNodes scheduled and not yet ended
    segments: [],                    // {at: context time, frame, end}: frames played from `at` on
    scheduledFrame: 0,               // the music frame the next piece starts at
    startAt: null,                   // page time (ms) of music frame 0 without Web Audio; else
                                     // non-null while the music plays
    playedAt: null,                  // performance.now() when the music was started
    pageClockAudio: false,           // the context stayed suspended: the page's clock stands in
    outputDelay: 0,                  // s the context's clock leads the music heard as a pass is seen
    soundAt: null,                   // performance.now() at which the music was first heard
    waitSince: null,                 // performance.now() since the music waits for more samples
    behind: false,                   // ... because the network has not brought them yet
    networkWaits: 0,                 // times the music waited for the network in this run
    scheduler: null,                 // the timer that keeps pieces of music scheduled ahead
    // How long a run waits for its sound to start before it goes on without it: an audio context
    // may take a second to start (Firefox here: up to 1.03 s), and a run that began meanwhile
    // would have to jump back, or read the spectrum of music not yet playing.
    soundWaitMs: 3000,
    // How far (s) the music's position as the run reads it may lead or trail the audio clock:
    // the clock moves in steps of the audio's buffers (3 to 20 ms), the passes 60 times a second,
    // so between steps the page's clock carries it on, held within this of the audio clock.
    clockTolerance: 0.02,
    heard: 0,                        // s: the audio position the module last read
    runSeconds: 118,                 // the run's length (base/run_timeline.h)
    // The output latency assumed, never read: reading AudioContext.outputLatency while the sound
    // runs can freeze Firefox's tab, however rarely it is read (here 4 of 10 starts froze reading
    // it in every pass, 8 of 39 reading it at the start or a second in and then every half or two
    // seconds, none of 28 never reading it), and WebKit reports 0. 40 ms, besides the context's
    // baseLatency, keeps the picture within 25 ms of the sound measured at the output of all three
    // engines here (WebKitGTK 62 ms, Chromium about 33, Firefox about 35).
    assumedLatency: 0.04,
    // How long (s) a pass takes from the canvas to the screen, where it is seen: each pass is
    // drawn for the music heard then. Recorded from the screen and the sound here
    // (bench/web/screen-sync.mjs), the browsers put a pass up 9 to 20 ms after it is drawn
    // (Chromium about 9, Firefox and WebKitGTK about 20), and their sound comes 33 to 62 ms after
    // the audio clock (assumedLatency's figures). One figure serves the three: with 10 ms the
    // picture on the screen was within 26 ms of the sound in each (medians of 30 s runs: Chromium
    // -10 to +2 ms, Firefox -25 to -11, WebKitGTK +7 to +13).
    displayDelay: 0.01,
    channel: null,                   // MessageChannel for yielding without a timer's delay
    context: null,                   // the stage's 2D context
    // The music as it arrives (page.js starts the fetch): bytes waiting for the decoder, what the
    // fetch brought, what the module decoded.
    stream: {
      queue: [], queueAt: 0,         // byte arrays waiting, and the offset in the first
      loaded: 0,                     // bytes received
      total: null,                   // bytes the server announced (Content-Length), or null
      respondedAt: null,             // performance.now() when the response began
      history: [],                   // [performance.now(), loaded] at each piece, the last 4 s
      decodedBytes: 0,               // bytes handed to the decoder
      frames: 0,                     // frames decoded
      rate: 0,                       // their rate (Hz), 0 before the headers
      fetched: false,                // every byte received (or the fetch failed)
      failed: null,                  // why the fetch failed, or null
      refused: false,                // the page or the decoder refused the bytes
      head: null,                    // the first bytes, until they tell what the file is
      type: '',                      // the Content-Type the server gave
      cancel: null,                  // stops the fetch
      ended: false,                  // the Vorbis stream's last packet arrived
      said: false,                   // the page said what is wrong with the music
      silentFrom: null,              // what the run says when the music runs out early, or null
      own: null,                     // the name of the visitor's own music, when chosen
      url: '',                       // where the music is fetched from
      converting: false,             // fetched whole again for the browser to convert its rate
      finished: false,               // the module knows no more bytes come
      pumpDue: false,                // a decoding turn is scheduled
      waiters: [],                   // {frames, resolve}: the check mode's waits
    },

    element: function(id) { return document.getElementById(id); },

    // A promise of the SHA-256, in hex, of `size` bytes of the module's memory at `bytes` (copied
    // at once: the module goes on writing there).
    sha256: function(bytes, size) {
      return crypto.subtle.digest('SHA-256', HEAPU8.slice(bytes, bytes + size)).then(function(d) {
        return Array.from(new Uint8Array(d), function(b) {
          return b.toString(16).padStart(2, '0');
        }).join('');
      });
    },

    keyIndex: function(event) {
      var name = event.key;
      if (name === 'Esc') name = 'Escape';
      if (name === 'Up') name = 'ArrowUp';
      if (name === 'Down') name = 'ArrowDown';
      return TessoraPage.keys.indexOf(name);
    },

    install: function() {
      if (typeof document === 'undefined') return;
      TessoraPage.from = Module['tessoraFrom'] || 0;
      // ?record-passes=SECONDS: each run keeps, in window.tessoraPasses, every pass drawn in its
      // first SECONDS: its elapsed time, the music frame heard and its frame's SHA-256, so that
      // the live run can be held to tessora-replay's frames at the same times.
      var record = new URLSearchParams(location.search).get('record-passes');
      TessoraPage.recordMs = record ? 1000 * Number(record) : 0;
      document.addEventListener('keydown', function(event) {
        var k = TessoraPage.keyIndex(event);
        if (k < 0) return;
        TessoraPage.down[k] = true;
        TessoraPage.pressed[k] = true;
        if (TessoraPage.running) event.preventDefault();
      });
      document.addEventListener('keyup', function(event) {
        var k = TessoraPage.keyIndex(event);
        if (k >= 0) TessoraPage.down[k] = false;
      });
      window.addEventListener('blur', function() {
        TessoraPage.down = [false, false, false];
      });
      // A tap on a touch screen during the run ends it, as Esc does (a touch screen has no Esc).
      TessoraPage.element('stage').addEventListener('pointerdown', function(event) {
        if (event.pointerType !== 'mouse' && TessoraPage.running) TessoraPage.pressed[0] = true;
      });
      // A tab hidden during the run ends it there and then: the music stops at once (a hidden tab's
      // passes come a second apart, or never), and the run ends at its next pass, as on Esc.
      document.addEventListener('visibilitychange', function() {
        if (!document.hidden || !TessoraPage.running) return;
        TessoraPage.pressed[0] = true;
        TessoraPage.ending = true;
        TessoraPage.stopSources();
      });
      document.addEventListener('fullscreenchange', function() {
        // The browser keeps Esc for leaving full-screen: leaving it during the run ends the run.
        if (!document.fullscreenElement && TessoraPage.running && TessoraPage.wentFullscreen) {
          TessoraPage.pressed[0] = true;
        }
      });
      // The stage's context, made once, and one black frame drawn into the hidden canvas: the first
      // drawing of a page costs the browser several milliseconds, here rather than after the click.
      // Each frame arrives whole and is only copied in, so the canvas is asked to stay in memory
      // (willReadFrequently) rather than on the GPU: the same pixels either way. WebKitGTK 2.50's
      // GPU canvas hands each frame to its compositor thread as a texture, which is freed there,
      // corrupting the GPU cache of the page's own thread, and the page's process dies (the
      // page's README counts the runs).
      var stage = TessoraPage.element('stage');
      TessoraPage.context = stage.getContext('2d', {willReadFrequently: true});
      TessoraPage.context.putImageData(
          TessoraPage.context.createImageData(stage.width, stage.height), 0, 0);
      TessoraPage.channel = new MessageChannel();
      TessoraPage.channel.port1.onmessage = function() {
        var next = TessoraPage.yields.shift();
        if (next) next();
      };
      TessoraPage.yields = [];
      // The visitor's own music: chosen with the file input, or dropped anywhere on the launcher.
      var choice = TessoraPage.element('own-file');
      if (choice) {
        choice.addEventListener('change', function() {
          if (choice.files && choice.files[0]) TessoraPage.ownMusic(choice.files[0]);
        });
      }
      document.addEventListener('dragover', function(event) {
        if (!TessoraPage.running) event.preventDefault();
      });
      document.addEventListener('drop', function(event) {
        if (TessoraPage.running) return;
        event.preventDefault();
        var files = event.dataTransfer && event.dataTransfer.files;
        if (files && files[0]) TessoraPage.ownMusic(files[0]);
      });
      // For the tests: the spectrum a pass reads with the music heard up to frame `end`.
      window.tessoraSpectrum = function(end) {
        var at = Module['_tessora_page_music_spectrum'](end) >> 2;
        return Array.from(HEAPF32.subarray(at, at + 1024));
      };
      // What the page's tests and benchmark read: the run's state, its audio clock, its timings.
      window.tessoraStatus = function() {
        return {
          running: TessoraPage.running,
          audioState: TessoraPage.audio ? TessoraPage.audio.state : 'none',
          audioPosition: TessoraPage.audioPosition(),
          clickAt: TessoraPage.clickAt,
          firstFrameAt: TessoraPage.firstFrameAt,
          passes: TessoraPage.passes,
          endPosition: TessoraPage.endPosition,
          contextRate: TessoraPage.audio ? TessoraPage.audio.sampleRate : 0,
          musicRate: TessoraPage.stream.rate,
          soundAt: TessoraPage.soundAt,
          music: TessoraPage.musicState(),
          musicSeconds: TessoraPage.stream.rate > 0 ?
              TessoraPage.stream.frames / TessoraPage.stream.rate : 0,
          behind: TessoraPage.behind,
          networkWaits: TessoraPage.networkWaits,
          pageClockAudio: TessoraPage.pageClockAudio,
          flashesHeldBack: TessoraPage.flashesHeldBack(),
          pictureOffsetMost: TessoraPage.pictureOffsetMost,
          pictureOffsetsAfterWaits: TessoraPage.pictureOffsetsAfterWaits.slice(),
        };
      };
    },

    // Runs `callback` as soon as the browser has had its turn (no timer clamping).
    yieldThen: function(callback) {
      TessoraPage.yields.push(callback);
      TessoraPage.channel.port2.postMessage(0);
    },

    // --- the music as it arrives ---

    // Fetches `url` as a stream: each piece waits in the queue for the decoder (pump), which the
    // module runs once it is ready. `say` puts a line on the page.
    startMusic: function(url, say) {
      var m = TessoraPage.stream;
      m.url = url;
      TessoraPage.say = say;
      // A fetch that fails at once says why (the rest is said once the decoder has had every
      // byte that came: pump, musicEnded).
      var failed = function(error) {
        if (m.refused || m.converting) return;
        m.failed = error.message || String(error);
        m.fetched = true;
        if (m.loaded === 0) {
          var why = /^HTTP 404$/.test(m.failed) ? 'the server has no such file (HTTP 404)' :
                    /^HTTP /.test(m.failed) ? 'the server answered ' + m.failed :
                    'the server did not answer';
          say('The music (tess.ogg) could not be fetched: ' + why + '; the intro runs without it.');
          m.said = true;
        }
        TessoraPage.pumpSoon();
      };
      fetch(url).then(function(response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        m.respondedAt = performance.now();
        m.type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
        var length = Number(response.headers.get('Content-Length'));
        // A compressed body's length is not the music's: then the rule goes by speed alone.
        if (length > 0 && !response.headers.get('Content-Encoding')) m.total = length;
        if (!response.body || !response.body.getReader) {
          return response.arrayBuffer().then(function(bytes) {
            m.queue.push(new Uint8Array(bytes));
            m.loaded = bytes.byteLength;
            m.fetched = true;
            TessoraPage.pumpSoon();
          });
        }
        var reader = response.body.getReader();
        m.cancel = function() {
          reader.cancel().catch(function() {});
        };
        var next = function() {
          return reader.read().then(function(piece) {
            if (m.refused || m.own !== null || m.converting) return;
            if (piece.done) {
              m.fetched = true;
              TessoraPage.pumpSoon();
              return;
            }
            m.queue.push(piece.value);
            m.loaded += piece.value.length;
            var now = performance.now();
            m.history.push([now, m.loaded]);
            while (m.history.length > 2 && m.history[1][0] < now - 5000) m.history.shift();
            TessoraPage.pumpSoon();
            return next();
          });
        };
        return next();
      }).catch(failed);
    },

    pumpSoon: function() {
      var m = TessoraPage.stream;
      if (m.pumpDue || !TessoraPage.moduleReady) return;
      m.pumpDue = true;
      // Ahead of the run by 20 s or more, the decoder leaves the passes alone for a while.
      var ahead = TessoraPage.running && m.rate > 0 &&
                  m.frames / m.rate - TessoraPage.heard > 20;
      setTimeout(TessoraPage.pump, ahead ? 200 : 0);
    },

    // One turn of decoding: pieces of the queue to the module for at most a few milliseconds, so
    // that the button and the passes keep their turns: 3 ms during a run with 10 s decoded ahead
    // of what is heard, else 8 ms (at most half a pass late, to keep ahead of the music).
    pump: function() {
      var m = TessoraPage.stream;
      m.pumpDue = false;
      var began = performance.now();
      var comfortable = m.rate > 0 && m.frames / m.rate - TessoraPage.heard > 10;
      var budget = TessoraPage.running && comfortable ? 3 : 8;  // ms
      if (m.converting) return;
      if (m.own !== null) m.queue = [];
      if (!TessoraPage.sniff() && !m.refused) return;  // more bytes to come first
      while (m.queue.length > 0 && !m.refused && performance.now() - began < budget) {
        var piece = m.queue[0];
        var count = Math.min(piece.length - m.queueAt, 16384);
        var at = Module['_tessora_page_music_buffer'](count);
        if (!at) {
          m.refused = true;
          break;
        }
        HEAPU8.set(piece.subarray(m.queueAt, m.queueAt + count), at);
        var frames = Module['_tessora_page_music_wrote'](count);
        m.queueAt += count;
        if (m.queueAt >= piece.length) {
          m.queue.shift();
          m.queueAt = 0;
        }
        m.decodedBytes += count;
        if (frames < 0) {
          m.refused = true;
          break;
        }
        m.frames = frames;
        m.rate = Module['_tessora_page_music_rate']();
        if (m.rate > 0 && m.rate !== TessoraPage.pageRate) {
          TessoraPage.convertMusic();
          return;
        }
      }
      if (m.refused && !m.said) {
        TessoraPage.refuse('The music (tess.ogg) cannot be decoded: its Ogg Vorbis stream is ' +
                           'damaged ' + (m.frames > 0 ? 'after ' + TessoraPage.seconds(m.frames) +
                           ' s' : 'in its headers') + '; the intro runs without it.');
      }
      if (!m.finished && (m.refused || (m.fetched && m.queue.length === 0))) {
        m.finished = true;
        m.ended = Module['_tessora_page_music_ended']() !== 0;
        Module['_tessora_page_music_finish'](m.failed !== null || m.refused ? 1 : 0);
        TessoraPage.musicEnded();
      }
      m.waiters = m.waiters.filter(function(w) {
        if (m.frames < w.frames && !m.finished) return true;
        w.resolve();
        return false;
      });
      TessoraPage.schedule();
      if (TessoraPage.launcherWaiting) TessoraPage.launcherWaiting();
      if (m.queue.length > 0 && !m.refused) TessoraPage.pumpSoon();
    },

    musicState: function() {
      var m = TessoraPage.stream;
      if (m.own !== null) return 'own';
      if (m.refused) return 'refused';
      if (m.failed !== null) return m.loaded > 0 ? 'broken' : 'missing';
      if (m.finished) return m.ended ? 'complete' : 'truncated';
      return 'loading';
    },

    pageRate: 44100,  // Hz: the music's rate the module plays (web_audio_library.h)

    seconds: function(frames) {
      var rate = TessoraPage.stream.rate || TessoraPage.pageRate;
      return (Math.floor(10 * frames / rate) / 10).toFixed(1);
    },

    // The visitor's own music in place of tess.ogg, for the runs from now on: decoded by the
    // browser (any format it decodes) at the page's 44.1 kHz, where the browser converts the
    // rate, into the module's music, whose spectra the passes read as they read tess.ogg's.
    // Nothing leaves the visitor's machine. The flash limiter is on for it, whatever the
    // page's options; music shorter than the run leaves silence after it, as natively.
    ownMusic: function(file) {
      var page = TessoraPage;
      var m = page.stream;
      var line = page.element('own-line');
      if (page.running || !page.moduleReady) return;
      line.textContent = 'Reading ' + file.name + '...';
      file.arrayBuffer().then(page.decodeMusic).then(function(buffer) {
        if (page.running) return;
        if (m.cancel) m.cancel();
        m.own = file.name;
        page.installMusic(buffer);
        Module['_tessora_page_limit_flashes']();
        page.element('flash-rule').textContent =
            'It keeps to at most three flashes in any second.';
        var seconds = Math.round(buffer.duration);
        line.textContent = 'Your music: ' + file.name + ', ' + Math.floor(seconds / 60) + ':' +
            String(seconds % 60).padStart(2, '0') + '. The button plays the intro to it.';
        if (page.launcherWaiting) page.launcherWaiting();
      }).catch(function() {
        line.textContent = 'This browser cannot decode ' + file.name + ': choose music in ' +
            'another format (MP3, AAC, FLAC, Opus, WAV or Ogg Vorbis).';
      });
    },

    // Decodes a whole file's `bytes` with the browser (any format it decodes) to the page's
    // 44.1 kHz stereo: the browser converts the rate and the channels. A promise of the buffer.
    decodeMusic: function(bytes) {
      var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      var ctx = new Offline(2, 1, TessoraPage.pageRate);
      return new Promise(function(ok, fail) {
        var decoding = ctx.decodeAudioData(bytes, ok, fail);  // the callbacks: older Safari
        if (decoding && decoding.catch) decoding.catch(fail);
      });
    },

    // Makes the decoded `buffer` the module's music, whole: its spectra are read from it as from
    // the streamed music.
    installMusic: function(buffer) {
      var m = TessoraPage.stream;
      m.queue = [];
      m.fetched = m.finished = m.ended = true;
      m.failed = null;
      m.refused = false;
      m.converting = false;
      m.silentFrom = null;
      m.frames = buffer.length;
      m.rate = buffer.sampleRate;
      Module['_tessora_page_music_own'](buffer.length, buffer.sampleRate);
      for (var channel = 0; channel < 2; channel++) {
        var at = Module['_tessora_page_music_channel'](channel) >> 2;
        var from = buffer.getChannelData(Math.min(channel, buffer.numberOfChannels - 1));
        HEAPF32.set(from, at);
      }
      Module['_tessora_page_music_own_written']();
    },

    // tess.ogg at a rate other than the module's 44.1 kHz (48 kHz, or 22.05 kHz mono): the
    // stream stops, and the whole file is fetched again and decoded by the browser, which
    // converts its rate. The button waits for it (musicReadiness), its progress the bytes that
    // came. Music the browser cannot decode is refused with the rate said.
    convertMusic: function() {
      var m = TessoraPage.stream;
      var rate = m.rate;
      if (m.cancel) m.cancel();
      m.cancel = null;
      m.queue = [];
      m.converting = true;
      m.loaded = 0;
      var refuse = function() {
        m.converting = false;
        TessoraPage.refuse('The music (tess.ogg) is at ' + rate + ' Hz, which this browser ' +
                           'cannot convert: the intro runs without it.');
        TessoraPage.pumpSoon();
      };
      fetch(m.url).then(function(response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        if (!response.body || !response.body.getReader) return response.arrayBuffer();
        var reader = response.body.getReader();
        var pieces = [];
        var next = function() {
          return reader.read().then(function(piece) {
            if (piece.done) return new Blob(pieces).arrayBuffer();
            pieces.push(piece.value);
            m.loaded += piece.value.length;
            if (TessoraPage.launcherWaiting) TessoraPage.launcherWaiting();
            return next();
          });
        };
        return next();
      }).then(TessoraPage.decodeMusic).then(function(buffer) {
        if (m.own !== null) return;
        TessoraPage.installMusic(buffer);
        TessoraPage.pumpSoon();
      }).catch(refuse);
    },

    // Refuses the music: says `line` once (beside the button, or over the run and beside the
    // button for afterwards), drops what is queued and stops the fetch.
    refuse: function(line) {
      var m = TessoraPage.stream;
      m.refused = true;
      m.queue = [];
      if (m.cancel) m.cancel();
      if (m.said) return;
      m.said = true;
      TessoraPage.say(line);
      if (TessoraPage.running) TessoraPage.tell(line);
    },

    // Before any byte goes to the decoder: what the file is, from its first bytes. Anything but
    // Ogg Vorbis is refused, saying what it is. Returns whether decoding may go on.
    sniff: function() {
      var m = TessoraPage.stream;
      if (m.head === true || m.refused) return !m.refused;
      var want = 64;
      var head = new Uint8Array(want);
      var have = 0;
      for (var i = 0; i < m.queue.length && have < want; i++) {
        var piece = m.queue[i].subarray(i === 0 ? m.queueAt : 0);
        var take = Math.min(piece.length, want - have);
        head.set(piece.subarray(0, take), have);
        have += take;
      }
      if (have < want && !m.fetched) return false;  // more bytes to come
      m.head = true;
      if (have === 0) return true;
      var what = TessoraPage.fileKind(head.subarray(0, have), m.type);
      if (what) {
        TessoraPage.refuse('The music (tess.ogg) is not Ogg Vorbis but ' + what +
                           ': the intro runs without it.');
      }
      return !m.refused;
    },

    // What the bytes `head` (the file's first) are, when not Ogg Vorbis; null when they are (or
    // may be: an Ogg page too short to tell). `type`: the server's Content-Type.
    fileKind: function(head, type) {
      var at = function(offset, word) {
        if (offset + word.length > head.length) return false;
        for (var i = 0; i < word.length; i++) {
          if (head[offset + i] !== word.charCodeAt(i)) return false;
        }
        return true;
      };
      if (at(0, 'OggS')) {
        var packet = 27 + head[26];  // after the page header and its segment table
        if (packet + 8 > head.length) return null;
        if (at(packet, '\x01vorbis')) return null;
        var ogg = [['OpusHead', 'an Ogg Opus file'], ['\x7fFLAC', 'an Ogg FLAC file'],
                   ['Speex   ', 'an Ogg Speex file'], ['\x80theora', 'an Ogg Theora video']];
        for (var k = 0; k < ogg.length; k++) {
          if (at(packet, ogg[k][0])) return ogg[k][1];
        }
        return 'an Ogg file of another kind';
      }
      var kinds = [[0, '\x89PNG', 'a PNG image'], [0, 'GIF8', 'a GIF image'],
                   [0, '\xff\xd8\xff', 'a JPEG image'], [0, 'fLaC', 'a FLAC file'],
                   [0, 'ID3', 'an MP3 file'], [8, 'WAVE', 'a WAV file'],
                   [4, 'ftyp', 'an MP4 file'], [0, '\x1a\x45\xdf\xa3', 'a WebM or Matroska file'],
                   [0, '%PDF', 'a PDF document'], [0, 'PK\x03\x04', 'a ZIP archive'],
                   [0, '\x1f\x8b', 'a gzip archive'], [8, 'AIFF', 'an AIFF file']];
      for (var j = 0; j < kinds.length; j++) {
        if (at(kinds[j][0], kinds[j][1])) return kinds[j][2];
      }
      if (head[0] === 0xff && (head[1] & 0xf0) === 0xf0) return 'an AAC or MP3 stream';
      var text = String.fromCharCode.apply(null, head).replace(/^\ufeff|^\xef\xbb\xbf/, '')
                     .trimStart().toLowerCase();
      if (/^<!doctype html|^<html|^<head|^<body/.test(text) || type === 'text/html') {
        return 'an HTML page';
      }
      if (/^</.test(text)) return 'an XML document';
      if (/^[{[]/.test(text)) return 'a JSON document';
      return 'a file of another kind' + (type ? ' (served as ' + type + ')' : '');
    },

    // Every byte that came is decoded: music that ends early (cut short, or broken off) is said
    // beside the button now and over the run when its silence begins (audioPosition).
    musicEnded: function() {
      var m = TessoraPage.stream;
      if (m.said || m.refused) return;
      var line = null;
      if (m.failed !== null && m.loaded > 0) {
        line = 'The music stopped arriving after ' + TessoraPage.seconds(m.frames) +
               ' s of tess.ogg (the connection broke off): the intro runs silent from there.';
      } else if (!m.ended && m.rate === 0) {
        line = 'The music (tess.ogg) is cut short before its first sound: the intro runs ' +
               'without it.';
      } else if (!m.ended && m.frames < TessoraPage.runSeconds * m.rate) {
        line = 'The music (tess.ogg) is cut short: it plays for ' +
               TessoraPage.seconds(m.frames) + ' s, then the intro runs silent.';
      }
      if (!line) return;
      m.said = true;
      TessoraPage.say(line);
      m.silentFrom = line;
    },

    // The speed the fetch keeps up (bytes per second): the slowest of the steps of the last 3 s,
    // leaving out the response's first step, and 0 until two more have passed. A step is four of
    // the usual gaps between the pieces that arrive (their median over the last 3 s), between
    // 150 ms and half a second: long enough that each step holds a few pieces, so a fast line
    // shows its speed well within a second, while a first burst (what the server's and the
    // network's buffers held: 100 kB and more on a 40 kB/s line here, which the page may take in
    // over several reads while it is busy starting) comes in pieces with next to no gap between
    // them, which shortens the steps to where the slower pieces that follow leave some step
    // nearly empty. A burst thus never passes for a fast line: it only makes the speed lower.
    sustainedSpeed: function() {
      var m = TessoraPage.stream;
      if (m.respondedAt === null) return 0;
      var now = performance.now();
      var step = TessoraPage.arrivalStep(now - 3000);
      var last = Math.floor((now - m.respondedAt) / step);  // complete steps
      if (last < 3) return 0;
      var loadedAt = function(time) {
        for (var i = m.history.length - 1; i >= 0; i--) {
          if (m.history[i][0] <= time) return m.history[i][1];
        }
        return 0;
      };
      var slowest = Infinity;
      for (var k = Math.max(1, last - Math.floor(3000 / step)); k < last; k++) {
        var from = m.respondedAt + k * step;
        slowest = Math.min(slowest, loadedAt(from + step) - loadedAt(from));
      }
      return slowest * 1000 / step;
    },

    // The step (ms) over which sustainedSpeed judges the fetch: four times the median gap between
    // the pieces that arrived since `since`, from 150 to 500 ms.
    arrivalStep: function(since) {
      var h = TessoraPage.stream.history;
      var gaps = [];
      for (var i = 1; i < h.length; i++) {
        if (h[i][0] >= since) gaps.push(h[i][0] - h[i - 1][0]);
      }
      if (gaps.length === 0) return 500;
      gaps.sort(function(a, b) { return a - b; });
      return Math.min(500, Math.max(150, 4 * gaps[gaps.length >> 1]));
    },

    // Whether the run may start: the module decoded the music up to the run's start and 2 s
    // beyond, and the rest will arrive before it is needed at the speed the fetch has had so far
    // (with a fifth in hand), the rule of a media element's "can play through". What is needed is
    // the run's 118 s of music, at the bytes per second of the whole file (its length over 118 s:
    // the music's start is quieter, and cheaper, than its average) or of what decoded, whichever
    // is more. The speed is the one the fetch keeps up (sustainedSpeed), so that a line slower than
    // the music keeps the button waiting until the rest will arrive in time. Music that cannot come
    // any further (complete, broken off, refused) is ready as it is. Returns the share of the way
    // there (0 to 1).
    musicReadiness: function() {
      var m = TessoraPage.stream;
      if (m.converting) return m.total ? Math.min(0.99, m.loaded / m.total) : 0;
      if (m.finished || m.refused || (m.fetched && m.failed !== null && m.loaded === 0)) return 1;
      if (m.rate === 0 || m.frames === 0) return 0;
      var seconds = m.frames / m.rate;
      var need = TessoraPage.from + 2;
      var share = Math.min(1, seconds / need);
      if (m.fetched) return share;
      var run = TessoraPage.runSeconds;
      var speed = 0.8 * TessoraPage.sustainedSpeed();  // bytes per second
      var perSecond = Math.max(m.decodedBytes / seconds, m.total ? m.total / run : 0);
      // The bytes the run needs against those there by its end; both grow in step with time,
      // so by its end is the last moment that matters.
      var arrived = m.loaded + speed * (run - TessoraPage.from);
      return Math.min(share, arrived / (perSecond * run));
    },

    // A line over the stage during the run ('' takes it away); before the run, a line of the
    // notice beside the button.
    tell: function(text) {
      if (!TessoraPage.running) {
        if (text && TessoraPage.say) TessoraPage.say(text);
        return;
      }
      var line = TessoraPage.element('run-line');
      line.textContent = text;
      line.hidden = !text;
    },

    // --- phones ---

    // In the tap that starts the run: the media audio session (iOS plays Web Audio through the
    // ring/silent switch otherwise). Safari 16.4 and later have navigator.audioSession; before
    // that, a media element playing in the same tap moves the page into the media session: a
    // short silent WAV, made here, looped until the run ends.
    playbackSession: function() {
      var session = navigator.audioSession;
      if (session) {
        try {
          session.type = 'playback';
        } catch (e) {}
        return;
      }
      if (!(navigator.maxTouchPoints > 0)) return;
      if (!TessoraPage.silence) {
        // 0.1 s of 8-bit mono silence at 8000 Hz: the 44-byte RIFF header, then 800 bytes of 128.
        var frames = 800;
        var bytes = new Uint8Array(44 + frames);
        var view = new DataView(bytes.buffer);
        var text = function(at, word) {
          for (var i = 0; i < word.length; i++) bytes[at + i] = word.charCodeAt(i);
        };
        text(0, 'RIFF');
        view.setUint32(4, 36 + frames, true);
        text(8, 'WAVEfmt ');
        view.setUint32(16, 16, true);
        view.setUint16(20, 1, true);       // PCM
        view.setUint16(22, 1, true);       // one channel
        view.setUint32(24, 8000, true);    // frames per second
        view.setUint32(28, 8000, true);    // bytes per second
        view.setUint16(32, 1, true);       // bytes per frame
        view.setUint16(34, 8, true);       // bits per sample
        text(36, 'data');
        view.setUint32(40, frames, true);
        bytes.fill(128, 44);
        var binary = '';
        for (var i = 0; i < bytes.length; i++) binary += String.fromCharCode(bytes[i]);
        var element = document.createElement('audio');
        element.setAttribute('x-webkit-airplay', 'deny');
        element.preload = 'auto';
        element.loop = true;
        element.src = 'data:audio/wav;base64,' + btoa(binary);
        TessoraPage.silence = element;
      }
      var played = TessoraPage.silence.play();
      if (played && played.catch) played.catch(function() {});
    },

    flashesHeldBack: function() {
      var read = Module['_tessora_page_flashes_held_back'];
      return TessoraPage.moduleReady && read ? read() : null;
    },

    // Shows the button; it becomes usable once the music may start (musicReadiness), with a line
    // of progress until then.
    launcher: function() {
      return new Promise(function(resolve) {
        var box = TessoraPage.element('launcher');
        var button = TessoraPage.element('start');
        var progress = TessoraPage.element('progress');
        box.hidden = false;
        button.disabled = true;
        var start = function(event) {
          if (button.disabled) return;
          if (event.type === 'keydown' && event.key !== 'Enter') return;
          event.preventDefault();
          TessoraPage.clickAt = performance.now();
          button.removeEventListener('pointerdown', press);
          button.removeEventListener('click', start);
          document.removeEventListener('keydown', start);
          button.disabled = true;
          box.hidden = true;
          // All need the click itself: audio may only start, its session be chosen, and
          // full-screen be asked, in it.
          TessoraPage.playbackSession();
          if (TessoraPage.audio && TessoraPage.audio.state !== 'running') {
            TessoraPage.audio.resume().catch(function() {});
          }
          TessoraPage.wentFullscreen = false;
          var root = document.documentElement;
          if (root.requestFullscreen && document.fullscreenEnabled) {
            root.requestFullscreen({navigationUI: 'hide'}).then(function() {
              TessoraPage.wentFullscreen = true;
            }, function() {});
          }
          resolve(1);
        };
        // A mouse press on the button already lets the page start sound (a touch does so only when
        // it ends, with the click): the audio is resumed then, and its start, which takes WebKitGTK
        // 50-100 ms here, is over by the time the button is released and the run starts.
        var press = function(event) {
          if (button.disabled || event.pointerType !== 'mouse') return;
          if (TessoraPage.audio && TessoraPage.audio.state !== 'running') {
            TessoraPage.audio.resume().catch(function() {});
          }
        };
        button.addEventListener('pointerdown', press);
        button.addEventListener('click', start);
        document.addEventListener('keydown', start);
        var timer = null;
        var check = function() {
          var share = TessoraPage.musicReadiness();
          if (share < 1) {
            progress.textContent = 'loading the music: ' + Math.floor(100 * share) + ' %';
            progress.hidden = false;
            return;
          }
          TessoraPage.launcherWaiting = null;
          clearInterval(timer);
          progress.hidden = true;
          button.disabled = false;
          button.focus();
        };
        // The rule reads the fetch's speed, which changes with time as well as with each piece.
        TessoraPage.launcherWaiting = check;
        timer = setInterval(check, 100);
        check();
        // The module's first pass, once, while the visitor reads the page (web_main.cpp).
        setTimeout(function() { Module['_tessora_page_warm_up'](); }, 0);
      });
    },

    message: function(caption, text) {
      return new Promise(function(resolve) {
        var box = TessoraPage.element('message');
        box.querySelector('h2').textContent = caption;
        box.querySelector('p').textContent = text;
        var ok = box.querySelector('button');
        box.hidden = false;
        ok.focus();
        ok.addEventListener('click', function() {
          box.hidden = true;
          resolve(0);
        }, {once: true});
      });
    },

    // Waits until the next pass is due on a grid of 1/60 s: at the display's next refresh when
    // that falls near it, else by a timer (a display slower than 60 Hz gets several passes per
    // refresh, a faster one skips refreshes). A run that fell far behind starts the grid afresh.
    pace: function(wakeUp) {
      var step = 1000 / 60;
      var slack = 4;  // ms a refresh may come early or late
      var now = performance.now();
      if (TessoraPage.nextPass === null || now - TessoraPage.nextPass > 250) {
        TessoraPage.nextPass = now;
      }
      TessoraPage.nextPass += step;
      var due = TessoraPage.nextPass;
      var fired = false;
      var fire = function() {
        if (!fired) {
          fired = true;
          wakeUp();
        }
      };
      if (now >= due - slack) {
        TessoraPage.yieldThen(fire);
        return;
      }
      var refresh = function() {
        if (fired) return;
        if (performance.now() >= due - slack) fire();
        else requestAnimationFrame(refresh);
      };
      requestAnimationFrame(refresh);
      setTimeout(fire, due + slack - now);
    },

    // The run's clock (ms): from the moment its music is first heard, the music's position as
    // heard, so that the title and the end come with the music, when the audio runs slower than
    // real time too, and the clock stands still while the music waits. Ahead by `from` once the
    // run started (?from=SECONDS). Before the start, and in runs without music, the page's clock.
    clock: function() {
      var page = TessoraPage;
      if (!page.following) return performance.now() + page.clockSkip;
      if (page.stampDue) {
        // The run's start stamp, its first reading: the clock at the music's start. The audio
        // clock moves in steps (WebKitGTK's of up to 70 ms here), so the music may be a step in
        // when it is first heard; the first pass is then drawn that far in, not at 0.
        page.stampDue = false;
        return page.clockOrigin + page.clockSkip;
      }
      return page.clockOrigin + (page.heardNow() - page.from) * 1000 + page.clockSkip;
    },

    // The music's position as the run reads it (s): the audio clock (audioPosition) carried on
    // by the page's clock between the audio clock's steps, never more than clockTolerance from
    // it, and never back. It stands still while the music waits or the context is suspended, and
    // takes the audio clock's reading as it is at the first reading after a wait (the page's
    // clock ran on through the wait, the music did not).
    heardNow: function() {
      var page = TessoraPage;
      var raw = page.audioPosition();
      var now = performance.now();
      var last = page.smooth;
      var waiting = page.waitSince !== null;
      var position = raw;
      if (last !== null && !(last.waiting && !waiting)) {
        var carried = waiting ? last.position : last.position + (now - last.at) / 1000;
        var tolerance = page.clockTolerance;
        position = Math.max(last.position, Math.min(carried, raw + tolerance), raw - tolerance);
      }
      if (last !== null && position < last.position) position = last.position;
      page.smooth = {position: position, at: now, waiting: waiting};
      page.notePictureOffset(position - raw, last !== null && last.waiting && !waiting);
      return position;
    },

    // The picture's clock against the music heard (s, ahead > 0) at each reading of the run's
    // clock: the largest either way through the run, and the first after each wait, for the
    // status.
    notePictureOffset: function(offset, afterWait) {
      var page = TessoraPage;
      var ms = offset * 1000;
      if (Math.abs(ms) > Math.abs(page.pictureOffsetMost)) page.pictureOffsetMost = ms;
      if (afterWait) page.pictureOffsetsAfterWaits.push(ms);
    },

    // The output latency (s), assumed at the start of the music (assumedLatency), never read,
    // less the time a pass takes to reach the screen (displayDelay).
    latency: function(ctx) {
      return TessoraPage.outputDelay;
    },

    // No more music will be scheduled: every frame that will ever decode is played.
    musicOver: function() {
      var m = TessoraPage.stream;
      return m.finished && TessoraPage.scheduledFrame >= m.frames;
    },

    // Seconds of the music heard, read from the audio clock: its position now. Without Web
    // Audio, or once the context was found not to start (untilHeard), the page's clock since
    // the start stands in for it. A context suspended during the run keeps its clock still, and
    // the position with it.
    audioPosition: function() {
      var page = TessoraPage;
      if (page.startAt === null) return -1;
      var ctx = page.audio;
      if (!ctx) return (performance.now() - page.startAt) / 1000;
      if (page.pageClockAudio) return (performance.now() - page.playedAt) / 1000 + page.from;
      var rate = page.musicRate;
      var segments = page.segments;
      if (segments.length === 0) return page.from;
      var t = ctx.currentTime - page.latency(ctx);
      var s = segments[0];
      for (var i = segments.length - 1; i > 0; i--) {
        if (segments[i].at <= t) {
          s = segments[i];
          break;
        }
      }
      var length = (s.end - s.frame) / rate;
      var into = t - s.at;
      if (into < 0) return s.frame / rate;  // not heard yet
      if (page.soundAt === null) page.soundAt = performance.now() - into * 1000;
      var waiting = false;
      var over = false;
      if (into > length) {
        // After the last frame that will ever come: silence, and time goes on. Else the music
        // waits for the network at its last frame.
        over = s === segments[segments.length - 1] && page.musicOver();
        waiting = !over;
        if (waiting) into = length;
        if (over && page.stream.silentFrom && !page.silenceTold) {
          page.silenceTold = true;
          page.tell(page.stream.silentFrom);
        }
      }
      page.noteWait(waiting);
      return s.frame / rate + into;
    },

    // The music waits (`waiting`) or plays. A wait is the network's only when every byte that
    // came is decoded and the fetch goes on: then the page says so, until the music plays again.
    // Otherwise the samples are there and are scheduled at once.
    noteWait: function(waiting) {
      var page = TessoraPage;
      var m = page.stream;
      var line = 'The network is behind: the music waits for it.';
      if (waiting) {
        if (page.waitSince === null) page.waitSince = performance.now();
        if (!page.behind && !m.fetched && m.queue.length === 0) {
          page.behind = true;
          page.networkWaits++;
          page.tell(line);
        }
        page.yieldThen(page.schedule);
      } else if (page.waitSince !== null) {
        page.waitSince = null;
        if (page.behind) {
          page.behind = false;
          if (page.element('run-line').textContent === line) page.tell('');
        }
      }
    },

    // Waits until the music scheduled by audio_play is heard, then starts the run's clock there
    // (done() resumes the module, which takes its start stamp and draws the first pass): no pass
    // is drawn before the sound, none reads the spectrum of music not playing, and a late start
    // of the audio delays the run rather than making it jump. A context that has not started
    // within soundWaitMs (no sound device) is given up: the page says so, and the run goes on
    // silent on the page's clock.
    untilHeard: function(done) {
      var page = TessoraPage;
      var ctx = page.audio;
      var began = performance.now();
      var start = function() {
        page.following = true;
        page.smooth = null;
        page.clockOrigin = performance.now();
        page.heard = page.heardNow();
        page.stampDue = true;
        done();
      };
      var check = function() {
        if (page.startAt === null) return done();
        page.schedule();
        var first = page.segments[0];
        if (ctx.state === 'running' && first && ctx.currentTime - page.latency(ctx) >= first.at) {
          return start();
        }
        if (performance.now() - began > page.soundWaitMs) {
          page.pageClockAudio = true;
          page.stopSources();
          page.playedAt = performance.now();
          page.tell('No sound device answers: the intro runs without sound, its picture ' +
                    'following the music\'s own clock.');
          return start();
        }
        setTimeout(check, 2);
      };
      if (!ctx) return start();
      check();
    },

    stopSources: function() {
      TessoraPage.sources.forEach(function(source) {
        source.onended = null;
        try {
          source.stop();
        } catch (e) {}
        source.disconnect();
      });
      TessoraPage.sources = [];
    },

    // Hands Web Audio the next piece of the decoded music when what is scheduled runs short: a
    // piece of up to 4 s (a copy of the module's channels), right after the last one (the first
    // of a run, 0.25 s, a moment ahead); after a wait for the network, 1 s buffered
    // (or the rest) again, a moment ahead. Called with each decoding turn and each pass.
    schedule: function() {
      var page = TessoraPage;
      var ctx = page.audio;
      var m = page.stream;
      if (!ctx || page.startAt === null || page.musicRate === 0 || page.pageClockAudio ||
          page.ending) {
        return;
      }
      var rate = page.musicRate;
      var last = page.segments[page.segments.length - 1];
      var end = last ? last.at + (last.end - last.frame) / rate : -Infinity;
      var ahead = end - ctx.currentTime;
      if (ahead > 2) return;
      var available = m.frames - page.scheduledFrame;
      if (available <= 0) return;
      var complete = m.finished;
      if (!complete && available < rate / 2 && ahead > 0.1) return;  // a bigger piece soon
      var when = end;
      var fresh = !last || ahead < 0.01;
      if (fresh) {
        if (last && !complete && available < rate) return;  // resume with 1 s in hand
        when = ctx.currentTime + (last ? 0.05 : 0.02);
      }
      // The first piece is short: it is made inside the click, before the first frame.
      var count = Math.min(available, last ? 4 * rate : rate / 4);
      var buffer = ctx.createBuffer(2, count, rate);
      for (var channel = 0; channel < 2; channel++) {
        var from = (Module['_tessora_page_music_channel'](channel) >> 2) + page.scheduledFrame;
        buffer.getChannelData(channel).set(HEAPF32.subarray(from, from + count));
      }
      var source = ctx.createBufferSource();
      source.buffer = buffer;
      source.connect(page.gain);
      source.start(when);
      page.sources.push(source);
      source.onended = function() {
        var at = page.sources.indexOf(source);
        if (at >= 0) page.sources.splice(at, 1);
      };
      if (fresh) {
        var first = page.scheduledFrame;
        page.segments.push({at: when, frame: first, end: first + count});
      } else {
        last.end += count;
      }
      page.scheduledFrame += count;
      // The next piece at once, not at the next pass: the first pass may be a while coming.
      if (!last) page.yieldThen(page.schedule);
    },
  },

  tessora_page_milliseconds__deps: ['$TessoraPage'],
  tessora_page_milliseconds: function() {
    return TessoraPage.clock();
  },

  tessora_page_key_pressed__deps: ['$TessoraPage'],
  tessora_page_key_pressed: function(key) {
    var hit = TessoraPage.down[key] || TessoraPage.pressed[key];
    TessoraPage.pressed[key] = false;
    return hit ? 1 : 0;
  },

  tessora_page_launcher__deps: ['$TessoraPage'],
  tessora_page_launcher: function() {
    return Asyncify.handleAsync(function() { return TessoraPage.launcher(); });
  },

  tessora_page_message__deps: ['$TessoraPage'],
  tessora_page_message: function(caption, text) {
    return Asyncify.handleAsync(function() {
      return TessoraPage.message(UTF8ToString(caption), UTF8ToString(text));
    });
  },

  tessora_page_show_stage__deps: ['$TessoraPage'],
  tessora_page_show_stage: function() {
    var stage = TessoraPage.element('stage');
    stage.hidden = false;
    document.body.classList.add('running');
    TessoraPage.running = true;
    TessoraPage.pressed = [false, false, false];
    TessoraPage.nextPass = null;
    if (TessoraPage.recordMs > 0) window.tessoraPasses = [];
    TessoraPage.firstFrameAt = null;
    TessoraPage.passes = 0;
    TessoraPage.clockSkip = 0;
    TessoraPage.skipPending = false;
    TessoraPage.stampDue = false;
    TessoraPage.waitSince = null;
    TessoraPage.behind = false;
    TessoraPage.networkWaits = 0;
    TessoraPage.pictureOffsetMost = 0;
    TessoraPage.pictureOffsetsAfterWaits = [];
    TessoraPage.silenceTold = false;
    TessoraPage.ending = false;
    TessoraPage.tell('');
    // The stage stands black until the first pass, drawn when the music is heard.
    TessoraPage.context.fillStyle = '#000';
    TessoraPage.context.fillRect(0, 0, stage.width, stage.height);
  },

  tessora_page_hide_stage__deps: ['$TessoraPage'],
  tessora_page_hide_stage: function() {
    TessoraPage.running = false;
    TessoraPage.element('stage').hidden = true;
    TessoraPage.element('run-line').hidden = true;
    if (TessoraPage.silence) TessoraPage.silence.pause();
    document.body.classList.remove('running');
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(function() {});
    }
  },

  tessora_page_present__deps: ['$TessoraPage'],
  tessora_page_present: function(rgba, width, height) {
    return Asyncify.handleSleep(function(wakeUp) {
      var canvas = TessoraPage.element('stage');
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      TessoraPage.context.putImageData(new ImageData(pixels, width, height), 0, 0);
      if (TessoraPage.firstFrameAt === null) TessoraPage.firstFrameAt = performance.now();
      TessoraPage.passes++;
      if (TessoraPage.skipPending) {
        // The run took its start stamp after the music started and before this frame: from the
        // next pass on its clock reads `from` more.
        TessoraPage.skipPending = false;
        TessoraPage.clockSkip = TessoraPage.from * 1000;
      }
      TessoraPage.schedule();
      TessoraPage.pace(wakeUp);
    });
  },

  tessora_page_audio_open__deps: ['$TessoraPage'],
  tessora_page_audio_open: function(rate) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    if (!TessoraPage.audio) {
      try {
        TessoraPage.audio = new Context({sampleRate: rate, latencyHint: 'interactive'});
      } catch (e) {
        try {
          TessoraPage.audio = new Context();
        } catch (e2) {
          return 0;
        }
      }
    }
    var ctx = TessoraPage.audio;
    TessoraPage.gain = ctx.createGain();
    TessoraPage.gain.connect(ctx.destination);
    TessoraPage.startAt = null;
    return ctx.sampleRate;
  },

  tessora_page_audio_play__deps: ['$TessoraPage'],
  tessora_page_audio_play: function(rate) {
    return Asyncify.handleSleep(function(wakeUp) {
      var page = TessoraPage;
      var ctx = page.audio;
      var from = page.from;
      page.skipPending = from > 0;
      page.soundAt = null;
      page.following = false;
      if (!ctx) {
        page.startAt = performance.now() - from * 1000;
        page.untilHeard(wakeUp);
        return;
      }
      if (rate === 0) return wakeUp();
      page.musicRate = rate;
      page.segments = [];
      page.scheduledFrame = Math.round(from * rate);
      page.playedAt = performance.now();
      page.pageClockAudio = false;
      page.outputDelay = page.assumedLatency + (ctx.baseLatency || 0) - page.displayDelay;
      page.startAt = 0;
      // Pieces are scheduled at each decoding turn and pass, and by this timer besides: the
      // sound keeps 2 s scheduled ahead whatever the passes do.
      page.scheduler = setInterval(page.schedule, 250);
      page.untilHeard(wakeUp);
    });
  },

  tessora_page_audio_volume__deps: ['$TessoraPage'],
  tessora_page_audio_volume: function(volume) {
    if (TessoraPage.gain) TessoraPage.gain.gain.value = volume;
  },

  tessora_page_audio_position__deps: ['$TessoraPage'],
  tessora_page_audio_position: function() {
    TessoraPage.heard = TessoraPage.following ? TessoraPage.heardNow() : TessoraPage.audioPosition();
    return TessoraPage.heard;
  },

  tessora_page_audio_close__deps: ['$TessoraPage'],
  tessora_page_audio_close: function() {
    var page = TessoraPage;
    if (page.startAt !== null) page.endPosition = page.audioPosition();
    page.following = false;
    clearInterval(page.scheduler);
    page.scheduler = null;
    page.stopSources();
    page.segments = [];
    if (page.gain) {
      page.gain.disconnect();
      page.gain = null;
    }
    page.musicRate = 0;
    page.startAt = null;
    page.waitSince = null;
    page.behind = false;
  },

  tessora_page_music_wait__deps: ['$TessoraPage'],
  tessora_page_music_wait: function(frames) {
    return Asyncify.handleAsync(function() {
      return new Promise(function(resolve) {
        TessoraPage.stream.waiters.push({frames: frames, resolve: resolve});
        TessoraPage.pumpSoon();
      });
    });
  },

  tessora_page_pass_drawn__deps: ['$TessoraPage'],
  tessora_page_pass_drawn: function(elapsed, heard, bytes, size) {
    var passes = window.tessoraPasses;
    if (!(TessoraPage.recordMs > 0) || !passes || elapsed > TessoraPage.recordMs) return;
    var entry = {elapsed: elapsed, heard: heard, hash: null};
    passes.push(entry);
    TessoraPage.sha256(bytes, size).then(function(hex) { entry.hash = hex; });
  },

  tessora_page_records_passes__deps: ['$TessoraPage'],
  tessora_page_records_passes: function() {
    return TessoraPage.recordMs > 0 ? 1 : 0;
  },

  tessora_page_check_frame__deps: ['$TessoraPage'],
  tessora_page_check_frame: function(pass, bytes, size) {
    return Asyncify.handleAsync(function() {
      return TessoraPage.sha256(bytes, size).then(function(hex) {
        window.tessoraCheck.hashes[pass] = hex;
      });
    });
  },

  tessora_page_check_done__deps: ['$TessoraPage'],
  tessora_page_check_done: function(passes, busyMs) {
    window.tessoraCheck.passes = passes;
    window.tessoraCheck.busyMs = busyMs;
    window.tessoraCheck.state = 'done';
  },
});
