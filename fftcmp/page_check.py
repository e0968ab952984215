#!/usr/bin/env python3
"""fftcmp's page (--html) in a real browser: Debian's headless chromium.

    /usr/bin/python3 fftcmp/page_check.py PATH_TO_FFTCMP

A 1024-point device output against the ideal transform of its input: the
page is written with fftcmp's own exit status and report; chromium opens it
with nothing on its console (a page that fetches an image or runs a script
shows there, which a control page proves); the text the browser holds has
the report's SNR and hint; and a screenshot shows the pictures: pixels of
each picture's colour, in the right order down the page.

Without chromium the check is skipped (status 77), or fails where
FFTDATA_REQUIRE_CONSUMERS is set, as CI sets it.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import numpy as np

EXE = os.path.abspath(sys.argv[1])
CHROMIUM = "/usr/bin/chromium"
SKIP = 77

# The colours of the pictures (fftcmp/page.cpp).
COLOURS = {"expected": (0x1F, 0x4E, 0x9C), "actual": (0xE4, 0x57, 0x2E),
           "bin error": (0x2A, 0x9D, 0x55), "distribution": (0x7B, 0x47, 0xA1)}

failures = []


def fail(what):
    failures.append(what)


def write_words(path, values, width=16):
    mask = (1 << width) - 1
    with open(path, "w", newline="") as f:
        f.write("".join(f"{int(v) & mask:04X}\r\n" for v in values))


def chromium(folder, url, *extra):
    """Runs headless chromium on url with a fresh profile; its standard
    output and the console lines of its log."""
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--hide-scrollbars",
             "--force-device-scale-factor=1", "--enable-logging=stderr", "--v=0",
             "--user-data-dir=" + tempfile.mkdtemp(dir=folder, prefix="profile-")]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
    p = subprocess.run([CHROMIUM] + flags + list(extra) + [url], cwd=folder,
                       capture_output=True, text=True, timeout=120)
    console = [line for line in p.stderr.splitlines() if ":CONSOLE" in line]
    return p.returncode, p.stdout, console


def png_pixels(path):
    """The RGB pixels of an 8-bit RGB or RGBA PNG, as rows of (r, g, b):
    the chunks read, IDAT inflated and each row's filter undone."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        pos += 12 + size
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6) or body[12] != 0:
                raise ValueError(f"PNG of depth {depth}, colour type {colour}")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    out = np.zeros((height, stride), dtype=np.uint8)
    prev = bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 0:
            cur = row
        elif kind == 2:
            cur = ((np.frombuffer(row, np.uint8).astype(np.int32) +
                    np.frombuffer(prev, np.uint8)) & 255).astype(np.uint8).tobytes()
        elif kind == 1:
            # Each byte adds the one a pixel before: a running sum per channel.
            r = np.frombuffer(row, np.uint8).astype(np.int64).reshape(width, channels)
            cur = (np.cumsum(r, axis=0) & 255).astype(np.uint8).tobytes()
        else:  # Average and Paeth, byte by byte
            c = bytearray(stride)
            for i in range(stride):
                a = c[i - channels] if i >= channels else 0
                b = prev[i]
                if kind == 3:
                    pred = (a + b) >> 1
                else:
                    d = prev[i - channels] if i >= channels else 0
                    pa, pb, pc = abs(b - d), abs(a - d), abs(a + b - 2 * d)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else d)
                c[i] = (row[i] + pred) & 255
            cur = bytes(c)
        out[y] = np.frombuffer(cur, np.uint8)
        prev = cur
    return out.reshape(height, width, channels)[:, :, :3].astype(np.int32)


def main():
    if not os.access(CHROMIUM, os.X_OK):
        if os.environ.get("FFTDATA_REQUIRE_CONSUMERS"):
            print(f"{CHROMIUM} is not installed")
            return 1
        print(f"skipped: {CHROMIUM} is not installed")
        return SKIP

    rng = np.random.default_rng(26)
    n = 1024
    t = np.arange(n)
    x = np.round(3000 * np.cos(2 * np.pi * 45 * t / n) + 2000 * np.sin(2 * np.pi * 160 * t / n) +
                 rng.uniform(-200, 200, n))
    ideal = np.fft.fft(x) / n
    # The device: rounded, with a few LSB of noise and a bias to name.
    act = np.round(ideal.real + rng.normal(0.6, 0.8, n)) + \
        1j * np.round(ideal.imag + rng.normal(0.6, 0.8, n))

    with tempfile.TemporaryDirectory() as folder:
        write_words(os.path.join(folder, "input.dat"), x)
        write_words(os.path.join(folder, "ar.dat"), act.real)
        write_words(os.path.join(folder, "ai.dat"), act.imag)
        args = ["--ideal=input.dat", "ar.dat", "ai.dat"]
        plain = subprocess.run([EXE] + args, cwd=folder, capture_output=True, text=True)
        paged = subprocess.run([EXE, "--html=page.html"] + args, cwd=folder,
                               capture_output=True, text=True)
        if (paged.returncode, paged.stdout, paged.stderr) != \
                (plain.returncode, plain.stdout, plain.stderr) or plain.returncode != 1:
            fail(f"with --html status {paged.returncode} and report {paged.stdout!r}, "
                 f"without {plain.returncode} and {plain.stdout!r}")
        rows = {line[:11].strip(): line[11:] for line in plain.stdout.splitlines()}
        snr, hint = rows.get("SNR", "?"), rows.get("hint", "?")
        if not hint.startswith("biased up:"):
            fail(f"the report's hint is {hint!r}")
        page = os.path.join(folder, "page.html")
        url = "file://" + page

        status, dom, console = chromium(folder, url, "--window-size=1000,1600", "--dump-dom",
                                        "--screenshot=" + os.path.join(folder, "shot.png"))
        if status != 0 or console:
            fail(f"chromium status {status}, console {console}")
        for text in (snr, hint.replace("&", "&amp;"), "<svg"):
            if text not in dom:
                fail(f"the page as the browser holds it lacks {text!r}")
        if dom.count("<svg") != 3:
            fail(f"{dom.count('<svg')} pictures, not 3")

        # The control: a page that fetches an image and runs a script shows
        # both on the console that the checks above read.
        with open(os.path.join(folder, "control.html"), "w") as f:
            f.write(open(page).read().replace(
                "<body>", "<body><img src=\"https://example.invalid/a.png\"><script>1</script>"))
        _, _, console = chromium(folder, "file://" + os.path.join(folder, "control.html"),
                                 "--dump-dom")
        if len(console) < 2:
            fail(f"the control page's console shows {console}: console errors go unseen")

        try:
            shot = png_pixels(os.path.join(folder, "shot.png"))
        except (OSError, ValueError, zlib.error) as e:
            fail(f"screenshot: {e}")
            shot = None
        if shot is not None:
            # Each picture's colour where it is drawn, the pictures in the
            # page's order: the spectra, the error of each bin, the
            # distribution.
            where = {}
            for name, rgb in COLOURS.items():
                near = np.sum((shot - np.array(rgb)) ** 2, axis=2) < 30 ** 2
                count = int(near.sum())
                least = 300 if name == "expected" else 1000
                if count < least:
                    fail(f"the screenshot shows {count} pixels of the {name} colour, not "
                         f"{least} or more")
                else:
                    where[name] = float(np.median(np.nonzero(near)[0]))
            order = [where.get(k) for k in ("actual", "bin error", "distribution")]
            if None not in order and not order[0] < order[1] < order[2]:
                fail(f"the pictures' rows {order} are not in the page's order")

    for line in failures:
        print(line)
    print("page check: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
