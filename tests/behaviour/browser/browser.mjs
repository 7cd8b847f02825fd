// What the browser tests share: counting failed checks, a scratch folder, running
// `brovanta --generate`, reading a JPEG's size, and headless Chromium that fails a check on
// any dialog or script error.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumPath = '/usr/bin/chromium';

let failures = 0;
export function check(ok, what) {
    if (!ok) {
        failures++;
        console.error(`FAIL: ${what}`);
    }
}

// Exits 1 when any check failed.
export function finish() {
    if (failures) {
        console.error(`${failures} check(s) failed`);
        process.exit(1);
    }
    console.log('all browser checks passed');
}

// A fresh folder, removed when the test ends.
export function scratchFolder() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'brovanta-browser-'));
    process.on('exit', () => fs.rmSync(root, { recursive: true, force: true }));
    return root;
}

// Makes the gallery of `folder` with `profile` and any further options; the settings of the
// run stay in `root`.
export function generate(brovanta, folder, profile, root, options = []) {
    const env = { ...process.env, XDG_CONFIG_HOME: path.join(root, 'config'), QT_QPA_PLATFORM: 'offscreen' };
    execFileSync(brovanta, ['--generate', folder, '--profile', profile, '--scale', '2', ...options],
        { env, stdio: ['ignore', 'inherit', 'inherit'] });
}

// The size of a JPEG from its frame header.
export function jpegSize(file) {
    const b = fs.readFileSync(file);
    let i = 2;
    while (i + 9 < b.length) {
        if (b[i] !== 0xff) { i++; continue; }
        const marker = b[i + 1];
        const length = b.readUInt16BE(i + 2);
        if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker))
            return { width: b.readUInt16BE(i + 7), height: b.readUInt16BE(i + 5) };
        i += 2 + length;
    }
    throw new Error(`no frame header in ${file}`);
}

// Any dialog or script error on any page means a name ran script or the script broke.
export function watch(page, label) {
    page.on('dialog', async (dialog) => {
        check(false, `${label}: a dialog appeared: ${dialog.type()} "${dialog.message()}"`);
        await dialog.dismiss().catch(() => {});
    });
    page.on('pageerror', (error) => check(false, `${label}: script error: ${error.message}`));
}

// Headless Chromium with its profile in `root`; windows the pages open are watched too.
// Exits 1 when there is no browser.
export async function launchBrowser(root) {
    if (!fs.existsSync(chromiumPath)) {
        console.error(`FAIL: no browser at ${chromiumPath} (scripts/setup installs chromium)`);
        process.exit(1);
    }
    const userData = fs.mkdtempSync(path.join(root, 'chromium-'));
    const context = await chromium.launchPersistentContext(userData, {
        executablePath: chromiumPath,
        headless: true,
        viewport: null,  // let the pop-up script size its own window
        args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--window-size=1280,900'],
    });
    context.on('page', (page) => watch(page, 'new window'));
    return context;
}
