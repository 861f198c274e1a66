"""Every example in the package's docstrings gives what it shows, and every
public name has a docstring with an example and type hints."""

import doctest
import inspect

import pytest

import vfir_rsum
from vfir_rsum import _functions, _streams

MODULES = [_functions, _streams]
try:
    from vfir_rsum import dask as dask_functions
    MODULES.append(dask_functions)
except ImportError:  # without dask its examples cannot run
    pass


@pytest.mark.parametrize("module", MODULES)
def test_the_examples_give_what_they_show(module):
    failures, attempted = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert attempted > 0 and failures == 0


@pytest.mark.parametrize("name", vfir_rsum.__all__)
def test_each_public_name_has_an_example_and_type_hints(name):
    item = getattr(vfir_rsum, name)
    assert ">>>" in (item.__doc__ or ""), name
    function = item.__init__ if inspect.isclass(item) else item
    hints = inspect.signature(function)
    assert all(p.annotation is not inspect.Parameter.empty
               for p in hints.parameters.values() if p.name != "self"), name


def test_the_package_is_typed():
    import importlib.resources
    assert importlib.resources.files("vfir_rsum").joinpath("py.typed").is_file()
    assert importlib.resources.files("vfir_rsum").joinpath("_kernels.pyi").is_file()
