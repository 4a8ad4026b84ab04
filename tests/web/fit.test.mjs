// Every window from 360 x 640 to 2560 x 1440: after five commands the header, the screen and
// the command field are inside the viewport and the page does not scroll; on small screens the
// header's buttons are folded into a menu that opens inside the viewport; on a landscape phone
// with its keyboard up the screen gives way to the story, which keeps several lines in view; in
// Chromium and in Firefox.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import * as web from './support.mjs';

const phone = {deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// width x height, and what the page shows there: the screen or not, the menu or the buttons.
// With interactive-widget=resizes-content an on-screen keyboard shortens the viewport, as the
// 844 x 190 window here stands for 844 x 390 with the keyboard up.
const windows = [
  {width: 1280, height: 720, screen: true, menu: false},
  {width: 1366, height: 768, screen: true, menu: false},
  {width: 1280, height: 800, screen: true, menu: false},
  {width: 2560, height: 1440, screen: true, menu: false, scale: 2},
  {width: 844, height: 390, screen: true, menu: true, ...phone},
  {width: 844, height: 190, screen: false, menu: true, ...phone},
  {width: 360, height: 640, screen: true, menu: true, ...phone},
];

function layout(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const {top, bottom, width, height} = document.getElementById(id).getBoundingClientRect();
      return {top, bottom, width, height};
    };
    const visible = (id) => document.getElementById(id).getClientRects().length > 0;
    const line = parseFloat(getComputedStyle(document.getElementById('kovarn-story')).lineHeight);
    return {
      viewport: window.innerHeight, scrolled: document.documentElement.scrollHeight,
      header: box('kovarn-header'), screen: box('kovarn-screen'), command: box('kovarn-command'),
      storyLines: box('kovarn-text').height / line,
      screenShown: !document.getElementById('kovarn-frame').classList.contains('away'),
      menu: visible('kovarn-menu-button'), buttons: visible('kovarn-view-switch'),
    };
  });
}

for (const kind of web.browsers) {
test(kind + ': the screen and the command field fit every window', async () => {
  const server = await web.serve(web.publishSample());
  const browser = await web.launch(kind);
  try {
    for (const window of windows) {
      const {screen, menu, scale, ...given} = window;
      // WebDriver BiDi sets the size and the pixel ratio; touch and a phone's viewport are the
      // DevTools protocol's.
      const viewport = kind === 'firefox' ? {width: given.width, height: given.height,
                                            deviceScaleFactor: given.deviceScaleFactor}
                                          : given;
      const size = viewport.width + 'x' + viewport.height;
      const page = await web.open(browser, 'about:blank');
      await page.setViewport(viewport);
      await page.goto(server.url);
      await page.waitForFunction(() => kovarn.state === 'waiting' ||
                                       !document.getElementById('kovarn-choice').hidden);
      if (await page.$eval('#kovarn-choice', (e) => !e.hidden)) {
        await page.click('#kovarn-new-game');
      }
      await web.settled(page);
      await web.typeKeys(page, '\r\r\rwest\rtake matches\rsearch coat\reast\rlook\r');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      const seen = await layout(page);
      const where = size + ' ' + JSON.stringify(seen);
      assert.ok(seen.scrolled <= seen.viewport, 'the page does not scroll: ' + where);
      assert.ok(seen.header.top >= 0, 'the header is in view: ' + where);
      assert.ok(seen.command.top >= seen.header.bottom && seen.command.bottom <= seen.viewport,
                'the command field is in view: ' + where);
      assert.equal(seen.screenShown, screen, where);
      if (screen) {
        assert.ok(seen.screen.top >= seen.header.bottom - 1 &&
                  seen.screen.bottom <= seen.command.top, 'the screen is in view: ' + where);
        assert.ok(seen.screen.width >= Math.min(640, viewport.width) * 0.45, where);
      } else {
        assert.ok(seen.storyLines >= 4, 'the story keeps lines in view: ' + where);
      }
      if (scale) assert.equal(seen.screen.width, 640 * scale, where);
      assert.equal(seen.menu, menu, where);
      assert.equal(seen.buttons, !menu, where);
      if (menu) {
        assert.ok(seen.header.height <= 48, 'a header of one row: ' + where);
        await page.click('#kovarn-menu-button');
        const opened = await page.$eval('#kovarn-view-switch', (e) => {
          const box = e.getBoundingClientRect();
          return box.height > 0 && box.bottom <= window.innerHeight;
        });
        assert.ok(opened, 'the menu opens in view: ' + where);
        await page.keyboard.press('Escape');
        assert.equal(await page.$eval('#kovarn-menu-button', (e) => e.getAttribute('aria-expanded')),
                     'false');
      }
      web.assertNoErrors(page);
      await page.close();
    }
  } finally {
    await browser.close();
    await server.close();
  }
});
}
