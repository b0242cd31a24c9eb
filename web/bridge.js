// The program's imports from the page (declared in page.h): each one hands over to
// the Page object that page/intro_worker.js puts on the Module before the program starts.
mergeInto(LibraryManager.library, {
  WebWaitFrame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.waitFrame(wakeUp);
    });
  },
  WebClockTarget: function (now) {
    return Module.page.clockTarget(now);
  },
  WebTakeKey: function (code, size) {
    var key = Module.page.takeKey();
    if (!key) return -1;
    // A KeyboardEvent.code is plain ASCII.
    var name = key.code.slice(0, size - 1);
    for (var i = 0; i < name.length; i++) HEAPU8[code + i] = name.charCodeAt(i);
    HEAPU8[code + name.length] = 0;
    return key.event;
  },
  WebKnownKeys: function (codes) {
    Module.page.knownKeys(UTF8ToString(codes));
  },
  WebShowPicture: function (rgba, width, height, firstRow, rowCount, time) {
    Module.page.showPicture(HEAPU8.buffer, rgba, width, height, firstRow, rowCount, time);
  },
  WebSendSound: function (frames, count, firstFrame) {
    Module.page.sendSound(HEAP16.subarray(frames >> 1, (frames >> 1) + 2 * count), firstFrame);
  },
  WebShowWaiting: function (waiting) {
    Module.page.showWaiting(waiting !== 0);
  },
  WebRunAgain: function () {
    return Module.page.runAgain() ? 1 : 0;
  },
  WebRunStarts: function () {
    Module.page.runStarts();
  },
  WebHeld: function (time) {
    Module.page.held(time);
  },
  WebEnded: function (code) {
    Module.page.ended(code);
  },
  WebShowError: function (message) {
    Module.page.showError(UTF8ToString(message));
  },
  WebPanelFacts: function (facts) {
    HEAP32.set(Module.page.panelFacts(), facts >> 2);
  },
  WebShowPanel: function (rgba, firstRow, rowCount, time) {
    Module.page.showPanel(HEAPU8.buffer, rgba, firstRow, rowCount, time);
  },
  WebSecondsSinceMidnight: function () {
    return Module.page.secondsSinceMidnight();
  },
});
