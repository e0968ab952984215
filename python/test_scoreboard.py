"""The cocotb scoreboard of examples/cocotb, run without cocotb: its
coroutines drive a model of the core (fft256.v's handshake, a clock at a
time) under asyncio, the core's words those of the datapath, or, in one
frame, of the datapath with its products rounded otherwise."""
import asyncio
import os
import sys

import numpy as np

import fftdata
from conftest import SOURCE

sys.path.insert(0, os.path.join(SOURCE, "examples", "cocotb"))
from scoreboard import Scoreboard, collect_frame, send_frame  # noqa: E402

CORE = "--twiddles=files --round=half-up --round-products=floor"
CHANGED = "--twiddles=files --round=half-up"
N = 64


class Signal:
    """A signal as cocotb's handles hold it: .value, its .signed_integer."""

    class Value(int):
        @property
        def signed_integer(self):
            return int(self)

    def __init__(self, v=0):
        self.value = v

    def __setattr__(self, name, v):
        object.__setattr__(self, name, Signal.Value(v))


class Core:
    """fft256's handshake: N words in while in_ready, 4 N clocks of work,
    N words out while out_valid; the words of a datapath's options."""

    def __init__(self, options):
        self.options = options
        for name in ("in_valid", "in_re", "in_im", "in_ready", "out_valid", "out_re", "out_im"):
            setattr(self, name, Signal())
        self.state, self.count, self.frame, self.words = "load", 0, 0, None
        self.x = [[], []]
        self.settle()

    def settle(self):
        self.in_ready.value = int(self.state == "load")
        self.out_valid.value = int(self.state == "unload")
        if self.state == "unload":
            self.out_re.value = int(self.words[0][self.count])
            self.out_im.value = int(self.words[1][self.count])

    async def edge(self):
        """A rising edge, then the falling one where every value has settled."""
        if self.state == "load" and int(self.in_valid.value):
            self.x[0].append(int(self.in_re.value))
            self.x[1].append(int(self.in_im.value))
            if len(self.x[0]) == N:
                self.state, self.count = "run", 0
        elif self.state == "run":
            self.count += 1
            if self.count == 4 * N:
                self.words = fftdata.fixed(np.array(self.x), options=self.options(self.frame))
                self.state, self.count, self.x = "unload", 0, [[], []]
        elif self.state == "unload":
            self.count += 1
            if self.count == N:
                self.state, self.frame = "load", self.frame + 1
        self.settle()


async def bench(core, frames):
    board = Scoreboard(CORE, N)
    for f in range(frames):
        x = fftdata.stimulus(rate=48000, samples=N, tone=[(700.0 + 300 * f, -3)], exact=True,
                             complex=True, noise=-50, seed=f)
        await send_frame(core, x, core.edge)
        board.check(x, await collect_frame(core, N, core.edge))
    return board


def test_the_scoreboard_passes_the_core_and_names_the_changed_frame(programs):
    programs.run("coefgen", "-n", N, "--exact")
    board = asyncio.run(bench(Core(lambda f: CORE), 6))
    assert board.frames == 6 and not board.failed and board.first_difference() is None
    board = asyncio.run(bench(Core(lambda f: CHANGED if f == 4 else CORE), 6))
    assert [f for f, _ in board.failed] == [4]
    line = board.first_difference()
    assert line.startswith("frame 4, word ")
    report = board.failed[0][1]
    w = report["first"][0]
    assert line.endswith(f"the core gives {w['actual']}, the datapath {w['expected']}")
