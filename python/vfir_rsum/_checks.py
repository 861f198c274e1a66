"""The checks and conversions every function of the package shares.

Each check reads like its message.  A refusal is raised before anything is
computed or written: TypeError for what is not data of a kind the package
computes on, ValueError for a value outside what is allowed, each naming the
function, the argument and, where it helps, the index and the value.
"""

from __future__ import annotations

import numbers
from typing import List, Optional, Sequence, Tuple

import numpy as np

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1
BOUND_TEXT = {INT32_MIN: "-2^31", INT32_MAX: "2^31-1"}


def number_text(value) -> str:
    """A value as the shortest text that reads back as it (2.5, 3, nan)."""
    if isinstance(value, (float, np.floating)):
        value = float(value)
        if value.is_integer():
            return str(int(value))
        return repr(value)
    return str(value)


def whole_number(caller: str, name: str, value, lowest: int, highest: int) -> int:
    """value as an int: a Python or NumPy integer, or a float holding a
    whole number; lowest <= value <= highest."""
    if isinstance(value, np.ndarray) and value.ndim == 0:
        value = value[()]
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{caller}: {name} must be an integer, not bool")
    if isinstance(value, numbers.Integral):
        whole = int(value)
    elif isinstance(value, (float, np.floating)):
        if not (np.isfinite(value) and float(value).is_integer()):
            whole = None
        else:
            whole = int(value)
    else:
        raise TypeError(f"{caller}: {name} must be an integer, not {type(value).__name__}")
    if whole is None or not lowest <= whole <= highest:
        raise ValueError(
            f"{caller}: {name} must be a whole number from {BOUND_TEXT.get(lowest, lowest)} "
            f"to {BOUND_TEXT.get(highest, highest)}, not {number_text(value)}"
        )
    return whole


class Data:
    """An array of samples or taps as the kernels take it: its real part and,
    when complex, its imaginary part, each float64, and whether its results
    are returned in single precision."""

    def __init__(self, parts: List[np.ndarray], single: bool):
        self.parts = parts
        self.single = single

    @property
    def complex(self) -> bool:
        return len(self.parts) == 2

    @property
    def shape(self) -> Tuple[int, ...]:
        return self.parts[0].shape


def data(caller: str, name: str, value) -> Data:
    """Float64 as it is; float32 (and complex64) converted exactly to double,
    its results returned in single; integers and booleans as float64;
    complex as its two parts.  Anything else is a TypeError."""
    array = np.asarray(value)
    kind, size = array.dtype.kind, array.dtype.itemsize
    if kind in "biu":
        return Data([array.astype(np.float64)], False)
    if kind == "f" and size in (4, 8):
        return Data([array.astype(np.float64, copy=False)], size == 4)
    if kind == "c" and size in (8, 16):
        return Data(
            [array.real.astype(np.float64), array.imag.astype(np.float64)], size == 8
        )
    raise TypeError(
        f"{caller}: {name} must hold numbers (float64, float32, complex, integers or booleans), "
        f"not {array.dtype}"
    )


def result_dtype(complex_result: bool, single: bool) -> np.dtype:
    if complex_result:
        return np.dtype(np.complex64 if single else np.complex128)
    return np.dtype(np.float32 if single else np.float64)


def bank_rows(caller: str, value) -> Data:
    """A bank as rows of taps: 1-D is one filter, 2-D is A rows of K taps;
    neither empty nor too large for the kernels."""
    bank = data(caller, "bank", value)
    shape = bank.shape
    if len(shape) == 1:
        bank.parts = [part.reshape(1, -1) for part in bank.parts]
    elif len(shape) != 2:
        raise ValueError(
            f"{caller}: bank must be 1-D (one filter) or 2-D (rows of taps), not {len(shape)}-D"
        )
    rows, taps = bank.shape
    if rows == 0 or taps == 0:
        raise ValueError(
            f"{caller}: bank is empty (shape {tuple(shape)}): give at least one filter of at "
            f"least one tap"
        )
    if max(rows, taps, rows * taps) > INT32_MAX:
        raise ValueError(f"{caller}: bank is too large: 2^31 or more rows, taps or elements")
    return bank


def kernel_bank(part: np.ndarray) -> np.ndarray:
    """An A-by-K bank in the kernel's layout: column-major, tap k of row r at
    r + k*A."""
    return np.ascontiguousarray(part.T)


def index_text(array: np.ndarray, flat: int, offset: int = 0) -> str:
    if array.ndim == 0:
        return ""
    where = np.unravel_index(flat, array.shape)
    return "[" + ", ".join(str(int(w) + offset) for w in where) + "]"


def row_numbers(caller: str, name: str, value) -> np.ndarray:
    """Selectors as an array of integers or floats (no bool, complex or
    other kind); their values are checked by kernel_selectors."""
    array = np.asarray(value)
    if array.dtype.kind not in "iuf" or (array.dtype.kind == "f" and array.dtype.itemsize > 8):
        raise TypeError(f"{caller}: {name} must hold row numbers (integers), not {array.dtype}")
    return array


def kernel_selectors(caller: str, select: np.ndarray, rows: int, offset: int = 0) -> np.ndarray:
    """The selectors as the kernel takes them, float64 rows counted from 1,
    after checking that each is a whole number from 0 to rows-1 (naming the
    first that is not, by its index in select, plus offset for a part of a
    1-D select, and its value)."""
    if select.dtype.kind == "f":
        good = (select >= 0) & (select <= rows - 1) & (select == np.floor(select))
    else:
        good = (select >= 0) & (select <= rows - 1)
    if not good.all():
        flat = int(np.argmin(good.reshape(-1)))
        bad = select.reshape(-1)[flat]
        raise ValueError(
            f"{caller}: select{index_text(select, flat, offset)} = {number_text(bad)} is not a row of "
            f"bank: each selector must be a whole number from 0 to {rows - 1} (rows count "
            f"from 0)"
        )
    return select.astype(np.float64) + 1.0


def samples_per_channel(caller: str, shape: Sequence[int], axis: int) -> int:
    n = shape[axis]
    if n > INT32_MAX:
        raise ValueError(f"{caller}: x is too large: 2^31 or more samples along axis {axis}")
    return n


def normalize_axis(caller: str, axis, ndim: int) -> int:
    if ndim == 0:
        raise ValueError(f"{caller}: x must have at least one dimension, not be a scalar")
    if isinstance(axis, (bool, np.bool_)) or not isinstance(axis, numbers.Integral):
        raise TypeError(f"{caller}: axis must be an integer, not {type(axis).__name__}")
    if not -ndim <= axis < ndim:
        raise np.AxisError(int(axis), ndim, f"{caller}: axis")
    return int(axis) % ndim


def float64_array(caller: str, name: str, value, writable: bool = False) -> np.ndarray:
    """An array of native float64 as it is (the in-place functions)."""
    if writable and not isinstance(value, np.ndarray):
        raise TypeError(f"{caller}: {name} must be a float64 NumPy array, not "
                        f"{type(value).__name__}")
    array = np.asarray(value)
    if array.dtype != np.float64:
        raise TypeError(f"{caller}: {name} must be a float64 array, not {array.dtype}")
    if writable and not array.flags.writeable:
        raise ValueError(f"{caller}: {name} is read-only")
    return array


def one_dimensional(caller: str, name: str, array: np.ndarray) -> None:
    if array.ndim != 1:
        raise ValueError(f"{caller}: {name} must be 1-D, not of shape {array.shape}")


def contiguous_or_copy(caller: str, name: str, array: np.ndarray, out: Optional[np.ndarray],
                       layout_ok: bool) -> np.ndarray:
    """array itself when its storage is in the kernel's layout; else a copy,
    refused when array shares storage with out, since the kernel would then
    no longer see what out's writes do to it."""
    if layout_ok:
        return array
    if out is not None and np.shares_memory(array, out):
        raise ValueError(
            f"{caller}: {name} shares storage with out and is not contiguous in the kernel's "
            f"layout: the kernel must read it in place to see out's writes, as k__vfir does; "
            f"pass a contiguous array, or a copy"
        )
    return np.ascontiguousarray(array)
