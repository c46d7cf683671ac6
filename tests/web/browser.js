// Drives headless Chromium over its DevTools pipe (file descriptors 3 and 4,
// messages ended by a NUL byte), so the page tests need no package beyond
// node and chromium. Also reads the PNG and BMP pictures they compare.
'use strict';

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

class Browser {
  static async launch(program) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vorlinde-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader', '--force-device-scale-factor=1', '--hide-scrollbars', '--mute-audio',
      '--remote-debugging-pipe', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    // Its own process group, so that closing ends its helper processes too.
    const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const browser = new Browser(child, profile);
    await browser.call('Target.setDiscoverTargets', { discover: false });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next = 1;
    this.pending = new Map();
    this.events = [];
    this.stderr = '';
    let buffer = Buffer.alloc(0);
    child.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-4000); });
    child.stdio[4].on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        const waiter = this.pending.get(message.id);
        if (waiter) {
          this.pending.delete(message.id);
          if (message.error) waiter.reject(new Error(message.error.message));
          else waiter.resolve(message.result);
        } else if (message.method) {
          this.events.push(message);
        }
      }
    });
    child.on('exit', () => {
      for (const w of this.pending.values()) w.reject(new Error('chromium ended: ' + this.stderr));
      this.pending.clear();
    });
  }

  call(method, params, sessionId) {
    const id = this.next++;
    const message = { id, method, params: params || {} };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A page of width x height CSS pixels at url; options.scale is its device
  // pixel ratio, options.init a script that runs before any of the page's.
  async open(url, width, height, options) {
    const o = options || {};
    const { targetId } = await this.call('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.call('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId);
    await page.call('Page.enable');
    await page.call('Runtime.enable');
    await page.emulate(width, height, o.scale || 1);
    if (o.init) await page.call('Page.addScriptToEvaluateOnNewDocument', { source: o.init });
    await page.call('Page.navigate', { url });
    return page;
  }

  async close() {
    const exited = this.child.exitCode !== null || this.child.signalCode !== null ? Promise.resolve()
      : new Promise((r) => this.child.once('exit', r));
    try { await Promise.race([this.call('Browser.close'), new Promise((r) => setTimeout(r, 2000))]); } catch (e) { /* gone */ }
    await Promise.race([exited, new Promise((r) => setTimeout(r, 2000))]);
    try { process.kill(-this.child.pid, 'SIGKILL'); } catch (e) { /* the group has ended */ }
    await exited;
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

class Page {
  constructor(browser, sessionId) { this.browser = browser; this.sessionId = sessionId; }
  call(method, params) { return this.browser.call(method, params, this.sessionId); }

  async evaluate(expression) {
    const r = await this.call('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('page script failed: ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  // Waits until test(value of expression) holds; fails after timeoutMs.
  async waitFor(expression, test, timeoutMs) {
    const end = Date.now() + (timeoutMs || 10000);
    let value;
    for (;;) {
      value = await this.evaluate(expression);
      if (test(value)) return value;
      if (Date.now() > end) throw new Error('timed out waiting for ' + expression + ', last ' + JSON.stringify(value));
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // The viewer's status once its scene is drawn and it has come to rest.
  restingStatus(timeoutMs) {
    return this.waitFor('window.vorlindeViewer ? vorlindeViewer.status() : null',
      (s) => s && s.rendered && !s.busy, timeoutMs);
  }

  emulate(width, height, scale) {
    return this.call('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile: false });
  }

  // Mouse input at CSS pixel x, y: type is mousePressed, mouseMoved or
  // mouseReleased; a move with the left button held passes buttons 1.
  mouse(type, x, y, buttons) {
    return this.call('Input.dispatchMouseEvent', { type, x, y, button: type === 'mouseMoved' && !buttons ? 'none' : 'left',
      buttons: buttons === undefined ? (type === 'mousePressed' ? 1 : 0) : buttons, clickCount: type === 'mouseMoved' ? 0 : 1 });
  }

  // Exceptions the page's scripts have thrown so far.
  exceptions() {
    return this.browser.events.filter((e) => e.sessionId === this.sessionId && e.method === 'Runtime.exceptionThrown')
      .map((e) => e.params.exceptionDetails.exception ? e.params.exceptionDetails.exception.description : e.params.exceptionDetails.text);
  }

  async key(key, code, keyCode, text) {
    const base = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await this.call('Input.dispatchKeyEvent', Object.assign({ type: text ? 'keyDown' : 'rawKeyDown', text }, base));
    await this.call('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, base));
  }

  async screenshot(width, height) {
    const r = await this.call('Page.captureScreenshot',
      { format: 'png', clip: { x: 0, y: 0, width, height, scale: 1 }, fromSurface: true });
    return decodePng(Buffer.from(r.data, 'base64'));
  }
}

// 8-bit RGB or RGBA PNG, not interlaced, into { width, height, rgb }.
function decodePng(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('unsupported PNG colour type ' + body[9]);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels, rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), line = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let v = row[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) rgb[(y * width + x) * 3 + k] = line[x * channels + k];
    [previous, line] = [line, previous];
  }
  return { width, height, rgb };
}

// 24-bit bottom-up BMP (as vorlinde-render writes it) into { width, height, rgb }.
function readBmp(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  if (b.readUInt16LE(28) !== 24) throw new Error('not a 24-bit BMP');
  const stride = (width * 3 + 3) & ~3, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) rgb[(y * width + x) * 3 + k] = b[row + x * 3 + 2 - k];
  }
  return { width, height, rgb };
}

function psnr(a, b) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let sum = 0;
  for (let i = 0; i < a.rgb.length; ++i) { const d = a.rgb[i] - b.rgb[i]; sum += d * d; }
  const mse = sum / a.rgb.length;
  return mse === 0 ? Infinity : 10 * Math.log10(255 * 255 / mse);
}

module.exports = { Browser, decodePng, readBmp, psnr };
