"""Shared by the package's tests: no hypothesis database (a test writes only
into its temporary folder), the Octave groups' markers, and exit code 77
when tests were skipped and none failed, so that CTest reports a comparison
that could not run as skipped, never as passed."""

import pytest
from hypothesis import settings

settings.register_profile("suite", database=None, deadline=None, derandomize=True)
settings.load_profile("suite")

_skipped = []


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "wrappers: calls the Octave wrappers have given since before the package")
    config.addinivalue_line(
        "markers", "definitions: calls of the definitions the wrappers and the package share")


def pytest_runtest_logreport(report):
    if report.skipped:
        _skipped.append(report.nodeid)


def pytest_sessionfinish(session, exitstatus):
    if exitstatus == 0 and _skipped:
        session.exitstatus = 77
