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

async function withPage(url, body) {
  const browser = await Browser.launch(chromium);
  try {
    const page = await browser.open(url, WIDTH, HEIGHT);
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
