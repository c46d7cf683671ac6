// The page's tour model: reading the data block, link rules, jump views, history.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const T = require('../../src/tour/web/tourmodel.js');

test('link targets: only http, https, mailto and relative paths become addresses', () => {
  const cases = [
    // target, link type, address or null
    ['http://www.example.org/', 0, 'http://www.example.org/'],
    ['HTTPS://example.org/a?b=<c>', 0, 'HTTPS://example.org/a?b=<c>'],
    ['mailto:guide@example.org', 3, 'mailto:guide@example.org'],
    ['guide@example.org', 3, 'mailto:guide@example.org'],
    ['www.example.org', 0, 'http://www.example.org'],
    ['index.htm', 0, 'index.htm'],
    ['media\\tower.avi', 2, 'media/tower.avi'],
    ['  ./a b.wav  ', 1, './a b.wav'],
    ['javascript:alert(1)', 0, null],
    ['JaVaScRiPt:alert(1)', 0, null],
    [' java\tscr\nipt:alert(1)', 0, null],
    ['\u0001javascript:alert(1)', 0, null],
    ['data:text/html,<script>x</script>', 0, null],
    ['vbscript:x', 0, null],
    ['file:///etc/passwd', 0, null],
    ['ftp://example.org/file', 0, null],
    ['http:example.org', 0, null],
    ['//example.org/x', 0, null],
    ['\\\\example.org\\x', 0, null],
    ['c:\\windows\\calc.exe', 0, null],
    ['a:b/c', 0, null],
    ['a/b:c', 0, 'a/b:c'],
    ['', 0, null],
    ['http://example.org/', 4, null],
  ];
  for (const [target, type, want] of cases) assert.strictEqual(T.linkHref(target, type), want, JSON.stringify(target));
});

test('the desktop question rule: known pages, media and web addresses open at once', () => {
  const cases = [
    ['http://example.org/x', false], ['www.example.org', false], ['ftp://example.org/x', false],
    ['movie.AVI', false], ['page.html', false], ['setup.exe', true], ['README', true], ['http:example', true],
  ];
  for (const [target, want] of cases) assert.strictEqual(T.linkNeedsQuestion(target), want, target);
});

test('a damaged data block gives plain strings, finite numbers and valid targets', () => {
  const tour = T.parseTour(JSON.stringify({
    start: 7, preferences: { panFactor: 'fast', defaultFov: 90 },
    scenes: [
      { name: 3, caption: { html: '<b>' }, projection: 9, panRange: -1, initialView: [1, 'x'], tiles: [{ x: -5, file: 'p.js' }],
        hotspots: [{ kind: 'jump', target: 5, approach: null }, { kind: 'link', target: 7, linkType: 12 }, null] },
      { name: 'B', projection: 3, panRange: 200, frames: 36 }
    ]
  }));
  assert.strictEqual(tour.start, 0);
  assert.strictEqual(tour.preferences.panFactor, 0.4);
  assert.strictEqual(tour.preferences.defaultFov, 90);
  const [a, b] = tour.scenes;
  assert.deepStrictEqual([a.name, a.caption, a.projection, a.panRange, a.initialView], ['', '', 0, 360, [1, 0, 180]]);
  assert.deepStrictEqual(a.tiles[0], { x: 0, y: 0, width: 0, height: 0, id: '', file: 'p.js' });
  assert.deepStrictEqual(a.hotspots.map((h) => [h.kind, h.target]), [['jump', -1], ['link', ''], ['link', '']]);
  assert.strictEqual(a.hotspots[1].linkType, 4);
  assert.deepStrictEqual([b.name, b.projection, b.panRange, b.frames], ['B', 3, 200, 36]);
  assert.throws(() => T.parseTour('{'));
});

test('the view a jump lands on is brought within the target scene', () => {
  const full = { maxFov: 80, panRange: 360, tiltLimit: () => 10, panMargin: () => 0 };
  const partial = { maxFov: 80, panRange: 120, tiltLimit: () => 10, panMargin: () => 30 };
  const cases = [
    [full, [-30, 0, 60], { pan: 330, tilt: 0, fov: 60 }],
    [full, [400, 0, 60], { pan: 40, tilt: 0, fov: 60 }],
    [full, [0, 45, 0], { pan: 0, tilt: 10, fov: 1 }],
    [full, [0, -45, 120], { pan: 0, tilt: -10, fov: 80 }],
    [partial, [100, 0, 60], { pan: 90, tilt: 0, fov: 60 }],
    [partial, [0, 0, 60], { pan: 30, tilt: 0, fov: 60 }],
  ];
  for (const [limits, destination, want] of cases)
    assert.deepStrictEqual(T.destinationView(destination, limits), want, JSON.stringify(destination));
});

test('going back takes the latest scene left and forgets every entry of it', () => {
  const h = new T.History();
  assert.strictEqual(h.back(), -1);
  for (const s of ['A', 'B', 'A', 'C']) h.push(s);
  assert.strictEqual(h.back(), 'C');
  assert.strictEqual(h.back(), 'A');
  assert.deepStrictEqual(h.entries, ['B']);
});
