#!/usr/bin/env python3
"""Decides, from apt's output, whether a failed install on a release leg is the archive's failure
(skip) or ours (fail).

Only a release still in development may skip, and only when apt names a package of the release
itself, not ours, whose own dependency cannot be met: the release's packages cannot be installed
without us. When our package's own Depends cannot be met (a name the release lacks, a version it
lacks), or apt names nothing it recognises, the leg fails.

    scripts/apt_verdict.py [--in-development] [--ours NAME] LOG

prints "skip: REASON" (status 0) or "fail: REASON" (status 1)."""

import argparse
import re
import sys

OURS = "quillmoor"

# " libfoo : Depends: libbar (>= 2) but it is not installable" and its continuation lines, which
# name no package on the left; apt 2 heads them "The following packages have unmet dependencies:",
# apt 3 "Unsatisfied dependencies:".
CLASSIC_LINE = re.compile(r"^ (?P<package>\S+) : (?:Pre-?Depends|Depends|Breaks|Conflicts): (?P<rest>.*)$")
CONTINUATION_LINE = re.compile(r"^ {3,}(?:Pre-?Depends|Depends|Breaks|Conflicts): (?P<rest>.*)$")
NOT_GOING = "but it is not going to be installed"
# apt 3's solver: "   2. libfoo:amd64 Depends libbar" followed by "but none of the choices are installable".
SOLVER_LINE = re.compile(r"^\s*\d+\. (?P<package>[^\s:=]+)(?::\S+?)?(?:=\S+)? (?:Pre-?Depends|Depends) (?P<rest>.*)$")
SOLVER_DEAD_END = "but none of the choices are installable"


def broken_packages(output):
    """The packages whose own dependencies apt reports cannot be met, each with apt's line.

    A line saying only that a dependency "is not going to be installed" blames nothing: that
    dependency has a problem of its own, which apt names in another line (or does not)."""
    broken = {}
    package = None
    previous_solver_line = None
    for line in output.splitlines():
        classic = CLASSIC_LINE.match(line)
        if classic:
            package = classic.group("package")
        else:
            classic = CONTINUATION_LINE.match(line) if package else None
            if classic is None and not line.startswith(" "):
                package = None
        if classic and not classic.group("rest").endswith(NOT_GOING):
            broken.setdefault(package, line.strip())
        solver = SOLVER_LINE.match(line)
        if solver:
            previous_solver_line = solver
        elif SOLVER_DEAD_END in line and previous_solver_line:
            broken.setdefault(previous_solver_line.group("package"),
                              "%s Depends %s" % (previous_solver_line.group("package"),
                                                 previous_solver_line.group("rest")))
    return broken


def verdict(output, in_development, ours=OURS):
    """("skip" or "fail", reason) for a failed apt run's output."""
    broken = broken_packages(output)
    if ours in broken:
        return "fail", "the package's own Depends cannot be met in this release: " + broken[ours]
    if not in_development:
        return "fail", "apt cannot install a consistent set of packages on a released Debian"
    release = {package: line for package, line in broken.items() if package != ours}
    if release:
        return "skip", ("apt cannot install a consistent set of the release's own packages: "
                        + "; ".join(release[package] for package in sorted(release)))
    return "fail", "apt failed without naming a release package whose dependencies cannot be met"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--in-development", action="store_true")
    parser.add_argument("--ours", default=OURS)
    parser.add_argument("log")
    arguments = parser.parse_args()
    with open(arguments.log, errors="replace") as f:
        decision, reason = verdict(f.read(), arguments.in_development, arguments.ours)
    print("%s: %s" % (decision, reason))
    return 0 if decision == "skip" else 1


if __name__ == "__main__":
    sys.exit(main())
