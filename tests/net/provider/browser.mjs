// The player's browser for the optional end-to-end test: Debian's Chromium,
// headless, driven through the provider's login page. Every request that
// does not go to 127.0.0.1 is blocked and listed.
//   node browser.mjs URL-FILE    (the address to open, in a file)
// Settings from the environment: NET_TEST_LOGIN, NET_TEST_PASSWORD,
// NET_TEST_SPKI (the test servers' key, the one certificate to accept),
// CHROMIUM (default /usr/bin/chromium).
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const url = readFileSync(process.argv[2], 'utf8').trim();
// The browser keeps its crash reports and settings under the home folder: a
// home of its own keeps the test out of the user's.
const home = mkdtempSync(join(tmpdir(), 'tunnel-browser-'));
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, '.config'), XDG_CACHE_HOME: join(home, '.cache') },
    // The run's own server key is the only one trusted beyond the system's;
    // the sandbox needs a user namespace that a root test run does not have.
    args: [`--ignore-certificate-errors-spki-list=${process.env.NET_TEST_SPKI}`, '--no-sandbox'],
});
const blocked = [];
try {
    const context = await browser.newContext();
    await context.route('**/*', (route) => {
        const target = new URL(route.request().url());
        if (target.hostname === '127.0.0.1') return route.continue();
        blocked.push(target.href);
        return route.abort();
    });
    const page = await context.newPage();
    await page.goto(url);
    await page.fill('#username', process.env.NET_TEST_LOGIN);
    await page.fill('#password', process.env.NET_TEST_PASSWORD);
    await Promise.all([page.waitForURL(/^http:\/\/127\.0\.0\.1:\d+\/callback/, { timeout: 15000 }), page.click('#submit')]);
    const text = await page.textContent('body');
    console.log(JSON.stringify({ final: page.url().split('?')[0], text, blocked }));
} finally {
    await browser.close();
    rmSync(home, { recursive: true, force: true });
}
