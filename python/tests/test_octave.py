"""The package against the Octave wrappers on the same calls: octave-cli,
with the built Octave folder (VFIR_RSUM_DIST/octave) on its path, runs
octave_fixture.m into this test's temporary folder, and each case's Python
call must give the wrappers' bits (NaNs as NaN), selectors counted from 0
here and from 1 there.

Two groups (pytest -m), which must agree alike: "wrappers", calls the
wrappers have given since before the package; "definitions", calls of the
definitions the wrappers and the package share (runsum's restart blocks
and non-finite samples, width 1, complex banks, single data).  A refusal
by the wrappers fails the case as a disagreement does."""

import functools
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import numpy as np
import pytest

import references as ref
import vfir_rsum

HERE = Path(__file__).resolve().parent


@functools.lru_cache(maxsize=None)
def fixture():
    """The cases, or the reason there are none."""
    octave = shutil.which("octave-cli")
    dist = os.environ.get("VFIR_RSUM_DIST")
    if not octave or not dist or not (Path(dist) / "octave" / "runsum.m").exists():
        return None, "octave-cli or the built Octave folder (VFIR_RSUM_DIST/octave) is missing"
    from scipy.io import loadmat
    folder = Path(tempfile.mkdtemp(prefix="octave-fixture-"))
    file = folder / "fixture.mat"
    run = subprocess.run(
        [octave, "--norc", "--no-history", "--quiet", "--no-gui", "--path",
         str(Path(dist) / "octave"), str(HERE / "octave_fixture.m"), str(file)],
        cwd=folder, capture_output=True, text=True, env={**os.environ, "HOME": str(folder)})
    if not file.exists():
        raise RuntimeError(f"octave_fixture.m wrote no fixture:\n{run.stdout}\n{run.stderr}")
    data = loadmat(str(file), squeeze_me=False)
    shutil.rmtree(folder)
    cases = []
    for k in range(1, int(data["count"].item()) + 1):
        prefix = f"c{k:03d}_"
        case = {name[len(prefix):]: value for name, value in data.items()
                if name.startswith(prefix)}
        case["index"] = k
        cases.append(case)
    return cases, None


def text(value):
    return str(value[0]) if value.size else ""


def pytest_generate_tests(metafunc):
    if "case" not in metafunc.fixturenames:
        return
    cases, reason = fixture()
    if cases is None:
        metafunc.parametrize("case", [
            pytest.param(None, marks=[pytest.mark.wrappers, pytest.mark.skip(reason=reason)],
                         id="wrappers"),
            pytest.param(None, marks=[pytest.mark.definitions, pytest.mark.skip(reason=reason)],
                         id="definitions")])
        return
    metafunc.parametrize("case", [
        pytest.param(case, marks=getattr(pytest.mark, text(case["group"])),
                     id=f"{case['index']}-{text(case['group'])}-{text(case['kind'])}")
        for case in cases])


def signal_and_axis(x):
    """An Octave row or column is one signal (1-D here); a matrix's columns
    are channels (axis 0 here)."""
    if min(x.shape) <= 1:
        return x.reshape(-1), -1
    return x, 0


def python_select(select, x):
    """Selectors from 1 there, from 0 here: a scalar, one per sample, or one
    per element of x."""
    if select.size == 1:
        return int(select.item()) - 1
    if min(select.shape) <= 1:
        return select.reshape(-1).astype(np.int64) - 1
    return select.astype(np.int64) - 1


def python_call(case):
    kind = text(case["kind"])
    scalar = lambda name: int(case[name].item())
    if kind == "vfirfilter":
        x, axis = signal_and_axis(case["x"])
        return vfir_rsum.vfirfilter(case["bank"], python_select(case["select"], case["x"]), x,
                                    scalar("shift"), axis=axis)
    if kind == "runsum":
        x, axis = signal_and_axis(case["x"])
        return vfir_rsum.runsum(x, scalar("width"), scalar("ahead"), axis=axis)
    cuts = [int(c) for c in case["cuts"].reshape(-1)]
    x = case["x"].reshape(-1)
    parts = []
    if kind == "vfirstream":
        select = python_select(case["select"], case["x"])
        stream = vfir_rsum.VfirStream(case["bank"], scalar("shift"))
        for a, b in zip(cuts, cuts[1:]):
            parts.append(stream.push(x[a:b], select if np.ndim(select) == 0 else select[a:b]))
    else:
        stream = vfir_rsum.RunsumStream(scalar("width"), scalar("ahead"))
        for a, b in zip(cuts, cuts[1:]):
            parts.append(stream.push(x[a:b]))
    parts.append(stream.finish())
    return np.concatenate(parts)


def test_the_package_gives_the_wrappers_bits(case):
    kind, error = text(case["kind"]), text(case["error"])
    assert not error, f"the Octave wrappers refused it: {error}"
    y = python_call(case)
    expected = case["y"]
    if expected.dtype.kind != "c" and y.dtype.kind == "c" and not np.any(y.imag):
        # Octave narrows a complex result whose imaginary parts are all zero.
        y = y.real.copy()
    assert ref.same_bits(y, expected.reshape(y.shape)), (kind, case["index"])
