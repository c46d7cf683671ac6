// Geometry of the four projections, as the desktop renderers compute it, so
// that the same pan, tilt and field of view give the same view. Pure
// functions: the page's shaders take their uniforms from here and node's test
// runner checks them. Angles are degrees; sizes are pixels.
(function (root) {
  'use strict';

  var RAD = Math.PI / 180;
  var PROJECTION = { CYLINDER: 0, FLAT: 1, OBJECT: 2, SPHERE: 3 };

  function deg(radians) { return radians / RAD; }
  function trunc(v) { return v < 0 ? Math.ceil(v) : Math.floor(v); }

  // Cylinder: the picture is the unrolled inside of a cylinder. N1 and M1 are
  // the last column and row; R is the radius in pixels per radian.
  function cylinder(width, height, panRange) {
    var rho = panRange * RAD;
    var n1 = width - 1, m1 = height - 1;
    var r = n1 / rho;
    return {
      projection: PROJECTION.CYLINDER, width: width, height: height, panRange: panRange,
      limited: panRange !== 360, n1: n1, m1: m1, radius: r,
      maxVerticalFov: deg(2 * Math.atan2(m1 * 0.5 / r, 1))
    };
  }

  // Vertical field of a horizontal fov on an outW x outH view, at most the
  // panorama's height.
  function cylinderVerticalFov(c, outW, outH, fov) {
    var v = deg(2 * Math.atan2(outH >> 1, (outW >> 1) / Math.tan(fov / 2 * RAD)));
    return v > c.maxVerticalFov ? c.maxVerticalFov : v;
  }

  function cylinderPanMargin(c, fov, verticalFov) {
    if (!c.limited) return 0;
    return deg(Math.atan2(c.radius * Math.tan(fov / 2 * RAD),
      c.radius * Math.cos(c.maxVerticalFov / 2 * RAD) / Math.cos(verticalFov / 2 * RAD)));
  }

  // The largest fov that never shows more than the panorama's height and,
  // for a partial one, whose margins fit into its width.
  function cylinderMaxFov(c, outW, outH) {
    var theta = Math.atan2(c.m1 * 0.5 / c.radius, 1);
    var f = (outH * 0.5) / Math.tan(theta);
    var m = 2 * Math.atan2(outW * 0.5, f);
    if (c.limited && m > c.panRange * RAD) {
      var fov = c.panRange, margin;
      do {
        fov = fov - 1;
        var v = deg(2 * Math.atan2(outH >> 1, (outW >> 1) / Math.tan(fov / 2 * RAD)));
        margin = cylinderPanMargin(c, fov, v);
      } while (margin > c.panRange / 2 && fov > 0);
      if (fov < 0) fov = 5;
      m = fov * RAD;
    }
    return deg(m);
  }

  // What the navigation needs of a scene on a view of outW x outH: the bounds
  // of the fov, and the tilt limit and pan margin at a given fov.
  function limits(scene, outW, outH) {
    var p = scene.projection, w = scene.width, h = scene.height;
    if (p === PROJECTION.CYLINDER) {
      var c = cylinder(w, h, scene.panRange);
      var maxFov = cylinderMaxFov(c, outW, outH);
      return {
        maxFov: maxFov, minFov: 5, panRange: scene.panRange,
        tiltLimit: function (fov) { return (c.maxVerticalFov - cylinderVerticalFov(c, outW, outH, fov)) * 0.5; },
        panMargin: function (fov) { return cylinderPanMargin(c, fov, cylinderVerticalFov(c, outW, outH, fov)); }
      };
    }
    if (p === PROJECTION.FLAT) {
      var flat = flatFov(w, outW, scene.panRange);
      var tilt = flatTiltLimit(h);
      return {
        maxFov: flat, minFov: flat, panRange: scene.panRange,
        tiltLimit: function () { return tilt; },
        panMargin: function () { return flat / 2; }
      };
    }
    var sphere = p === PROJECTION.SPHERE;
    return {
      maxFov: sphere ? 100 : 60, minFov: 5, panRange: scene.panRange,
      tiltLimit: function () { return sphere ? 90 : 0; },
      panMargin: function () { return 0; }
    };
  }

  // Cylinder uniforms of one frame, after the renderer's own clamps: pan into
  // [0, range], fov into [1, maxFov], tilt within the tilt limit. Screen
  // column j's edge rays sit at offset (j + 0.5 - outW / 2) * d on a view
  // plane at distance R; each column is walked in a straight line between
  // where its top and bottom rays meet the cylinder.
  function cylinderFrame(c, outW, outH, maxFov, pan, tilt, fov) {
    var range = c.panRange;
    while (pan < 0) pan += range;
    while (pan > range) pan -= range;
    if (fov > maxFov) fov = maxFov;
    if (fov < 1) fov = 1;
    var v = cylinderVerticalFov(c, outW, outH, fov);
    var tiltLimit = (c.maxVerticalFov - v) * 0.5;
    if (tilt > tiltLimit) tilt = tiltLimit;
    else if (tilt < -tiltLimit) tilt = -tiltLimit;
    var top = (tilt + v / 2) * RAD, bottom = (tilt - v / 2) * RAD;
    var plane = c.radius / Math.cos(v / 2 * RAD);
    return {
      pan: pan, tilt: tilt, fov: fov,
      panOffset: trunc(pan / range * c.n1 * 65536) / 65536,
      step: 2 * c.radius * Math.tan(fov / 2 * RAD) / outW,
      topTan: Math.tan(top), topX: plane * Math.cos(top),
      bottomTan: Math.tan(bottom), bottomX: plane * Math.cos(bottom),
      radius: c.radius, centre: c.m1 / 2, n1: c.n1, m1: c.m1, outW: outW, outH: outH
    };
  }

  // Where one edge ray of a screen column meets the cylinder: x in columns
  // from the pan position (at most N1 - 1 either way), y in pixels above the
  // bottom of the picture.
  function cylinderEdge(f, offset, edgeTan, edgeX) {
    var alpha = Math.atan2(Math.abs(offset), edgeX);
    var x = f.radius * alpha;
    if (x > f.n1 - 1 || x < 0) x = f.n1 - 1;
    return { x: offset < 0 ? -x : x, y: f.centre + f.radius * Math.cos(alpha) * edgeTan };
  }

  // Picture position shown at screen column `column`, row `row` (top first):
  // x a column (wrapped into [0, N1)), y a height above the bottom.
  function cylinderSource(f, column, row) {
    var offset = (column + 0.5 - f.outW / 2) * f.step;
    var s = cylinderEdge(f, offset, f.topTan, f.topX);
    var e = cylinderEdge(f, offset, f.bottomTan, f.bottomX);
    var t = row / f.outH;
    var x = f.panOffset + s.x + (e.x - s.x) * t;
    var y = s.y + (e.y - s.y) * t;
    x = x - Math.floor(x / f.n1) * f.n1;
    return { x: x, y: y };
  }

  // Sphere (equirectangular picture) uniforms of one frame. Column j looks
  // along x = (j - outW / 2) * step on a plane at distance 1, row k along
  // y = top - k * rowStep, both turned by the tilt.
  function sphereFrame(width, height, outW, outH, pan, tilt, fov) {
    var halfW = outW >> 1, halfH = outH >> 1;
    var v = deg(2 * Math.atan2(halfH, halfW / Math.tan(fov / 2 * RAD)));
    var step = Math.floor(Math.tan(fov / 2 * RAD) / halfW * 65535 + 0.5) / 65536;
    var top = Math.tan(v / 2 * RAD);
    return {
      halfWidth: halfW, step: step, top: top, rowStep: top / halfH,
      panColumn: trunc(width * pan / 360), sin: Math.sin(tilt * RAD), cos: Math.cos(tilt * RAD),
      columnsPerRadian: (width - 1) / (2 * Math.PI), rowsPerRadian: (height - 1) / Math.PI,
      width: width, height: height
    };
  }

  // Picture pixel (column, row from the top) shown at a screen pixel.
  function sphereSource(f, column, row) {
    var x = (column - f.halfWidth) * f.step;
    var y = f.top - row * f.rowStep;
    var p = f.cos * y + f.sin, q = f.cos - f.sin * y;
    var lambda = Math.atan2(x, q);
    var mu = Math.atan2(p, Math.sqrt(x * x + q * q));
    var w = f.width, h = f.height;
    var col = Math.floor(f.panColumn + lambda * f.columnsPerRadian);
    col = ((col % w) + w) % w;
    var up = Math.floor(mu * f.rowsPerRadian) + (h >> 1);
    if (up < 0) up = 0;
    if (up > h - 1) up = h - 1;
    return { x: col, y: h - 1 - up };
  }

  // Flat pictures are shown unwarped: the fov is the share of the pan range
  // the view's width shows, the tilt limit 2 degrees per 240 rows.
  function flatFov(width, outW, panRange) { return width > 0 ? outW / width * panRange : 60; }
  function flatTiltLimit(height) { return 2 * Math.floor((height / 2) / 120); }

  // The part of the picture a flat view copies: screen rectangle (left, top,
  // count x rows) from picture column `first` (wrapping) and row `rowOffset`.
  function flatLayout(width, height, panRange, outW, outH, pan, tilt) {
    var fov = flatFov(width, outW, panRange), tiltLimit = flatTiltLimit(height);
    var out = { scaleX: 1, scaleY: 1 };
    if (outW < width) {
      out.first = trunc((pan - fov * 0.5) / panRange * width); out.count = outW; out.left = 0;
    } else {
      out.first = 0; out.count = width; out.left = trunc((outW - width) / 2);
    }
    if (outH < height) {
      var c = trunc((height - outH - 1) / 2);
      var t = tiltLimit === 0 ? 0 : Math.max(-1, Math.min(1, tilt / tiltLimit));
      out.rowOffset = c - trunc(t * c); out.rows = outH; out.top = 0;
    } else {
      out.rowOffset = 0; out.rows = height; out.top = trunc((outH - height) / 2);
    }
    return out;
  }

  // Where an object movie's frame goes: centred unscaled when it fits,
  // otherwise scaled to fit with its aspect kept.
  function objectLayout(width, height, frames, outW, outH) {
    var frameHeight = frames > height ? 1 : Math.floor(height / Math.max(1, frames));
    var x0, y0, x1, y1, l;
    if (width <= outW && frameHeight <= outH) {
      x0 = (outW - width) >> 1; y0 = (outH - frameHeight) >> 1; x1 = x0 + width; y1 = y0 + frameHeight;
    } else if (outW / outH > width / frameHeight) {
      l = Math.max(1, trunc(outH / frameHeight * width + 0.5));
      x0 = (outW - l) >> 1; x1 = x0 + l; y0 = 0; y1 = outH;
    } else {
      l = Math.max(1, trunc(outW / width * frameHeight + 0.5));
      y0 = (outH - l) >> 1; y1 = y0 + l; x0 = 0; x1 = outW;
    }
    // The nearest-pixel scaling steps of the desktop copy, 10 fraction bits.
    var xStep = Math.floor(width * 1024 / (x1 - x0)) / 1024;
    var yStep = Math.floor(frameHeight * 1024 / (y1 - y0)) / 1024;
    return { frameHeight: frameHeight, x0: x0, y0: y0, x1: x1, y1: y1, scaleX: xStep, scaleY: yStep };
  }

  // Screen position of a direction (pan, tilt) seen from a view, for the
  // hotspot markers: a plain perspective projection with the renderer's
  // focal lengths. Null when the direction lies behind the viewer.
  function projectDirection(view, outW, outH, verticalFov, pan, tilt) {
    var dp = (pan - view.pan) * RAD, t = tilt * RAD, vt = view.tilt * RAD;
    var x = Math.cos(t) * Math.cos(dp), y = Math.cos(t) * Math.sin(dp), z = Math.sin(t);
    var forward = x * Math.cos(vt) + z * Math.sin(vt);
    var up = z * Math.cos(vt) - x * Math.sin(vt);
    if (forward <= 1e-6) return null;
    var fx = (outW >> 1) / Math.tan(view.fov / 2 * RAD);
    var fy = (outH >> 1) / Math.tan(verticalFov / 2 * RAD);
    return { x: outW / 2 + y / forward * fx, y: outH / 2 - up / forward * fy };
  }

  // The direction a cylinder hotspot is drawn at: its pan and the tilt of
  // the picture row it lands on.
  function cylinderHotspotDirection(c, pan, tilt) {
    var y = trunc(Math.tan(tilt * RAD) * c.radius + (c.m1 >> 1));
    if (y >= c.m1) y = c.m1 - 1;
    var d = y - (c.m1 >> 1);
    return { pan: pan, tilt: deg(Math.atan2(d, c.radius)) };
  }

  var api = {
    PROJECTION: PROJECTION, cylinder: cylinder, cylinderVerticalFov: cylinderVerticalFov,
    cylinderPanMargin: cylinderPanMargin, cylinderMaxFov: cylinderMaxFov, limits: limits,
    cylinderFrame: cylinderFrame, cylinderSource: cylinderSource, sphereFrame: sphereFrame,
    sphereSource: sphereSource, flatFov: flatFov, flatTiltLimit: flatTiltLimit, flatLayout: flatLayout,
    objectLayout: objectLayout, projectDirection: projectDirection,
    cylinderHotspotDirection: cylinderHotspotDirection
  };
  root.VorlindeGeometry = api;
  if (typeof module === 'object' && module.exports) module.exports = api;
})(typeof self !== 'undefined' ? self : this);
