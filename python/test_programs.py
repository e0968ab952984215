"""The module's words are the programs' files: stimuli against sampgen's,
the ideal transform and the datapaths (presets, generic options, twiddles
from coefgen's files) against fftref's, the comparison and --fit against
fftcmp --json, and every format written against the programs' bytes."""
import json
import os
import shlex

import numpy as np
import pytest

import fftdata

# sampgen's command lines and the same values as keywords.
STIMULI = [
    ("-r 8000 -f 1000 -n 64", dict(rate=8000, freq=[1000], samples=64)),
    ("-r 8000 -f 440 -f 1250 -f 2600 -n 1024 -g 1",
     dict(rate=8000, freq=[440, 1250, 2600], samples=1024, guard=1)),
    ("-r 48000 -f 1000 -n 256", dict(rate=48000, freq=[1000], samples=256)),
    ("-r 8000 -f 440 -f 1250 -n 1000 -g 1 --exact",
     dict(rate=8000, freq=[440, 1250], samples=1000, guard=1, exact=True)),
    ("-r 8000 -f 1000 -n 300 --exact --width=12",
     dict(rate=8000, freq=[1000], samples=300, exact=True, width=12)),
    ("-r 48000 --tone=1000,-1 -n 4096 --exact --coherent",
     dict(rate=48000, tone=[(1000, -1)], samples=4096, exact=True, coherent=True)),
    ("-r 48000 --tone=5000,-1 --tone=7000,-80,90 -n 2048 --exact --coherent --width=24",
     dict(rate=48000, tone=[(5000, -1), (7000, -80, 90)], samples=2048, exact=True,
          coherent=True, width=24)),
    ("-r 48000 -n 1024 --exact --noise=-20 --seed=7",
     dict(rate=48000, samples=1024, exact=True, noise=-20, seed=7)),
    ("-r 48000 -n 512 --exact --impulse=3 --dc=0.25 --tone=2000,0",
     dict(rate=48000, samples=512, exact=True, impulse=3, dc=0.25, tone=[(2000, 0)])),
    ("-r 48000 --tone=-3000,-7 --tone=5000,-7 -n 1024 --exact --coherent --complex --noise=-50",
     dict(rate=48000, tone=[(-3000, -7), (5000, -7)], samples=1024, exact=True,
          coherent=True, complex=True, noise=-50)),
    ("-r 48000 --tone=1000,6 -n 256 --exact", dict(rate=48000, tone=[(1000, 6)], samples=256,
                                                  exact=True)),
    ("-r 48000 --tone=997,-1 -n 1000 --exact --noise=-70 --window=blackman-harris --width=24",
     dict(rate=48000, tone=[(997, -1)], samples=1000, exact=True, noise=-70,
          window="blackman-harris", width=24)),
    ("-r 44100 -f 30000 -n 100", dict(rate=44100, freq=[30000], samples=100)),
]


@pytest.mark.parametrize("line,keywords", STIMULI, ids=[s[0] for s in STIMULI])
def test_stimuli_are_sampgens(programs, line, keywords):
    p = programs.run("sampgen", *shlex.split(line))
    words, about = fftdata.stimulus(**keywords, details=True)
    width = keywords.get("width", 16)
    if keywords.get("complex"):
        fftdata.write_words("re.dat", words[0], width=width)
        fftdata.write_words("im.dat", words[1], width=width)
        assert programs.bytes("re.dat") == programs.bytes("input_real.dat")
        assert programs.bytes("im.dat") == programs.bytes("input_imag.dat")
    else:
        assert words.ndim == 1
        fftdata.write_words("mine.dat", words, width=width)
        assert programs.bytes("mine.dat") == programs.bytes("input.dat")
    assert ["sampgen: " + n for n in about["notes"]] == p.stderr.splitlines()


def signals(n, width=16, seed=0):
    """Signals that reach the corners: full scale, a tone, an impulse, noise
    of both parts, the negative rail."""
    rng = np.random.default_rng(seed + n)
    top = 2 ** (width - 1)
    t = np.arange(n)
    tone = np.round((top - 1) * np.cos(2 * np.pi * 5 * t / n)).astype(np.int64)
    return {
        "tone": np.stack([tone, np.zeros(n, np.int64)]),
        "noise": rng.integers(-top, top, size=(2, n)),
        "impulse": np.stack([np.where(t == 1, top - 1, 0), np.zeros(n, np.int64)]),
        "rails": np.stack([np.where(t % 3 == 0, -top, top - 1), np.full(n, -top)]),
    }


def put_signal(programs, x, width):
    fftdata.write_words(programs.file("re.dat"), x[0], width=width)
    fftdata.write_words(programs.file("im.dat"), x[1], width=width)


def fftref_words(programs, args, width, out_width):
    programs.run("fftref", "--input=re.dat", "--imag=im.dat", f"--input-width={width}", *args)
    return np.stack([fftdata.read_words(programs.file("ref_real.dat"), width=out_width),
                     fftdata.read_words(programs.file("ref_imag.dat"), width=out_width)])


IDEAL = [
    (256, 16, dict()),
    (1000, 16, dict(inverse=True)),
    (12, 12, dict(shift="none", width=24)),
    (97, 16, dict(shift="total:3")),
    (1024, 16, dict(shift="0101010101")),
]


@pytest.mark.parametrize("n,width,o", IDEAL, ids=[f"{c[0]}-{c[2]}" for c in IDEAL])
def test_ideal_is_fftrefs(programs, n, width, o):
    args = ["--model=ideal"]
    if o.get("inverse"):
        args.append("--inverse")
    if "shift" in o:
        args.append(f"--shift={o['shift']}")
    if "width" in o:
        args.append(f"--width={o['width']}")
    for name, x in signals(n, width).items():
        put_signal(programs, x, width)
        want = fftref_words(programs, args, width, o.get("width", width))
        assert np.array_equal(fftdata.ideal(x, **o), want), name


# Datapaths: presets, generic options, and (with coefgen's tables) the
# textbook datapath reading its twiddles from files.
FIXED = [
    ("--preset=textbook-radix2", 16, 256),
    ("--preset=kissfft-int16", 16, 512),
    ("--preset=kissfft-int32 --inverse", 32, 64),
    ("--preset=cmsis-cfft-q15", 16, 1024),
    ("--preset=cmsis-cfft-q31", 32, 128),
    ("--preset=cmsis-cfft-radix2-q15 --inverse", 16, 256),
    ("--preset=cmsis-cfft-radix4-q31", 32, 256),
    ("--preset=kissfft-int16 --round=even --overflow=saturate", 16, 64),
    ("--radix=4 --decimation=frequency --twiddles=computed --round=floor", 16, 1024),
    ("--radix=4 --radix2-stage=last --twiddles=computed '--output-shift=[1],2' --width=20", 16, 512),
    ("--decimation=frequency --stage-widths=17,18,18,19,19,20 --output-shift=0,0,1,0,1,0 "
     "--twiddles=computed --twiddle-width=20,21,22,22,23,23 --twiddle-scale=half "
     "'--trivial-twiddles=multiply*,exact,exact' --products=fused --round=even", 16, 64),
    ("--twiddles=computed --products=each-term --round-products=floor --overflow=wrap "
     "--adder-width=17", 16, 128),
    ("--shift=01110111 --width=18 --twiddles=computed --output-order=bitrev", 16, 256),
    ("", 16, 256),
    ("-i --round=even", 16, 128),
    ("--twiddles=computed --scaling=block --output-shift=0 --round=zero", 16, 256),
    ("--radices=4,3,5 --twiddles=computed --round=half-down", 16, 60),
]


@pytest.mark.parametrize("options,width,n", FIXED, ids=[c[0] or "textbook" for c in FIXED])
def test_fixed_is_fftrefs(programs, options, width, n):
    args = shlex.split(options)
    # The twiddles of the datapaths that read coefgen's tables.
    programs.run("coefgen", "-n", n, "--exact", *(["-i"] if "-i" in args else []))
    dp = fftdata.Datapath(options, n)
    for name, x in signals(n, width).items():
        put_signal(programs, x, width)
        if "-i" in args:
            programs.run("fftref", "--model=fixed", "--input=re.dat", "--imag=im.dat", *args)
            both = fftdata.read_words(programs.file("refs.dat"), width=dp.output_width)
            want = np.stack([both[0::2], both[1::2]])
        else:
            want = fftref_words(programs, ["--model=fixed"] + args, width, dp.output_width)
        got, about = fftdata.fixed(x, options=options, details=True)
        assert np.array_equal(got, want), name
        assert np.array_equal(dp.run(x), want), name
        notes = programs.run("fftref", "--model=fixed", "--input=re.dat", "--imag=im.dat",
                             f"--input-width={width}", *args).stderr.splitlines()
        assert ["fftref: " + n for n in about["notes"]] == notes, name
        if "--scaling=block" in options:
            with open(programs.file("ref_exponent.dat")) as f:
                assert [about["exponent"]] == [int(line) for line in f], name


# Real-input transforms, forward (N real words in) and inverse (the bins
# of a real signal's spectrum in, N real words out): the ideal's keywords,
# or the datapath's option text; N.
REAL = [
    ("--real", dict(), 256),
    ("--real --bins=full --shift=none --width=24", dict(layout="full", shift="none", width=24), 64),
    ("--real --inverse --bins=packed", dict(layout="packed", inverse=True), 128),
    ("--model=fixed --preset=cmsis-rfft-q15", None, 256),
    ("--model=fixed --preset=cmsis-rfft-q31 --inverse", None, 64),
    ("--model=fixed --preset=kissfft-real-int16 --inverse", None, 128),
    ("--model=fixed --preset=kissfft-real-int32", None, 100),
    ("--model=fixed --real --bins=full --twiddles=computed --split=direct --round=even", None, 128),
]


@pytest.mark.parametrize("line,ideal,n", REAL, ids=[c[0] for c in REAL])
def test_real_transforms_are_fftrefs(programs, line, ideal, n):
    args = shlex.split(line)
    inverse = "--inverse" in args
    options = " ".join(a for a in args if a != "--model=fixed")
    width = 32 if "q31" in line or "int32" in line else 16
    dp = fftdata.Datapath(options, n) if ideal is None else None
    for name, x in signals(n, width).items():
        x = x[0]
        if inverse:
            # The bins of a real signal, in the layout the inverse reads.
            layout = ideal.get("layout", "half") if dp is None else dp.layout
            x = fftdata.ideal(x, real=True, layout=layout, shift="none", width=min(32, width + 8))
            x = np.clip(x, -2 ** (width - 1), 2 ** (width - 1) - 1)
            put_signal(programs, x, width)
            programs.run("fftref", "--input=re.dat", "--imag=im.dat", f"--input-width={width}",
                         *args)
        else:
            fftdata.write_words(programs.file("re.dat"), x, width=width)
            programs.run("fftref", "--input=re.dat", f"--input-width={width}", *args)
        if ideal is not None:
            out_width = ideal.get("width", width)
            got = fftdata.ideal(x, real=True, **ideal)
        else:
            assert dp.real and dp.input_words == x.shape[-1]
            out_width = dp.output_width
            got = fftdata.fixed(x, options=options)
            assert np.array_equal(got, dp.run(x)), name
        want = fftdata.read_words(programs.file("ref_real.dat"), width=out_width)
        if not inverse:
            want = np.stack([want, fftdata.read_words(programs.file("ref_imag.dat"),
                                                      width=out_width)])
        assert np.array_equal(got, want), name


def test_refusals_are_fftrefs(programs):
    """An option text refused as fftref refuses it: the same message, after
    fftref's name."""
    programs.run("sampgen", "-r", "8000", "-f", "1000", "-n", "64", "--exact")
    for options, n in [("--radix=3", 64), ("--bogus", 64), ("--round=sideways", 64),
                       ("--preset=cmsis-cfft-q15", 8), ("--width=8", 64),
                       ("--shift=total:3", 64), ("--input-shift=1,2", 64),
                       ("--output-shift=1 --shift=all", 64), ("--twiddle-width=40", 64)]:
        with pytest.raises(fftdata.Error) as e:
            fftdata.Datapath(options, n)
        p = programs.run("fftref", "--model=fixed", *shlex.split(options), f"-n{n}",
                         status=None)
        first = p.stderr.splitlines()[0]
        if options == "--bogus":
            assert first == "fftref: unrecognized option '--bogus'"
        else:
            assert first.endswith(str(e.value)), (options, first, str(e.value))


def test_comparison_is_fftcmps(programs):
    n = 512
    x = signals(n)["noise"] // 4
    y = fftdata.fixed(x, options="--twiddles=computed")
    off = y.copy()
    off[0, 7] += 1
    off[1, 300] -= 3
    for name, words in [("y", y), ("off", off)]:
        fftdata.write_words(programs.file(name + "_real.dat"), words[0])
        fftdata.write_words(programs.file(name + "_imag.dat"), words[1])
    put_signal(programs, x, 16)
    # A real signal of 2 frames of 256, its ideal bins (full) one word off.
    xr = signals(256)["tone"][0]
    xr = np.concatenate([xr, xr // 3])
    fftdata.write_words(programs.file("xr.dat"), xr)
    roff = np.concatenate([fftdata.ideal(xr[:256], real=True, layout="full"),
                           fftdata.ideal(xr[256:], real=True, layout="full")], axis=1)
    roff[1, 256 + 9] += 2
    fftdata.write_words(programs.file("roff_real.dat"), roff[0])
    fftdata.write_words(programs.file("roff_imag.dat"), roff[1])
    words = ["y_real.dat", "y_imag.dat", "off_real.dat", "off_imag.dat"]
    cases = [
        (off, dict(expected=y), words),
        (off, dict(expected=y, tolerance=3), ["--tolerance=3"] + words),
        (off, dict(ideal=x, min_snr=40), ["--ideal=re.dat", "--imag=im.dat", "--min-snr=40",
                                          "off_real.dat", "off_imag.dat"]),
        (off, dict(expected=y, points=128), ["--points=128"] + words),
        (off, dict(ideal=x, frames=4), ["--frames=4", "--ideal=re.dat", "--imag=im.dat",
                                        "off_real.dat", "off_imag.dat"]),
        (roff, dict(ideal=xr, real=True, layout="full", frames=2),
         ["--real", "--bins=full", "--frames=2", "--ideal=xr.dat", "roff_real.dat",
          "roff_imag.dat"]),
    ]
    for actual, keywords, args in cases:
        p = programs.run("fftcmp", "--json", *args, status=None)
        want = json.loads(p.stdout)
        got = fftdata.compare(actual, files=want["files"], **keywords)
        assert list(got) == list(want)
        for key in want:
            assert same(got[key], want[key]), (key, got[key], want[key])
        text = fftdata.report(actual, **keywords)
        assert text == programs.run("fftcmp", *args, status=p.returncode).stdout


def same(a, b):
    """Equal, a figure of the module within the rounding of fftcmp's."""
    if isinstance(b, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in b)
    if isinstance(b, list):
        return len(a) == len(b) and all(same(u, v) for u, v in zip(a, b))
    if isinstance(b, float) and not isinstance(a, str):
        return abs(a - b) <= 0.0051
    return a == b


def test_fit_is_fftcmps(programs):
    n = 256
    x = signals(n)["noise"] // 8
    y = fftdata.fixed(x, options="--twiddles=computed --round=floor")
    put_signal(programs, x, 16)
    fftdata.write_words(programs.file("a_real.dat"), y[0])
    fftdata.write_words(programs.file("a_imag.dat"), y[1])
    p = programs.run("fftcmp", "--json", "--fit=re.dat", "--imag=im.dat", "a_real.dat",
                     "a_imag.dat")
    want = json.loads(p.stdout)
    got = fftdata.fit(x, y)
    assert got["verdict"] == want["verdict"] == "match"
    assert [m["differ"] for m in got["nearest"]] == [m["differ"] for m in want["nearest"]]
    assert got["tried"] == want["tried"]


FORMATS = ["hex", "bin", "dec", "coe", "mif", "c", "vhdl"]
COMMENT = {"coe": "; ", "mif": "-- ", "c": " * ", "vhdl": "-- "}


@pytest.mark.parametrize("kind", FORMATS)
def test_every_format_is_the_programs(programs, kind):
    """Words written in every format, alone and packed, at 12 bits with LF
    line ends, are the bytes sampgen writes; hex, bin and dec read back."""
    words = fftdata.stimulus(rate=8000, tone=[(1000, -1), (-1500, -9)], samples=40,
                             exact=True, width=12, complex=True)
    ext = fftdata.extension(kind)
    for packed in (False, True):
        programs.run("sampgen", "-r", "8000", "--tone=1000,-1", "--tone=-1500,-9", "-n", "40",
                     "--exact", "--width=12", "--complex", f"--format={kind}", "--eol=lf",
                     *(["--packed"] if packed else []))
        names = ["input" + ext] if packed else ["input_real" + ext, "input_imag" + ext]
        for i, name in enumerate(names):
            command = ""
            if kind in COMMENT:
                command = programs.bytes(name).decode().splitlines()[1][len(COMMENT[kind]):]
            mine = programs.file("mine/" + name)
            os.makedirs(os.path.dirname(mine), exist_ok=True)
            fftdata.write_words(mine, words if packed else words[i], format=kind, width=12,
                                eol="lf", packed=packed, command=command)
            with open(mine, "rb") as f:
                body = f.read()
            assert body == programs.bytes(name), name
            if kind in ("hex", "bin", "dec"):
                back = fftdata.read_words(mine, format=kind, width=12, packed=packed)
                want = np.stack([words[0], words[1]]).T.reshape(-1) if packed else words[i]
                assert np.array_equal(back, want)


def test_files_that_fail_raise_the_programs_messages(programs):
    with open(programs.file("bad.dat"), "w") as f:
        f.write("0001\n12G4\n")
    p = programs.run("fftref", "--input=bad.dat", status=1)
    with pytest.raises(fftdata.Error) as e:
        fftdata.read_words("bad.dat")
    assert p.stderr == "fftref: " + str(e.value) + "\n"
    with pytest.raises(fftdata.Error) as e:
        fftdata.read_words("none.dat")
    assert str(e.value) == "none.dat: No such file or directory"
    with pytest.raises(fftdata.Error):
        fftdata.write_words("no/such/folder/x.dat", np.zeros(4, np.int32))
    # A failed write leaves the file it would replace as it was.
    fftdata.write_words("kept.dat", np.arange(4))
    with pytest.raises(fftdata.Error):
        fftdata.write_words("kept.dat", np.arange(4), format="coe", width=40)
    assert programs.bytes("kept.dat") == b"0000\r\n0001\r\n0002\r\n0003\r\n"


def test_a_presets_command_is_show_presets(programs):
    programs.run("coefgen", "-n", 1024, "--exact")
    for name in fftdata.preset_names():
        line = programs.run("fftref", f"--show-preset={name}").stdout.strip()
        assert fftdata.Datapath(name, 1024).command == line, name
        # The line itself is option text the module takes.
        assert fftdata.Datapath(line, 1024).command == line, name
