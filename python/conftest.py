"""What the module's tests share: the built programs, run in a fresh
folder of the test's (FFTDATA_BUILD names the build, as ctest sets it)."""
import os
import subprocess

import pytest

BUILD = os.environ.get("FFTDATA_BUILD", os.path.join(os.path.dirname(__file__), "..", "build"))
SOURCE = os.environ.get("FFTDATA_SOURCE", os.path.join(os.path.dirname(__file__), ".."))


class Programs:
    def __init__(self, folder):
        self.folder = folder

    def path(self, name):
        return os.path.join(BUILD, name, name)

    def run(self, name, *args, status=0):
        """Runs a program in the folder: its process, its status checked
        where status is not None."""
        p = subprocess.run([self.path(name)] + [str(a) for a in args], cwd=self.folder,
                           capture_output=True, text=True)
        assert status is None or p.returncode == status, (name, args, p.stderr)
        return p

    def file(self, name):
        return os.path.join(self.folder, name)

    def bytes(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()


@pytest.fixture
def programs(tmp_path, monkeypatch):
    """The programs, run in tmp_path, which is also the current folder
    (twiddle files are read there)."""
    monkeypatch.chdir(tmp_path)
    return Programs(str(tmp_path))
