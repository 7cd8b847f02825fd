// Opens a tree of albums made by `brovanta --generate` with the Albums extra in headless
// Chromium: walks down the album links three levels, opens a photo in the pop-up window at
// the bottom, and climbs back up by the "↑" links, checking on every page that each cover
// and thumbnail loads, each album cell names its album and its number of photos, and the
// link up leads to the page above. Once more with thumbnails loading as they are scrolled to.
//
// usage: node albums.test.mjs BROVANTA BROVANTA_SAMPLES SCREENSHOT_FOLDER
// Exits 1 when any check fails.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { check, finish, generate, jpegSize, launchBrowser, scratchFolder, watch } from './browser.mjs';

const [brovanta, samples, shotFolder] = process.argv.slice(2);
if (!brovanta || !samples || !shotFolder) {
    console.error('usage: node albums.test.mjs BROVANTA BROVANTA_SAMPLES SCREENSHOT_FOLDER');
    process.exit(2);
}

const root = scratchFolder();
const library = path.join(root, 'samples');
execFileSync(samples, [library], { stdio: 'inherit' });

// ---- The tree ----

// Names that a link must escape ("'", "#", "%", "&", spaces) and Cyrillic, which the page
// holds in Windows-1251, stand on the way down to the deepest album.
const B = "B it's #1 100% & co";
const C = 'C Лето';
// Each folder below the top and the sample photos it holds itself; B has none of its own.
const tree = [
    { folder: [], photos: ['IMG_0001.jpg', 'IMG_0002.jpg'] },
    { folder: ['A'], photos: ['IMG_0003.jpg', 'IMG_0004.jpg'] },
    { folder: ['A', B], photos: [] },
    { folder: ['A', B, C], photos: ['IMG_0005.jpg', 'IMG_0006.jpg', 'beach_2023.jpg'] },
    { folder: ['Z'], photos: ['portrait-anna.jpg'] },
];
const photosIn = (folder) => tree.filter((t) => folder.every((name, k) => t.folder[k] === name))
    .reduce((sum, t) => sum + t.photos.length, 0);

// Copies the photos into a fresh tree and makes its albums; returns the top folder.
function makeTree(name, extraLines) {
    const top = path.join(root, name, 'top');
    for (const { folder, photos } of tree) {
        const dir = path.join(top, ...folder);
        fs.mkdirSync(dir, { recursive: true });
        for (const photo of photos) fs.copyFileSync(path.join(library, photo), path.join(dir, photo));
    }
    const profile = path.join(root, `${name}.ini`);
    fs.writeFileSync(profile, '[Parameters]\r\nBox9=1\r\nBox10=1\r\nBox6=1\r\nBox5=1\r\n' +
        `[Brovanta extras]\r\nAlbums=1\r\n${extraLines}`);
    generate(brovanta, top, profile, root);
    return top;
}

// What the page of the album at `folder` (names below the top) should show.
function albumAt(top, folder) {
    const dir = path.join(top, ...folder);
    const subAlbums = tree.filter((t) => t.folder.length === folder.length + 1 &&
        folder.every((name, k) => t.folder[k] === name)).map((t) => t.folder[folder.length]);
    return {
        dir, folder, page: path.join(dir, 'index.html'),
        parent: folder.length ? path.join(path.dirname(dir), 'index.html') : null,
        parentName: path.basename(path.dirname(dir)),
        photos: tree.find((t) => t.folder.join('/') === folder.join('/')).photos,
        subAlbums: subAlbums.map((sub) => ({ name: sub, dir: path.join(dir, sub), count: photosIn([...folder, sub]) })),
    };
}

// The file a file:// URL points at.
const fileOf = (url) => { try { return fileURLToPath(url); } catch { return `<${url}>`; } };

// ---- One page ----

// Checks the page now open: every picture has loaded, each sub-album has a cell with its
// cover, name and count, each photo of its own a thumbnail, and the link up is there on
// every page but the top.
async function checkPage(page, album, label, lazy) {
    check(fileOf(page.url()) === album.page, `${label}: the browser shows ${page.url()}, not ${album.page}`);
    await page.waitForLoadState('load');
    if (lazy) {
        for (const img of await page.$$('img')) await img.scrollIntoViewIfNeeded();
        await page.evaluate(() => window.scrollTo(0, 0));
    }
    const allLoaded = await page.waitForFunction(() => [...document.images].every((img) =>
        img.complete && img.naturalWidth > 0), null, { timeout: 10000 }).then(() => true).catch(() => false);
    const images = await page.$$eval('img', (list) => list.map((img) => ({
        src: img.src, loaded: img.complete && img.naturalWidth > 0, lazy: img.loading === 'lazy',
        width: img.naturalWidth, height: img.naturalHeight,
        link: img.closest('a') && img.closest('a').href,
        cell: img.closest('td') && img.closest('td').innerText.trim(),
    })));
    check(allLoaded, `${label}: pictures not loaded: ${images.filter((i) => !i.loaded).map((i) => i.src).join(', ')}`);
    check(images.length === album.subAlbums.length + album.photos.length,
        `${label}: ${images.length} pictures for ${album.subAlbums.length} albums and ${album.photos.length} photos`);
    if (lazy) check(images.every((i) => i.lazy), `${label}: a picture without loading="lazy"`);

    // An album's cover is a thumbnail of a photo in it or below it.
    for (const sub of album.subAlbums) {
        const cell = images.find((i) => i.link && fileOf(i.link) === path.join(sub.dir, 'index.html'));
        check(cell, `${label}: no album cell links to ${sub.name}/index.html`);
        if (!cell) continue;
        const cover = fileOf(cell.src);
        check(cover.startsWith(sub.dir + path.sep) && path.basename(path.dirname(cover)) === 'lowsrc' &&
            fs.existsSync(cover), `${label}: the cover of ${sub.name} is ${cell.src}`);
        check(cell.cell === `${sub.name} (${sub.count})`, `${label}: the cell of ${sub.name} reads "${cell.cell}"`);
    }
    // The album's own photos, each as its thumbnail, a quarter of the photo's size.
    const thumbs = images.filter((i) => path.dirname(fileOf(i.src)) === path.join(album.dir, 'lowsrc'));
    check(thumbs.map((i) => path.basename(fileOf(i.src))).sort().join() === [...album.photos].sort().join(),
        `${label}: thumbnails ${thumbs.map((i) => i.src).join(', ')} for photos ${album.photos.join(', ')}`);
    for (const thumb of thumbs) {
        const photo = jpegSize(path.join(album.dir, path.basename(fileOf(thumb.src))));
        check(thumb.width === Math.ceil(photo.width / 4) && thumb.height === Math.ceil(photo.height / 4),
            `${label}: thumbnail ${thumb.src} is ${thumb.width}x${thumb.height}, photo ${photo.width}x${photo.height}`);
    }

    const up = await page.$$eval('a[href="../index.html"]', (links) => links.map((a) =>
        ({ href: a.href, text: a.textContent, first: a === document.body.firstElementChild })));
    if (!album.parent) {
        check(up.length === 0, `${label}: the top page links up`);
        return;
    }
    check(up.length === 1, `${label}: ${up.length} links up`);
    if (up.length !== 1) return;
    check(up[0].first, `${label}: the link up is not the page's first line`);
    check(fileOf(up[0].href) === album.parent, `${label}: the link up leads to ${up[0].href}`);
    check(up[0].text === `\u2191 ${album.parentName}`, `${label}: the link up reads "${up[0].text}"`);
}

// Clicks `link` and waits for the page of `album`.
async function follow(page, link, album, label) {
    await link.click();
    const arrived = await page.waitForURL((url) => fileOf(url.href) === album.page, { timeout: 5000 })
        .then(() => true).catch(() => false);
    check(arrived, `${label}: the link led to ${page.url()}, not ${album.page}`);
    return arrived;
}

// The photo at the bottom opens in the pop-up window, at its full size.
async function checkPopup(page, album, label) {
    const photo = album.photos[0];
    const link = await page.$(`a:has(img[src$="/${photo}"])`);
    check(link, `${label}: no link to ${photo}`);
    if (!link) return;
    const href = await link.getAttribute('href');
    check(href.startsWith('javascript:OpenPopUp('), `${label}: the link of ${photo} is ${href}`);
    const [popup] = await Promise.all([page.context().waitForEvent('page'), link.click()]);
    const shown = await popup.waitForFunction(() => {
        const img = document.images.img;
        return img && img.complete && img.naturalWidth > 0 && { src: img.src, w: img.naturalWidth, h: img.naturalHeight };
    }, null, { timeout: 5000 }).then((h) => h.jsonValue()).catch(() => null);
    const size = jpegSize(path.join(album.dir, photo));
    check(shown, `${label}: the pop-up did not show ${photo}`);
    if (shown) {
        check(fileOf(shown.src) === path.join(album.dir, photo), `${label}: the pop-up shows ${shown.src}`);
        check(shown.w === size.width && shown.h === size.height,
            `${label}: the pop-up shows ${shown.w}x${shown.h} for a ${size.width}x${size.height} photo`);
    }
    await popup.close();
}

// ---- Down and up ----

const context = await launchBrowser(root);

// From the top page down the album links to C, the pop-up there, and back up.
async function walk(top, label, { lazy, shots }) {
    const page = await context.newPage();
    watch(page, label);
    const route = [[], ['A'], ['A', B], ['A', B, C]].map((folder) => albumAt(top, folder));
    await page.goto(pathToFileURL(route[0].page).href);
    for (let level = 0; level < route.length; level++) {
        const album = route[level];
        const where = `${label}, ${album.folder.join('/') || 'top'}`;
        if (level > 0) {
            let found = null;
            for (const a of await page.$$('a'))
                if (fileOf(await a.evaluate((el) => el.href)) === album.page) found = a;
            check(found, `${where}: the page above has no link to this album`);
            if (!found || !await follow(page, found, album, where)) break;
        }
        await checkPage(page, album, where, lazy);
        if (shots && (level === 0 || level === route.length - 1))
            await page.screenshot({ path: path.join(shotFolder, `albums-${level ? 'deepest' : 'top'}.png`), fullPage: true });
        if (level === route.length - 1) await checkPopup(page, album, where);
    }
    for (let level = route.length - 1; level > 0; level--) {
        const album = route[level - 1];
        const where = `${label}, up to ${album.folder.join('/') || 'top'}`;
        const up = await page.$('a[href="../index.html"]');
        check(up, `${where}: no link up`);
        if (!up || !await follow(page, up, album, where)) break;
        await checkPage(page, album, where, lazy);
    }
    await page.close();
}

try {
    await walk(makeTree('plain', ''), 'albums', { lazy: false, shots: true });
    await walk(makeTree('lazy', 'LazyLoading=1\r\n'), 'lazy albums', { lazy: true, shots: false });
} catch (error) {
    check(false, `the test stopped: ${error.stack || error}`);
} finally {
    await context.close();
}

finish();
