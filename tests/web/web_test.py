#!/usr/bin/python3
"""The browser build in a real browser: headless Chromium over the DevTools protocol, the
site served from localhost.

  tests/web/web_test.py SITE_DIR DESKTOP_PROGRAM SAVE_TOOL

DESKTOP_PROGRAM is the desktop game (for its headless screenshot of the same moment) and
SAVE_TOOL the save-file inspector (lumopath-save)."""

import base64
import gzip
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shutil

from browser import Browser, Site, decode_png, pixel, publish_page_change  # noqa: E402

SITE, DESKTOP, SAVE_TOOL = None, None, None
START = "2026-06-01T12:00"
SEED = 7

CANVAS_W, CANVAS_H = 1080, 1920


def started(browser, go, what):
    """Runs `go` (a navigation or a reload) and waits for the new page's first frame."""
    browser.evaluate("window.lpOldPage = true")
    go()
    browser.wait_for("!window.lpOldPage && window.Module && Module.lp && Module.lp.frames &&"
                     " Module.lp.frames() > 0", timeout=60, what=what)


def load_page(browser, site, query=""):
    started(browser, lambda: browser.navigate(site.url(query)), "the first frame")


def reload(browser, what):
    started(browser, browser.reload, what)


def dump(browser):
    return browser.evaluate("JSON.stringify(Module.lp.dumpTree())")


def views(browser):
    return json.loads(dump(browser))["views"]


def find(vs, path, text=None):
    return [v for v in vs if v["path"] == path and (text is None or v.get("text") == text)]


def canvas_to_page(browser):
    """Maps canvas units to CSS pixels as the player's finger sees the page: the canvas
    element's box, the portrait canvas letterboxed in its middle."""
    r = browser.evaluate("(() => { const r = Module.canvas.getBoundingClientRect();"
                         " return [r.left, r.top, r.width, r.height]; })()")
    left, top, w, h = r
    s = min(w / CANVAS_W, h / CANVAS_H)
    ox, oy = left + (w - CANVAS_W * s) / 2, top + (h - CANVAS_H * s) / 2
    return lambda x, y: (ox + x * s, oy + y * s)


def swipe(browser, to_page, points):
    """One finger down on the first point, through the others, up on the last."""
    x, y = to_page(*points[0])
    browser.touch("touchStart", x, y)
    time.sleep(0.05)
    for a, b in zip(points, points[1:]):
        for i in range(1, 7):
            f = i / 6
            browser.touch("touchMove", *to_page(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f))
            time.sleep(0.03)
    time.sleep(0.05)
    browser.touch("touchEnd")
    time.sleep(0.1)


def stored_save(browser):
    """settings.dat as the page holds it, and the names in its data directory."""
    b64 = browser.evaluate(
        "(() => { const p = '/data/settings.dat';"
        " if (!FS.analyzePath(p).exists) return '';"
        " const d = FS.readFile(p); let s = ''; for (const c of d) s += String.fromCharCode(c);"
        " return btoa(s); })()")
    names = browser.evaluate("FS.readdir('/data').filter(n => n[0] !== '.')")
    return base64.b64decode(b64) if b64 else None, names


def in_indexeddb(browser):
    """settings.dat as IndexedDB holds it (what a closed tab leaves), or None."""
    b64 = browser.evaluate("""new Promise((ok, fail) => {
        const open = indexedDB.open('/data');
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA')
                          .get('/data/settings.dat');
          get.onerror = () => fail(get.error);
          get.onsuccess = () => {
            open.result.close();
            if (!get.result) return ok('');
            try {
              let s = '';
              for (const c of new Uint8Array(get.result.contents)) s += String.fromCharCode(c);
              ok(btoa(s));
            } catch (e) { fail(e); }
          };
        };
      })""")
    return base64.b64decode(b64) if b64 else None


def wait_stored(browser):
    browser.wait_for("Module.lp.started && !Module.lp.flushQueued && !Module.lp.flushing &&"
                     " !Module.lp.flushAgain", what="the save reaching IndexedDB")


def save_dump(path):
    out = subprocess.run([SAVE_TOOL, "dump", path], capture_output=True, text=True, check=True)
    return json.loads(out.stdout)


WHEEL = "GamePlayCanvas/GamePlay/LetterWheel/LetterBoard/Letter/Text"
COMPLETED = ("Module.lp.dumpTree().views.some(v => v.path == "
             "'GamePlayCanvas/LevelCompleted/Completed' && v.opacity > 0.9)")


def open_level(browser, site, extra=""):
    """Level 1-1 on a phone, its entrance played; the wheel's letters at their page points."""
    browser.phone(390, 844, 3)
    load_page(browser, site, "?seed=%d&start-time=%s&level=1-1%s" % (SEED, START, extra))
    browser.wait_for("Module.lp.dumpTree().views.filter(v => v.path == '%s' && v.interactable)"
                     ".length == 3" % WHEEL, what="the wheel's letters")
    time.sleep(1.0)
    return wheel_points(browser)


def wheel_points(browser):
    """The wheel's letters at their page points, as laid out now."""
    to_page = canvas_to_page(browser)
    return {v["text"]: to_page(v["x"] + v["width"] / 2, v["y"] + v["height"] / 2)
            for v in find(views(browser), WHEEL)}


def spell(browser, word):
    """Swipes a word over the wheel where it is now: a note's band may have moved it."""
    at = wheel_points(browser)
    identity = lambda x, y: (x, y)  # noqa: E731
    swipe(browser, identity, [at[c] for c in word])
    time.sleep(0.6)


def play_level_one(browser, site, extra=""):
    open_level(browser, site, extra)
    for word in ["OWN", "NOW", "WON"]:
        spell(browser, word)
    browser.wait_for(COMPLETED, timeout=20, what="the level-complete screen")


def in_memory(browser):
    return stored_save(browser)[0]


def notices(browser):
    """The lines the page shows over the game, one string each."""
    return browser.evaluate("Array.from(document.querySelectorAll('#notes > *'))"
                            ".map(n => n.textContent)")


def origin(site):
    return site.url().rstrip("/")


class WebBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)
        cls.browser = Browser()
        cls.work = tempfile.mkdtemp(prefix="lumopath-web-")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.stop()

    # The tests share one profile and run in order: the stored progress of one is the
    # starting point of the next.

    def test_1_menu_drawn_like_the_desktop(self):
        b = self.browser
        b.phone(540, 960, 1, mobile=False)
        load_page(b, self.site, "?seed=%d&start-time=%s" % (SEED, START))
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'Menu/Play')",
                   what="the menu")
        time.sleep(3.0)  # the menu's intro, as in the desktop shot at 3 s
        web = decode_png(b.screenshot())
        self.assertEqual(web[:2], (540, 960))
        shot = os.path.join(self.work, "menu.png")
        subprocess.run([DESKTOP, "--seed", str(SEED), "--start-time", START, "--data-dir",
                        os.path.join(self.work, "menu-data"), "--screenshot", shot, "--at", "3"],
                       check=True, capture_output=True)
        with open(shot, "rb") as f:
            desk = decode_png(f.read())
        self.assertEqual(desk[:2], (540, 960))
        # A grid of points over the page: the backgrounds, the title and the buttons stand
        # still by then; a few points on moving decoration may differ.
        points = [(x, y) for x in range(30, 540, 80) for y in range(40, 960, 80)]
        close = [p for p in points
                 if max(abs(a - c) for a, c in zip(pixel(web, *p), pixel(desk, *p))) <= 40]
        far = [(p, pixel(web, *p), pixel(desk, *p)) for p in points if p not in close]
        self.assertGreaterEqual(len(close), 0.9 * len(points), far)
        # And the picture is not one flat colour that happens to match the background.
        self.assertGreater(len({pixel(web, *p) for p in points}), 5)

    def test_2_touch_plays_level_one_to_the_end(self):
        b = self.browser
        b.phone(390, 844, 3)  # a phone: its touch screen at three pixels per point
        load_page(b, self.site, "?seed=%d&start-time=%s&level=1-1" % (SEED, START))
        size = b.evaluate("[Module.canvas.width, Module.canvas.height]")
        self.assertEqual(size, [390 * 3, 844 * 3])  # drawn at the device's pixels
        wheel = "GamePlayCanvas/GamePlay/LetterWheel/LetterBoard/Letter/Text"
        b.wait_for("Module.lp.dumpTree().views.filter(v => v.path == '%s' && v.interactable)"
                   ".length == 3" % wheel, what="the wheel's letters")
        time.sleep(1.0)  # the entrance
        to_page = canvas_to_page(b)
        at = {}
        for v in find(views(b), wheel):
            at[v["text"]] = (v["x"] + v["width"] / 2, v["y"] + v["height"] / 2)
        self.assertEqual(sorted(at), ["N", "O", "W"])
        coins_before = find(views(b), "GamePlayCanvas/Coins Label")[0]["text"]
        # Sound waits for a gesture: the audio device is not even opened before one, and the
        # first touch opens it, playing.
        self.assertEqual(b.evaluate("Module.lp.audioContexts.length"), 0)
        for word in ["OWN", "NOW", "WON"]:
            swipe(b, to_page, [at[c] for c in word])
            if word == "OWN":
                states = b.evaluate("Module.lp.audioContexts.map(c => c.state)")
                self.assertEqual(states, ["running"] * len(states))
                self.assertGreater(len(states), 0)
            time.sleep(0.6)
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == "
                   "'GamePlayCanvas/LevelCompleted/Completed' && v.opacity > 0.9)", timeout=20,
                   what="the level-complete screen")
        coins_after = find(views(b), "GamePlayCanvas/Coins Label")[0]["text"]
        self.assertNotEqual(coins_before, coins_after)
        # No page scroll, zoom or refresh came of the drags.
        self.assertEqual(b.evaluate("[scrollX, scrollY, visualViewport.scale]"), [0, 0, 1])
        # Another tab in front: the sound stops, and comes back with the page.
        tab = b.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        b.wait_for("document.visibilityState == 'hidden' &&"
                   " Module.lp.audioContexts.every(c => c.state == 'suspended')",
                   what="the sound paused behind another tab")
        b.send("Target.closeTarget", {"targetId": tab})
        b.wait_for("document.visibilityState == 'visible' &&"
                   " Module.lp.audioContexts.every(c => c.state == 'running')",
                   what="the sound back with the page")
        # Turned sideways, the page follows: the canvas takes the new shape at full density.
        frames = b.evaluate("Module.lp.frames()")
        b.phone(844, 390, 3)
        b.wait_for("Module.canvas.width == %d && Module.canvas.height == %d && "
                   "Module.lp.frames() > %d" % (844 * 3, 390 * 3, frames), what="the turned page")
        b.phone(390, 844, 3)
        wait_stored(b)
        data, _ = stored_save(b)
        self.assertIsNotNone(data)
        # Already in IndexedDB while the page still runs: closing the tab now loses nothing.
        self.assertEqual(in_indexeddb(b), data)
        self.__class__.coins = coins_after
        self.__class__.saved = data

    def test_3_reload_keeps_progress_in_the_desktop_bytes(self):
        b = self.browser
        reload(b, "the first frame after reloading")
        data, _ = stored_save(b)  # read back from IndexedDB at start
        self.assertEqual(data, self.saved)
        path = os.path.join(self.work, "web-settings.dat")
        with open(path, "wb") as f:
            f.write(data)
        record = save_dump(path)
        self.assertIn([0, 0], record["completedLevels"]["items"])
        self.assertEqual(str(record["coins"]), self.coins.split(">")[-1])
        # What the desktop writes for the same record, byte for byte.
        with open(os.path.join(self.work, "record.json"), "w") as f:
            json.dump(record, f)
        desk = os.path.join(self.work, "desktop-settings.dat")
        subprocess.run([SAVE_TOOL, "write", os.path.join(self.work, "record.json"), desk],
                       check=True, capture_output=True)
        with open(desk, "rb") as f:
            self.assertEqual(f.read(), data)
        # The game shows it: the coins it earned.
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'GamePlayCanvas/Coins Label'"
                   " && v.text == %s)" % json.dumps(self.coins), what="the coins after reloading")

    def test_3b_unreadable_storage_keeps_the_stored_progress(self):
        b = self.browser
        # The browser refuses the first look into IndexedDB (a locked profile, a hiccup).
        refuse = b.send("Page.addScriptToEvaluateOnNewDocument", {"source": """(() => {
            const real = indexedDB.open.bind(indexedDB);
            let first = true;
            indexedDB.open = function (...args) {
              if (!first) return real(...args);
              first = false;
              const r = {};
              setTimeout(() => {
                r.error = new DOMException('refused', 'UnknownError');
                if (r.onerror) r.onerror.call(r, {target: r, preventDefault() {}});
              });
              return r;
            };
          })()"""})["identifier"]
        try:
            reload(b, "the first frame without stored progress")
            self.assertTrue(b.evaluate("Module.lp.storageError != ''"))
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path == "
                       "'GamePlayCanvas/Coins Label' && v.text != %s)" % json.dumps(self.coins),
                       what="a fresh record")
            b.evaluate("Module.lp.flush()")  # what every save of this visit asks for
            time.sleep(0.5)
        finally:
            b.send("Page.removeScriptToEvaluateOnNewDocument", {"identifier": refuse})
        self.assertEqual(in_indexeddb(b), self.saved)
        reload(b, "the first frame with storage back")
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'GamePlayCanvas/Coins Label'"
                   " && v.text == %s)" % json.dumps(self.coins), what="the stored coins again")

    def test_4_opens_offline(self):
        b = self.browser
        b.wait_for("navigator.serviceWorker.controller !== null", timeout=30,
                   what="the service worker taking the page")
        b.wait_for("caches.keys().then(k => Promise.all(k.map(n => caches.open(n)"
                   ".then(c => c.keys())))).then(l => l.flat().length >= 9)",
                   what="every file in the cache")
        self.site.stop()
        load_page(b, self.site, "?seed=%d&start-time=%s&level=1-1" % (SEED, START))
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == "
                   "'GamePlayCanvas/GamePlay/LetterWheel/LetterBoard/Letter/Text')",
                   what="the game without a network")

    def test_5_corrupt_save_is_set_aside(self):
        b = self.browser
        garbage = b"\x00\x01 not a save file \xff" * 8
        b.evaluate("FS.writeFile('/data/settings.dat', new Uint8Array(%s)); Module.lp.flush()"
                   % json.dumps(list(garbage)))
        wait_stored(b)
        reload(b, "the first frame after the corrupt save")
        wait_stored(b)
        _, names = stored_save(b)
        aside = [n for n in names if n.startswith("settings.dat.unreadable")]
        self.assertEqual(len(aside), 1, names)
        kept = b.evaluate("Array.from(FS.readFile('/data/%s'))" % aside[0])
        self.assertEqual(bytes(kept), garbage)  # set aside as it was, for a look later
        # The save before the damaged one comes back: nothing the player earned is lost.
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == "
                   "'GamePlayCanvas/GamePlay/LetterWheel/LetterBoard/Letter/Text')",
                   what="a playable level on the last good save")
        self.assertEqual(find(views(b), "GamePlayCanvas/Coins Label")[0]["text"], self.coins)

    def test_6_support_opens_a_mail(self):
        b = self.browser
        load_page(b, self.site, "?seed=%d&start-time=%s" % (SEED, START))
        # Once the menu's intro has played, nothing moves and the page draws nothing but the
        # odd frame a timer asks for (a loop drawing every animation frame draws dozens).
        b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'Menu/Play' &&"
                   " v.interactable)", what="the menu")
        time.sleep(3.0)
        still = b.evaluate("Module.lp.frames()")
        time.sleep(1.0)
        self.assertLessEqual(b.evaluate("Module.lp.frames()") - still, 3)
        b.evaluate("window.lpOpen = Module.lp.openUrl; window.lpOpened = [];"
                   " Module.lp.openUrl = u => (lpOpened.push(u), true)")
        to_page = canvas_to_page(b)

        def centre(path):
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path == '%s' && v.interactable"
                       " && v.opacity > 0.99)" % path, what=path)
            # A popup may still be growing when it is opaque: tap where it has come to rest.
            v, deadline = find(views(b), path)[0], time.time() + 5.0
            while time.time() < deadline:
                time.sleep(0.1)
                now = find(views(b), path)[0]
                if all(now[k] == v[k] for k in ("x", "y", "width", "height")):
                    break
                v = now
            return to_page(v["x"] + v["width"] / 2, v["y"] + v["height"] / 2)

        # A mouse click works as on the desktop...
        x, y = centre("Menu/Gear")
        for kind in ("mousePressed", "mouseReleased"):
            b.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                "clickCount": 1})
            time.sleep(0.05)
        # ...and a finger.
        x, y = centre("Popups/Settings/Board/Support")
        b.evaluate("window.lpMice = 0;"
                   " addEventListener('mousedown', () => lpMice++, true)")
        b.touch("touchStart", x, y)
        time.sleep(0.05)
        b.touch("touchEnd")
        # The tap came as a touch only: no mouse copy that would press twice.
        self.assertEqual(b.evaluate("lpMice"), 0)
        opened = b.wait_for("lpOpened.length && lpOpened", what="the support link")
        self.assertEqual(len(opened), 1)
        self.assertTrue(opened[0].startswith("mailto:help@lumopath.app?subject="), opened)
        # A link that would run script in the page is refused, the page stays.
        self.assertFalse(b.evaluate("lpOpen('javascript:window.lpRan = 1')"))
        self.assertIsNone(b.evaluate("window.lpRan"))


# A hung write: the browser takes the transaction but never says how it ended.
HANG_WRITES = """(() => {
  const real = IDBDatabase.prototype.transaction;
  window.lpHang = true;
  IDBDatabase.prototype.transaction = function (stores, mode) {
    const tx = real.call(this, stores, mode);
    if (mode !== 'readwrite' || !window.lpHang) return tx;
    return new Proxy(tx, {
      set() { return true; },
      get(t, k) { const v = t[k]; return typeof v === 'function' ? v.bind(t) : v; },
    });
  };
})()"""


class StorageFailures(unittest.TestCase):
    """Each case on its own browser: what fails, what the player is told, what is kept."""

    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def told(self, b, start):
        lines = [n for n in notices(b) if n.startswith(start)]
        self.assertEqual(len(lines), 1, notices(b))
        return lines[0]

    def test_every_file_of_the_data_folder_is_kept_and_dropped_alike(self):
        with Browser() as b:
            b.phone(390, 844, 3)
            load_page(b, self.site, "?seed=%d" % SEED)
            wait_stored(b)
            files = "FS.readdir('/data').filter(n => n[0] !== '.').sort()"
            for step, script, kept in [
                ("a file beside the save",
                 "FS.writeFile('/data/progress.json', '{\"words\": 3}')",
                 ["progress.json", "settings.dat"]),
                ("the same file rewritten",
                 "FS.writeFile('/data/progress.json', '{\"words\": 4}')",
                 ["progress.json", "settings.dat"]),
                ("the file removed", "FS.unlink('/data/progress.json')", ["settings.dat"]),
            ]:
                b.evaluate(script + "; Module.lp.flush()")
                wait_stored(b)
                reload(b, "the first frame after " + step)
                self.assertEqual(b.evaluate(files), kept, step)
                if "progress.json" in kept:
                    self.assertEqual(b.evaluate("FS.readFile('/data/progress.json',"
                                                " {encoding: 'utf8'})"),
                                     '{"words": %d}' % (3 if "beside" in step else 4), step)

    def test_a_first_visit_starts_without_opening_the_storage_and_the_next_reads_it(self):
        # Every open of the database, noted with when it was asked for.
        note_opens = """(() => {
            const real = indexedDB.open.bind(indexedDB);
            window.lpOpens = [];
            indexedDB.open = function (...args) {
              window.lpOpens.push(performance.now());
              return real(...args);
            };
          })()"""
        with Browser() as b:
            b.send("Page.addScriptToEvaluateOnNewDocument", {"source": note_opens})
            open_level(b, self.site)
            marks = dict(b.evaluate("Module.lp.marks"))
            opens = b.evaluate("window.lpOpens")
            # Nothing stored yet: the start had nothing to wait for, and the first save made
            # the database.
            self.assertTrue(all(t > marks["storage"] for t in opens), (marks, opens))
            spell(b, "OWN")
            wait_stored(b)
            saved = in_indexeddb(b)
            self.assertIsNotNone(saved)
            self.assertEqual(saved, in_memory(b))
            # The next visit finds it and reads it before the game starts.
            reload(b, "the first frame of the next visit")
            marks = dict(b.evaluate("Module.lp.marks"))
            opens = b.evaluate("window.lpOpens")
            self.assertTrue(opens and opens[0] < marks["storage"], (marks, opens))
            self.assertEqual(in_memory(b), saved)
            self.assertFalse([n for n in notices(b) if n.startswith("Progress")], notices(b))

    def test_blocked_site_data_is_told_once_and_play_goes_on(self):
        blocked = {"profile": {"default_content_setting_values": {"cookies": 2}}}
        with Browser(preferences=blocked) as b:
            play_level_one(b, self.site)  # the game does not stall on the failed saves
            line = self.told(b, "Progress can't be saved in this browser \u2014 ")
            self.assertIn("site data is blocked", line)
            # Every later save failed as well, and none of them said it again.
            b.evaluate("Module.lp.flush()")
            time.sleep(0.5)
            self.told(b, "Progress can't be saved")
            self.assertFalse([c for c in b.console if "transaction" in c], b.console)
            # The offline copy cannot be kept either, and the page says so.
            b.wait_for("lpNotice.text().includes(\"can't be kept for offline play\")",
                       what="the offline copy's failure told")

    def test_notes_take_a_band_above_the_game_but_never_move_it_under_a_finger(self):
        rect = ("(() => { const c = Module.canvas.getBoundingClientRect(),"
                " n = document.getElementById('notes').getBoundingClientRect();"
                " return [c.top, c.height, Module.canvas.height, n.bottom]; })()")
        with Browser() as b:
            b.phone(360, 640, 2)  # 9:16: the game fills the screen, nothing spare above it
            load_page(b, self.site, "?seed=%d&start-time=%s&level=1-1" % (SEED, START))
            b.wait_for("Module.lp.dumpTree().views.filter(v => v.path == '%s' &&"
                       " v.interactable).length == 3" % WHEEL, what="the wheel's letters")
            self.assertEqual(b.evaluate(rect)[:3], [0, 640, 1280])
            # A note comes while a finger is on the game: the game stays where it is.
            b.touch("touchStart", 20, 300)
            b.evaluate("lpNotice.show('test', 'A note that needs a line or two of the"
                       " screen to itself.')")
            time.sleep(0.5)
            self.assertEqual(b.evaluate(rect)[:3], [0, 640, 1280])
            # The finger lifts: the game moves below the note and draws at its new size.
            b.touch("touchEnd")
            b.wait_for("(%s)[0] > 0" % rect, what="the canvas below the note")
            top, height, pixels, note_bottom = b.evaluate(rect)
            self.assertGreaterEqual(top, note_bottom)
            self.assertEqual(top + height, 640)
            b.wait_for("Module.canvas.height == %d" % (2 * height), what="the game resized")
            time.sleep(0.5)
            at = wheel_points(b)
            self.assertTrue(all(y > top for _, y in at.values()), at)
            spell(b, "OWN")  # the wheel answers where it is drawn now
            b.wait_for("document.getElementById('said').textContent == 'OWN'",
                       what="the word found below the band")
            # Put away, the band goes and the game has the whole screen again.
            b.evaluate("document.getElementById('note-test').click()")
            b.wait_for("(%s)[0] == 0 && Module.canvas.height == 1280" % rect,
                       what="the whole screen again")

    def test_tiny_quota_then_room_again_stores_what_is_in_memory(self):
        with Browser() as b:
            b.send("Storage.overrideQuotaForOrigin", {"origin": origin(self.site),
                                                      "quotaSize": 2048})
            play_level_one(b, self.site)
            b.wait_for("Module.lp.storageError != ''", what="the failed save")
            self.assertIn("storage", self.told(b, "Progress can't be saved in this browser"))
            self.assertIsNone(in_indexeddb(b))
            # Room again: the next try stores the record in memory, and the notice goes.
            b.send("Storage.overrideQuotaForOrigin", {"origin": origin(self.site)})
            b.wait_for("Module.lp.storageError == '' && Module.lp.flushes > 0", timeout=20,
                       what="the save once there is room")
            self.assertEqual(in_indexeddb(b), in_memory(b))
            self.assertFalse([n for n in notices(b) if n.startswith("Progress")], notices(b))

    def test_a_hung_write_neither_stalls_the_game_nor_holds_later_saves(self):
        with Browser() as b:
            b.send("Page.addScriptToEvaluateOnNewDocument", {"source": HANG_WRITES})
            open_level(b, self.site)
            spell(b, "OWN")  # a save that never ends
            frames = b.evaluate("Module.lp.frames()")
            spell(b, "NOW")
            self.assertGreater(b.evaluate("Module.lp.frames()"), frames + 10)
            spell(b, "WON")
            b.wait_for(COMPLETED, timeout=20, what="the level-complete screen")
            b.wait_for("lpNotice.text().includes('not answering')", timeout=15,
                       what="the hung write told")
            b.evaluate("window.lpHang = false")
            b.wait_for("Module.lp.storageError == ''", timeout=20, what="a save that lands")
            record = in_indexeddb(b)
            self.assertEqual(record, in_memory(b))
            self.assertIn(b"completedLevels", record)

    def test_database_deleted_mid_game_is_written_again(self):
        with Browser() as b:
            open_level(b, self.site)
            wait_stored(b)
            before = in_indexeddb(b)
            self.assertIsNotNone(before)
            b.send("Storage.clearDataForOrigin", {"origin": origin(self.site),
                                                  "storageTypes": "indexeddb"})
            b.wait_for("!Module.lp.store.db", what="the connection closed by the browser")
            for word in ["OWN", "NOW", "WON"]:
                spell(b, word)
            b.wait_for(COMPLETED, timeout=20, what="the level-complete screen")
            b.wait_for("Module.lp.flushes > 0 && !Module.lp.flushQueued && !Module.lp.flushing &&"
                       " !Module.lp.flushAgain", what="the saves after the deletion")
            after = in_indexeddb(b)
            self.assertEqual(after, in_memory(b))
            self.assertNotEqual(after, before)  # the completed level and its coins
            coins = find(views(b), "GamePlayCanvas/Coins Label")[0]["text"]
            reload(b, "the first frame after reloading")
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path == "
                       "'GamePlayCanvas/Coins Label' && v.text == %s)" % json.dumps(coins),
                       what="the coins kept across the deletion")

    def test_a_second_tab_is_told_and_does_not_write(self):
        with Browser() as b:
            play_level_one(b, self.site)
            wait_stored(b)
            kept = in_indexeddb(b)
            other = b.tab(self.site.url("?seed=%d&start-time=%s" % (SEED, START)))
            try:
                other.wait_for("window.Module && Module.lp && Module.lp.frames &&"
                               " Module.lp.frames() > 0", timeout=60, what="the second tab")
                line = [n for n in notices(other) if "another tab" in n]
                self.assertEqual(len(line), 1, notices(other))
                self.assertTrue(line[0].startswith("The game is open in another tab"))
                other.evaluate("FS.writeFile('/data/settings.dat', new Uint8Array([1, 2, 3]));"
                               " Module.lp.flush()")
                time.sleep(1.0)
            finally:
                other.close()
            self.assertEqual(in_indexeddb(b), kept)
            self.assertEqual(notices(b), [])  # the first tab plays and saves as ever


LOSE_CONTEXT = ("(window.lpLose = (Module.canvas.getContext('webgl2') ||"
                " Module.canvas.getContext('webgl')).getExtension('WEBGL_lose_context'))")

# Records when the loading screen starts to fade, on the page's own clock.
WATCH_LOADING = """addEventListener('DOMContentLoaded', () => {
  const loading = document.getElementById('loading');
  new MutationObserver(() => {
    if (loading.classList.contains('gone') && !window.lpFadeAt) window.lpFadeAt = performance.now();
  }).observe(loading, {attributes: true});
})"""


def grid(png, step=80):
    width, height = png[0], png[1]
    return [(x, y) for x in range(30, width, step) for y in range(40, height, step)]


def alike(a, b, points):
    return [p for p in points if max(abs(u - v) for u, v in zip(pixel(a, *p), pixel(b, *p))) <= 40]


# The page's largest-contentful-paint entries so far: the last one's text, its moment and that
# of the first contentful paint.
LARGEST_PAINTS = """new Promise(done => new PerformanceObserver((list, observer) => {
  observer.disconnect();
  const last = list.getEntries().pop();
  const first = performance.getEntriesByName('first-contentful-paint')[0];
  done({last: last.element ? last.element.textContent || last.element.tagName : last.url,
        at: last.startTime,
        first: first && first.startTime, count: list.getEntries().length});
}).observe({type: 'largest-contentful-paint', buffered: true}))"""


class PhoneHabits(unittest.TestCase):
    """What a phone does to a page: drops its graphics, presses back, turns, reads aloud."""

    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()

    def test_lost_graphics_draw_again_once_given_back(self):
        with Browser() as b:
            b.phone(540, 960, 1, mobile=False)
            load_page(b, self.site, "?seed=%d&start-time=%s" % (SEED, START))
            time.sleep(3.0)  # the menu's intro
            before = decode_png(b.screenshot())
            points = grid(before)
            self.assertTrue(b.evaluate(LOSE_CONTEXT + " && (lpLose.loseContext(), true)"))
            b.wait_for("Module.lp.contextLost", what="the lost context")
            frames = b.evaluate("Module.lp.frames()")
            b.evaluate("lpLose.restoreContext()")
            b.wait_for("Module.lp.contextRestored && Module.lp.frames() > %d" % frames,
                       what="a frame after the context came back")
            time.sleep(0.5)
            after = decode_png(b.screenshot())
            # Text, images and shapes all back where they were; not one flat colour.
            self.assertGreater(len({pixel(after, *p) for p in points}), 5)
            self.assertGreaterEqual(len(alike(before, after, points)), 0.95 * len(points))
            # And the game still hears the player: a touch on Play opens the level list.
            to_page = canvas_to_page(b)
            play = find(views(b), "Menu/Play")[0]
            b.touch("touchStart", *to_page(play["x"] + play["width"] / 2,
                                           play["y"] + play["height"] / 2))
            b.touch("touchEnd")
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'Menu/LevelSelect/Back'"
                       " && v.interactable)", what="the level list after the context came back")

    def test_back_closes_the_popup_then_the_level_then_leaves(self):
        with Browser() as b:
            open_level(b, self.site)
            to_page = canvas_to_page(b)
            gear = find(views(b), "GamePlayCanvas/SettingsButton")[0]
            b.touch("touchStart", *to_page(gear["x"] + gear["width"] / 2,
                                           gear["y"] + gear["height"] / 2))
            b.touch("touchEnd")
            popup = ("Module.lp.dumpTree().views.some(v => v.path =="
                     " 'GamePlayPopups/Settings/Board/Close' && v.interactable)")
            b.wait_for(popup, what="the settings popup")

            def back():
                entries = b.send("Page.getNavigationHistory")
                index = entries["currentIndex"]
                self.assertGreater(index, 0)
                b.send("Page.navigateToHistoryEntry",
                       {"entryId": entries["entries"][index - 1]["id"]})

            back()
            b.wait_for("!(%s)" % popup, what="the popup closed by back")
            self.assertTrue(b.evaluate("location.search.includes('level=1-1')"))
            time.sleep(0.5)
            back()
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'Menu/Play')",
                       what="the menu after back in a level")
            time.sleep(2.0)
            to_page = canvas_to_page(b)
            play = find(views(b), "Menu/Play")[0]
            b.touch("touchStart", *to_page(play["x"] + play["width"] / 2,
                                           play["y"] + play["height"] / 2))
            b.touch("touchEnd")
            listed = ("Module.lp.dumpTree().views.some(v => v.path == 'Menu/LevelSelect/Back'"
                      " && v.interactable)")
            b.wait_for(listed, what="the level list")
            back()
            b.wait_for("!(%s)" % listed, what="the menu after back on the level list")
            self.assertTrue(b.evaluate("location.search.includes('level=1-1')"))
            time.sleep(1.5)
            back()  # on the menu, back leaves the game
            b.wait_for("location.href == 'about:blank'", what="the page left")

    def test_loading_screen_stays_until_the_first_frame(self):
        with Browser() as b:
            b.send("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH_LOADING})
            b.phone(390, 844, 3)
            load_page(b, self.site, "?seed=%d" % SEED)
            fade = b.wait_for("window.lpFadeAt", what="the loading screen fading")
            self.assertGreaterEqual(fade, b.evaluate("Module.lp.firstFrameMs"))
            # Its words are the page's largest paint, in its first one: nothing fetched or
            # changed later takes their place while the game loads.
            largest = b.evaluate(LARGEST_PAINTS)
            self.assertEqual(largest["last"], "Loading\u2026", largest)
            self.assertEqual(largest["at"], largest["first"], largest)
            b.wait_for("getComputedStyle(document.getElementById('loading')).display == 'none'",
                       what="the loading screen gone")

    def test_a_start_that_cannot_go_on_says_why_on_the_loading_screen(self):
        with Browser() as b:
            b.phone(390, 844, 3)
            b.navigate(self.site.url("?seed=%d&level=41-1" % SEED))  # no such level
            b.wait_for("document.getElementById('loading').classList.contains('error')",
                       timeout=60, what="the start's failure told")
            said = b.evaluate("document.querySelector('#loading .text').textContent")
            self.assertTrue(said.startswith("The game can't start: "), said)
            self.assertIn("there is no such level", said)
            self.assertEqual(b.evaluate("Module.lp.frames ? Module.lp.frames() : 0"), 0)

    def test_turn_upright_hint_only_on_a_phone_on_its_side(self):
        shown = ("getComputedStyle(document.getElementById('upright')).display != 'none' &&"
                 " document.getElementById('upright').getBoundingClientRect().width > 0")
        with Browser() as b:
            b.phone(390, 844, 3)
            load_page(b, self.site, "?seed=%d" % SEED)
            for width, height, mobile, hint in [(390, 844, True, False), (844, 390, True, True),
                                                (640, 360, True, True), (1180, 820, True, False),
                                                (820, 1180, True, False),
                                                (1280, 720, False, False)]:
                b.phone(width, height, 2, mobile=mobile)
                time.sleep(0.2)
                self.assertEqual(bool(b.evaluate(shown)), hint, (width, height))

    def test_install_offer_in_the_settings_while_the_browser_allows_it(self):
        with Browser() as b:
            # Headless Chromium may offer it on its own, at any moment: only ours reach the page.
            b.send("Page.addScriptToEvaluateOnNewDocument", {"source":
                   "addEventListener('beforeinstallprompt', e => { if (e.isTrusted)"
                   " e.stopImmediatePropagation(); }, true)"})
            b.phone(390, 844, 3)
            load_page(b, self.site, "?seed=%d&start-time=%s" % (SEED, START))
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path == 'Menu/Gear' &&"
                       " v.interactable)", what="the menu")
            install = "Popups/Settings/Board/Install"
            shown = ("Module.lp.dumpTree().views.some(v => v.path == '%s' && v.interactable)"
                     % install)
            to_page = canvas_to_page(b)

            def tap(path):
                v = find(views(b), path)[0]
                b.touch("touchStart", *to_page(v["x"] + v["width"] / 2, v["y"] + v["height"] / 2))
                b.touch("touchEnd")

            tap("Menu/Gear")
            b.wait_for("Module.lp.dumpTree().views.some(v => v.path =="
                       " 'Popups/Settings/Board/Close' && v.interactable)", what="the settings")
            self.assertFalse(b.evaluate(shown))  # no offer from the browser
            time.sleep(0.7)  # the panel grows in for 0.5 s: tap its close button at rest
            tap("Popups/Settings/Board/Close")
            time.sleep(0.8)
            # The browser's offer, as it comes: an event the page keeps until asked.
            b.evaluate("""(() => {
                const e = new Event('beforeinstallprompt', {cancelable: true});
                window.lpPrompted = 0;
                e.prompt = () => { lpPrompted++; return Promise.resolve(); };
                e.userChoice = Promise.resolve({outcome: 'accepted'});
                dispatchEvent(e);
              })()""")
            tap("Menu/Gear")
            b.wait_for(shown, what="the install offer")
            time.sleep(0.7)  # the panel grows in for 0.5 s: tap where the button comes to rest
            tap(install)
            b.wait_for("lpPrompted == 1", what="the browser's install prompt")
            b.wait_for("!(%s) && !Module.lp.installPrompt" % shown, what="the offer gone")

    def test_found_words_buzz_and_are_said(self):
        with Browser() as b:
            b.send("Page.addScriptToEvaluateOnNewDocument", {"source":
                   "window.lpBuzz = []; navigator.vibrate = ms => (lpBuzz.push(ms), true);"})
            open_level(b, self.site)
            said = "document.getElementById('said').textContent"
            spell(b, "OWN")
            b.wait_for("%s == 'OWN'" % said, what="the word said")
            spell(b, "OWN")  # found before: no buzz, nothing new said
            spell(b, "NOO")  # not a word
            b.evaluate("document.getElementById('said').textContent = ''")
            time.sleep(0.3)
            self.assertEqual(b.evaluate(said), "")
            spell(b, "NOW")
            spell(b, "WON")
            b.wait_for("%s == 'WON, level complete'" % said, what="the level's end said")
            self.assertEqual(b.evaluate("lpBuzz"), [30, 30, 120])
            self.assertEqual(b.evaluate("document.getElementById('said')"
                                        ".getAttribute('aria-live')"), "polite")


    def test_a_click_on_the_game_gives_it_the_keyboard(self):
        with Browser() as b:
            open_level(b, self.site)
            said = "document.getElementById('said').textContent"
            x, y = 20, 420  # beside the board, over nothing
            b.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x, "y": y,
                                                "button": "left", "clickCount": 1})
            b.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x, "y": y,
                                                "button": "left", "clickCount": 1})
            b.wait_for("document.activeElement === Module.canvas", what="the canvas focused")
            for k in ["o", "w", "n", "Enter"]:
                code = "Key" + k.upper() if len(k) == 1 else k
                key = {"key": k, "code": code, "windowsVirtualKeyCode": ord(k.upper()[0])
                       if len(k) == 1 else 13}
                b.send("Input.dispatchKeyEvent",
                       dict(key, type="keyDown", text=k if len(k) == 1 else "\r"))
                b.send("Input.dispatchKeyEvent", dict(key, type="keyUp"))
                time.sleep(0.1)
            b.wait_for("%s == 'OWN'" % said, what="the typed word found")

    def test_meaning_card_fetched_at_the_first_tap_and_put_away_by_back(self):
        card = "GamePlayCanvas/GamePlay/MeaningCard"
        with Browser() as b:
            open_level(b, self.site)
            spell(b, "NOW")
            time.sleep(0.8)
            self.assertFalse([r for r in self.site.requests if "meanings" in r],
                             "the meanings stay out of the first download")
            to_page = canvas_to_page(b)
            vs = views(b)
            # A letter of NOW on the board, open now.
            t = [v for v in find(vs, "GamePlayCanvas/GamePlay/Crossword/Tile/Letter", "N")
                 if v.get("opacity", 0) > 0.9][0]
            b.touch("touchStart", *to_page(t["x"] + t["width"] / 2, t["y"] + t["height"] / 2))
            b.touch("touchEnd")
            shown = ("Module.lp.dumpTree().views.some(v => v.path == '%s/Word' && v.text =="
                     " 'NOW' && v.opacity > 0.9)" % card)
            b.wait_for(shown, what="the card of NOW")
            self.assertEqual([r for r in self.site.requests if "meanings" in r],
                             ["/assets/meanings/meanings.tsv"])
            entries = b.send("Page.getNavigationHistory")
            b.send("Page.navigateToHistoryEntry",
                   {"entryId": entries["entries"][entries["currentIndex"] - 1]["id"]})
            b.wait_for("!(%s)" % shown, what="the card put away by back")
            time.sleep(0.5)
            self.assertTrue(find(views(b), "GamePlayCanvas/GamePlay"), "still in the level")


def offline_copy_ready(browser):
    browser.wait_for("navigator.serviceWorker.controller !== null", timeout=30,
                     what="the service worker taking the page")
    browser.wait_for("caches.keys().then(k => k.length == 1 && caches.open(k[0]))"
                     ".then(c => c && c.keys()).then(l => l && l.length >= 9)",
                     what="every file in the cache")


class Updates(unittest.TestCase):
    """The first visit and an update, counted at the server."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="lumopath-site-")
        shutil.copytree(SITE, self.root, dirs_exist_ok=True)
        self.site = Site(self.root)

    def tearDown(self):
        self.site.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def test_every_compressed_copy_holds_its_file(self):
        # The server sends these as they are: one left from an earlier build is what the
        # browser gets.
        copies = 0
        for top, _, names in os.walk(SITE):
            for name in names:
                path = os.path.join(top, name)
                if name.endswith(".gz"):
                    with gzip.open(path, "rb") as f:
                        inside = f.read()
                elif name.endswith(".br"):
                    inside = subprocess.run(["brotli", "-dc", path], capture_output=True,
                                            check=True).stdout
                else:
                    continue
                with open(path[:-3], "rb") as f:
                    self.assertEqual(inside, f.read(), path)
                copies += 1
        self.assertGreater(copies, 0)

    def test_first_visit_moves_each_file_once_compressed(self):
        with Browser() as b:
            b.phone(390, 844, 3)
            load_page(b, self.site, "?seed=%d" % SEED)
            offline_copy_ready(b)
            asked = [r.split("?")[0] for r in self.site.requests]
            big = [r for r in asked if r.endswith((".wasm", ".data", ".js")) and "sw.js" not in r]
            self.assertEqual(len(big), 3, asked)
            self.assertEqual(len(set(big)), 3, asked)  # the offline copy took the page's
            on_disk = sum(os.path.getsize(os.path.join(self.root, r.lstrip("/"))) for r in big)
            self.assertLess(self.site.sent, 0.7 * on_disk)  # sent compressed

    def test_an_update_of_the_page_moves_only_the_page(self):
        with Browser() as b:
            b.phone(390, 844, 3)
            load_page(b, self.site, "?seed=%d" % SEED)
            offline_copy_ready(b)
            publish_page_change(self.root, "0123456789abcdef")
            self.site.reset_counts()
            reload(b, "the old copy, from the cache")
            b.wait_for("lpNotice.text().startsWith('New version ready')", timeout=30,
                       what="the new version offered")
            asked = sorted(set(r.split("?")[0] for r in self.site.requests))
            self.assertEqual(asked, ["/", "/sw.js"])
            self.assertLess(self.site.sent, 50_000)
            self.assertFalse(b.evaluate("document.documentElement.outerHTML.includes('0123456789abcdef')"))
            b.evaluate("window.lpOldPage = true;"
                       " document.querySelector('#note-update button').click()")
            b.wait_for("!window.lpOldPage && window.Module && Module.lp && Module.lp.frames &&"
                       " Module.lp.frames() > 0", timeout=60, what="the page reloaded")
            self.assertTrue(b.evaluate("document.documentElement.outerHTML.includes('0123456789abcdef')"))
            self.assertEqual(notices(b), [])


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    SITE, DESKTOP, SAVE_TOOL = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
