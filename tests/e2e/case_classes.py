"""Prints, one per line, the classes of test cases a test script holds, as unittest finds them:
ctest runs each as a test of its own, so that a failure names its class and a slow machine can run
the part of a script that fits."""

import importlib.util
import os
import sys
import unittest


def case_classes(path):
    sys.dont_write_bytecode = True  # nothing written into the source tree when CMake runs this
    sys.path.insert(0, os.path.dirname(os.path.abspath(path)))
    spec = importlib.util.spec_from_file_location(os.path.splitext(os.path.basename(path))[0], path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    names = []
    for group in unittest.defaultTestLoader.loadTestsFromModule(module):
        for case in group:
            name = type(case).__name__
            if name not in names:
                names.append(name)
    return names


if __name__ == "__main__":
    print("\n".join(case_classes(sys.argv[1])))
