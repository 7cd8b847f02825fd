// Opens galleries made by `brovanta --generate` in headless Chromium and checks that
// every thumbnail loads, every link opens its own photo, the pop-up window behaves, and
// no file name can run script.
//
// usage: node gallery.test.mjs BROVANTA BROVANTA_SAMPLES SCREENSHOT_FOLDER
// Exits 1 when any check fails.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { check, chromiumPath, finish, generate, jpegSize, launchBrowser, scratchFolder, watch } from './browser.mjs';

const [brovanta, samples, shotFolder] = process.argv.slice(2);
if (!brovanta || !samples || !shotFolder) {
    console.error('usage: node gallery.test.mjs BROVANTA BROVANTA_SAMPLES SCREENSHOT_FOLDER');
    process.exit(2);
}

const root = scratchFolder();

// ---- Galleries ----

// A file name is bytes, not always UTF-8 (an old archive's names are Windows-1251): photos
// are told apart by their names' bytes in hex, and shown as the program reads them.
function shownName(bytes) {
    try {
        return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
        return new TextDecoder('windows-1251').decode(bytes);
    }
}

// The bytes that a URL's path segment names: escapes as the bytes they stand for.
function segmentBytes(segment) {
    const bytes = [];
    for (let k = 0; k < segment.length;) {
        if (segment[k] === '%' && /^[0-9A-Fa-f]{2}$/.test(segment.substr(k + 1, 2))) {
            bytes.push(parseInt(segment.substr(k + 1, 2), 16));
            k += 3;
        } else {
            const c = String.fromCodePoint(segment.codePointAt(k));
            bytes.push(...Buffer.from(c));
            k += c.length;
        }
    }
    return Buffer.from(bytes);
}

// Makes photos, a profile and the gallery in a fresh folder; returns what the page should show.
function makeGallery(name, { hostile, useScript, newWindow, parameterLines = '', extraLines = '' }) {
    const folder = path.join(root, name);
    execFileSync(samples, hostile ? ['--hostile', folder] : [folder], { stdio: 'inherit' });
    const profile = path.join(root, `${name}.ini`);
    fs.writeFileSync(profile,
        `[Parameters]\r\nBox9=${newWindow ? 1 : 0}\r\nBox10=${useScript ? 1 : 0}\r\nBox6=1\r\nBox5=1\r\n` +
        parameterLines + extraLines);
    generate(brovanta, folder, profile, root);
    const photos = new Map();  // by the hex of the name's bytes
    for (const file of fs.readdirSync(folder, { encoding: 'buffer' })) {
        if (!file.toString('latin1').toLowerCase().endsWith('.jpg')) continue;
        const size = jpegSize(Buffer.concat([Buffer.from(folder + '/'), file]));
        photos.set(file.toString('hex'), { ...size, shown: shownName(file) });
    }
    return { folder, photos, url: pathToFileURL(path.join(folder, 'index.html')).href };
}

// The file name a resolved file:// URL points at, as the hex of its bytes, or a note of
// what else it is.
function fileNameOf(url) {
    const u = new URL(url);
    if (u.protocol !== 'file:') return `<${u.protocol} URL>`;
    if (u.search || u.hash) return `<URL with query or fragment: ${url}>`;
    return segmentBytes(u.pathname.split('/').pop()).toString('hex');
}

// ---- Browser ----

const context = await launchBrowser(root);

// Opens the page and checks every thumbnail: it loaded, has a quarter of its photo's size,
// shows a listed photo, and each photo appears once.
async function openGallery(gallery, label) {
    const page = await context.newPage();
    watch(page, label);
    await page.goto(gallery.url);
    await page.waitForLoadState('load');
    const cells = await page.$$eval('a', (links) => links.map((a) => {
        const img = a.querySelector('img');
        return {
            href: a.getAttribute('href'), resolvedHref: a.href, target: a.target,
            src: img && img.src, complete: img && img.complete,
            naturalWidth: img && img.naturalWidth, naturalHeight: img && img.naturalHeight,
            title: img && img.title,
        };
    }));
    check(cells.length === gallery.photos.size,
        `${label}: ${cells.length} links for ${gallery.photos.size} photos`);
    const seen = new Set();
    for (const cell of cells) {
        const name = fileNameOf(cell.src);
        const photo = gallery.photos.get(name);
        check(photo, `${label}: thumbnail ${cell.src} is no listed photo (${name})`);
        if (!photo) continue;
        check(!seen.has(name), `${label}: ${photo.shown} shown twice`);
        seen.add(name);
        check(cell.complete && cell.naturalWidth === Math.ceil(photo.width / 4) &&
            cell.naturalHeight === Math.ceil(photo.height / 4),
            `${label}: thumbnail of ${photo.shown} is ${cell.naturalWidth}x${cell.naturalHeight}, ` +
            `photo ${photo.width}x${photo.height}`);
        // The title reads the name as the program shows it: an old archive's as Windows-1251.
        check(cell.title.startsWith(photo.shown), `${label}: title of ${photo.shown} reads "${cell.title}"`);
        cell.name = name;
        cell.shown = photo.shown;
    }
    return { page, cells };
}

// ---- Script on: the pop-up window ----

async function checkPopups(gallery, label, shotName) {
    const { page, cells } = await openGallery(gallery, label);
    await page.screenshot({ path: path.join(shotFolder, `${shotName}-page.png`), fullPage: true });
    const links = await page.$$('a');
    let popup = null;
    const fitted = [];  // photos whose window took exactly photo + 50 x 70
    for (let i = 0; i < links.length; i++) {
        const expected = cells[i].name;
        if (!expected) continue;
        const photo = gallery.photos.get(expected);
        check(cells[i].href.startsWith('javascript:OpenPopUp('), `${label}: link of ${cells[i].shown} is ${cells[i].href}`);
        const pagesBefore = context.pages().length;
        if (!popup) {
            [popup] = await Promise.all([context.waitForEvent('page'), links[i].click()]);
        } else {
            await links[i].click();
            check(context.pages().length === pagesBefore, `${label}: a second pop-up window opened`);
        }
        // The pop-up shows the photo at full size and then fits its window to it.
        const shown = await popup.waitForFunction((want) => {
            const img = document.images.img;
            if (!img || !img.complete || img.naturalWidth === 0 || img.src.length === 0) return false;
            // The bytes the picture's file name has, in hex (escapes as their bytes).
            const segment = new URL(img.src).pathname.split('/').pop();
            let hex = '';
            for (let k = 0; k < segment.length;) {
                const escape = segment[k] === '%' && /^[0-9A-Fa-f]{2}$/.test(segment.substr(k + 1, 2));
                const bytes = escape ? [parseInt(segment.substr(k + 1, 2), 16)]
                    : new TextEncoder().encode(String.fromCodePoint(segment.codePointAt(k)));
                for (const b of bytes) hex += b.toString(16).padStart(2, '0');
                k += escape ? 3 : String.fromCodePoint(segment.codePointAt(k)).length;
            }
            return hex === want &&
                { src: img.src, w: img.naturalWidth, h: img.naturalHeight, width: img.width,
                  outerWidth: window.outerWidth, outerHeight: window.outerHeight,
                  innerWidth: window.innerWidth, innerHeight: window.innerHeight,
                  availWidth: screen.availWidth, availHeight: screen.availHeight,
                  name: window.name, background: getComputedStyle(document.body).backgroundColor };
        }, expected, { timeout: 5000 }).then((h) => h.jsonValue()).catch(() => null);
        check(shown, `${label}: the pop-up did not show ${cells[i].shown}`);
        if (!shown) continue;
        check(shown.name === 'popupWin', `${label}: pop-up window named "${shown.name}"`);
        check(shown.background === 'rgb(0, 0, 0)', `${label}: pop-up background ${shown.background}`);
        check(shown.w === photo.width && shown.h === photo.height,
            `${label}: pop-up shows ${shown.w}x${shown.h} for a ${photo.width}x${photo.height} photo`);
        // Whole screen only when the photo is too large both ways; otherwise photo plus
        // 50 x 70, which the browser keeps within the screen (headless: 800 x 600).
        const whole = shown.availWidth <= photo.width && shown.availHeight <= photo.height;
        const want = whole ? [shown.availWidth, shown.availHeight]
            : [Math.min(photo.width + 50, shown.availWidth), Math.min(photo.height + 70, shown.availHeight)];
        if (!whole && photo.width + 50 <= shown.availWidth && photo.height + 70 <= shown.availHeight)
            fitted.push(expected);
        const size = await popup.waitForFunction(([w, h]) =>
            window.outerWidth === w && window.outerHeight === h && [window.outerWidth, window.outerHeight],
            want, { timeout: 3000 }).then((h) => h.jsonValue())
            .catch(async () => popup.evaluate(() => [window.outerWidth, window.outerHeight]));
        check(size[0] === want[0] && size[1] === want[1],
            `${label}: pop-up for ${cells[i].shown} is ${size[0]}x${size[1]}, expected ${want[0]}x${want[1]}`);
        if (i === 0) {
            console.log(`${label}: pop-up for ${cells[i].shown} (${photo.width}x${photo.height}): outer ` +
                `${size[0]}x${size[1]}, inner ${shown.innerWidth}x${shown.innerHeight}, ` +
                `screen available ${shown.availWidth}x${shown.availHeight}`);
            await popup.screenshot({ path: path.join(shotFolder, `${shotName}-popup.png`) });
        }
    }
    check(fitted.length > 0, `${label}: no photo small enough to check the window's fit`);
    console.log(`${label}: window fitted to photo + 50 x 70 for ${fitted.length} photo(s)`);
    // A click on the photo closes the window.
    if (popup) {
        const closed = popup.waitForEvent('close', { timeout: 5000 }).then(() => true).catch(() => false);
        await popup.click('img');
        check(await closed, `${label}: a click on the photo did not close the pop-up`);
    }
    await page.close();
}

// ---- Script off, new window on: each photo in a tab of its own ----

async function checkNewTabs(gallery, label, shotName) {
    const { page, cells } = await openGallery(gallery, label);
    await page.screenshot({ path: path.join(shotFolder, `${shotName}-page.png`), fullPage: true });
    const links = await page.$$('a');
    for (let i = 0; i < links.length; i++) {
        const expected = cells[i].name;
        if (!expected) continue;
        const photo = gallery.photos.get(expected);
        check(cells[i].target === '_blank', `${label}: link of ${cells[i].shown} has target "${cells[i].target}"`);
        check(fileNameOf(cells[i].resolvedHref) === expected,
            `${label}: link of ${cells[i].shown} points at ${cells[i].resolvedHref}`);
        const [tab] = await Promise.all([context.waitForEvent('page'), links[i].click()]);
        await tab.waitForLoadState('load');
        check(fileNameOf(tab.url()) === expected, `${label}: the tab for ${cells[i].shown} shows ${tab.url()}`);
        const natural = await tab.evaluate(() => document.images.length === 1 &&
            [document.images[0].naturalWidth, document.images[0].naturalHeight]);
        check(natural && natural[0] === photo.width && natural[1] === photo.height,
            `${label}: the tab for ${cells[i].shown} shows a picture of ${natural}`);
        await tab.close();
    }
    await page.close();
}

// ---- Our own additions, each off by default ----

// With every addition off, written out or not, the page and the script are the usual ones.
function checkAdditionsOffChangeNothing() {
    const plain = makeGallery('plain', { hostile: false, useScript: true, newWindow: true });
    const off = makeGallery('additions-off', {
        hostile: false, useScript: true, newWindow: true,
        extraLines: '[Brovanta extras]\r\nLazyLoading=0\r\nHiDpiThumbnails=0\r\nPopupEscape=0\r\n',
    });
    for (const file of ['index.html', 'lowsrc/popup.js'])
        check(fs.readFileSync(path.join(plain.folder, file)).equals(fs.readFileSync(path.join(off.folder, file))),
            `with the additions off, ${file} differs from the usual one`);
    check(!fs.existsSync(path.join(off.folder, 'lowsrc', '2x')), 'with the additions off, lowsrc/2x was made');
}

// Every addition on. With `tall`, one thumbnail a row, each after a block of 3000 pixels,
// so that the last ones stand far below the first screen.
function makeAdditionsGallery(name, tall) {
    return makeGallery(name, {
        hostile: false, useScript: true, newWindow: true,
        parameterLines: tall ? 'CountRows=1\r\nStartText=<div style="height:3000px"></div>\r\n' : '',
        extraLines: '[Brovanta extras]\r\nLazyLoading=1\r\nHiDpiThumbnails=1\r\nPopupEscape=1\r\n',
    });
}

// Thumbnails far below the fold are fetched only when scrolled to; each has its size.
async function checkLazyLoading(gallery) {
    const page = await context.newPage();
    watch(page, 'lazy gallery');
    await page.goto(gallery.url);
    await page.waitForLoadState('load');
    await page.waitForTimeout(500);
    const states = () => page.$$eval('img', (images) => images.map((img) => ({
        loaded: img.naturalWidth > 0, lazy: img.loading === 'lazy',
        width: img.getAttribute('width'), height: img.getAttribute('height'),
    })));
    const before = await states();
    check(before.length >= 3, `lazy gallery: ${before.length} thumbnails, want at least 3`);
    check(before.every((s) => s.lazy && s.width && s.height), 'lazy gallery: a thumbnail without loading="lazy" and its size');
    check(!before[before.length - 1].loaded, 'lazy gallery: the last thumbnail loaded before it was scrolled to');
    const last = (await page.$$('img')).pop();
    await last.scrollIntoViewIfNeeded();
    const loaded = await page.waitForFunction(() => {
        const images = document.images;
        return images[images.length - 1].naturalWidth > 0;
    }, null, { timeout: 10000 }).then(() => true).catch(() => false);
    check(loaded, 'lazy gallery: the last thumbnail did not load once scrolled to');
    await page.close();
}

// On a screen of twice the density the browser takes the 2x thumbnail, on a plain one
// the usual one.
async function checkDenseScreens(gallery) {
    const browser = await chromium.launch({ executablePath: chromiumPath, headless: true,
        args: ['--no-sandbox', '--disable-gpu'] });
    try {
        for (const scale of [1, 2]) {
            const dense = await browser.newContext({ deviceScaleFactor: scale, viewport: { width: 800, height: 600 } });
            const page = await dense.newPage();
            watch(page, `gallery at scale ${scale}`);
            await page.goto(gallery.url);
            await page.waitForFunction(() => document.images[0].complete && document.images[0].naturalWidth > 0);
            const shown = await page.$eval('img', (img) => ({ src: img.currentSrc, width: img.naturalWidth }));
            const twice = shown.src.includes('/lowsrc/2x/');
            check(scale === 2 ? twice : !twice, `at device scale ${scale} the first thumbnail came from ${shown.src}`);
            await dense.close();
        }
    } finally {
        await browser.close();
    }
}

// Esc closes the pop-up as a click does.
async function checkEscapeClosesThePopup(gallery) {
    const page = await context.newPage();
    watch(page, 'escape gallery');
    await page.goto(gallery.url);
    const link = await page.$('a');
    const [popup] = await Promise.all([context.waitForEvent('page'), link.click()]);
    await popup.waitForFunction(() => document.images.length === 1 && document.images[0].complete);
    check(!popup.isClosed(), 'escape gallery: the pop-up closed before Esc was pressed');
    const closed = popup.waitForEvent('close', { timeout: 5000 }).then(() => true).catch(() => false);
    // The window may close while the key is still being pressed; that is the point.
    await popup.keyboard.press('Escape').catch(() => {});
    check(await closed, 'escape gallery: Esc did not close the pop-up');
    await page.close();
}

try {
    checkAdditionsOffChangeNothing();
    const additions = makeAdditionsGallery('additions', false);
    await checkLazyLoading(makeAdditionsGallery('additions-tall', true));
    await checkDenseScreens(additions);
    await checkEscapeClosesThePopup(additions);
    await checkPopups(makeGallery('script', { hostile: false, useScript: true, newWindow: true }),
        'script gallery', 'gallery-script');
    await checkPopups(makeGallery('hostile-script', { hostile: true, useScript: true, newWindow: true }),
        'hostile script gallery', 'gallery-hostile-script');
    await checkNewTabs(makeGallery('tabs', { hostile: false, useScript: false, newWindow: true }),
        'new-tab gallery', 'gallery-tabs');
    await checkNewTabs(makeGallery('hostile-tabs', { hostile: true, useScript: false, newWindow: true }),
        'hostile new-tab gallery', 'gallery-hostile-tabs');
} catch (error) {
    check(false, `the test stopped: ${error.stack || error}`);
} finally {
    await context.close();
}

finish();
