"""The cocotb test of fft256.v (examples/verilator/fft256.v): 100 frames of
varied stimuli sent through the core, each output frame checked by the
scoreboard.  Run where cocotb is installed, in a folder holding coefgen's
256-point tables (coefgen -n 256 --exact), with the Makefile beside it:

    make SIM=icarus        (or SIM=verilator)
"""
import cocotb
from cocotb.clock import Clock
from cocotb.triggers import FallingEdge, RisingEdge

import fftdata
from scoreboard import Scoreboard, collect_frame, send_frame

CORE = "--twiddles=files --round=half-up --round-products=floor"
POINTS = 256


def stimulus(f):
    """Frame f: a tone of its own and noise of its own seed."""
    tone = (500.0 + 211.0 * f, -6.0 - f % 20)
    return fftdata.stimulus(rate=48000, samples=POINTS, tone=[tone], exact=True,
                            complex=True, noise=-60, seed=f)


@cocotb.test()
async def fft256_frames(dut):
    cocotb.start_soon(Clock(dut.clk, 10, units="ns").start())
    dut.rst.value = 1
    dut.in_valid.value = 0
    await RisingEdge(dut.clk)
    dut.rst.value = 0
    board = Scoreboard(CORE, POINTS)
    edge = lambda: FallingEdge(dut.clk)  # noqa: E731
    for f in range(100):
        x = stimulus(f)
        await send_frame(dut, x, edge)
        board.check(x, await collect_frame(dut, POINTS, edge))
    assert not board.failed, board.first_difference()
