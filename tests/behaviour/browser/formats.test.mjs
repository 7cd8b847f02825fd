// Opens in headless Chromium the gallery `brovanta --generate --all-formats` makes of a folder
// of photos in every format (made here by gm, cwebp and heif-enc): every thumbnail loads at a
// quarter of its photo's size, every link opens a picture the browser shows (the photo
// itself, or for HEIC and TIFF its JPEG copy in lowsrc/web) at the photo's size, and the
// pop-up window shows a HEIC's copy.
//
// usage: node formats.test.mjs BROVANTA SCREENSHOT_FOLDER
// Exits 1 when any check fails.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { check, finish, generate, launchBrowser, scratchFolder, watch } from './browser.mjs';

const [brovanta, shotFolder] = process.argv.slice(2);
if (!brovanta || !shotFolder) {
    console.error('usage: node formats.test.mjs BROVANTA SCREENSHOT_FOLDER');
    process.exit(2);
}

const root = scratchFolder();
const run = (program, args) => execFileSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] });

// Each photo, its size, and whether the page links it through a JPEG copy. Odd sides, so
// that the thumbnails' sizes are rounded up; a HEIC's name that a link must escape.
const photos = [
    { name: 'a.jpg', width: 203, height: 151 },
    { name: 'b.png', width: 181, height: 97, alpha: true },
    { name: 'c.webp', width: 150, height: 101 },
    { name: 'd.gif', width: 99, height: 77 },
    { name: 'e.tif', width: 121, height: 161, copy: true },
    { name: "f it's #1.heic", width: 191, height: 123, copy: true },
    { name: 'g.avif', width: 133, height: 89 },
];

// A picture of the given size: a gradient with a circle on it, as PNG (with transparency
// when asked), 8 bits a sample (heif-enc makes 10-bit photos of 16-bit ones, which aom
// here fails on); the other formats are made from it by their own tools.
function makePhoto(folder, { name, width, height, alpha }) {
    const target = path.join(folder, name);
    const source = path.join(root, `${path.parse(name).name}-source.png`);
    run('gm', ['convert', '-size', `${width}x${height}`, 'gradient:orange-navy', '-fill', 'white',
        '-draw', `circle ${width / 2},${height / 2} ${width / 2},${height / 4}`,
        ...(alpha ? ['-matte', '-operator', 'Opacity', 'Assign', '40%'] : []), '-depth', '8', source]);
    const ext = path.extname(name);
    if (ext === '.webp') run('cwebp', ['-quiet', '-q', '80', source, '-o', target]);
    else if (ext === '.heic') run('heif-enc', ['-q', '80', '-o', target, source]);
    else if (ext === '.avif') run('heif-enc', ['-A', '-q', '80', '-o', target, source]);
    else run('gm', ['convert', source, target]);
}

// The gallery of a fresh folder of all the photos, made with these profile lines.
function makeGallery(label, parameters) {
    const folder = path.join(root, label);
    fs.mkdirSync(folder, { recursive: true });
    for (const photo of photos) makePhoto(folder, photo);
    const profile = path.join(root, `${label}.ini`);
    fs.writeFileSync(profile, `[Parameters]\r\n${parameters}`);
    generate(brovanta, folder, profile, root, ['--all-formats']);
    return folder;
}

const fileOf = (url) => { try { return fileURLToPath(url); } catch { return `<${url}>`; } };
const thumbnailOf = (name) => (name.endsWith('.jpg') ? name : `${name}.jpg`);
const targetOf = (folder, photo) =>
    (photo.copy ? path.join(folder, 'lowsrc', 'web', thumbnailOf(photo.name)) : path.join(folder, photo.name));

// What the browser makes of a picture's URL opened on its own: its size, or none.
async function openPicture(context, url) {
    const page = await context.newPage();
    watch(page, url);
    try {
        await page.goto(url);
        return await page.waitForFunction(() => {
            const img = document.images[0];
            return img && img.complete && img.naturalWidth > 0 && { w: img.naturalWidth, h: img.naturalHeight };
        }, null, { timeout: 5000 }).then((h) => h.jsonValue()).catch(() => null);
    } finally {
        await page.close();
    }
}

const context = await launchBrowser(root);
try {
    // Plain links (no pop-up script, no new window).
    const folder = makeGallery('links', 'Box9=0\r\nBox10=0\r\n');
    const page = await context.newPage();
    watch(page, 'gallery');
    await page.goto(pathToFileURL(path.join(folder, 'index.html')).href);
    await page.waitForLoadState('load');
    const allLoaded = await page.waitForFunction(() => [...document.images].every((img) =>
        img.complete && img.naturalWidth > 0), null, { timeout: 10000 }).then(() => true).catch(() => false);
    const cells = await page.$$eval('img', (list) => list.map((img) => ({
        src: img.src, width: img.naturalWidth, height: img.naturalHeight,
        link: img.closest('a') && img.closest('a').href,
    })));
    check(allLoaded, 'not every thumbnail loaded');
    check(cells.length === photos.length, `${cells.length} thumbnails for ${photos.length} photos`);
    await page.screenshot({ path: path.join(shotFolder, 'formats.png'), fullPage: true });
    for (const photo of photos) {
        const label = photo.name;
        const cell = cells.find((c) => fileOf(c.src) === path.join(folder, 'lowsrc', thumbnailOf(photo.name)));
        check(cell, `${label}: no thumbnail at lowsrc/${thumbnailOf(photo.name)}`);
        if (!cell) continue;
        check(cell.width === Math.ceil(photo.width / 4) && cell.height === Math.ceil(photo.height / 4),
            `${label}: thumbnail ${cell.width}x${cell.height} of a ${photo.width}x${photo.height} photo`);
        const target = targetOf(folder, photo);
        check(fileOf(cell.link) === target, `${label}: links ${cell.link}, not ${target}`);
        const opened = await openPicture(context, cell.link);
        check(opened, `${label}: the browser shows nothing at ${cell.link}`);
        if (opened)
            check(opened.w === photo.width && opened.h === photo.height,
                `${label}: the link opens ${opened.w}x${opened.h} of a ${photo.width}x${photo.height} photo`);
    }
    // No other photo got a copy.
    const copies = fs.readdirSync(path.join(folder, 'lowsrc', 'web')).sort();
    const expected = photos.filter((p) => p.copy).map((p) => thumbnailOf(p.name)).sort();
    check(copies.join('|') === expected.join('|'), `lowsrc/web holds ${copies.join(', ')}`);
    await page.close();

    // The pop-up window shows the HEIC's copy at the photo's size.
    const scripted = makeGallery('popup', 'Box9=1\r\nBox10=1\r\n');
    const withPopup = await context.newPage();
    watch(withPopup, 'gallery with the pop-up');
    await withPopup.goto(pathToFileURL(path.join(scripted, 'index.html')).href);
    const heic = photos.find((p) => p.name.endsWith('.heic'));
    let link = null;
    for (const a of await withPopup.$$('a:has(img)')) {
        const src = await a.$eval('img', (img) => img.src);
        if (fileOf(src) === path.join(scripted, 'lowsrc', thumbnailOf(heic.name))) link = a;
    }
    check(link, 'no cell of the HEIC on the page with the pop-up');
    if (link) {
        const [popup] = await Promise.all([context.waitForEvent('page'), link.click()]);
        const shown = await popup.waitForFunction(() => {
            const img = document.images.img;
            return img && img.complete && img.naturalWidth > 0 && { src: img.src, w: img.naturalWidth, h: img.naturalHeight };
        }, null, { timeout: 5000 }).then((h) => h.jsonValue()).catch(() => null);
        check(shown, 'the pop-up showed nothing for the HEIC');
        if (shown) {
            check(fileOf(shown.src) === targetOf(scripted, heic), `the pop-up shows ${shown.src}`);
            check(shown.w === heic.width && shown.h === heic.height,
                `the pop-up shows ${shown.w}x${shown.h} of a ${heic.width}x${heic.height} photo`);
        }
        await popup.screenshot({ path: path.join(shotFolder, 'formats-popup.png') });
        await popup.close();
    }
    await withPopup.close();
} catch (error) {
    check(false, `the test stopped: ${error.stack || error}`);
} finally {
    await context.close();
}

finish();
