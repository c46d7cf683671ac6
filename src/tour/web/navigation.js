// The navigation of the desktop viewer: a drag sets a speed (the pointer's
// offset from where the drag began), a release lets the view coast to rest
// under constant friction, the view can spin by itself, a timed move glides
// to a target view, and a jump is a timed move followed by a one-second
// cross-fade. Pure: time comes in through step(dt, nowMs), the scene through
// a limits object (see VorlindeGeometry.limits).
(function (root) {
  'use strict';

  var S = {
    IDLE: 0, SETTLING: 5, PANNING: 10, ZOOMING: 20, COASTING: 30, MOVING: 40, MOVE_DONE: 50,
    SPINNING: 80, MOVING_TO_JUMP: 100, FRAME_DRAG: 115, FADE_BEGINS: 120, FADING: 130,
    SWITCHING: 140, FADE_DONE: 150
  };

  function isPartial(range) { return Math.abs(range - 360) > 0.0001; }

  function friction(v, d) {
    if (v > 0) { v -= d; if (v < 0) v = 0; }
    if (v < 0) { v += d; if (v > 0) v = 0; }
    return v;
  }

  // Change from pan a to pan b the short way.
  function shortestTurn(a, b) {
    var d = b - a;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
  }

  function planMove(view, target, speed) {
    var dp = target[0] === -1 ? 0 : shortestTurn(view.pan, target[0]);
    var dt = target[1] === -1 ? 0 : target[1] - view.tilt;
    var df = target[2] === -1 ? 0 : target[2] - view.fov;
    var m = Math.max(Math.abs(dp), Math.abs(dt), Math.abs(df));
    if (!(m > 0) || !(speed > 0) || !isFinite(m)) return { duration: 0, pan: 0, tilt: 0, fov: 0 };
    var duration = m / speed;
    return { duration: duration, pan: dp / duration, tilt: dt / duration, fov: df / duration };
  }

  function fadeFactorAt(elapsedMs) { return elapsedMs < 1000 ? 1 - elapsedMs * 0.001 : 0; }

  // A pan of a full circle kept in [0, 360] (360 itself stays).
  function wrapFullCircle(pan) {
    if (!isFinite(pan)) return 0;
    while (pan < 0) pan += 360;
    while (pan > 360) pan -= 360;
    return pan;
  }

  function Navigator(preferences) {
    var p = preferences || {};
    this.pan = 0; this.tilt = 0; this.fov = 160;
    this.state = S.IDLE;
    this.panFactor = p.panFactor !== undefined ? p.panFactor : 0.4;
    this.tiltFactor = 0.3;
    this.zoomFactor = p.zoomFactor !== undefined ? p.zoomFactor : 0.5;
    this.stopOnRelease = p.coasting === 0;
    this.friction = 200;
    this.spinSpeed = 3; this.spinDirection = 1; this.frameRate = 10; this.frameStepThreshold = 10;
    this.dragX = 0; this.dragY = 0; this.anchorX = 0; this.anchorY = 0;
    this.panVelocity = 0; this.tiltVelocity = 0; this.zoomVelocity = 0;
    this.move = null; this.moveElapsed = 0; this.fadeStart = 0; this.fadeFactor = 1;
    this.spinWait = 0;
    this.scene = null;     // { limits, projection, stepFrame(direction) -> 1 at an end }
    this.transition = null; // { begin(), fade(factor), switchScene(), end() }
    this.limitsFov = -1; this.tiltLimit = 0; this.panMargin = 0;
  }

  Navigator.STATE = S;

  Navigator.prototype.setScene = function (scene) {
    this.scene = scene;
    this.limitsFov = -1;
    this.updateLimits();
  };

  Navigator.prototype.updateLimits = function () {
    if (!this.scene) return;
    var l = this.scene.limits;
    this.tiltLimit = l.tiltLimit(this.fov);
    this.panMargin = l.panMargin(this.fov);
    this.limitsFov = this.fov;
  };

  Navigator.prototype.setFov = function (fov) { this.fov = fov; this.updateLimits(); };

  Navigator.prototype.isObject = function () { return this.scene && this.scene.projection === 2; };

  // Button or touch down at (x, y); zoom drags change the fov instead.
  Navigator.prototype.down = function (x, y, zoom) {
    var s = this.state;
    if (s !== S.IDLE && s !== S.COASTING && s !== S.MOVING && s !== S.SPINNING && s !== S.MOVING_TO_JUMP &&
        s !== S.SETTLING) return;
    var abandoned = s === S.MOVING_TO_JUMP;
    if (this.isObject()) { this.state = S.FRAME_DRAG; this.anchorX = x; }
    else {
      this.dragX = this.dragY = 0;
      this.panVelocity = this.tiltVelocity = this.zoomVelocity = 0;
      this.state = zoom ? S.ZOOMING : S.PANNING;
      this.anchorX = x; this.anchorY = y;
    }
    if (abandoned) {
      var jump = this.transition;
      this.transition = null;
      if (jump) jump.abandon();
    }
  };

  Navigator.prototype.drag = function (x, y) {
    if (this.state === S.PANNING || this.state === S.ZOOMING) {
      this.dragX = x - this.anchorX; this.dragY = this.anchorY - y;
    } else if (this.state === S.FRAME_DRAG && this.scene) {
      var n = Math.trunc((x - this.anchorX) * this.panFactor);
      if (n > this.frameStepThreshold) { this.scene.stepFrame(1); this.anchorX = x; }
      if (n < -this.frameStepThreshold) { this.scene.stepFrame(-1); this.anchorX = x; }
    }
  };

  Navigator.prototype.up = function () {
    if (this.state !== S.PANNING && this.state !== S.ZOOMING && this.state !== S.FRAME_DRAG) return;
    this.dragX = this.dragY = 0;
    this.state = this.stopOnRelease ? S.SETTLING : S.COASTING;
  };

  // A held key acts as a drag of a fixed offset; its release coasts.
  Navigator.prototype.hold = function (dx, dy, zoom) {
    if (this.state !== S.PANNING && this.state !== S.ZOOMING) this.down(0, 0, zoom);
    if (this.state === S.FRAME_DRAG) { this.scene.stepFrame(dx >= 0 ? 1 : -1); this.state = S.SETTLING; return; }
    this.dragX = dx; this.dragY = dy;
  };

  // Wheel and pinch zoom: the fov scaled at once, within the scene's bounds.
  Navigator.prototype.zoomBy = function (factor) {
    if (this.state === S.MOVING_TO_JUMP || this.state >= S.FADE_BEGINS) return;
    if (this.state === S.SPINNING || this.state === S.MOVING) this.state = S.SETTLING;
    this.fov *= factor;
    this.clamp(this.state);
  };

  Navigator.prototype.setAutoSpin = function (speed) {
    if (speed) { this.spinDirection = 1; this.spinSpeed = Math.trunc(speed); this.state = S.SPINNING; this.spinWait = 0; }
    else { this.state = S.SETTLING; this.dragX = this.dragY = 0; }
  };

  Navigator.prototype.moveTo = function (pan, tilt, fov, speed) {
    var maxFov = this.scene ? this.scene.limits.maxFov : this.fov;
    if (fov > maxFov) fov = maxFov;
    this.move = planMove(this, [pan, tilt, fov], speed);
    this.moveElapsed = 0;
    this.state = S.MOVING;
  };

  Navigator.prototype.moveThenTransit = function (pan, tilt, fov, speed, transition) {
    this.moveTo(pan, tilt, fov, speed);
    this.state = S.MOVING_TO_JUMP;
    this.transition = transition;
  };

  Navigator.prototype.applyRates = function (dx, dy, dt) {
    var scale = this.scene.limits.maxFov > 0 ? this.fov / this.scene.limits.maxFov : 1;
    this.pan += this.panFactor * dx * dt * scale;
    this.tilt += this.tiltFactor * dy * dt * scale;
  };

  // One frame of dt seconds at clock reading nowMs. True while motion goes on.
  Navigator.prototype.step = function (dt, nowMs) {
    if (!this.scene) return false;
    var began = this.state;
    switch (this.state) {
      case S.IDLE: return false;
      case S.SETTLING: this.state = S.IDLE; break;
      case S.PANNING:
        this.panVelocity = this.dragX; this.tiltVelocity = this.dragY;
        this.applyRates(this.dragX, this.dragY, dt);
        break;
      case S.ZOOMING:
        this.zoomVelocity = -this.dragY;
        this.fov -= this.zoomFactor * this.dragY * dt;
        break;
      case S.COASTING:
        this.applyRates(this.panVelocity, this.tiltVelocity, dt);
        this.fov += dt * this.zoomFactor * this.zoomVelocity;
        if (this.panVelocity === 0 && this.tiltVelocity === 0 && this.zoomVelocity === 0) this.state = S.SETTLING;
        else {
          var d = dt * this.friction;
          this.panVelocity = friction(this.panVelocity, d);
          this.tiltVelocity = friction(this.tiltVelocity, d);
          this.zoomVelocity = friction(this.zoomVelocity, d);
        }
        break;
      case S.MOVING:
      case S.MOVING_TO_JUMP:
        this.moveElapsed += dt;
        if (this.moveElapsed > this.move.duration) { this.state = this.state === S.MOVING ? S.MOVE_DONE : S.FADE_BEGINS; break; }
        this.pan += dt * this.move.pan; this.tilt += dt * this.move.tilt; this.fov += dt * this.move.fov;
        break;
      case S.MOVE_DONE: this.state = S.SETTLING; break;
      case S.SPINNING:
        if (this.isObject()) {
          // Frames step at frameRate x panFactor per second, back and forth
          // on a movie that does not go all the way round.
          this.spinWait -= dt * 1000;
          if (this.spinWait <= 0) {
            if (this.scene.stepFrame(this.spinDirection) === 1) this.spinDirection = -this.spinDirection;
            this.spinWait = Math.floor(1000 / Math.max(1, this.frameRate * this.panFactor));
          }
          return true;
        }
        this.dragX = this.spinDirection * this.spinSpeed;
        this.applyRates(this.dragX, this.dragY, dt);
        break;
      case S.FRAME_DRAG: return true;
      case S.FADE_BEGINS:
        // The target may still be loading: the fade waits for it.
        if (this.transition && !this.transition.ready()) return true;
        this.dragX = this.dragY = 0; this.state = S.FADING; this.fadeFactor = 1; this.fadeStart = nowMs;
        if (this.transition) this.transition.begin();
        break;
      case S.FADING:
        this.fadeFactor = fadeFactorAt(nowMs - this.fadeStart);
        if (this.fadeFactor === 0) this.state = S.SWITCHING;
        if (this.transition) this.transition.fade(this.fadeFactor);
        break;
      case S.SWITCHING:
        if (this.transition) this.transition.switchScene();
        this.state = S.FADE_DONE;
        break;
      case S.FADE_DONE:
        if (this.transition) this.transition.end();
        this.transition = null;
        this.state = S.SETTLING;
        break;
      default: break;
    }
    this.clamp(began);
    return this.state !== S.IDLE || began !== S.IDLE;
  };

  // The limit checks that end every step.
  Navigator.prototype.clamp = function () {
    var l = this.scene.limits, coasting = this.state === S.COASTING;
    if (this.fov > l.maxFov) { this.fov = l.maxFov; if (coasting) this.state = S.SETTLING; }
    if (this.fov < l.minFov) { this.fov = l.minFov; if (coasting) this.state = S.SETTLING; }
    if (this.fov !== this.limitsFov) this.updateLimits();
    if (this.tilt < -this.tiltLimit) { this.tilt = -this.tiltLimit; if (coasting && this.panVelocity === 0) this.state = S.SETTLING; }
    if (this.tilt > this.tiltLimit) { this.tilt = this.tiltLimit; if (coasting && this.panVelocity === 0) this.state = S.SETTLING; }
    var range = l.panRange;
    if (isPartial(range)) {
      if (!(this.pan >= this.panMargin)) { this.pan = this.panMargin; if (coasting) this.state = S.SETTLING; this.spinDirection = -this.spinDirection; }
      if (this.pan > range - this.panMargin) { this.pan = range - this.panMargin; if (coasting) this.state = S.SETTLING; this.spinDirection = -this.spinDirection; }
    } else {
      this.pan = wrapFullCircle(this.pan);
    }
  };

  // Where a view is put when a scene becomes current: the view it last had
  // (pan and tilt), the default fov within the scene's largest, and a
  // partial panorama's pan within its margins.
  Navigator.prototype.bind = function (scene, pan, tilt, defaultFov) {
    this.setScene(scene);
    var fov = defaultFov > scene.limits.maxFov ? scene.limits.maxFov : defaultFov;
    this.setFov(fov);
    var margin = scene.limits.panMargin(fov), range = scene.limits.panRange;
    if (isPartial(range)) {
      if (pan < margin) pan = margin;
      if (pan > range - margin) pan = range - margin;
    }
    this.pan = pan; this.tilt = tilt;
    this.updateLimits();
  };

  var api = {
    Navigator: Navigator, STATE: S, planMove: planMove, shortestTurn: shortestTurn,
    fadeFactorAt: fadeFactorAt, wrapFullCircle: wrapFullCircle, isPartial: isPartial, friction: friction
  };
  root.VorlindeNavigation = api;
  if (typeof module === 'object' && module.exports) module.exports = api;
})(typeof self !== 'undefined' ? self : this);
