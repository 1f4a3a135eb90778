// The JavaScript half of the web backend: keys, the launcher button, the stage canvas and its
// pacing, Web Audio, and the check mode's frame digests. Linked into the page's module with
// --js-library; the C++ side calls these functions through platform/web/web_page.h.
//
// The page's elements (platform/web/page/index.html) are found by id: "launcher" with the button "start",
// "stage" (the canvas), "message" (caption, text, OK button). Functions listed in the module's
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
    clockSkip: 0,                    // ms the run's clock is ahead of performance.now()
    skipPending: false,              // the run's clock jumps by `from` at the next frame drawn
    endPosition: null,               // audio position (s) at which the last run's music stopped
    audio: null,                     // the page's one AudioContext, made at the first open
    gain: null,
    music: null,                     // AudioBuffer of the music
    source: null,                    // AudioBufferSourceNode while playing
    startAt: null,                   // context time (page time without Web Audio) of music frame 0
    latency: 0,                      // s from the context's clock to the output, set at the start
    // The output latency assumed, never read: reading AudioContext.outputLatency while the sound
    // runs can freeze Firefox's tab, however rarely it is read (here 4 of 10 starts froze reading
    // it in every pass, 8 of 39 reading it at the start or a second in and then every half or two
    // seconds, none of 28 never reading it), and WebKit reports 0. 40 ms, besides the context's
    // baseLatency, keeps the picture within 25 ms of the sound measured at the output of all three
    // engines here (WebKitGTK 62 ms, Chromium about 33, Firefox about 35).
    assumedLatency: 0.04,
    channel: null,                   // MessageChannel for yielding without a timer's delay

    element: function(id) { return document.getElementById(id); },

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
      document.addEventListener('fullscreenchange', function() {
        // The browser keeps Esc for leaving full-screen: leaving it during the run ends the run.
        if (!document.fullscreenElement && TessoraPage.running && TessoraPage.wentFullscreen) {
          TessoraPage.pressed[0] = true;
        }
      });
      TessoraPage.channel = new MessageChannel();
      TessoraPage.channel.port1.onmessage = function() {
        var next = TessoraPage.yields.shift();
        if (next) next();
      };
      TessoraPage.yields = [];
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
          musicRate: TessoraPage.music ? TessoraPage.music.sampleRate : 0,
        };
      };
    },

    // Runs `callback` as soon as the browser has had its turn (no timer clamping).
    yieldThen: function(callback) {
      TessoraPage.yields.push(callback);
      TessoraPage.channel.port2.postMessage(0);
    },

    launcher: function() {
      return new Promise(function(resolve) {
        var box = TessoraPage.element('launcher');
        var button = TessoraPage.element('start');
        box.hidden = false;
        button.disabled = false;
        button.focus();
        var start = function(event) {
          if (event.type === 'keydown' && event.key !== 'Enter') return;
          event.preventDefault();
          TessoraPage.clickAt = performance.now();
          button.removeEventListener('click', start);
          document.removeEventListener('keydown', start);
          button.disabled = true;
          box.hidden = true;
          // Both need the click itself: audio may only start, and full-screen be asked, in it.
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
        button.addEventListener('click', start);
        document.addEventListener('keydown', start);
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

    // The run's clock: the page's, ahead by `from` once the music started (?from=SECONDS).
    clock: function() {
      return performance.now() + TessoraPage.clockSkip;
    },

    audioPosition: function() {
      if (TessoraPage.startAt === null) return -1;
      var ctx = TessoraPage.audio;
      if (!ctx) return (performance.now() - TessoraPage.startAt) / 1000;
      return ctx.currentTime - TessoraPage.outputLatency(ctx) - TessoraPage.startAt;
    },

    outputLatency: function(ctx) {
      return TessoraPage.latency;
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
    TessoraPage.firstFrameAt = null;
    TessoraPage.passes = 0;
    TessoraPage.clockSkip = 0;
    TessoraPage.skipPending = false;
  },

  tessora_page_hide_stage__deps: ['$TessoraPage'],
  tessora_page_hide_stage: function() {
    TessoraPage.running = false;
    TessoraPage.element('stage').hidden = true;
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
      canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
      if (TessoraPage.firstFrameAt === null) TessoraPage.firstFrameAt = performance.now();
      TessoraPage.passes++;
      if (TessoraPage.skipPending) {
        // The run took its start stamp after the music started and before this frame: from the
        // next pass on its clock reads `from` more.
        TessoraPage.skipPending = false;
        TessoraPage.clockSkip = TessoraPage.from * 1000;
      }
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

  tessora_page_audio_load__deps: ['$TessoraPage'],
  tessora_page_audio_load: function(stereo, frames, rate) {
    var ctx = TessoraPage.audio;
    if (!ctx) return;
    // At the music's own rate, which the context converts to its own as it plays.
    var buffer = ctx.createBuffer(2, Math.max(frames, 1), rate);
    var left = buffer.getChannelData(0);
    var right = buffer.getChannelData(1);
    var samples = HEAPF32.subarray(stereo >> 2, (stereo >> 2) + 2 * frames);
    for (var i = 0; i < frames; i++) {
      left[i] = samples[2 * i];
      right[i] = samples[2 * i + 1];
    }
    TessoraPage.music = buffer;
  },

  tessora_page_audio_play__deps: ['$TessoraPage'],
  tessora_page_audio_play: function() {
    var ctx = TessoraPage.audio;
    var from = TessoraPage.from;
    TessoraPage.skipPending = from > 0;
    if (!ctx) {
      TessoraPage.startAt = performance.now() - from * 1000;
      return;
    }
    if (!TessoraPage.music) return;
    var source = ctx.createBufferSource();
    source.buffer = TessoraPage.music;
    source.connect(TessoraPage.gain);
    // A moment ahead, so that the start is exactly at a known context time.
    var when = ctx.currentTime + 0.02;
    source.start(when, from);
    TessoraPage.startAt = when - from;
    TessoraPage.latency = TessoraPage.assumedLatency + (ctx.baseLatency || 0);
    TessoraPage.source = source;
  },

  tessora_page_audio_volume__deps: ['$TessoraPage'],
  tessora_page_audio_volume: function(volume) {
    if (TessoraPage.gain) TessoraPage.gain.gain.value = volume;
  },

  tessora_page_audio_position__deps: ['$TessoraPage'],
  tessora_page_audio_position: function() {
    return TessoraPage.audioPosition();
  },

  tessora_page_audio_close__deps: ['$TessoraPage'],
  tessora_page_audio_close: function() {
    if (TessoraPage.startAt !== null) TessoraPage.endPosition = TessoraPage.audioPosition();
    if (TessoraPage.source) {
      try {
        TessoraPage.source.stop();
      } catch (e) {}
      TessoraPage.source.disconnect();
      TessoraPage.source = null;
    }
    if (TessoraPage.gain) {
      TessoraPage.gain.disconnect();
      TessoraPage.gain = null;
    }
    TessoraPage.music = null;
    TessoraPage.startAt = null;
  },

  tessora_page_check_frame__deps: ['$TessoraPage'],
  tessora_page_check_frame: function(pass, bytes, size) {
    return Asyncify.handleAsync(function() {
      var copy = HEAPU8.slice(bytes, bytes + size);
      return crypto.subtle.digest('SHA-256', copy).then(function(digest) {
        var hex = Array.from(new Uint8Array(digest), function(b) {
          return b.toString(16).padStart(2, '0');
        }).join('');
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
