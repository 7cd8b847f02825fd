#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus into fuzz/corpus/<target>/.

Every seed is made here: photos with cjpeg and jpegtran (and heif-enc from those) from
pictures drawn below, PNG chunk by chunk here, WebP with cwebp, webpmux and img2webp,
GIF and TIFF with GraphicsMagick, then damaged on purpose; profiles, description files
and page inputs are written out.
Run it again to remake the corpus; the files it writes are committed."""
import pathlib
import subprocess
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = ROOT / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def ppm(width, height):
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows += bytes(((x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1), (x ^ y) & 255))
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rows)


def run(args, data):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def with_exif_orientation(jpeg, orientation):
    # "Exif\0\0", a little-endian TIFF header and one IFD entry: Orientation, SHORT, 1.
    tiff = (b"II*\x00\x08\x00\x00\x00" + b"\x01\x00" + b"\x12\x01\x03\x00\x01\x00\x00\x00" +
            bytes((orientation, 0, 0, 0)) + b"\x00\x00\x00\x00")
    payload = b"Exif\x00\x00" + tiff
    segment = b"\xff\xe1" + (len(payload) + 2).to_bytes(2, "big") + payload
    return jpeg[:2] + segment + jpeg[2:]


def frame_offset(jpeg):
    i = 2
    while i + 4 < len(jpeg):
        marker = jpeg[i + 1]
        length = int.from_bytes(jpeg[i + 2:i + 4], "big")
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return i
        i += 2 + length
    raise ValueError("no frame header")


def with_size(jpeg, width, height):
    i = frame_offset(jpeg)
    return jpeg[:i + 5] + height.to_bytes(2, "big") + width.to_bytes(2, "big") + jpeg[i + 9:]


def with_precision(jpeg, bits):
    i = frame_offset(jpeg)
    return jpeg[:i + 4] + bytes((bits,)) + jpeg[i + 5:]


def with_repeated_last_scan(jpeg, copies):
    # libjpeg warns about the bogus progression but decodes every copy again.
    start = jpeg.rindex(b"\xff\xda")
    end = len(jpeg) - 2
    return jpeg[:end] + jpeg[start:end] * copies + jpeg[end:]


def many_scans_script():
    # Two coefficients a scan for every component: 1 + 3 × 32 scans, jpegtran's most.
    lines = ["0,1,2: 0 0 0 0;"]
    for component in range(3):
        lines += ["%d: %d %d 0 0;" % (component, k, min(k + 1, 63)) for k in range(1, 64, 2)]
    return "\n".join(lines) + "\n"


def thumbnails():
    picture = ppm(24, 16)
    baseline = run(["cjpeg", "-quality", "80"], picture)
    progressive = run(["cjpeg", "-quality", "80", "-progressive"], picture)
    grey = run(["cjpeg", "-grayscale", "-quality", "70"], picture)
    write("thumbnail", "baseline.jpg", baseline)
    write("thumbnail", "progressive.jpg", progressive)
    write("thumbnail", "grey.jpg", grey)
    write("thumbnail", "sampling-444.jpg", run(["cjpeg", "-sample", "1x1", "-quality", "60"], picture))
    write("thumbnail", "restarts.jpg", run(["cjpeg", "-restart", "1B", "-quality", "60"], picture))
    write("thumbnail", "arithmetic.jpg", run(["jpegtran", "-arithmetic"], baseline))
    write("thumbnail", "odd-size.jpg", run(["cjpeg", "-quality", "50"], ppm(13, 7)))
    write("thumbnail", "one-pixel.jpg", run(["cjpeg"], ppm(1, 1)))
    for orientation in (3, 6, 8):
        write("thumbnail", "exif-orientation-%d.jpg" % orientation,
              with_exif_orientation(baseline, orientation))
    write("thumbnail", "truncated-header.jpg", baseline[:len(baseline) // 4])
    write("thumbnail", "truncated-scan.jpg", baseline[:len(baseline) - 40])
    write("thumbnail", "truncated-progressive.jpg", progressive[:len(progressive) * 2 // 3])
    flipped = bytearray(baseline)
    for i in range(len(flipped) // 2, len(flipped) - 2, 17):
        flipped[i] ^= 0x10
    write("thumbnail", "bit-flipped.jpg", bytes(flipped))
    write("thumbnail", "huge-claimed-size.jpg", with_size(baseline, 65000, 65000))
    write("thumbnail", "zero-width.jpg", with_size(baseline, 0, 16))
    write("thumbnail", "precision-12.jpg", with_precision(baseline, 12))
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
        script.write(many_scans_script())
        script.flush()
        write("thumbnail", "many-scans.jpg", run(["jpegtran", "-scans", script.name], baseline))
    write("thumbnail", "repeated-scans.jpg", with_repeated_last_scan(progressive, 320))
    write("thumbnail", "png-with-jpg-name.jpg",
          b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00")
    write("thumbnail", "not-a-photo.jpg", b"Hello, this is text.\n")


def with_box_cut(data, box):
    # The photo up to and including the type of its first `box`: its body is missing.
    return data[:data.index(box) + 4]


def heif():
    with tempfile.TemporaryDirectory() as folder:
        def encode(name, picture, *options):
            jpeg = pathlib.Path(folder) / (name + ".jpg")
            jpeg.write_bytes(run(["cjpeg", "-quality", "95"], picture))
            out = pathlib.Path(folder) / name
            subprocess.run(["heif-enc", "-q", "80", *options, "-o", str(out), str(jpeg)],
                           stdout=subprocess.DEVNULL, check=True)
            return out.read_bytes()

        heic = encode("plain.heic", ppm(8, 8))
        avif = encode("plain.avif", ppm(8, 8), "-A")
        write("heif", "plain.heic", heic)
        write("heif", "plain.avif", avif)
        # A size the encoder can't code exactly is written as a grid of one tile.
        write("heif", "odd-size-grid.heic", encode("odd.heic", ppm(13, 7)))
        write("heif", "truncated.heic", heic[:len(heic) * 2 // 3])
        write("heif", "no-coded-data.avif", with_box_cut(avif, b"mdat"))


def profiles():
    default = ("[Brovanta ini file]\r\nCopyright=Brovanta gallery maker settings\r\nVersion=2.1.0\r\n"
               "\r\n[Parameters]\r\nBox1=1\r\nBox2=0\r\nBox3=1\r\nCountRows=5\r\nBorder=2\r\nHr=200\r\n"
               "Vi=150\r\nJpegQuality=90\r\nResultName=gallery.html\r\nResultDir=thumbs\r\n"
               "SizePrefix=Kb\r\nBodyText=bgcolor=\"#FFFFFF\"\r\nSortMode=2\r\nStartText=<p>\r\n"
               "Endtext=</p>\r\nMainWindowXPos=100\r\nMainWindowYPos=50\r\nradio3-4=0\r\n"
               "imageadd=1\r\nusepodpis=1\r\nTD=300\r\n")
    write("profile", "default.ini", default.encode("cp1251"))
    write("profile", "empty.ini", b"")
    write("profile", "foreign.ini",
          ("; written by a later version\r\n[Window]\r\nMaximized=1\r\n[Parameters]\r\nBox1=0\r\n"
           "NewKey=value\r\nhr = $1F\r\nvi=0x40\r\n[Parameters]\r\nBox1=1\r\n[Plugins]\r\n"
           "list=a,b\r\n").encode("cp1251"))
    write("profile", "out-of-range.ini",
          "[parameters]\nCountRows=-7\nBorder=99999999999\nHr=10\nVi=5000\nJpegQuality=0\n"
          "SortMode=9\nTD=-2147483648\nBox4=-1\nBox5=abc\n")
    write("profile", "quotes-and-blanks.ini",
          "[Parameters]\r\nResultName=\"index.html\"\r\nResultDir='  lowsrc  '\r\n"
          "StartText=  <b>  \r\nEndtext=\"\r\nBodyText=\"a\"b\"\r\nSizePrefix=''\r\n")
    write("profile", "utf8-mark.ini", b"\xef\xbb\xbf" + "[Parameters]\r\nStartText=Фото é 😀\r\n"
          "ResultName=страница.html\r\n".encode("utf-8"))
    write("profile", "cyrillic-1251.ini", "[Parameters]\r\nStartText=Фотографии лета\r\n".encode("cp1251"))
    write("profile", "long-value.ini", ("[Parameters]\nBodyText=" + "x" * 2100 + "\n").encode())
    write("profile", "odd-lines.ini", b"[Parameters\rBox1=1\r\n\x1a\r\nStartText=a\rb\r\n=x\r\n[]\r\nk\r\n")


def descriptions():
    write("description", "pairs.of", "a.jpg\r\nЛето на даче\r\nb.jpg\r\n\r\nc.jpg\r\nМоре\r\n".encode("cp1251"))
    write("description", "utf8-mark.of", b"\xef\xbb\xbf" + "é.jpg\r\nCafé 😀\r\n".encode("utf-8"))
    write("description", "odd-lines.of", b"a.jpg\rcaption\nb.jpg\n\x1aignored\r\n")
    write("description", "missing-caption.of", b"only-a-name.jpg")
    write("description", "long-name.of", ("n" * 100 + ".jpg\r\n" + "c" * 3000 + "\r\n").encode())
    write("description", "empty.of", b"")


def pages():
    flags = bytes((1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 3))
    plain = bytes((0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0))
    names = ("lowsrc\n" "a.jpg\tSunset\n" "it's #1 50% off?.jpg\t\n" "javascript:alert(1).jpg\tx\n"
             "\"><script>x</script>.jpg\t\n" "фото лета.jpg\tПодпись\n" "é😀 & co.jpg\t\n"
             "back\\slash.jpg\t\n" "tab\there.jpg\n" "%41%2F.jpg\t\n" "new\nline.jpg\t\n")
    write("page", "script-links", flags + names.encode("utf-8"))
    write("page", "plain-links", plain + names.encode("utf-8"))
    write("page", "folder-levels", flags + "thumbs/мини/%20 x\nIMG_0001.JPG\tone\n".encode("utf-8"))
    write("page", "no-photos", flags + b"lowsrc\n")


def png_chunk(kind, data):
    body = kind + data
    return len(data).to_bytes(4, "big") + body + zlib.crc32(body).to_bytes(4, "big")


def png(width, height, colour_type, depth, rows, chunks=(), trailing=()):
    """A PNG of `rows` (each row's samples as bytes, no filter byte), with `chunks` before
    its pixels and `trailing` after them."""
    ihdr = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes((depth, colour_type, 0, 0, 0))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + b"".join(chunks) +
            png_chunk(b"IDAT", zlib.compress(raw)) + b"".join(trailing) + png_chunk(b"IEND", b""))


def exif_tiff(orientation):
    return (b"MM\x00*\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01" +
            bytes((0, orientation, 0, 0)) + b"\x00\x00\x00\x00")


def damaged(name, data, target):
    write(target, "truncated-half-" + name, data[:len(data) // 2])
    write(target, "truncated-end-" + name, data[:len(data) - 9])
    flipped = bytearray(data)
    for i in range(len(flipped) // 3, len(flipped), 17):
        flipped[i] ^= 0x5A
    write(target, "bit-flipped-" + name, bytes(flipped))


def gm(args, data, suffix_in, suffix_out):
    with tempfile.TemporaryDirectory() as folder:
        source = pathlib.Path(folder) / ("in." + suffix_in)
        source.write_bytes(data)
        target = pathlib.Path(folder) / ("out." + suffix_out)
        subprocess.run(["gm", "convert", str(source)] + args + [str(target)], check=True)
        return target.read_bytes()


def pngs():
    w, h = 13, 7
    rgb = [bytes(((x * 19) & 255, (y * 37) & 255, (x * y * 5) & 255) * 1)
           for y in range(h) for x in range(w)]
    rgb_rows = [b"".join(rgb[y * w:(y + 1) * w]) for y in range(h)]
    rgba_rows = [b"".join(p + bytes(((x * 20) & 255,)) for x, p in enumerate(rgb[y * w:(y + 1) * w]))
                 for y in range(h)]
    grey_rows = [bytes((x * 20 + y) & 255 for x in range(w)) for y in range(h)]
    wide_rows = [b"".join(((x * 5000 + y * 77) & 0xFFFF).to_bytes(2, "big") * 3 for x in range(w))
                 for y in range(h)]
    palette = png_chunk(b"PLTE", bytes(range(0, 48)))
    index_rows = [bytes((x + y) % 16 for x in range(w)) for y in range(h)]
    base = png(w, h, 2, 8, rgb_rows)
    write("png", "rgb.png", base)
    write("png", "rgba.png", png(w, h, 6, 8, rgba_rows))
    write("png", "grey.png", png(w, h, 0, 8, grey_rows))
    write("png", "grey-alpha.png", png(w, h, 4, 8, [bytes(v for g in r for v in (g, 255 - g)) for r in grey_rows]))
    write("png", "grey-2bit.png", png(w, h, 0, 2, [bytes(((x * 3) % 256,)) * ((w * 2 + 7) // 8) for x in range(h)]))
    write("png", "rgb-16bit.png", png(w, h, 2, 16, wide_rows))
    write("png", "palette.png", png(w, h, 3, 8, index_rows, [palette]))
    write("png", "palette-trns.png", png(w, h, 3, 8, index_rows, [palette, png_chunk(b"tRNS", bytes((0, 128, 255)))]))
    write("png", "grey-trns.png", png(w, h, 0, 8, grey_rows, [png_chunk(b"tRNS", b"\x00\x14")]))
    write("png", "interlaced.png", gm(["-interlace", "Line"], base, "png", "png"))
    for orientation in (3, 6, 8):
        write("png", "exif-%d.png" % orientation,
              png(w, h, 2, 8, rgb_rows, [png_chunk(b"eXIf", exif_tiff(orientation))]))
    write("png", "exif-after-pixels.png", png(w, h, 2, 8, rgb_rows, [], [png_chunk(b"eXIf", exif_tiff(5))]))
    profile = pathlib.Path("/usr/share/color/icc/ghostscript/a98.icc")
    if profile.exists():
        icc = png_chunk(b"iCCP", b"wide\x00\x00" + zlib.compress(profile.read_bytes()))
        write("png", "icc.png", png(w, h, 2, 8, rgb_rows, [icc]))
    write("png", "huge-claimed-size.png", png(100000, 100000, 2, 8, rgb_rows))
    write("png", "zero-width.png", png(0, h, 2, 8, rgb_rows))
    write("png", "short-rows.png", png(w, h + 5, 2, 8, rgb_rows))
    damaged("rgb.png", base, "png")


def webps():
    picture = ppm(13, 7)
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        (folder / "in.ppm").write_bytes(picture)
        png_path = folder / "in.png"
        png_path.write_bytes(gm([], picture, "ppm", "png"))
        alpha_path = folder / "alpha.png"
        alpha_path.write_bytes(png(4, 3, 6, 8, [bytes((200, 10, 10, x * 80)) * 1 + bytes((0, 0, 250, 255)) * 3
                                                for x in range(3)]))

        def cwebp(source, *args):
            out = folder / "out.webp"
            subprocess.run(["cwebp", "-quiet"] + list(args) + [str(source), "-o", str(out)], check=True)
            return out.read_bytes()

        lossy = cwebp(png_path, "-q", "60")
        write("webp", "lossy.webp", lossy)
        write("webp", "lossless.webp", cwebp(png_path, "-lossless"))
        write("webp", "alpha-lossy.webp", cwebp(alpha_path, "-q", "60"))
        write("webp", "alpha-lossless.webp", cwebp(alpha_path, "-lossless"))
        (folder / "exif").write_bytes(exif_tiff(6))
        (folder / "plain.webp").write_bytes(lossy)
        subprocess.run(["webpmux", "-set", "exif", str(folder / "exif"), str(folder / "plain.webp"),
                        "-o", str(folder / "exif.webp")], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        write("webp", "exif-6.webp", (folder / "exif.webp").read_bytes())
        profile = pathlib.Path("/usr/share/color/icc/ghostscript/a98.icc")
        if profile.exists():
            subprocess.run(["webpmux", "-set", "icc", str(profile), str(folder / "plain.webp"),
                            "-o", str(folder / "icc.webp")], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            write("webp", "icc.webp", (folder / "icc.webp").read_bytes())
        second = folder / "second.png"
        second.write_bytes(png(13, 7, 6, 8, [bytes((y * 30, 200, 10, y * 40)) * 13 for y in range(7)]))
        subprocess.run(["img2webp", "-lossless", str(png_path), "-lossy", str(second), "-o",
                        str(folder / "anim.webp")], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        animation = (folder / "anim.webp").read_bytes()
        write("webp", "animation.webp", animation)
    lossless = ROOT.joinpath("webp", "lossless.webp").read_bytes()
    header = 16383 | (16383 << 14)
    write("webp", "huge-claimed-size.webp", lossless[:21] + header.to_bytes(4, "little") + lossless[25:])
    damaged("lossy.webp", lossy, "webp")
    damaged("animation.webp", animation, "webp")


def gifs():
    picture = ppm(13, 7)
    base = gm(["-colors", "16"], picture, "ppm", "gif")
    write("gif", "still.gif", base)
    write("gif", "interlaced.gif", gm(["-colors", "16", "-interlace", "Line"], picture, "ppm", "gif"))
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        (folder / "a.ppm").write_bytes(picture)
        (folder / "b.ppm").write_bytes(ppm(9, 5))
        subprocess.run(["gm", "convert", "-delay", "10", str(folder / "a.ppm"), str(folder / "b.ppm"),
                        str(folder / "anim.gif")], check=True)
        write("gif", "animation.gif", (folder / "anim.gif").read_bytes())
    write("gif", "huge-screen.gif", base[:6] + b"\xff\xff\xff\xff" + base[10:])
    write("gif", "no-frame.gif", base[:13 + 3 * 16] + b";")
    damaged("still.gif", base, "gif")


def tiffs():
    picture = ppm(13, 7)
    base = gm(["-compress", "LZW"], picture, "ppm", "tif")
    write("tiff", "rgb-lzw.tif", base)
    write("tiff", "rgb-none.tif", gm(["-compress", "None"], picture, "ppm", "tif"))
    write("tiff", "rgb-zip-16bit.tif", gm(["-compress", "Zip", "-depth", "16"], picture, "ppm", "tif"))
    write("tiff", "grey.tif", gm(["-colorspace", "GRAY", "-compress", "None"], picture, "ppm", "tif"))
    write("tiff", "palette.tif", gm(["-colors", "8", "-type", "Palette"], picture, "ppm", "tif"))
    write("tiff", "bilevel.tif", gm(["-monochrome", "-compress", "Group4"], picture, "ppm", "tif"))
    write("tiff", "tiled.tif", gm(["-define", "tiff:tile-geometry=16x16"], picture, "ppm", "tif"))
    write("tiff", "rgba.tif", gm([], png(4, 3, 6, 8, [bytes((200, 10, 10, x * 80)) * 4 for x in range(3)]),
                                  "png", "tif"))
    write("tiff", "orientation-6.tif", gm(["-orient", "RightTop"], picture, "ppm", "tif"))
    write("tiff", "jpeg-compressed.tif", gm(["-compress", "JPEG"], picture, "ppm", "tif"))
    damaged("rgb-lzw.tif", base, "tiff")


if __name__ == "__main__":
    thumbnails()
    heif()
    profiles()
    descriptions()
    pages()
    pngs()
    webps()
    gifs()
    tiffs()
