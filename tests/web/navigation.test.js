// The page's navigation: the desktop controller's physics and limits.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const G = require('../../src/tour/web/geometry.js');
const N = require('../../src/tour/web/navigation.js');

const S = N.STATE;

// A scene whose limits the test sets directly.
function scene(over) {
  const l = Object.assign({ maxFov: 100, minFov: 5, panRange: 360, tilt: 20, margin: 0 }, over);
  return { projection: over && over.projection || 0, frames: 0,
    limits: { maxFov: l.maxFov, minFov: l.minFov, panRange: l.panRange, tiltLimit: () => l.tilt, panMargin: () => l.margin },
    stepFrame() { return 0; } };
}

function navigator(over, view) {
  const nav = new N.Navigator({});
  nav.setScene(scene(over));
  Object.assign(nav, view || { pan: 0, tilt: 0 });
  nav.setFov(view && view.fov || 100);
  return nav;
}

test('a released drag coasts at the last offset and stops exactly at 0', () => {
  const nav = navigator();
  nav.down(100, 100, false);
  nav.drag(150, 100);
  nav.step(0.1, 0);
  nav.up();
  assert.strictEqual(nav.state, S.COASTING);
  const speeds = [];
  for (let i = 0; i < 5; ++i) { nav.step(0.1, 0); speeds.push(nav.panVelocity); }
  assert.deepStrictEqual(speeds, [30, 10, 0, 0, 0]);
  assert.strictEqual(nav.state, S.IDLE);
});

test('panning is slower the narrower the view', () => {
  const wide = navigator(), narrow = navigator({}, { pan: 0, tilt: 0, fov: 50 });
  for (const nav of [wide, narrow]) { nav.down(0, 0, false); nav.drag(100, 0); nav.step(1, 0); }
  assert.strictEqual(wide.pan, 40);
  assert.strictEqual(narrow.pan, 20);
});

test('limits: fov held within its bounds, tilt at its limit, a full circle wraps', () => {
  const cases = [
    // view -> view after one still step
    [{ pan: -10, tilt: 0, fov: 60 }, { pan: 350, tilt: 0, fov: 60 }],
    [{ pan: 370, tilt: 0, fov: 60 }, { pan: 10, tilt: 0, fov: 60 }],
    [{ pan: 360, tilt: 0, fov: 60 }, { pan: 360, tilt: 0, fov: 60 }],
    [{ pan: 0, tilt: 90, fov: 60 }, { pan: 0, tilt: 20, fov: 60 }],
    [{ pan: 0, tilt: 0, fov: 2 }, { pan: 0, tilt: 0, fov: 5 }],
    [{ pan: 0, tilt: 0, fov: 150 }, { pan: 0, tilt: 0, fov: 100 }],
  ];
  for (const [view, want] of cases) {
    const nav = navigator({}, view);
    nav.state = S.SETTLING;
    nav.step(0.03, 0);
    assert.deepStrictEqual({ pan: nav.pan, tilt: nav.tilt, fov: nav.fov }, want, JSON.stringify(view));
  }
});

test('auto-spin swings between the ends of a partial panorama', () => {
  const nav = navigator({ panRange: 180, margin: 30 }, { pan: 140, tilt: 0, fov: 100 });
  nav.setAutoSpin(5);
  const directions = [];
  for (let i = 0; i < 40; ++i) { nav.step(1, 0); directions.push(nav.spinDirection); }
  assert.ok(nav.pan >= 30 && nav.pan <= 150);
  assert.ok(directions.includes(1) && directions.includes(-1));
});

test('a timed move turns the short way and all quantities arrive together', () => {
  assert.strictEqual(N.planMove({ pan: 350, tilt: 0, fov: 60 }, [10, -1, -1], 20).pan * 1, 20);
  const plan = N.planMove({ pan: 0, tilt: 0, fov: 60 }, [20, 20, -1], 20);
  assert.deepStrictEqual(plan, { duration: 1, pan: 20, tilt: 20, fov: 0 });
  assert.strictEqual(N.planMove({ pan: 0, tilt: 0, fov: 60 }, [0, 0, 60], 20).duration, 0);
});

test('a jump glides, waits for its target, fades for one second, switches and ends', () => {
  const calls = [];
  let ready = false;
  const nav = navigator({}, { pan: 0, tilt: 0, fov: 60 });
  nav.moveThenTransit(10, 0, 60, 20, {
    ready: () => ready, begin: () => calls.push('begin'), fade: (f) => calls.push(f),
    switchScene: () => calls.push('switch'), end: () => calls.push('end'), abandon: () => calls.push('abandon')
  });
  for (let i = 0; i < 6; ++i) nav.step(0.1, 0);
  assert.strictEqual(nav.state, S.FADE_BEGINS);
  assert.strictEqual(Math.round(nav.pan), 10);
  nav.step(0.1, 0);
  assert.deepStrictEqual(calls, []);
  ready = true;
  for (const now of [5000, 5250, 5999, 6000, 6016, 6032]) nav.step(0.016, now);
  assert.deepStrictEqual(calls, ['begin', 0.75, 1 - 999 * 0.001, 0, 'switch', 'end']);
  assert.strictEqual(nav.state, S.SETTLING);
});

test('pressing during the glide before a jump abandons it', () => {
  const calls = [];
  const nav = navigator({}, { pan: 0, tilt: 0, fov: 60 });
  nav.moveThenTransit(90, 0, 60, 20, { ready: () => true, abandon: () => calls.push('abandon') });
  nav.step(0.1, 0);
  nav.down(5, 5, false);
  assert.deepStrictEqual(calls, ['abandon']);
  assert.strictEqual(nav.state, S.PANNING);
  assert.strictEqual(nav.transition, null);
});

test('an object movie drag steps one frame per ten gained pixels beyond the threshold', () => {
  const steps = [];
  const nav = new N.Navigator({});
  const s = scene({ projection: 2, maxFov: 60, tilt: 0 });
  s.stepFrame = (d) => { steps.push(d); return 0; };
  nav.setScene(s);
  nav.down(0, 0, false);
  assert.strictEqual(nav.state, S.FRAME_DRAG);
  for (const x of [27, 28, 40, 0]) nav.drag(x, 0);
  assert.deepStrictEqual(steps, [1, -1]);
});

test('binding a scene takes the default fov within its largest and a partial pan within its margins', () => {
  const nav = new N.Navigator({});
  nav.bind(scene({ panRange: 120, margin: 30, maxFov: 80 }), 100, 5, 180);
  assert.deepStrictEqual([nav.pan, nav.tilt, nav.fov], [90, 5, 80]);
  const c = { projection: 0, width: 3600, height: 600, panRange: 360 };
  nav.bind({ projection: 0, limits: G.limits(c, 640, 383), stepFrame() {} }, 0, 0, 180);
  assert.strictEqual(nav.fov, G.cylinderMaxFov(G.cylinder(3600, 600, 360), 640, 383));
});
