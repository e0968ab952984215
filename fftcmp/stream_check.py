#!/usr/bin/env python3
"""Streams of frames through the programs, end to end.

    /usr/bin/python3 fftcmp/stream_check.py BUILD

sampgen --stream=256 writes 256 frames, each the single run of its seed;
fftref --frames (and --frames=all --points) transforms each frame as a run
of that frame alone would, its notes counted over the frames; fftcmp
--frames (and --points) finds the one frame of 256 where one word differs,
names its frame, word and bin in the report, the JSON and the page, and
passes the stream where no word differs.
"""
import json
import os
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1])
N = 64
M = 256


def run(folder, program, *args, status=0):
    p = subprocess.run([os.path.join(BUILD, program, program)] + list(args), cwd=folder,
                       capture_output=True, text=True)
    if p.returncode != status:
        sys.exit(f"{program} {' '.join(args)}: status {p.returncode}, not {status}: {p.stderr}")
    return p


def lines(folder, name):
    with open(os.path.join(folder, name), newline="") as f:
        return f.read().split("\r\n")[:-1]


def put(folder, name, words):
    with open(os.path.join(folder, name), "w", newline="") as f:
        f.write("".join(w + "\r\n" for w in words))


def check(cond, what):
    if not cond:
        sys.exit("stream_check: " + what)


def main():
    with tempfile.TemporaryDirectory() as d:
        signal = ["-r", "48000", "--tone=1000,-1", "--tone=-7000,-9", "-n", str(N), "--exact",
                  "--complex", "--noise=-40", "--seed=5"]
        run(d, "sampgen", *signal, f"--stream={M}")
        re, im = lines(d, "input_real.dat"), lines(d, "input_imag.dat")
        check(len(re) == M * N, f"sampgen --stream wrote {len(re)} lines")
        with open(os.path.join(d, "param.dat"), newline="") as f:
            check(f.read().endswith("Frames = 256\r\n"), "param.dat tells no frames")
        for f in (0, 1, 57, M - 1):
            run(d, "sampgen", *signal[:-1], f"--seed={5 + f}")
            check(lines(d, "input_real.dat") == re[f * N:(f + 1) * N] and
                  lines(d, "input_imag.dat") == im[f * N:(f + 1) * N],
                  f"frame {f} of the stream is not the run of seed {5 + f}")
        put(d, "in_re.dat", re)
        put(d, "in_im.dat", im)

        # fftref: each frame as a run of it alone; the notes over the frames.
        datapath = ["--model=fixed", "--twiddles=computed", "--shift=010111"]
        p = run(d, "fftref", *datapath, "--input=in_re.dat", "--imag=in_im.dat", f"--frames={M}")
        ref_re, ref_im = lines(d, "ref_real.dat"), lines(d, "ref_imag.dat")
        q = run(d, "fftref", *datapath, "--input=in_re.dat", "--imag=in_im.dat", "--frames=all",
                f"--points={N}")
        check(lines(d, "ref_real.dat") == ref_re and q.stderr == p.stderr,
              "--frames=all --points is not --frames")
        sums = {}
        for f in range(M):
            put(d, "f_re.dat", re[f * N:(f + 1) * N])
            put(d, "f_im.dat", im[f * N:(f + 1) * N])
            one = run(d, "fftref", *datapath, "--input=f_re.dat", "--imag=f_im.dat")
            if f in (0, 57, M - 1):
                check(lines(d, "ref_real.dat") == ref_re[f * N:(f + 1) * N] and
                      lines(d, "ref_imag.dat") == ref_im[f * N:(f + 1) * N],
                      f"fftref's frame {f} is not the transform of that frame alone")
            for note in one.stderr.splitlines():
                stage, count = note.split(": ")[1], int(note.split(": ")[2].split()[0])
                got = sums.setdefault(stage, [0, 0])
                got[0] += count
                got[1] += 1
        want = [f"fftref: {s}: {c} values saturated, in {k} of {M} frames"
                for s, (c, k) in sums.items()]
        check(want and p.stderr.splitlines() == want, f"the stream's notes: {p.stderr}")
        run(d, "fftref", *datapath, "--input=in_re.dat", "--frames=3", status=1)

        # fftcmp: one word off in frame 57, found as the stream's one.
        put(d, "ref_re.dat", ref_re)
        put(d, "ref_im.dat", ref_im)
        off = list(ref_im)
        off[57 * N + 9] = "%04X" % ((int(off[57 * N + 9], 16) + 1) & 0xFFFF)
        put(d, "act_im.dat", off)
        sets = ["ref_re.dat", "ref_im.dat", "ref_re.dat", "act_im.dat"]
        p = run(d, "fftcmp", f"--frames={M}", *sets, status=1)
        check("frames     256, 1 differs: the first frame 57, word 19 (bin 9 imag)\n" in p.stdout,
              "fftcmp's report names no frame 57:\n" + p.stdout)
        check("\nframe      57: 1 of 128 words differ," in p.stdout, p.stdout)
        check(run(d, "fftcmp", f"--points={N}", *sets, status=1).stdout == p.stdout,
              "--points is not --frames")
        j = json.loads(run(d, "fftcmp", "--json", f"--frames={M}", *sets, status=1).stdout)
        check(j["frames"] == M and j["points"] == N and j["differ"] == 1 and
              j["frames_failed"] == 1, str({k: j[k] for k in j if k != "per_frame"}))
        check(j["first_difference"] == {"frame": 57, "word": 19, "bin": 9, "part": "imag"},
              str(j["first_difference"]))
        check([f["frame"] for f in j["per_frame"] if f["verdict"] == "fail"] == [57] and
              len(j["per_frame"]) == M, "per_frame")
        run(d, "fftcmp", f"--frames={M}", "--html=page.html", "-q", *sets, status=1)
        with open(os.path.join(d, "page.html")) as f:
            check("the first frame 57, word 19 (bin 9 imag)" in f.read(), "the page")
        p = run(d, "fftcmp", f"--frames={M}", "ref_re.dat", "ref_im.dat", "ref_re.dat",
                "ref_im.dat")
        check("frames     256, 0 differ\n" in p.stdout and p.stdout.endswith("verdict    pass\n"),
              p.stdout)
        p = run(d, "fftcmp", "--frames=3", *sets, status=2)
        check(p.stderr == "fftcmp: ref_re.dat, act_im.dat hold 16384 points, no whole number "
              "of points in each of the 3 frames of '--frames'\n", p.stderr)
        # Against the ideal, frame by frame: fftref's ideal words of each
        # frame pass, the stream as one transform fails.
        run(d, "fftref", "--model=ideal", "--input=in_re.dat", "--imag=in_im.dat",
            f"--frames={M}", "--output=ideal")
        ideal = ["--ideal=in_re.dat", "--imag=in_im.dat", "ideal_real.dat", "ideal_imag.dat"]
        p = run(d, "fftcmp", f"--frames={M}", *ideal)
        check(p.stdout.startswith("points     64\nframes     256, 0 fail\n"), p.stdout)
        run(d, "fftcmp", *ideal, status=1)

        # A real stream: windowed frames, each the windowed run of its seed;
        # a real preset's frames each as alone; the ideal's frames passing
        # fftcmp --real frame by frame, one word off failing its frame.
        real = ["-r", "48000", "--tone=1000,-3", "-n", "256", "--exact", "--noise=-60",
                "--window=hann"]
        run(d, "sampgen", *real, "--stream=16")
        x = lines(d, "input.dat")
        run(d, "sampgen", *real, "--seed=10")
        check(lines(d, "input.dat") == x[9 * 256:10 * 256], "a windowed frame of the stream")
        put(d, "x.dat", x)
        run(d, "fftref", "--preset=kissfft-real-int16", "--input=x.dat", "--frames=16",
            "--output=rs")
        both = lines(d, "rs_real.dat"), lines(d, "rs_imag.dat")
        run(d, "fftref", "--preset=kissfft-real-int16", "--output=one")
        check((lines(d, "one_real.dat"), lines(d, "one_imag.dat")) ==
              tuple(b[9 * 129:10 * 129] for b in both), "a real preset's frame of the stream")
        run(d, "fftref", "--real", "--input=x.dat", "--frames=16", "--output=ri")
        real_ideal = ["--real", "--ideal=x.dat", "--frames=16", "ri_real.dat"]
        p = run(d, "fftcmp", *real_ideal, "ri_imag.dat")
        check(p.stdout.startswith("points     129\nframes     16, 0 fail\n"), p.stdout)
        off = lines(d, "ri_imag.dat")
        off[9 * 129 + 5] = "%04X" % ((int(off[9 * 129 + 5], 16) + 1) & 0xFFFF)
        put(d, "off_imag.dat", off)
        p = run(d, "fftcmp", *real_ideal, "off_imag.dat", status=1)
        check("frames     16, 1 fails: the first frame 9\n" in p.stdout, p.stdout)
    print(f"streams: {M} frames of {N} points through sampgen, fftref and fftcmp; a real stream")


main()
