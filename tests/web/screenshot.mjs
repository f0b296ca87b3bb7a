// Takes the README's picture of the page with Chromium: the page at 640 x 480 after two
// seconds of the given settings.
// Usage: cd tests/web && node screenshot.mjs SITE_DIR QUERY OUTPUT.png
import {launchChromium, serveFolder} from './browser.mjs';

const [site, query, output] = process.argv.slice(2);
const {server, origin} = await serveFolder(site);
const {browser, close} = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewport({width: 640, height: 480});
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.Module && Module.firstGraphicsAt, {timeout: 20000});
  await new Promise((resolve) => setTimeout(resolve, 2000));
  await page.screenshot({path: output});
} finally {
  await close();
  server.kill();
}
