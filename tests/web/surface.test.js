// The page's drawing surface: backing store sizes and the context's loss and
// restore, with a stand-in canvas.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const S = require('../../src/tour/web/surface.js');

test('the backing store follows CSS size times the pixel ratio, within its caps', () => {
  const cases = [
    // css width, height, ratio, limit, device pixels -> width, height, scale
    [640, 480, 1, 8192, null, 640, 480, 1],
    [640, 480, 2, 8192, null, 1280, 960, 2],
    [640.5, 480.25, 1.5, 8192, null, 961, 720, 1.5],
    // The exact device pixels win over the rounded product while no cap applies.
    [640.5, 480.25, 1.5, 8192, { width: 960, height: 721 }, 960, 721, 1.5],
    [640, 480, 3, 8192, { width: 1920, height: 1440 }, 1280, 960, 2],
    // A report that does not fit the CSS size is from before it changed.
    [640, 480, 2, 8192, { width: 640, height: 480 }, 1280, 960, 2],
    [640, 480, 1, 8192, { width: NaN, height: 480 }, 640, 480, 1],
    [400, 300, 0, 8192, null, 400, 300, 1],
    [400, 300, NaN, 8192, null, 400, 300, 1],
    [400, 300, 0.5, 8192, null, 200, 150, 0.5],
    // The context's limit keeps the aspect; so does the pixel budget.
    [3000, 1000, 2, 4096, null, 4096, 1365, 4096 / 3000],
    [3840, 2160, 2, 16384, null, 3840, 2160, 1],
    [0, 480, 1, 8192, null, 1, 1, 1],
    [-5, Infinity, 1, 8192, null, 1, 1, 1],
    [1, 100000, 1, 4096, null, 1, 4096, 4096 / 100000],
  ];
  for (const [w, h, dpr, limit, device, wantW, wantH, wantScale] of cases) {
    const s = S.backingSize(w, h, dpr, limit, device);
    const what = JSON.stringify([w, h, dpr, limit, device]);
    assert.deepStrictEqual([s.width, s.height], [wantW, wantH], what);
    assert.ok(Math.abs(s.scale - wantScale) < 1e-9, `${what}: scale ${s.scale}`);
    assert.ok(s.width * s.height <= S.MAX_PIXELS && s.width <= limit && s.height <= limit, what);
  }
});

// A canvas whose getContext answers what the test asks, and whose events the
// test fires as the browser would.
class FakeCanvas extends EventTarget {
  constructor(answer) { super(); this.answer = answer; this.asked = []; }
  getContext(name, attributes) {
    this.asked.push(name);
    const a = this.answer[name];
    if (a instanceof Error) throw a;
    return a === undefined ? null : a;
  }
  fire(type) {
    const e = new Event(type, { cancelable: true });
    this.dispatchEvent(e);
    return e;
  }
}

function fakeGl(lost) { return { isContextLost: () => lost }; }

test('a context comes from webgl, else experimental-webgl, else none; a throwing browser gives none', () => {
  const gl = fakeGl(false);
  const cases = [
    [{ webgl: gl }, gl, ['webgl']],
    [{ 'experimental-webgl': gl }, gl, ['webgl', 'experimental-webgl']],
    [{ webgl: new Error('blocked'), 'experimental-webgl': gl }, gl, ['webgl', 'experimental-webgl']],
    [{}, null, ['webgl', 'experimental-webgl']],
    [{ webgl: new Error('blocked'), 'experimental-webgl': new Error('blocked') }, null, ['webgl', 'experimental-webgl']],
  ];
  for (const [answer, want, asked] of cases) {
    const canvas = new FakeCanvas(answer);
    const keeper = new S.ContextKeeper(canvas, {});
    assert.strictEqual(keeper.create(), want);
    assert.deepStrictEqual(canvas.asked, asked);
    assert.strictEqual(keeper.usable(), !!want);
  }
});

test('a loss is accepted so the browser may restore it; each loss and restore is told once', () => {
  const calls = [];
  const gl = fakeGl(false);
  const canvas = new FakeCanvas({ webgl: gl });
  const keeper = new S.ContextKeeper(canvas, { lost: () => calls.push('lost'), restored: (g) => calls.push(g === gl) });
  // A restore without a loss, or before the context exists, is no news.
  canvas.fire('webglcontextrestored');
  keeper.create();
  canvas.fire('webglcontextrestored');
  assert.deepStrictEqual(calls, []);

  const loss = canvas.fire('webglcontextlost');
  assert.strictEqual(loss.defaultPrevented, true);
  assert.strictEqual(keeper.usable(), false);
  assert.strictEqual(canvas.fire('webglcontextlost').defaultPrevented, true);
  canvas.fire('webglcontextrestored');
  canvas.fire('webglcontextrestored');
  assert.deepStrictEqual(calls, ['lost', true]);
  assert.strictEqual(keeper.usable(), true);
});

test('a context that comes back already lost waits for its restore', () => {
  const calls = [];
  const canvas = new FakeCanvas({ webgl: fakeGl(true) });
  const keeper = new S.ContextKeeper(canvas, { lost: () => calls.push('lost'), restored: () => calls.push('restored') });
  keeper.create();
  assert.strictEqual(keeper.usable(), false);
  canvas.fire('webglcontextrestored');
  assert.deepStrictEqual(calls, ['restored']);
  assert.strictEqual(keeper.usable(), true);
});
