// The tour the page shows, read from the data block of index.html: checked
// field by field so that a damaged or hand-edited file cannot hand the
// viewer anything but plain strings and finite numbers. Also the rules of
// the tour: which link targets a page may open, the view a jump's target is
// shown with, and the scenes to go back to. Pure.
(function (root) {
  'use strict';

  function text(v) { return typeof v === 'string' ? v : ''; }
  function number(v, fallback) { return typeof v === 'number' && isFinite(v) ? v : fallback; }
  function triple(v, fallback) {
    var a = Array.isArray(v) ? v : [];
    return [number(a[0], fallback[0]), number(a[1], fallback[1]), number(a[2], fallback[2])];
  }
  function integer(v, low, high, fallback) {
    var n = number(v, fallback);
    n = Math.trunc(n);
    return n < low || n > high ? fallback : n;
  }

  var DEFAULT_PREFERENCES = {
    smoothing: 1, coasting: 1, autoSpin: 1, defaultFov: 180, panFactor: 0.4, zoomFactor: 0.5,
    autoSpinSpeed: 1, showHotspots: 1
  };

  function readHotspot(h, sceneCount) {
    h = h && typeof h === 'object' ? h : {};
    var spot = {
      kind: h.kind === 'jump' ? 'jump' : 'link', name: text(h.name), hint: text(h.hint),
      pan: number(h.pan, 0), tilt: number(h.tilt, 0)
    };
    if (spot.kind === 'jump') {
      spot.target = integer(h.target, 0, sceneCount - 1, -1);
      spot.approach = triple(h.approach, [0, 0, 180]);
      spot.destination = triple(h.destination, [0, 0, 180]);
      spot.speed = number(h.speed, 20) > 0 ? number(h.speed, 20) : 20;
    } else {
      spot.target = text(h.target);
      spot.linkType = integer(h.linkType, 0, 4, 4);
    }
    return spot;
  }

  function readTile(t) {
    t = t && typeof t === 'object' ? t : {};
    return {
      x: integer(t.x, 0, 1e7, 0), y: integer(t.y, 0, 1e7, 0),
      width: integer(t.width, 0, 1e7, 0), height: integer(t.height, 0, 1e7, 0),
      id: text(t.id), file: text(t.file)
    };
  }

  function readScene(s, sceneCount) {
    s = s && typeof s === 'object' ? s : {};
    var scene = {
      name: text(s.name), caption: text(s.caption), story: text(s.story),
      projection: integer(s.projection, 0, 3, 0), panRange: number(s.panRange, 360),
      initialView: triple(s.initialView, [0, 0, 180]),
      frames: integer(s.frames, 0, 1e6, 1), startFrame: integer(s.startFrame, 0, 1e6, 0),
      width: integer(s.width, 0, 1e7, 0), height: integer(s.height, 0, 1e7, 0),
      tiles: (Array.isArray(s.tiles) ? s.tiles : []).map(readTile),
      hotspots: []
    };
    // Only an object movie may have no range: its frames then stop at both ends.
    if (!(scene.panRange > 0) && !(scene.projection === 2 && scene.panRange === 0)) scene.panRange = 360;
    scene.hotspots = (Array.isArray(s.hotspots) ? s.hotspots : []).map(function (h) { return readHotspot(h, sceneCount); });
    return scene;
  }

  // The tour from the text of the data block; throws on text that is not JSON.
  function parseTour(json) {
    var data = JSON.parse(json);
    data = data && typeof data === 'object' ? data : {};
    var list = Array.isArray(data.scenes) ? data.scenes : [];
    var tour = {
      title: text(data.title),
      preferences: {},
      scenes: list.map(function (s) { return readScene(s, list.length); })
    };
    var p = data.preferences && typeof data.preferences === 'object' ? data.preferences : {};
    Object.keys(DEFAULT_PREFERENCES).forEach(function (k) { tour.preferences[k] = number(p[k], DEFAULT_PREFERENCES[k]); });
    tour.start = integer(data.start, 0, Math.max(0, tour.scenes.length - 1), 0);
    return tour;
  }

  // Browsers drop tabs and line breaks inside addresses and blanks and
  // control characters around them; the scheme is judged on what they keep.
  function cleanTarget(target) {
    return text(target).replace(/[\t\n\r]/g, '').replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '');
  }

  // The address a link hotspot may open, or null: only http:, https:,
  // mailto: and paths relative to the page. Targets written for the desktop
  // are completed: "www." gains "http://", an e-mail link without a scheme
  // gains "mailto:", and "\" separators become "/".
  function linkHref(target, linkType) {
    var t = cleanTarget(target);
    if (t === '' || linkType === 4) return null;
    var scheme = /^([a-zA-Z][a-zA-Z0-9+.\-]*):/.exec(t);
    if (scheme) {
      var s = scheme[1].toLowerCase();
      if (s !== 'http' && s !== 'https' && s !== 'mailto') return null;
      if (s !== 'mailto' && !/^[a-zA-Z]+:\/\/[^\/\\]/.test(t)) return null;
      return t;
    }
    if (linkType === 3 && t.indexOf('@') > 0) return 'mailto:' + t;
    if (/^www\./i.test(t)) return 'http://' + t.replace(/\\/g, '/');
    t = t.replace(/\\/g, '/');
    // "//host" would leave the tour for another server; a colon before any
    // "/" would read as a scheme.
    if (t.charAt(0) === '/' && t.charAt(1) === '/') return null;
    var colon = t.indexOf(':'), slash = t.search(/[\/?#]/);
    if (colon >= 0 && (slash < 0 || colon < slash)) return null;
    return t;
  }

  var SAFE_EXTENSIONS = ['.htm', '.html', '.shtm', '.shtml', '.stm', '.asp', '.cfm', '.cfml', '.wav', '.snd',
    '.au', '.aif', '.aifc', '.aiff', '.wma', '.mid', '.rmi', '.midi', '.mp3', '.ra', '.ram', '.rm', '.rmj',
    '.mpeg', '.mpg', '.m1v', '.mp2', '.mov', '.qt', '.avi', '.wmv', '.swf'];

  // The desktop viewer's rule: a target that is not a web address or a
  // known page or media file is opened only after the user agrees.
  function linkNeedsQuestion(target) {
    var t = text(target);
    if (t.indexOf('http://') === 0 || t.indexOf('ftp://') === 0 || t.indexOf('www.') === 0) return false;
    var dot = t.lastIndexOf('.');
    if (dot < 0) return true;
    return SAFE_EXTENSIONS.indexOf(t.slice(dot).toLowerCase()) < 0;
  }

  // The view a jump's target is shown with, brought within its limits as the
  // fade begins.
  function destinationView(destination, limits) {
    var pan = destination[0], tilt = destination[1], fov = destination[2];
    if (fov > limits.maxFov) fov = limits.maxFov;
    if (fov <= 0) fov = 1;
    var l = limits.tiltLimit(fov), m = limits.panMargin(fov);
    if (tilt < -l) tilt = -l;
    if (tilt > l) tilt = l;
    if (Math.abs(limits.panRange - 360) > 0.0001) {
      if (pan < m) pan = m;
      if (pan > limits.panRange - m) pan = limits.panRange - m;
    } else {
      while (pan < 0) pan += 360;
      while (pan > 360) pan -= 360;
    }
    return { pan: pan, tilt: tilt, fov: fov };
  }

  // Scenes left by a switch, oldest first; going back takes the latest and
  // forgets every entry of it.
  function History() { this.entries = []; }
  History.prototype.push = function (scene) { this.entries.push(scene); };
  History.prototype.isEmpty = function () { return this.entries.length === 0; };
  History.prototype.back = function () {
    if (!this.entries.length) return -1;
    var target = this.entries[this.entries.length - 1];
    this.entries = this.entries.filter(function (e) { return e !== target; });
    return target;
  };

  var api = {
    parseTour: parseTour, linkHref: linkHref, linkNeedsQuestion: linkNeedsQuestion,
    destinationView: destinationView, History: History, DEFAULT_PREFERENCES: DEFAULT_PREFERENCES
  };
  root.VorlindeTour = api;
  if (typeof module === 'object' && module.exports) module.exports = api;
})(typeof self !== 'undefined' ? self : this);
