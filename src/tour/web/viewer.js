// The viewer of an exported tour: WebGL 1 drawing with the desktop
// renderers' geometry, the pictures loaded from script files (browsers refuse
// WebGL textures read from file: pages), hotspots as buttons and links over
// the view, and mouse, touch and keyboard input. Every text of the tour goes
// into the page with textContent, never as HTML.
(function () {
  'use strict';

  var G = window.VorlindeGeometry, N = window.VorlindeNavigation, T = window.VorlindeTour, S = window.VorlindeSurface;
  var KEY_SPEED = 100;  // a held arrow key drags this many pixels
  var TEXT = {
    noWebgl: 'This browser cannot show the panorama: WebGL is not available.',
    brokenWebgl: 'This browser cannot show the panorama: its WebGL does not work.',
    lost: 'The browser has taken away the graphics of this view. The view returns as soon as it gives them back.',
    noPicture: 'This scene has no picture.',
    brokenPicture: 'The picture of this scene could not be loaded: its files are missing or damaged.',
    noScenes: 'This tour has no scenes to show.',
    damaged: 'The tour data of this page is damaged.',
    loading: 'Loading the picture\u2026'
  };

  // A wait shorter than this passes without a note: no flash on a quick load.
  var LOADING_NOTE_MS = 400;

  var VERTEX = 'attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }';
  var HEADER = '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
    'uniform vec2 u_out; uniform vec4 u_piece; uniform sampler2D u_tex;\n' +
    // Screen column and row of this pixel, rows counted from the top.
    'float column() { return floor(gl_FragCoord.x); }\nfloat row() { return floor(u_out.y - gl_FragCoord.y); }\n' +
    // Picture pixel (column, row from the top) from this piece, or nothing.
    'vec4 sampleAt(vec2 pixel, vec2 at) {\n' +
    '  if (pixel.x < u_piece.x || pixel.x >= u_piece.x + u_piece.z || pixel.y < u_piece.y || pixel.y >= u_piece.y + u_piece.w) discard;\n' +
    '  return texture2D(u_tex, (at - u_piece.xy) / u_piece.zw);\n}\n';
  var FRAGMENT = {
    cylinder: HEADER +
      'uniform float u_step, u_radius, u_centre, u_n1, u_m1, u_panOffset, u_smooth; uniform vec2 u_top, u_bottom;\n' +
      'vec2 edge(float offset, vec2 e) {\n' +
      '  float a = atan(abs(offset), e.y); float x = u_radius * a;\n' +
      '  if (x > u_n1 - 1.0 || x < 0.0) x = u_n1 - 1.0;\n' +
      '  return vec2(offset < 0.0 ? -x : x, u_centre + u_radius * cos(a) * e.x);\n}\n' +
      'void main() {\n' +
      '  float offset = (column() + 0.5 - u_out.x * 0.5) * u_step;\n' +
      '  vec2 s = edge(offset, u_top); vec2 e = edge(offset, u_bottom);\n' +
      '  vec2 p = s + (e - s) * (row() / u_out.y);\n' +
      '  float x = u_panOffset + p.x; x = x - floor(x / u_n1) * u_n1;\n' +
      '  float y = clamp(p.y, 0.0, u_m1);\n' +
      '  vec2 pixel = vec2(floor(x), u_m1 - floor(y));\n' +
      '  vec2 at = u_smooth > 0.5 ? vec2(x + 0.5, u_m1 + 0.5 - y) : pixel + 0.5;\n' +
      '  gl_FragColor = sampleAt(pixel, at);\n}\n',
    sphere: HEADER +
      'uniform float u_halfW, u_step, u_topY, u_rowStep, u_panColumn, u_sin, u_cos, u_cpr, u_rpr; uniform vec2 u_size;\n' +
      'void main() {\n' +
      '  float x = (column() - u_halfW) * u_step; float y = u_topY - row() * u_rowStep;\n' +
      '  float p = u_cos * y + u_sin; float q = u_cos - u_sin * y;\n' +
      '  float col = floor(u_panColumn + atan(x, q) * u_cpr); col = col - floor(col / u_size.x) * u_size.x;\n' +
      '  float up = clamp(floor(atan(p, sqrt(x * x + q * q)) * u_rpr) + floor(u_size.y * 0.5), 0.0, u_size.y - 1.0);\n' +
      '  vec2 pixel = vec2(col, u_size.y - 1.0 - up);\n' +
      '  gl_FragColor = sampleAt(pixel, pixel + 0.5);\n}\n',
    // Flat pictures and object-movie frames: an axis-aligned copy.
    plane: HEADER +
      'uniform vec4 u_rect, u_map; uniform float u_wrap;\n' +
      'void main() {\n' +
      '  float c = column(); float r = row();\n' +
      '  if (c < u_rect.x || c >= u_rect.z || r < u_rect.y || r >= u_rect.w) discard;\n' +
      '  vec2 pixel = u_map.xy + floor((vec2(c, r) - u_rect.xy) * u_map.zw);\n' +
      '  if (u_wrap > 0.0) pixel.x = pixel.x - floor(pixel.x / u_wrap) * u_wrap;\n' +
      '  gl_FragColor = sampleAt(pixel, pixel + 0.5);\n}\n',
    blend: '#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n' +
      'uniform vec2 u_out; uniform sampler2D u_tex; uniform float u_alpha;\n' +
      'void main() { gl_FragColor = vec4(texture2D(u_tex, gl_FragCoord.xy / u_out).rgb, u_alpha); }\n'
  };

  function $(id) { return document.getElementById(id); }

  function options() {
    var out = {};
    location.hash.replace(/^#/, '').split('&').forEach(function (pair) {
      var at = pair.indexOf('=');
      if (at > 0) out[decodeURIComponent(pair.slice(0, at))] = decodeURIComponent(pair.slice(at + 1));
    });
    return out;
  }

  function Viewer(tour) {
    this.tour = tour;
    this.options = options();
    this.canvas = $('vl-canvas');
    this.stage = $('vl-stage');
    this.nav = new N.Navigator(tour.preferences);
    this.history = new T.History();
    this.pictures = [];  // per scene: { state, pieces, frame }
    this.lastView = [];
    this.current = -1;
    this.pending = -1;
    this.fade = null;
    this.running = false;
    this.rendered = false;
    this.pointers = {};
    this.markers = [];
    this.waiting = {};
    this.size = { width: 0, height: 0, scale: 1 };
    this.devicePixels = null;  // the canvas's exact device pixels, where the browser tells them
    this.generation = 0;       // counts contexts: objects of a lost one are not deleted
    this.fatal = '';
    var self = this;
    this.keeper = new S.ContextKeeper(this.canvas, {
      lost: function () { self.contextLost(); },
      restored: function () { self.contextRestored(); }
    });
    // Every load of a tile waits here until its script hands over the data;
    // one script serves every load of the same tile under way.
    window.vorlindeTile = function (id, data) {
      var list = self.waiting[id];
      if (!list) return;
      delete self.waiting[id];
      list.forEach(function (w) { w(String(data)); });
    };
  }

  Viewer.prototype.start = function () {
    var gl = this.keeper.create();
    if (!gl) return this.fail(TEXT.noWebgl);
    this.gl = gl;
    if (this.keeper.lost) this.message(TEXT.lost);
    else if (!this.setupGl()) return;
    this.bindInput();
    var o = this.options, first = this.tour.start;
    if (o.scene !== undefined) {
      var named = this.tour.scenes.map(function (s) { return s.name; }).indexOf(o.scene);
      first = named >= 0 ? named : Math.max(0, Math.min(this.tour.scenes.length - 1, parseInt(o.scene, 10) || 0));
    }
    this.resize();
    this.goTo(first, false);
    if (o.pan !== undefined) this.nav.pan = parseFloat(o.pan) || 0;
    if (o.tilt !== undefined) this.nav.tilt = parseFloat(o.tilt) || 0;
    if (o.fov !== undefined) this.nav.setFov(parseFloat(o.fov) || 90);
    this.nav.clamp();
    if (this.tour.preferences.autoSpin && o.spin !== '0') this.nav.setAutoSpin(5 * this.tour.preferences.autoSpinSpeed);
    this.updateBar();
    this.kick();
  };

  // What a context needs before it draws; again after a restore, since the
  // browser keeps none of it. False, with the page saying so, when this
  // WebGL cannot run the viewer's shaders.
  Viewer.prototype.setupGl = function () {
    var gl = this.gl;
    try {
      this.maxTexture = Math.max(64, gl.getParameter(gl.MAX_TEXTURE_SIZE) || 0);
      var viewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS) || [4096, 4096];
      // The fade draws the view into a texture, so the view never outgrows one.
      this.maxSurface = Math.min(this.maxTexture, viewport[0], viewport[1],
        gl.getParameter(gl.MAX_RENDERBUFFER_SIZE) || 4096);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      var programs = {};
      for (var name in FRAGMENT) programs[name] = this.program(FRAGMENT[name]);
      this.quad = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, this.quad);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      this.programs = programs;
      return true;
    } catch (e) {
      this.programs = null;
      // Lost while setting up: the restore comes back here.
      if (!gl.isContextLost()) this.fail(TEXT.brokenWebgl);
      return false;
    }
  };

  Viewer.prototype.contextLost = function () {
    this.programs = null;
    this.rendered = false;
    this.showState();
  };

  // Everything on the GPU went with the old context: programs and buffer are
  // made again and the pictures still needed load again from their files.
  Viewer.prototype.contextRestored = function () {
    ++this.generation;
    if (!this.setupGl()) return;
    var old = this.pictures;
    this.pictures = [];
    if (this.fade) this.fade.buffer = null;
    this.size = { width: 0, height: 0, scale: 1 };
    for (var i = 0, keep = [this.current, this.pending]; i < keep.length; ++i) {
      var index = keep[i];
      if (index < 0 || this.pictures[index]) continue;
      this.load(index);
      if (old[index]) this.pictures[index].frame = old[index].frame;
    }
    this.showState();
    this.kick();
  };

  Viewer.prototype.program = function (fragment) {
    var gl = this.gl, p = gl.createProgram();
    [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, fragment]].forEach(function (s) {
      var shader = gl.createShader(s[0]);
      gl.shaderSource(shader, s[1]);
      gl.compileShader(shader);
      if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
      gl.attachShader(p, shader);
    });
    gl.bindAttribLocation(p, 0, 'a_pos');
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(p));
    var uniforms = {}, count = gl.getProgramParameter(p, gl.ACTIVE_UNIFORMS);
    for (var i = 0; i < count; ++i) {
      var info = gl.getActiveUniform(p, i);
      uniforms[info.name] = gl.getUniformLocation(p, info.name);
    }
    return { program: p, uniforms: uniforms };
  };

  Viewer.prototype.message = function (text) {
    var m = $('vl-message');
    m.textContent = text;
    m.hidden = !text;
  };

  // Nothing can be drawn on this page; the message stays.
  Viewer.prototype.fail = function (text) {
    this.fatal = text;
    this.message(text);
  };

  // The message the current state calls for, or none: instead of a black
  // view, a lost context or a scene whose picture is missing says so.
  Viewer.prototype.showState = function () {
    if (this.fatal) return this.message(this.fatal);
    if (this.keeper.lost) return this.message(TEXT.lost);
    var picture = this.pictures[this.current];
    if (picture && picture.state === 'failed') return this.message(picture.empty ? TEXT.noPicture : TEXT.brokenPicture);
    if (picture && picture.state === 'loading') this.noteLoading();
    this.message('');
  };

  // Says the picture is on its way when it keeps the view waiting; every
  // change of state clears the note through showState.
  Viewer.prototype.noteLoading = function () {
    if (this.loadingNote) return;
    var self = this;
    this.loadingNote = setTimeout(function () {
      self.loadingNote = null;
      var picture = self.pictures[self.current];
      if (!self.fatal && !self.keeper.lost && picture && picture.state === 'loading') self.message(TEXT.loading);
    }, LOADING_NOTE_MS);
  };

  // ---- Pictures ----

  // Loads a scene's tiles: each script hands its base64 JPEG to
  // vorlindeTile, which becomes an image and then one texture per piece no
  // larger than the browser's texture limit.
  Viewer.prototype.load = function (index) {
    var self = this, scene = this.tour.scenes[index];
    var picture = this.pictures[index];
    if (picture) return picture.promise;
    picture = this.pictures[index] = { state: 'loading', pieces: [], frame: scene.startFrame };
    picture.promise = Promise.all(scene.tiles.map(function (tile) { return self.loadTile(tile, picture); }))
      .then(function () {
        if (self.pictures[index] !== picture) return self.release(picture);
        picture.state = scene.tiles.length && scene.width > 1 && scene.height > 1 ? 'ready' : 'failed';
        picture.empty = !scene.tiles.length;
        self.loaded(index);
      }, function () {
        self.release(picture);
        if (self.pictures[index] !== picture) return;
        picture.state = 'failed';
        self.loaded(index);
      });
    return picture.promise;
  };

  Viewer.prototype.loaded = function (index) {
    if (index === this.current) this.showState();
    // A jump's fade whose target came back after a restore mixes it in again.
    var fade = this.fade;
    if (fade && fade.target === index && !fade.buffer && this.programs) fade.buffer = this.renderToTexture(index, fade.view);
    this.kick();
  };

  Viewer.prototype.loadTile = function (tile, picture) {
    var self = this;
    return new Promise(function (resolve, reject) {
      function take(data) {
        var image = new Image();
        image.onload = function () { self.upload(image, tile, picture); resolve(); };
        image.onerror = reject;
        image.src = 'data:image/jpeg;base64,' + data;
      }
      take.reject = reject;
      var list = self.waiting[tile.id];
      if (list) return list.push(take);
      list = self.waiting[tile.id] = [take];
      var script = document.createElement('script');
      // A script that ran without handing over its tile, or none at all.
      function missing() {
        script.remove();
        if (self.waiting[tile.id] !== list) return;
        delete self.waiting[tile.id];
        list.forEach(function (w) { w.reject(); });
      }
      script.onerror = missing;
      script.onload = missing;
      script.src = tile.file;
      document.head.appendChild(script);
    });
  };

  Viewer.prototype.upload = function (image, tile, picture) {
    // A lost context takes no textures; its restore loads the picture again.
    if (!this.keeper.usable()) return;
    var gl = this.gl, limit = this.maxTexture;
    for (var y = 0; y < tile.height; y += limit) {
      for (var x = 0; x < tile.width; x += limit) {
        var w = Math.min(limit, tile.width - x), h = Math.min(limit, tile.height - y), source = image;
        if (w !== tile.width || h !== tile.height) {
          // Wider than this browser's textures: cut further on a canvas.
          source = document.createElement('canvas');
          source.width = w; source.height = h;
          source.getContext('2d').drawImage(image, x, y, w, h, 0, 0, w, h);
        }
        var texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, gl.RGB, gl.UNSIGNED_BYTE, source);
        picture.pieces.push({ x: tile.x + x, y: tile.y + y, width: w, height: h, texture: texture, filter: gl.NEAREST,
          generation: this.generation });
      }
    }
  };

  Viewer.prototype.release = function (picture) {
    var gl = this.gl, generation = this.generation;
    picture.pieces.forEach(function (p) { if (p.generation === generation) gl.deleteTexture(p.texture); });
    picture.pieces = [];
  };

  // Only the current scene and a jump's target keep their pictures.
  Viewer.prototype.hibernate = function (index) {
    var picture = this.pictures[index];
    if (!picture || index === this.current || index === this.pending) return;
    this.release(picture);
    this.pictures[index] = null;
  };

  // ---- Scenes ----

  Viewer.prototype.adapter = function (index) {
    var scene = this.tour.scenes[index], self = this;
    // A scene without a picture has no geometry: it keeps the view as it is.
    var limits = scene.width > 1 && scene.height > 1 ? G.limits(scene, this.size.width, this.size.height) :
      { maxFov: 90, minFov: 5, panRange: 360, tiltLimit: function () { return 0; }, panMargin: function () { return 0; } };
    return {
      limits: limits, projection: scene.projection,
      stepFrame: function (direction) { return self.stepFrame(index, direction); }
    };
  };

  Viewer.prototype.stepFrame = function (index, direction) {
    var scene = this.tour.scenes[index], picture = this.pictures[index];
    if (!picture) return 0;
    var frames = Math.max(1, scene.frames), f = picture.frame + (direction === 1 ? 1 : -1), end = 0;
    if (Math.abs(scene.panRange - 360) <= 0.00001) f = (f + frames) % frames;
    else if (f < 0 || f > frames - 1) { f = f < 0 ? 0 : frames - 1; end = 1; }
    else if (f === 0 || f === frames - 1) end = 1;
    picture.frame = f;
    return end;
  };

  // Makes a scene current at once, as the viewer's scene switch does.
  Viewer.prototype.goTo = function (index, remember) {
    if (index < 0 || index >= this.tour.scenes.length || index === this.current) return;
    var previous = this.current;
    if (previous >= 0 && remember) this.history.push(previous);
    this.current = index;
    if (previous >= 0) this.hibernate(previous);
    this.load(index);
    // A target loaded (or failed) during the jump to it says so at once.
    this.showState();
    var last = this.lastView[index] || { pan: 0, tilt: 0 };
    this.nav.bind(this.adapter(index), last.pan, last.tilt, this.tour.preferences.defaultFov);
    this.showScene();
    this.kick();
  };

  // A jump under way finishes first.
  Viewer.prototype.jumping = function () { return this.pending >= 0 || !!this.fade; };

  Viewer.prototype.back = function () {
    if (this.jumping()) return;
    var target = this.history.back();
    if (target < 0) return;
    this.goTo(target, false);
  };

  Viewer.prototype.home = function () {
    if (this.jumping()) return;
    var v = this.tour.scenes[this.current].initialView;
    this.nav.pan = v[0]; this.nav.tilt = v[1]; this.nav.setFov(v[2]);
    this.nav.state = N.STATE.SETTLING;
    this.kick();
  };

  // A jump hotspot: glide to its approach view, fade for one second into
  // its target shown at the destination view, switch.
  Viewer.prototype.jump = function (spot) {
    if (spot.target < 0 || this.jumping()) return;
    this.hint(null);
    if (spot.target === this.current) {
      this.nav.moveTo(spot.destination[0], spot.destination[1], spot.destination[2], spot.speed);
      return this.kick();
    }
    var self = this, target = spot.target;
    this.pending = target;
    this.load(target);
    var view = null;
    this.nav.moveThenTransit(spot.approach[0], spot.approach[1], spot.approach[2], spot.speed, {
      ready: function () { var p = self.pictures[target]; return !p || p.state !== 'loading'; },
      begin: function () {
        view = T.destinationView(spot.destination, G.limits(self.tour.scenes[target], self.size.width, self.size.height));
        self.fade = { target: target, view: view, factor: 1, buffer: self.renderToTexture(target, view) };
      },
      fade: function (factor) { if (self.fade) self.fade.factor = factor; },
      switchScene: function () {
        self.pending = -1;
        self.goTo(target, true);
        self.nav.pan = view.pan; self.nav.tilt = view.tilt; self.nav.setFov(view.fov);
      },
      end: function () { self.endFade(); },
      abandon: function () { self.pending = -1; self.endFade(); self.hibernate(target); }
    });
    this.kick();
  };

  Viewer.prototype.endFadeBuffer = function () {
    var buffer = this.fade && this.fade.buffer;
    if (buffer && buffer.generation === this.generation) {
      this.gl.deleteFramebuffer(buffer.framebuffer);
      this.gl.deleteTexture(buffer.texture);
    }
    if (buffer) this.fade.buffer = null;
  };

  Viewer.prototype.endFade = function () {
    this.endFadeBuffer();
    this.fade = null;
    this.pending = -1;
  };

  // ---- Drawing ----

  Viewer.prototype.resize = function () {
    var r = this.stage.getBoundingClientRect();
    var s = S.backingSize(r.width, r.height, window.devicePixelRatio || 1, this.maxSurface, this.devicePixels);
    this.size.scale = s.scale;
    if (s.width === this.size.width && s.height === this.size.height) return false;
    this.canvas.width = s.width; this.canvas.height = s.height;
    this.size = s;
    if (this.current >= 0) { this.nav.setScene(this.adapter(this.current)); this.nav.clamp(); }
    // A fade under way mixes in its target drawn at the new size.
    if (this.fade && this.fade.buffer) {
      this.endFadeBuffer();
      this.fade.buffer = this.renderToTexture(this.fade.target, this.fade.view);
    }
    return true;
  };

  Viewer.prototype.smoothing = function () {
    if (this.options.smooth !== undefined) return this.options.smooth === '1';
    var mode = this.tour.preferences.smoothing;
    return mode === 2 || (mode === 1 && this.nav.state === N.STATE.IDLE);
  };

  // Draws scene `index` at a view into the bound framebuffer; answers the
  // view after the renderer's own clamps.
  Viewer.prototype.drawScene = function (index, view, smooth) {
    var gl = this.gl, scene = this.tour.scenes[index], picture = this.pictures[index];
    var w = this.size.width, h = this.size.height;
    gl.viewport(0, 0, w, h);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (!picture || picture.state !== 'ready') return view;
    var prog, set = {}, drawn = { pan: view.pan, tilt: view.tilt, fov: view.fov };
    if (scene.projection === 0) {
      var c = G.cylinder(scene.width, scene.height, scene.panRange);
      var f = G.cylinderFrame(c, w, h, G.cylinderMaxFov(c, w, h), view.pan, view.tilt, view.fov);
      prog = this.programs.cylinder;
      set = { u_step: f.step, u_radius: f.radius, u_centre: f.centre, u_n1: f.n1, u_m1: f.m1,
        u_panOffset: f.panOffset, u_smooth: smooth ? 1 : 0, u_top: [f.topTan, f.topX], u_bottom: [f.bottomTan, f.bottomX] };
      drawn = { pan: f.pan, tilt: f.tilt, fov: f.fov };
    } else if (scene.projection === 3) {
      var s = G.sphereFrame(scene.width, scene.height, w, h, view.pan, view.tilt, view.fov);
      prog = this.programs.sphere;
      set = { u_halfW: s.halfWidth, u_step: s.step, u_topY: s.top, u_rowStep: s.rowStep, u_panColumn: s.panColumn,
        u_sin: s.sin, u_cos: s.cos, u_cpr: s.columnsPerRadian, u_rpr: s.rowsPerRadian, u_size: [scene.width, scene.height] };
    } else if (scene.projection === 1) {
      var l = G.flatLayout(scene.width, scene.height, scene.panRange, w, h, view.pan, view.tilt);
      prog = this.programs.plane;
      set = { u_rect: [l.left, l.top, l.left + l.count, l.top + l.rows], u_map: [l.first, l.rowOffset, 1, 1], u_wrap: scene.width };
    } else {
      var o = G.objectLayout(scene.width, scene.height, scene.frames, w, h);
      var frame = Math.max(0, Math.min(Math.max(1, scene.frames) - 1, picture.frame));
      if ((frame + 1) * o.frameHeight > scene.height) frame = 0;
      prog = this.programs.plane;
      set = { u_rect: [o.x0, o.y0, o.x1, o.y1], u_map: [0, frame * o.frameHeight, o.scaleX, o.scaleY], u_wrap: 0 };
    }
    gl.useProgram(prog.program);
    set.u_out = [w, h];
    for (var name in set) {
      var at = prog.uniforms[name];
      if (!at) continue;
      if (Array.isArray(set[name])) (set[name].length === 2 ? gl.uniform2fv : gl.uniform4fv).call(gl, at, set[name]);
      else gl.uniform1f(at, set[name]);
    }
    gl.uniform1i(prog.uniforms.u_tex, 0);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.quad);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    var filter = smooth && scene.projection === 0 ? gl.LINEAR : gl.NEAREST;
    picture.pieces.forEach(function (p) {
      gl.bindTexture(gl.TEXTURE_2D, p.texture);
      if (p.filter !== filter) {
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
        p.filter = filter;
      }
      gl.uniform4f(prog.uniforms.u_piece, p.x, p.y, p.width, p.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    });
    return drawn;
  };

  // The target of a jump is drawn once, into a texture that the fade mixes
  // with the live view of the scene being left.
  Viewer.prototype.renderToTexture = function (index, view) {
    var gl = this.gl, texture = gl.createTexture(), framebuffer = gl.createFramebuffer();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, this.size.width, this.size.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    this.drawScene(index, view, this.tour.preferences.smoothing === 2);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return { texture: texture, framebuffer: framebuffer, generation: this.generation };
  };

  Viewer.prototype.render = function () {
    var gl = this.gl;
    var drawn = this.drawScene(this.current, this.nav, this.smoothing());
    this.lastView[this.current] = { pan: drawn.pan, tilt: drawn.tilt };
    this.drawnView = drawn;
    if (this.fade && this.fade.buffer) {
      var prog = this.programs.blend;
      gl.useProgram(prog.program);
      gl.uniform2f(prog.uniforms.u_out, this.size.width, this.size.height);
      gl.uniform1f(prog.uniforms.u_alpha, 1 - this.fade.factor);
      gl.uniform1i(prog.uniforms.u_tex, 0);
      gl.bindTexture(gl.TEXTURE_2D, this.fade.buffer.texture);
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      gl.disable(gl.BLEND);
    }
    var picture = this.pictures[this.current];
    this.rendered = !!picture && picture.state !== 'loading';
    this.placeMarkers(drawn);
  };

  Viewer.prototype.kick = function () {
    if (this.running || !this.programs || !this.keeper.usable()) return;
    this.running = true;
    var self = this, last = performance.now();
    function frame(now) {
      // The view rests while its context is gone; the restore kicks again.
      if (!self.programs || !self.keeper.usable()) { self.running = false; return; }
      var dt = Math.min(0.1, Math.max(0, (now - last) / 1000)) || 0.03;
      last = now;
      self.resize();
      var moving = self.nav.step(dt, now);
      self.render();
      var picture = self.pictures[self.current];
      if (moving || self.fade || (picture && picture.state === 'loading')) requestAnimationFrame(frame);
      else { self.running = false; self.updateBar(); }
    }
    requestAnimationFrame(frame);
  };

  // ---- Hotspots, texts and controls ----

  Viewer.prototype.showScene = function () {
    var scene = this.tour.scenes[this.current], self = this, layer = $('vl-hotspots');
    $('vl-caption').textContent = scene.caption;
    $('vl-scene-name').textContent = scene.name === 'noname' ? '' : scene.name;
    $('vl-story-text').textContent = scene.story;
    $('vl-story').hidden = !scene.story && !scene.name;
    this.hint(null);
    while (layer.firstChild) layer.removeChild(layer.firstChild);
    this.markers = [];
    // As on the desktop, hotspots live in cylinder scenes only.
    if (scene.projection !== 0) return;
    var c = G.cylinder(scene.width, scene.height, scene.panRange);
    scene.hotspots.forEach(function (spot) {
      var href = spot.kind === 'link' ? T.linkHref(spot.target, spot.linkType) : null;
      var el = document.createElement(href ? 'a' : 'button');
      if (href) {
        el.setAttribute('href', href);
        el.setAttribute('target', '_blank');
        el.setAttribute('rel', 'noopener noreferrer');
        el.addEventListener('click', function (e) {
          if (!/^[a-z]+:/i.test(href) && T.linkNeedsQuestion(spot.target) &&
              !window.confirm('Open this file?\n' + spot.target)) e.preventDefault();
          self.hint(null);
        });
      } else {
        el.setAttribute('type', 'button');
        if (spot.kind === 'jump') el.addEventListener('click', function () { self.jump(spot); });
        else if (spot.linkType !== 4) el.classList.add('vl-refused');
      }
      el.className += ' vl-hotspot vl-' + (spot.kind === 'jump' ? 'jump' : spot.linkType === 4 ? 'label' : 'link');
      if (!self.tour.preferences.showHotspots || self.options.markers === '0') el.classList.add('vl-quiet');
      el.setAttribute('aria-label', spot.hint || spot.name);
      el.dataset.hotspot = spot.name;
      el.addEventListener('mouseenter', function (e) { self.hint(spot.hint, e.clientX, e.clientY); });
      el.addEventListener('mousemove', function (e) { self.hint(spot.hint, e.clientX, e.clientY); });
      el.addEventListener('mouseleave', function () { self.hint(null); });
      el.addEventListener('focus', function () { self.focusHotspot(marker); });
      el.addEventListener('blur', function () { self.hint(null); });
      var marker = { spot: spot, element: el, direction: G.cylinderHotspotDirection(c, spot.pan, spot.tilt), visible: false };
      layer.appendChild(el);
      self.markers.push(marker);
    });
  };

  // A hotspot reached by Tab that lies outside the view turns the view to it.
  Viewer.prototype.focusHotspot = function (marker) {
    if (!marker.visible && this.nav.state < N.STATE.MOVING_TO_JUMP) {
      this.nav.moveTo(marker.direction.pan, marker.direction.tilt, -1, 120);
      this.kick();
    }
    var r = marker.element.getBoundingClientRect();
    this.hint(marker.spot.hint, r.right - 10, r.bottom - 15);
  };

  Viewer.prototype.placeMarkers = function (view) {
    var scene = this.tour.scenes[this.current];
    if (!this.markers.length || !(scene.width > 1)) return;
    var w = this.size.width, h = this.size.height, dpr = this.size.scale;
    var c = G.cylinder(scene.width, scene.height, scene.panRange);
    var v = G.cylinderVerticalFov(c, w, h, view.fov);
    var hidden = this.nav.state === N.STATE.MOVING || this.nav.state === N.STATE.MOVING_TO_JUMP || !!this.fade;
    this.markers.forEach(function (m) {
      var at = null;
      // Only a full circle shows a hotspot again one turn further on.
      var turns = Math.abs(scene.panRange - 360) > 0.0001 ? 0 : 1;
      for (var turn = -turns; turn <= turns && !at; ++turn) {
        var p = G.projectDirection(view, w, h, v, m.direction.pan + turn * scene.panRange, m.direction.tilt);
        if (p && p.x > -12 && p.x < w + 12 && p.y > -12 && p.y < h + 12) at = p;
      }
      m.visible = !!at;
      m.element.classList.toggle('vl-off', !at || hidden);
      if (at) m.element.style.transform = 'translate(' + (at.x / dpr - 12) + 'px,' + (at.y / dpr - 12) + 'px)';
    });
  };

  Viewer.prototype.hint = function (text, x, y) {
    var el = $('vl-hint');
    if (!text) { el.hidden = true; return; }
    var r = this.stage.getBoundingClientRect();
    el.textContent = text;
    el.hidden = false;
    el.style.left = (x - r.left + 10) + 'px';
    el.style.top = (y - r.top + 15) + 'px';
  };

  Viewer.prototype.updateBar = function () {
    $('vl-back').disabled = this.history.isEmpty();
    $('vl-spin').setAttribute('aria-pressed', this.nav.state === N.STATE.SPINNING ? 'true' : 'false');
  };

  Viewer.prototype.bindInput = function () {
    var self = this, stage = this.stage, nav = this.nav;
    function local(e) { var r = stage.getBoundingClientRect(); return { x: e.clientX - r.left, y: e.clientY - r.top }; }
    function pinchDistance() {
      var ids = Object.keys(self.pointers), a = self.pointers[ids[0]], b = self.pointers[ids[1]];
      return Math.max(1, Math.hypot(a.x - b.x, a.y - b.y));
    }
    stage.addEventListener('pointerdown', function (e) {
      if (e.target.closest && e.target.closest('.vl-hotspot')) return;
      if (e.pointerType === 'mouse' && e.button !== 0 && e.button !== 2) return;
      stage.focus({ preventScroll: true });
      // Moves and the release reach the stage wherever the pointer goes.
      try { stage.setPointerCapture(e.pointerId); } catch (err) { /* not an active pointer */ }
      self.pointers[e.pointerId] = local(e);
      var count = Object.keys(self.pointers).length;
      if (count === 1) { var p = local(e); nav.down(p.x, p.y, e.shiftKey || e.button === 2); }
      else if (count === 2) { nav.down(0, 0, false); nav.state = N.STATE.SETTLING; self.pinch = pinchDistance(); }
      self.kick();
      e.preventDefault();
    });
    stage.addEventListener('pointermove', function (e) {
      if (!self.pointers[e.pointerId]) return;
      // The button came up where no release reached the page.
      if (e.pointerType === 'mouse' && e.buttons === 0) return release(e);
      self.pointers[e.pointerId] = local(e);
      if (self.pinch) {
        var d = pinchDistance();
        nav.zoomBy(self.pinch / d);
        self.pinch = d;
      } else {
        var p = local(e);
        nav.drag(p.x, p.y);
      }
      self.kick();
    });
    function release(e) {
      if (!self.pointers[e.pointerId]) return;
      delete self.pointers[e.pointerId];
      if (self.pinch) { if (Object.keys(self.pointers).length < 2) self.pinch = 0; return; }
      nav.up();
      self.kick();
    }
    stage.addEventListener('pointerup', release);
    stage.addEventListener('pointercancel', release);
    // Capture taken away mid-drag: no release would follow.
    stage.addEventListener('lostpointercapture', release);
    stage.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    stage.addEventListener('wheel', function (e) {
      nav.zoomBy(Math.exp(Math.max(-300, Math.min(300, e.deltaY)) * 0.002));
      self.kick();
      e.preventDefault();
    }, { passive: false });
    var keys = {
      ArrowLeft: [-KEY_SPEED, 0, false], ArrowRight: [KEY_SPEED, 0, false], ArrowUp: [0, KEY_SPEED, false],
      ArrowDown: [0, -KEY_SPEED, false], '+': [0, KEY_SPEED, true], '=': [0, KEY_SPEED, true], '-': [0, -KEY_SPEED, true]
    };
    var root = $('vorlinde');
    root.addEventListener('keydown', function (e) {
      var k = keys[e.key];
      if (k && !e.ctrlKey && !e.metaKey && !e.altKey) { nav.hold(k[0], k[1], k[2]); self.kick(); e.preventDefault(); }
      else if (e.key === 'Home' && e.target === stage) { self.home(); e.preventDefault(); }
    });
    root.addEventListener('keyup', function (e) { if (keys[e.key]) { nav.up(); self.kick(); } });
    // Leaving the window drops drags and held keys whose release goes elsewhere.
    window.addEventListener('blur', function () {
      self.pointers = {};
      self.pinch = 0;
      nav.up();
      self.kick();
    });
    $('vl-back').addEventListener('click', function () { self.back(); });
    $('vl-home').addEventListener('click', function () { self.home(); });
    $('vl-zoom-in').addEventListener('click', function () { nav.zoomBy(0.8); self.kick(); });
    $('vl-zoom-out').addEventListener('click', function () { nav.zoomBy(1.25); self.kick(); });
    $('vl-spin').addEventListener('click', function () {
      nav.setAutoSpin(nav.state === N.STATE.SPINNING ? 0 : 5 * self.tour.preferences.autoSpinSpeed);
      self.updateBar();
      self.kick();
    });
    $('vl-fullscreen').addEventListener('click', function () {
      var el = $('vorlinde');
      if (document.fullscreenElement || document.webkitFullscreenElement) (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      else if (el.requestFullscreen) el.requestFullscreen();
      else if (el.webkitRequestFullscreen) el.webkitRequestFullscreen();
    });
    this.watchSize();
  };

  // Size changes of the stage (the window, full screen, the story panel) and
  // of the device pixel ratio (zoom, another screen) redraw the view.
  Viewer.prototype.watchSize = function () {
    var self = this;
    window.addEventListener('resize', function () { self.kick(); });
    if (typeof ResizeObserver === 'function') {
      var observer = new ResizeObserver(function (entries) {
        var box = entries[entries.length - 1].devicePixelContentBoxSize;
        self.devicePixels = box && box[0] ? { width: box[0].inlineSize, height: box[0].blockSize } : null;
        self.kick();
      });
      try { observer.observe(this.canvas, { box: 'device-pixel-content-box' }); } catch (e) { observer.observe(this.canvas); }
    }
    (function watchRatio() {
      if (!window.matchMedia) return;
      var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      if (!query.addEventListener) return;
      query.addEventListener('change', function () { self.kick(); watchRatio(); }, { once: true });
    })();
  };

  // What tests and scripts may read of the viewer.
  Viewer.prototype.status = function () {
    var scene = this.tour.scenes[this.current] || {};
    var v = this.drawnView || this.nav;
    return {
      rendered: this.rendered, busy: this.running, scene: this.current, name: scene.name,
      pan: v.pan, tilt: v.tilt, fov: v.fov, width: this.size.width, height: this.size.height,
      maxTexture: this.maxTexture, history: this.history.entries.slice(), scale: this.size.scale,
      lost: this.keeper.lost, state: this.nav.state, pointers: Object.keys(this.pointers).length,
      message: $('vl-message').hidden ? '' : $('vl-message').textContent
    };
  };

  function boot() {
    var tour;
    try {
      tour = T.parseTour($('vl-tour').textContent);
    } catch (e) {
      tour = null;
    }
    if (!tour || !tour.scenes.length) {
      $('vl-message').textContent = tour ? TEXT.noScenes : TEXT.damaged;
      $('vl-message').hidden = false;
      return;
    }
    document.title = tour.title || document.title;
    var viewer = new Viewer(tour);
    window.vorlindeViewer = viewer;
    viewer.start();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
  else boot();
})();
