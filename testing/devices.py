"""The third-party FFTs of ../shared/devices for the checks that run them:
words written as the driver reads them, and the driver built in a scratch
folder."""
import os
import subprocess


def write_words(path, values, width):
    """values as hex words of width bits, one a line, CR LF."""
    mask = (1 << width) - 1
    with open(path, "w", newline="") as f:
        f.write("".join(f"{int(v) & mask:0{width // 4}X}\r\n" for v in values))


def width_of(name):
    """The bits of a device's words: 16 for int16 and Q15, else 32."""
    return 16 if ("16" in name or "q15" in name) else 32


def build(devices, folder):
    """The driver built from the folder devices into folder: its path, and
    None; or None and why not ("skipped: ..." where devices does not exist,
    a fresh clone having none)."""
    driver = os.path.join(devices, "build")
    if not os.access(driver, os.X_OK):
        return None, (f"skipped: {devices} does not exist (a fresh clone has no third-party "
                      "devices)")
    built = subprocess.run([driver, os.path.join(folder, "dev")], capture_output=True, text=True)
    if built.returncode != 0:
        return None, f"the devices do not build: {built.stderr}"
    return os.path.join(folder, "dev", "fft-device"), None
