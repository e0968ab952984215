"""The examples of the module's docstrings give what they show."""
import doctest

import fftdata


def test_the_docstrings_examples_hold():
    result = doctest.testmod(fftdata, extraglobs={"fftdata": fftdata})
    assert result.attempted >= 5 and result.failed == 0
