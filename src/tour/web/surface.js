// The view's drawing surface: how many pixels its canvas gets for its CSS
// size, and the WebGL context over its life, which the browser may take away
// (a GPU reset, too many pages with contexts) and give back later. Pure of
// the page: node's test runner drives it with a stand-in canvas.
(function (root) {
  'use strict';

  // The viewer draws every pixel with a per-pixel shader: beyond twice the
  // CSS resolution a phone pays several times the work for no visible gain.
  var MAX_SCALE = 2;
  // About a 4K screen's worth of pixels, whatever the ratio asks for.
  var MAX_PIXELS = 3840 * 2160;

  function whole(v, fallback) { return isFinite(v) && v > 0 ? v : fallback; }

  // The backing store of a canvas of cssWidth x cssHeight at devicePixelRatio
  // dpr: never more than MAX_SCALE device pixels per CSS pixel, MAX_PIXELS in
  // all, or limit on either side (what the context can draw and the fade's
  // texture can hold). devicePixels, when the browser reports the exact device
  // pixels of the box, is taken as it is while no cap applies and it agrees
  // with the CSS size (a report from before a resize does not). Answers the
  // size and the device pixels per CSS pixel it stands for.
  function backingSize(cssWidth, cssHeight, dpr, limit, devicePixels) {
    var cw = whole(cssWidth, 0), ch = whole(cssHeight, 0);
    if (!(cw > 0) || !(ch > 0)) return { width: 1, height: 1, scale: 1 };
    var ratio = whole(dpr, 1), max = Math.max(1, whole(limit, 4096));
    var scale = Math.min(ratio, MAX_SCALE, max / cw, max / ch, Math.sqrt(MAX_PIXELS / (cw * ch)));
    var dw = devicePixels && Math.round(devicePixels.width), dh = devicePixels && Math.round(devicePixels.height);
    if (devicePixels && scale === ratio && Math.abs(dw - cw * ratio) < 1.5 && Math.abs(dh - ch * ratio) < 1.5 &&
        dw >= 1 && dh >= 1 && dw <= max && dh <= max && dw * dh <= MAX_PIXELS)
      return { width: dw, height: dh, scale: scale };
    return {
      width: Math.max(1, Math.min(max, Math.round(cw * scale))),
      height: Math.max(1, Math.min(max, Math.round(ch * scale))),
      scale: scale
    };
  }

  var ATTRIBUTES = { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: false };

  // Holds the canvas's WebGL context. handlers.lost() runs when the browser
  // takes the context, handlers.restored(gl) when it gives it back (every
  // texture, buffer and program is gone by then and must be made again).
  // Listens from construction on, so that no loss goes unnoticed.
  function ContextKeeper(canvas, handlers) {
    this.canvas = canvas;
    this.handlers = handlers || {};
    this.gl = null;
    this.lost = false;
    var self = this;
    canvas.addEventListener('webglcontextlost', function (e) {
      // Without this the browser never offers the context back.
      e.preventDefault();
      if (self.lost) return;
      self.lost = true;
      if (self.handlers.lost) self.handlers.lost();
    }, false);
    canvas.addEventListener('webglcontextrestored', function () {
      if (!self.lost || !self.gl) return;
      self.lost = false;
      if (self.handlers.restored) self.handlers.restored(self.gl);
    }, false);
  }

  // The context, or null when this browser has no WebGL (or refuses it).
  ContextKeeper.prototype.create = function () {
    var gl = null;
    for (var i = 0, names = ['webgl', 'experimental-webgl']; i < names.length && !gl; ++i) {
      try { gl = this.canvas.getContext(names[i], ATTRIBUTES); } catch (e) { gl = null; }
    }
    this.gl = gl || null;
    // A context may come back already lost; its restore event follows.
    this.lost = !!gl && typeof gl.isContextLost === 'function' && gl.isContextLost();
    return this.gl;
  };

  // Whether drawing now reaches the screen.
  ContextKeeper.prototype.usable = function () { return !!this.gl && !this.lost; };

  var api = { MAX_SCALE: MAX_SCALE, MAX_PIXELS: MAX_PIXELS, backingSize: backingSize, ContextKeeper: ContextKeeper };
  root.VorlindeSurface = api;
  if (typeof module === 'object' && module.exports) module.exports = api;
})(typeof self !== 'undefined' ? self : this);
