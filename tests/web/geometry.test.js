// The page's projection geometry against the desktop renderers' figures.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const G = require('../../src/tour/web/geometry.js');

const near = (a, b, eps, what) => assert.ok(Math.abs(a - b) <= eps, `${what}: ${a} is not ${b}`);

test('a 2000 x 500 full cylinder has the desktop radius and height, and no pan margin', () => {
  const c = G.cylinder(2000, 500, 360);
  near(c.radius, 1999 / (2 * Math.PI), 1e-9, 'radius');
  near(c.maxVerticalFov, 76.2, 0.05, 'vertical field');
  assert.strictEqual(G.cylinderPanMargin(c, 60, 40), 0);
  const l = G.limits({ projection: 0, width: 2000, height: 500, panRange: 360 }, 640, 480);
  near(l.tiltLimit(60), (c.maxVerticalFov - G.cylinderVerticalFov(c, 640, 480, 60)) / 2, 1e-12, 'tilt limit');
});

test('the largest fov of a cylinder keeps the view inside the picture', () => {
  for (const [w, h, range, outW, outH] of [[3600, 600, 360, 640, 383], [1800, 600, 180, 640, 383], [1000, 800, 90, 800, 200]]) {
    const c = G.cylinder(w, h, range);
    const max = G.cylinderMaxFov(c, outW, outH);
    const v = G.cylinderVerticalFov(c, outW, outH, max);
    assert.ok(v <= c.maxVerticalFov + 1e-9, 'vertical field within the picture');
    if (range !== 360) assert.ok(G.cylinderPanMargin(c, max, v) <= range / 2 + 1e-9, 'margins fit the range');
  }
});

test('cylinder columns walk straight between the edge rays; the centre column sits at the pan', () => {
  const c = G.cylinder(3600, 600, 360);
  const f = G.cylinderFrame(c, 641, 400, 100, 90, 0, 60);
  const top = G.cylinderSource(f, 320, 0), bottom = G.cylinderSource(f, 320, 400);
  near(top.x, 90 / 360 * 3599, 1e-6, 'centre column');
  near(top.x, bottom.x, 1e-9, 'a vertical line at tilt 0');
  near((top.y + bottom.y) / 2, 599 / 2, 1e-9, 'centred on the horizon');
  const middle = G.cylinderSource(f, 100, 200), a = G.cylinderSource(f, 100, 0), b = G.cylinderSource(f, 100, 400);
  near(middle.y, (a.y + b.y) / 2, 1e-9, 'linear down the column');
  // Left and right columns mirror each other.
  near(G.cylinderSource(f, 0, 0).x - top.x, top.x - G.cylinderSource(f, 640, 0).x, 1e-6, 'mirror');
});

test('the renderer clamps of a frame: pan wraps, fov and tilt are held', () => {
  const c = G.cylinder(3600, 600, 360);
  const cases = [
    // pan, tilt, fov -> pan, fov
    [-10, 0, 60, 350, 60],
    [370, 0, 60, 10, 60],
    [360, 0, 60, 360, 60],
    [0, 0, 0.5, 0, 1],
    [0, 0, 500, 0, 100],
  ];
  for (const [pan, tilt, fov, wantPan, wantFov] of cases) {
    const f = G.cylinderFrame(c, 640, 480, 100, pan, tilt, fov);
    near(f.pan, wantPan, 1e-9, 'pan ' + pan);
    near(f.fov, wantFov, 1e-9, 'fov ' + fov);
  }
  const f = G.cylinderFrame(c, 640, 480, 100, 0, 90, 60);
  near(f.tilt, (c.maxVerticalFov - G.cylinderVerticalFov(c, 640, 480, 60)) / 2, 1e-9, 'tilt held at the limit');
  near(G.cylinderFrame(c, 640, 480, 100, 0, -90, 60).tilt, -f.tilt, 1e-9, 'and below');
});

test('sphere: at tilt 0 the centre column samples the pan column and the centre row the middle', () => {
  const w = 2400, h = 1200;
  const f = G.sphereFrame(w, h, 640, 480, 90, 0, 90);
  assert.strictEqual(G.sphereSource(f, 320, 100).x, Math.trunc(w * 90 / 360));
  assert.deepStrictEqual(G.sphereSource(f, 320, 240), { x: 600, y: h - 1 - h / 2 });
  assert.deepStrictEqual(G.sphereSource(G.sphereFrame(w, h, 640, 480, 360, 0, 90), 320, 240),
    G.sphereSource(G.sphereFrame(w, h, 640, 480, 0, 0, 90), 320, 240));
});

test('flat: fov and tilt limit from the picture, tilt picks the rows', () => {
  // 3000 x 480 in 600 x 300 at 360 degrees: fov 72, tilt limit 4.
  assert.strictEqual(G.flatFov(3000, 600, 360), 72);
  assert.strictEqual(G.flatTiltLimit(480), 4);
  const up = G.flatLayout(3000, 480, 360, 600, 300, 36, 4), down = G.flatLayout(3000, 480, 360, 600, 300, 36, -4);
  assert.deepStrictEqual([up.rowOffset, up.rows, down.rowOffset], [0, 300, 178]);
  assert.deepStrictEqual([up.first, up.count, up.left], [0, 600, 0]);
  const small = G.flatLayout(400, 200, 120, 600, 300, 0, 0);
  assert.deepStrictEqual([small.first, small.count, small.left, small.top, small.rows], [0, 400, 100, 50, 200]);
});

test('object movie frames are centred unscaled when they fit, else scaled with their aspect', () => {
  const cases = [
    [640, 480, { frameHeight: 240, x0: 160, y0: 120, x1: 480, y1: 360 }],
    [200, 200, { frameHeight: 240, x0: 0, y0: 25, x1: 200, y1: 175 }],
  ];
  for (const [outW, outH, want] of cases) {
    const l = G.objectLayout(320, 8640, 36, outW, outH);
    for (const k of Object.keys(want)) assert.strictEqual(l[k], want[k], `${outW}x${outH} ${k}`);
  }
  assert.strictEqual(G.objectLayout(320, 10, 36, 640, 480).frameHeight, 1);
});

test('directions project through the view centre and behind the viewer not at all', () => {
  const view = { pan: 90, tilt: 0, fov: 60 };
  const p = G.projectDirection(view, 640, 480, 46.8, 90, 0);
  assert.deepStrictEqual([p.x, p.y], [320, 240]);
  assert.ok(G.projectDirection(view, 640, 480, 46.8, 100, 0).x > 320);
  assert.ok(G.projectDirection(view, 640, 480, 46.8, 90, 10).y < 240);
  assert.strictEqual(G.projectDirection(view, 640, 480, 46.8, 270, 0), null);
});
