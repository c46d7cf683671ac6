// The exported tour in headless Chromium with software WebGL, opened from a
// file: URL: the first view and the view after a keyboard jump against
// vorlinde-render of the same view, hostile tour texts in the DOM, and a
// cylinder far wider than any texture. Needs VORLINDE_CHROMIUM, VORLINDE_BIN
// and VORLINDE_SAMPLES (CTest sets them); skips without them.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Browser, readBmp, psnr } = require('./browser.js');

const chromium = process.env.VORLINDE_CHROMIUM;
const bin = process.env.VORLINDE_BIN;
const samples = process.env.VORLINDE_SAMPLES;
const skip = !chromium || !fs.existsSync(chromium) ? 'chromium is not installed' :
  !bin || !samples ? 'VORLINDE_BIN and VORLINDE_SAMPLES are not set' : false;
const WIDTH = 640, HEIGHT = 480;

const folders = [];
function scratch(name) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlinde-web-' + name + '-'));
  folders.push(folder);
  return folder;
}
test.after(() => folders.forEach((f) => fs.rmSync(f, { recursive: true, force: true })));

function exportTour(input, folder) {
  execFileSync(path.join(bin, 'vtwtool'), ['export-web', input, '-o', folder], { stdio: 'pipe' });
  return pathToFileURL(path.join(folder, 'index.html')).href;
}

// vorlinde-render of the same view, as RGB.
function desktopView(input, status, folder, scene) {
  const out = path.join(folder, 'desktop-' + status.scene + '.bmp');
  const args = [input, '--size', status.width + 'x' + status.height, '--pan', String(status.pan), '--tilt',
    String(status.tilt), '--fov', String(status.fov), '--smooth', '--no-hotspots', '-o', out];
  if (scene) args.push('--scene', scene);
  execFileSync(path.join(bin, 'vorlinde-render'), args, { stdio: 'pipe' });
  return readBmp(out);
}

async function withPage(url, body, options) {
  const browser = await Browser.launch(chromium);
  try {
    const page = await browser.open(url, WIDTH, HEIGHT, options);
    return await body(page);
  } finally {
    await browser.close();
  }
}

test('the first scene matches the desktop view, and so does the scene a keyboard jump leads to', { skip }, async (t) => {
  const folder = scratch('sample');
  const input = path.join(samples, 'tour.vtw');
  const url = exportTour(input, folder);
  await withPage(url + '#pan=90&tilt=-3&fov=60&spin=0&markers=0', async (page) => {
    const first = await page.restingStatus();
    assert.strictEqual(first.name, 'Hall');
    assert.ok(Math.abs(first.pan - 90) < 1e-9 && Math.abs(first.tilt + 3) < 1e-9 && Math.abs(first.fov - 60) < 1e-9);
    const shot = await page.screenshot(first.width, first.height);
    const quality = psnr(shot, desktopView(input, first, folder));
    t.diagnostic(`first view PSNR ${quality.toFixed(2)} dB`);
    assert.ok(quality >= 30, `first view PSNR ${quality.toFixed(2)} dB`);

    // Tab to the hotspot that leads to the garden, Enter to follow it.
    let focused = null;
    for (let i = 0; i < 12 && focused !== 'ToGarden'; ++i) {
      await page.key('Tab', 'Tab', 9);
      focused = await page.evaluate('document.activeElement && document.activeElement.dataset.hotspot || null');
    }
    assert.strictEqual(focused, 'ToGarden');
    await page.key('Enter', 'Enter', 13, '\r');
    const after = await page.waitFor('vorlindeViewer.status()', (s) => s.name === 'Garden' && s.rendered && !s.busy, 10000);
    // The destination fov of 90 is held at what the garden allows in this view.
    assert.deepStrictEqual([after.pan, after.tilt], [90, 0]);
    assert.ok(after.fov > 80 && after.fov <= 90, String(after.fov));
    assert.deepStrictEqual(after.history, [0]);
    const jumped = await page.screenshot(after.width, after.height);
    const afterQuality = psnr(jumped, desktopView(input, after, folder, 'Garden'));
    t.diagnostic(`view after the jump PSNR ${afterQuality.toFixed(2)} dB`);
    assert.ok(afterQuality >= 30, `view after the jump PSNR ${afterQuality.toFixed(2)} dB`);
  });
});

test('tour texts reach the page as text and unsafe link targets are not links', { skip }, async () => {
  const folder = scratch('hostile');
  fs.copyFileSync(path.join(samples, 'hall.jpg'), path.join(folder, 'hall.jpg'));
  const img = '<img src=x onerror="window.pwned=1">';
  const breakout = '</script><script>window.pwned=2</script>';
  const lines = [
    `{CYL '${img}' '${breakout}' 'hall.jpg' 0 0 0 90 '${img} & <b>story</b>'}`,
    `  {URL 'Bad' '${img}' 'javascript:window.pwned=3' 0 0 0}`,
    `  {URL 'Hidden' 'tabbed' ' java\tscript:window.pwned=4' 10 0 0}`,
    `  {URL 'Data' 'data' 'data:text/html,<script>window.pwned=5</script>' 20 0 0}`,
    `  {URL 'Far' 'far' '//example.org/x' 30 0 0}`,
    `  {URL 'Good' 'good' 'https://example.org/?a=<b>' 40 0 0}`,
    `  {EML 'Mail' 'mail' 'guide@example.org' 50 0 0}`,
    `  {AUD 'Local' 'local' 'sounds\\bell.wav' 60 0 0}`,
  ];
  fs.writeFileSync(path.join(folder, 'hostile.txt'), lines.join('\n') + '\n');
  execFileSync(path.join(bin, 'vtwtool'), ['compile', path.join(folder, 'hostile.txt'), '-o', path.join(folder, 'hostile.vtw')]);
  const url = exportTour(path.join(folder, 'hostile.vtw'), path.join(folder, 'web'));
  await withPage(url + '#spin=0', async (page) => {
    await page.restingStatus();
    const dom = await page.evaluate(`(() => {
      const spots = [...document.querySelectorAll('.vl-hotspot')].map((e) => ({
        name: e.dataset.hotspot, tag: e.tagName, href: e.getAttribute('href'),
        target: e.getAttribute('target'), rel: e.getAttribute('rel'), label: e.getAttribute('aria-label') }));
      document.querySelector('[data-hotspot="Bad"]').focus();
      return { pwned: window.pwned, images: document.querySelectorAll('img, b').length,
        inlineScripts: [...document.scripts].filter((s) => !s.src && s.type !== 'application/json').length,
        caption: document.getElementById('vl-caption').textContent, title: document.title,
        name: document.getElementById('vl-scene-name').textContent,
        story: document.getElementById('vl-story-text').textContent,
        hint: document.getElementById('vl-hint').textContent, spots };
    })()`);
    assert.strictEqual(dom.pwned, undefined);
    assert.strictEqual(dom.images, 0);
    assert.strictEqual(dom.inlineScripts, 0);
    assert.strictEqual(dom.caption, breakout);
    assert.strictEqual(dom.title, breakout);
    assert.strictEqual(dom.name, img);
    assert.strictEqual(dom.story, img + ' & <b>story</b>');
    assert.strictEqual(dom.hint, img);
    const byName = Object.fromEntries(dom.spots.map((s) => [s.name, s]));
    for (const refused of ['Bad', 'Hidden', 'Data', 'Far']) {
      assert.strictEqual(byName[refused].tag, 'BUTTON', refused);
      assert.strictEqual(byName[refused].href, null, refused);
    }
    assert.strictEqual(byName.Bad.label, img);
    const links = { Good: 'https://example.org/?a=<b>', Mail: 'mailto:guide@example.org', Local: 'sounds/bell.wav' };
    for (const [name, href] of Object.entries(links)) {
      assert.deepStrictEqual([byName[name].tag, byName[name].href, byName[name].target, byName[name].rel],
        ['A', href, '_blank', 'noopener noreferrer'], name);
    }
  });
});

test('a cylinder of 50 000 columns shows across its tiles and its seam', { skip }, async (t) => {
  const folder = scratch('wide');
  const picture = path.join(folder, 'wide.jpg');
  execFileSync(path.join(bin, 'vorlinde-samplegen'), ['--test-pattern', 'cylinder', picture, '--width', '50000', '--height', '400']);
  const url = exportTour(picture, path.join(folder, 'web'));
  const data = fs.readFileSync(path.join(folder, 'web', 'index.html'), 'utf8');
  assert.strictEqual((data.match(/"file":"pictures\//g) || []).length, 13);
  await withPage(url + '#pan=359&tilt=0&fov=40&spin=0', async (page) => {
    const status = await page.restingStatus(20000);
    assert.ok(status.maxTexture >= 4096);
    const shot = await page.screenshot(status.width, status.height);
    const quality = psnr(shot, desktopView(picture, status, folder));
    t.diagnostic(`PSNR ${quality.toFixed(2)} dB`);
    assert.ok(quality >= 30, `PSNR ${quality.toFixed(2)} dB`);
  });
});

// The sample tour exported once for the robustness tests below, which change
// copies of it.
function sampleCopy(name) {
  const folder = scratch(name);
  exportTour(path.join(samples, 'tour.vtw'), folder);
  return { folder, url: pathToFileURL(path.join(folder, 'index.html')).href };
}

function meanLevel(shot) {
  let sum = 0;
  for (const v of shot.rgb) sum += v;
  return sum / shot.rgb.length;
}

const LOSE = `window.vlLose = document.getElementById('vl-canvas').getContext('webgl').getExtension('WEBGL_lose_context')`;

test('a lost WebGL context is restored, even when lost again while it reloads, and draws the view anew', { skip }, async (t) => {
  const { folder, url } = sampleCopy('lost');
  await withPage(url + '#pan=90&tilt=-3&fov=60&spin=0&markers=0', async (page) => {
    const first = await page.restingStatus();
    const before = await page.screenshot(first.width, first.height);
    assert.ok(await page.evaluate(LOSE + '; !!vlLose'), 'the test needs WEBGL_lose_context');

    await page.evaluate('vlLose.loseContext()');
    const lost = await page.waitFor('vorlindeViewer.status()', (s) => s.lost && !s.busy);
    assert.match(lost.message, /graphics/);
    // The initial view, asked for while nothing can be drawn, is what the
    // restored context shows: not the last frame before the loss.
    await page.evaluate(`document.getElementById('vl-home').click()`);
    await page.evaluate('vlLose.restoreContext()');
    const back = await page.waitFor('vorlindeViewer.status()', (s) => !s.lost && s.rendered && !s.busy && s.pan === 0);
    assert.deepStrictEqual([back.message, back.name, back.tilt], ['', 'Hall', 0]);
    const restored = await page.screenshot(back.width, back.height);
    const quality = psnr(restored, desktopView(path.join(samples, 'tour.vtw'), back, folder));
    const stale = psnr(restored, before);
    t.diagnostic(`restored view PSNR ${quality.toFixed(2)} dB against the desktop, ${stale.toFixed(2)} dB against the view before`);
    assert.ok(quality >= 30 && stale < 20, `PSNR ${quality.toFixed(2)} dB, ${stale.toFixed(2)} dB`);

    // Lost again the moment it is back, while the pictures load again.
    // A restore is allowed only once the loss event has been dealt with.
    await page.evaluate(`new Promise((done) => {
      const canvas = document.getElementById('vl-canvas');
      canvas.addEventListener('webglcontextrestored', () => { vlLose.loseContext(); done(); }, { once: true });
      canvas.addEventListener('webglcontextlost', () => setTimeout(() => vlLose.restoreContext(), 0), { once: true });
      vlLose.loseContext();
    })`);
    await page.waitFor('vorlindeViewer.status().lost', (l) => l === true);
    await page.evaluate('vlLose.restoreContext()');
    const again = await page.restingStatus();
    assert.deepStrictEqual([again.lost, again.message, again.pan], [false, '', 0]);
    const same = psnr(await page.screenshot(again.width, again.height), restored);
    t.diagnostic(`view after the second restore PSNR ${same.toFixed(2)} dB against the first`);
    assert.ok(same >= 50, `PSNR ${same.toFixed(2)} dB`);
    assert.deepStrictEqual(page.exceptions(), []);
  });
});

test('a context that is lost from the start draws the first view once it is restored', { skip }, async (t) => {
  const { folder, url } = sampleCopy('lost-first');
  // The page's first context comes back lost; its pictures load meanwhile.
  const init = `(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (...args) {
      const gl = get.apply(this, args);
      if (gl && !window.vlLose) { window.vlLose = gl.getExtension('WEBGL_lose_context'); vlLose.loseContext(); }
      return gl;
    };
  })()`;
  await withPage(url + '#pan=90&tilt=-3&fov=60&spin=0&markers=0', async (page) => {
    const lost = await page.waitFor('window.vorlindeViewer ? vorlindeViewer.status() : null', (s) => s && s.lost);
    assert.match(lost.message, /graphics/);
    // Long enough for the pictures to have loaded into the lost context.
    await new Promise((r) => setTimeout(r, 500));
    await page.evaluate('vlLose.restoreContext()');
    const status = await page.restingStatus();
    assert.deepStrictEqual([status.lost, status.message], [false, '']);
    const quality = psnr(await page.screenshot(status.width, status.height),
      desktopView(path.join(samples, 'tour.vtw'), status, folder));
    t.diagnostic(`PSNR ${quality.toFixed(2)} dB`);
    assert.ok(quality >= 30, `PSNR ${quality.toFixed(2)} dB`);
    assert.deepStrictEqual(page.exceptions(), []);
  }, { init });
});

test('a browser without WebGL, or whose WebGL cannot run the viewer, says so', { skip }, async () => {
  const { url } = sampleCopy('nowebgl');
  const cases = [
    ['HTMLCanvasElement.prototype.getContext = function () { return null; };', /WebGL is not available/],
    ['HTMLCanvasElement.prototype.getContext = function () { throw new Error("blocked"); };', /WebGL is not available/],
    ['WebGLRenderingContext.prototype.getShaderParameter = function () { return false; };', /WebGL does not work/],
  ];
  for (const [init, want] of cases) {
    await withPage(url + '#spin=0', async (page) => {
      // The message element may not be parsed yet when the first poll runs.
      const message = await page.waitFor(`(() => { const m = document.getElementById('vl-message');
        return !m || m.hidden ? '' : m.textContent; })()`, (m) => m !== '');
      assert.match(message, want, init);
      assert.deepStrictEqual(page.exceptions(), [], init);
    }, { init });
  }
});

test('a missing or damaged picture says so, also in the scene a jump leads to', { skip }, async () => {
  const { folder, url } = sampleCopy('broken');
  const hall = path.join(folder, 'pictures', 's0-0.js');
  for (const f of ['s1-0.js', 's1-1.js']) fs.rmSync(path.join(folder, 'pictures', f));
  const cases = [
    // what the first tile of the hall holds, or null for no file
    ['', true],
    ['vorlindeTile("s0-0","bm90IGEgSlBFRw==");\n', false],
    ['vorlindeTile("s0-0",', false],
    [null, false],
  ];
  for (const [content, jump] of cases) {
    if (content === null) fs.rmSync(hall);
    else fs.writeFileSync(hall, content);
    await withPage(url + '#spin=0', async (page) => {
      const first = await page.restingStatus();
      assert.match(first.message, /picture of this scene could not be loaded/, JSON.stringify(content));
      if (!jump) return;
      await page.evaluate(`document.querySelector('[data-hotspot="ToGarden"]').click()`);
      const garden = await page.waitFor('vorlindeViewer.status()', (s) => s.name === 'Garden' && s.rendered && !s.busy, 10000);
      assert.match(garden.message, /picture of this scene could not be loaded/);
    });
  }
});

test('a picture that keeps the view waiting is announced, and the note goes when it arrives', { skip }, async () => {
  const { url } = sampleCopy('slow');
  // Every picture's decoded image reaches the viewer a second and a half late.
  const init = `(() => {
    const Real = window.Image;
    window.Image = function () {
      const image = new Real();
      let handler = null;
      Object.defineProperty(image, 'onload', { set(f) { handler = f; }, get() { return handler; } });
      image.addEventListener('load', () => setTimeout(() => handler && handler(), 1500));
      return image;
    };
  })();`;
  await withPage(url + '#spin=0', async (page) => {
    const waiting = await page.waitFor(`(() => { const m = document.getElementById('vl-message');
      return !m || m.hidden ? '' : m.textContent; })()`, (m) => m !== '');
    assert.match(waiting, /Loading the picture/);
    const shown = await page.restingStatus();
    assert.deepStrictEqual([shown.message, shown.rendered], ['', true]);
    assert.deepStrictEqual(page.exceptions(), []);
  }, { init });
});

// The size of the canvas's backing store, the stage's CSS size and where a
// visible hotspot sits on the page.
const LAYOUT = `(() => {
  const stage = document.getElementById('vl-stage').getBoundingClientRect(), canvas = document.getElementById('vl-canvas');
  const spot = [...document.querySelectorAll('.vl-hotspot')].find((e) => !e.classList.contains('vl-off'));
  const r = spot && spot.getBoundingClientRect();
  return { css: [stage.width, stage.height], canvas: [canvas.width, canvas.height], dpr: devicePixelRatio,
    spot: spot && [spot.dataset.hotspot, r.left, r.top] };
})()`;

test('the canvas holds its CSS size times the pixel ratio, at most twice, and follows resizes', { skip }, async () => {
  const { url } = sampleCopy('ratio');
  await withPage(url + '#pan=90&tilt=0&fov=60&spin=0', async (page) => {
    await page.restingStatus();
    const base = await page.evaluate(LAYOUT);
    assert.ok(base.spot, 'a hotspot is in view');
    const cases = [
      // CSS width, height, device pixel ratio -> scale of the backing store
      [640, 480, 2, 2],
      [640, 480, 3, 2],
      [640, 480, 1.5, 1.5],
      [800, 600, 1, 1],
      [640, 480, 1, 1],
    ];
    for (const [width, height, dpr, scale] of cases) {
      await page.emulate(width, height, dpr);
      // An emulated ratio fires none of the events that a zoom or another
      // screen does; the resize event stands for them.
      await page.evaluate(`window.dispatchEvent(new Event('resize'))`);
      const what = `${width}x${height} at ${dpr}`;
      const status = await page.waitFor('vorlindeViewer.status()',
        (s) => s.scale === scale && s.rendered && !s.busy && s.width > 0 && Math.abs(s.width - width * scale) < 2, 10000);
      const l = await page.evaluate(LAYOUT);
      assert.strictEqual(l.dpr, dpr, what);
      assert.deepStrictEqual(l.canvas, [status.width, status.height], what);
      for (const k of [0, 1]) assert.ok(Math.abs(l.canvas[k] - l.css[k] * scale) <= 1, `${what}: ${l.canvas} for ${l.css}`);
      if (width === 640) {
        // The same view puts its hotspots at the same CSS place.
        assert.strictEqual(l.spot[0], base.spot[0], what);
        for (const k of [1, 2]) assert.ok(Math.abs(l.spot[k] - base.spot[k]) <= 1, `${what}: ${l.spot} against ${base.spot}`);
      }
    }
  });
});

test('a drag that leaves the view keeps turning it and ends where it is released; lost capture ends it', { skip }, async () => {
  const { url } = sampleCopy('drag');
  await withPage(url + '#pan=90&tilt=0&fov=60&spin=0&markers=0', async (page) => {
    const start = await page.restingStatus();
    const stage = await page.evaluate(`(() => { const r = document.getElementById('vl-stage').getBoundingClientRect();
      return { bottom: r.bottom }; })()`);
    // A point on the canvas, not on a hotspot, and one on the control bar below it.
    const [x, y] = [320, 150];
    const hit = (px, py) => page.evaluate(`document.elementFromPoint(${px}, ${py}).id`);
    assert.strictEqual(await hit(x, y), 'vl-canvas');
    const outside = [x + 100, Math.ceil(stage.bottom) + 12];
    assert.notStrictEqual(await hit(outside[0], outside[1]), 'vl-canvas');
    assert.notStrictEqual(await hit(outside[0], outside[1]), 'vl-stage');

    await page.mouse('mousePressed', x, y);
    await page.mouse('mouseMoved', x + 40, y, 1);
    await page.waitFor('[vorlindeViewer.status().pointers, vorlindeViewer.nav.state]', (d) => d[0] === 1 && d[1] === 10);
    await page.mouse('mouseMoved', outside[0], outside[1], 1);
    // Moves reach the page with the next frame.
    const want = [1, 100, y - outside[1]];
    await page.waitFor('[vorlindeViewer.status().pointers, vorlindeViewer.nav.dragX, vorlindeViewer.nav.dragY]',
      (d) => JSON.stringify(d) === JSON.stringify(want));
    await page.waitFor('vorlindeViewer.status().pan', (pan) => pan !== start.pan);
    await page.mouse('mouseReleased', outside[0], outside[1]);
    await page.waitFor('[vorlindeViewer.status().pointers, vorlindeViewer.nav.state]', (d) => d[0] === 0 && d[1] !== 10);
    await page.restingStatus();

    // The browser takes the capture away mid-drag: the drag ends there
    // rather than waiting for a release that would go to the control bar.
    await page.mouse('mousePressed', x, y);
    await page.mouse('mouseMoved', x + 20, y, 1);
    await page.waitFor('vorlindeViewer.status().pointers', (n) => n === 1);
    await page.evaluate(`document.getElementById('vl-stage').releasePointerCapture(+Object.keys(vorlindeViewer.pointers)[0])`);
    await page.mouse('mouseMoved', outside[0], outside[1], 1);
    await page.mouse('mouseReleased', outside[0], outside[1]);
    const ended = await page.waitFor('vorlindeViewer.status()', (s) => !s.busy);
    assert.deepStrictEqual([ended.pointers, ended.state === 10], [0, false]);
    assert.deepStrictEqual(page.exceptions(), []);
  });
});
