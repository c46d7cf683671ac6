// The viewer of an exported tour: WebGL 1 drawing with the desktop
// renderers' geometry, the pictures loaded from script files (browsers refuse
// WebGL textures read from file: pages), hotspots as buttons and links over
// the view, and mouse, touch and keyboard input. Every text of the tour goes
// into the page with textContent, never as HTML.
(function () {
  'use strict';

  var G = window.VorlindeGeometry, N = window.VorlindeNavigation, T = window.VorlindeTour;
  var KEY_SPEED = 100;  // a held arrow key drags this many pixels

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
    this.size = { width: 0, height: 0 };
    var self = this;
    window.vorlindeTile = function (id, data) { var w = self.waiting[id]; if (w) { delete self.waiting[id]; w(data); } };
  }

  Viewer.prototype.start = function () {
    var gl = this.canvas.getContext('webgl', { alpha: false, antialias: false, depth: false }) ||
      this.canvas.getContext('experimental-webgl', { alpha: false, antialias: false, depth: false });
    if (!gl) return this.message('This browser cannot show the panorama: WebGL is not available.');
    this.gl = gl;
    this.maxTexture = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    this.programs = {};
    for (var name in FRAGMENT) this.programs[name] = this.program(FRAGMENT[name]);
    this.quad = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, this.quad);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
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
        picture.state = scene.tiles.length ? 'ready' : 'failed';
        if (!scene.tiles.length && index === self.current) self.message('This scene has no picture.');
        self.kick();
      }, function () {
        picture.state = 'failed';
        if (index === self.current) self.message('The picture of this scene could not be loaded.');
        self.kick();
      });
    return picture.promise;
  };

  Viewer.prototype.loadTile = function (tile, picture) {
    var self = this;
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      self.waiting[tile.id] = function (data) {
        var image = new Image();
        image.onload = function () { self.upload(image, tile, picture); resolve(); };
        image.onerror = reject;
        image.src = 'data:image/jpeg;base64,' + data;
      };
      script.onerror = function () { delete self.waiting[tile.id]; script.remove(); reject(); };
      script.onload = function () {
        script.remove();
        if (self.waiting[tile.id]) { delete self.waiting[tile.id]; reject(); }
      };
      script.src = tile.file;
      document.head.appendChild(script);
    });
  };

  Viewer.prototype.upload = function (image, tile, picture) {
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
        picture.pieces.push({ x: tile.x + x, y: tile.y + y, width: w, height: h, texture: texture, filter: gl.NEAREST });
      }
    }
  };

  Viewer.prototype.release = function (picture) {
    var gl = this.gl;
    picture.pieces.forEach(function (p) { gl.deleteTexture(p.texture); });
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
    this.message('');
    this.load(index);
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

  Viewer.prototype.endFade = function () {
    if (this.fade && this.fade.buffer) {
      this.gl.deleteFramebuffer(this.fade.buffer.framebuffer);
      this.gl.deleteTexture(this.fade.buffer.texture);
    }
    this.fade = null;
    this.pending = -1;
  };

  // ---- Drawing ----

  Viewer.prototype.resize = function () {
    var dpr = window.devicePixelRatio || 1;
    var w = Math.max(1, Math.round(this.stage.clientWidth * dpr)), h = Math.max(1, Math.round(this.stage.clientHeight * dpr));
    if (w === this.size.width && h === this.size.height) return false;
    this.canvas.width = w; this.canvas.height = h;
    this.size = { width: w, height: h };
    if (this.current >= 0) { this.nav.setScene(this.adapter(this.current)); this.nav.clamp(); }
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
    return { texture: texture, framebuffer: framebuffer };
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
    if (this.running || !this.gl) return;
    this.running = true;
    var self = this, last = performance.now();
    function frame(now) {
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
    var w = this.size.width, h = this.size.height, dpr = w / Math.max(1, this.stage.clientWidth);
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
      stage.focus();
      stage.setPointerCapture(e.pointerId);
      self.pointers[e.pointerId] = local(e);
      var count = Object.keys(self.pointers).length;
      if (count === 1) { var p = local(e); nav.down(p.x, p.y, e.shiftKey || e.button === 2); }
      else if (count === 2) { nav.down(0, 0, false); nav.state = N.STATE.SETTLING; self.pinch = pinchDistance(); }
      self.kick();
      e.preventDefault();
    });
    stage.addEventListener('pointermove', function (e) {
      if (!self.pointers[e.pointerId]) return;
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
    window.addEventListener('resize', function () { self.kick(); });
  };

  // What tests and scripts may read of the viewer.
  Viewer.prototype.status = function () {
    var scene = this.tour.scenes[this.current] || {};
    var v = this.drawnView || this.nav;
    return {
      rendered: this.rendered, busy: this.running, scene: this.current, name: scene.name,
      pan: v.pan, tilt: v.tilt, fov: v.fov, width: this.size.width, height: this.size.height,
      maxTexture: this.maxTexture, history: this.history.entries.slice()
    };
  };

  function boot() {
    var tour;
    try {
      tour = T.parseTour($('vl-tour').textContent);
    } catch (e) {
      $('vl-message').textContent = 'The tour data of this page is damaged.';
      $('vl-message').hidden = false;
      return;
    }
    if (!tour.scenes.length) return;
    document.title = tour.title || document.title;
    var viewer = new Viewer(tour);
    window.vorlindeViewer = viewer;
    viewer.start();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', boot);
  else boot();
})();
