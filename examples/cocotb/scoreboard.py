"""A scoreboard of an FFT core in a cocotb testbench, checked by fftdata.

A driver coroutine sends a frame into the core, a monitor coroutine
collects a frame from its output, a word a clock where out_valid is high,
and the scoreboard checks it against the words of the datapath that
describes the core (fftdata.fixed), naming the first frame and word that
differ.  Under cocotb (test_fft256.py beside this file):

    from cocotb.triggers import FallingEdge
    edge = lambda: FallingEdge(dut.clk)
    board = Scoreboard("--twiddles=files --round=half-up --round-products=floor", 256)
    await send_frame(dut, x, edge)
    board.check(x, await collect_frame(dut, 256, edge))

Both coroutines act on falling edges: there every register has taken its
new value, the inputs driven then are taken at the next rising edge, and
the outputs read then are the word of that edge, in any simulator.  They
name no cocotb trigger themselves (edge is the caller's), so that their
logic runs without cocotb too (python/test_scoreboard.py drives them with
a model of the core under asyncio).
"""
import numpy as np

import fftdata


def signed(value):
    """A signal's value as a signed integer, under cocotb 1 and 2."""
    to_signed = getattr(value, "to_signed", None)
    return to_signed() if to_signed is not None else value.signed_integer


async def send_frame(dut, x, edge):
    """Frame x (shape (2, N)) into the core: a word at each clock where
    in_ready is high, in_valid high meanwhile."""
    sent = 0
    while sent < len(x[0]):
        await edge()
        dut.in_valid.value = 1
        dut.in_re.value = int(x[0][sent])
        dut.in_im.value = int(x[1][sent])
        if int(dut.in_ready.value):
            sent += 1
    await edge()
    dut.in_valid.value = 0


async def collect_frame(dut, points, edge):
    """One frame of the core's output, a word at each clock where out_valid
    is high: shape (2, points)."""
    words = ([], [])
    while len(words[0]) < points:
        await edge()
        if int(dut.out_valid.value):
            words[0].append(signed(dut.out_re.value))
            words[1].append(signed(dut.out_im.value))
    return np.array(words, dtype=np.int32)


class Scoreboard:
    """The frames checked against a datapath (fftref's options, or a
    preset's name), its plan made once."""

    def __init__(self, options, points):
        self.datapath = fftdata.Datapath(options, points)
        self.frames = 0
        self.failed = []  # (frame, fftcmp's report as a dict)

    def check(self, x, actual):
        """Frame x's output against the datapath's words; the report."""
        report = fftdata.compare(actual, self.datapath.run(x))
        if report["verdict"] != "pass":
            self.failed.append((self.frames, report))
        self.frames += 1
        return report

    def first_difference(self):
        """The first frame and word that differ, as a line, or None."""
        if not self.failed:
            return None
        frame, report = self.failed[0]
        w = report["first"][0]
        return (f"frame {frame}, word {2 * w['bin'] + (w['part'] == 'imag')} "
                f"(bin {w['bin']}, {w['part']}): the core gives {w['actual']}, "
                f"the datapath {w['expected']}")
