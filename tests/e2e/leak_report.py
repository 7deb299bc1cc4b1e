"""Judges LeakSanitizer reports of the program: leaks that the OpenGL driver makes on its own are
left out, every other leak stays in the report.

Mesa's drivers (llvmpipe under Xvfb) keep some of their memory where the leak checker cannot follow
it, so a program that ends with its window library's context still alive is reported for memory
that the driver allocated for that context. Those blocks are not ours to free. A block is left out
only when all of this holds:
  - its stack was unwound in full (the program runs with fast_unwind_on_malloc=0; the default
    unwinder stops at the first driver frame, because Mesa is built without frame pointers);
  - it was allocated inside a driver library (DRIVER_LIBRARIES, matched by file name without the
    version numbers that Mesa and LLVM put in them);
  - the driver was entered from another system library: going out from the allocation over driver
    and GL dispatch frames, the first other frame lies in a shared library outside our tree.
A block allocated by our code, or by the driver while called from our code (our own GL and GLX
calls), or whose driver frames end in a frame that names no module, stays in the report. What we
own is allocated by our code or by a library we call, so a leak of ours is never left out because
a driver allocated something beside it.

LeakSanitizer's own suppressions cannot say this: a pattern there hides a leak when it matches any
frame of the stack.
"""

import fnmatch
import os
import re

# The OpenGL drivers: Mesa's GLX driver and gallium (llvmpipe, the DRI drivers) and the LLVM it JIT
# compiles with. File names, version numbers left to the wildcards.
DRIVER_LIBRARIES = ("libGLX_mesa.so*", "libgallium-*.so", "*_dri.so", "libLLVM*.so*", "libglapi.so*")
# The GL vendor libraries that only pass calls on to the driver: a frame here tells nothing about
# who called the driver, so the walk out of the driver goes over them.
GL_DISPATCH_LIBRARIES = ("libGL.so*", "libGLX.so*", "libGLdispatch.so*", "libOpenGL.so*", "libEGL.so*")
# The allocator frames at the top of every stack: the sanitizer's interceptors and the C and C++
# runtimes' allocation functions.
ALLOCATOR_LIBRARIES = ("libasan.so*", "libclang_rt.asan*.so", "libc.so*", "libstdc++.so*")

# Options the program needs for its reports to be judged here: full stacks, a module on every frame,
# and a leak report that leaves the exit status to the program (the harness fails the test).
PROGRAM_LSAN_OPTIONS = ('exitcode=0:fast_unwind_on_malloc=0:malloc_context_size=128:'
                        'stack_trace_format="    #%n %p %F %L {%m}"')

REPORT_START = re.compile(r"^==\d+==ERROR: LeakSanitizer: detected memory leaks$", re.MULTILINE)
BLOCK_START = re.compile(r"^(Direct|Indirect) leak of (\d+) byte\(s\) in (\d+) object\(s\) allocated from:$")
FRAME = re.compile(r"^\s*#(\d+) 0x[0-9a-fA-F]+ ")
FRAME_MODULE = re.compile(r" \{([^{}]*)\}\s*$")


class Frame:
    def __init__(self, line):
        self.line = line
        found = FRAME_MODULE.search(line)
        module = found.group(1).strip() if found else ""
        # A frame in code that no loaded file holds (JIT-compiled code) names no module.
        self.module = module if module.startswith("/") else None

    def in_libraries(self, patterns):
        if self.module is None:
            return False
        name = os.path.basename(self.module)
        return any(fnmatch.fnmatchcase(name, pattern) for pattern in patterns)

    def is_ours(self, our_folders):
        """In our executable (the program or a test binary: no shared object) or in a file under
        one of our folders. A frame without a module is not known to be anyone's."""
        if self.module is None:
            return False
        if any(self.module.startswith(folder.rstrip("/") + "/") for folder in our_folders):
            return True
        return not re.search(r"\.so(\.|$)", os.path.basename(self.module))


class LeakBlock:
    def __init__(self, header):
        self.lines = [header]
        found = BLOCK_START.match(header)
        self.bytes = int(found.group(2))
        self.objects = int(found.group(3))
        self.frames = []

    def add_frame(self, line):
        self.lines.append(line)
        self.frames.append(Frame(line))

    def is_driver_own(self, our_folders=()):
        """Allocated inside a driver library that another system library called into."""
        index = 0
        while index < len(self.frames) and self.frames[index].in_libraries(ALLOCATOR_LIBRARIES):
            index += 1
        if index == len(self.frames) or not self.frames[index].in_libraries(DRIVER_LIBRARIES):
            return False
        while index < len(self.frames) and self.frames[index].in_libraries(
                DRIVER_LIBRARIES + GL_DISPATCH_LIBRARIES):
            index += 1
        if index == len(self.frames):
            return False  # the stack ends inside the driver: who called it is unknown
        caller = self.frames[index]
        return caller.module is not None and not caller.is_ours(our_folders)

    def text(self):
        return "\n".join(self.lines)


def parse_blocks(report):
    """The leak blocks of one LeakSanitizer report, in order."""
    blocks = []
    block = None
    for line in report.splitlines():
        if BLOCK_START.match(line):
            block = LeakBlock(line)
            blocks.append(block)
        elif block is not None and FRAME.match(line):
            block.add_frame(line)
        else:
            block = None
    return blocks


def judge(text, our_folders=()):
    """`text` (a program's standard error) with each LeakSanitizer report cut down to the leaks that
    are not the driver's own; a report with none left is removed, with the separator line above it.
    Everything else in the text stays as it is."""
    result = []
    position = 0
    for start in REPORT_START.finditer(text):
        if start.start() < position:
            continue
        summary = text.find("\nSUMMARY: ", start.end())
        end = len(text) if summary < 0 else text.find("\n", summary + 1)
        end = len(text) if end < 0 else end + 1
        before = text[position:start.start()]
        report = text[start.start():end]
        kept = [block for block in parse_blocks(report) if not block.is_driver_own(our_folders)]
        left_out = len(parse_blocks(report)) - len(kept)
        if kept:
            result.append(before)
            result.append(report[:report.index("\n") + 1] + "\n")
            result.append("\n\n".join(block.text() for block in kept) + "\n\n")
            result.append("SUMMARY: AddressSanitizer: %d byte(s) leaked in %d allocation(s)"
                          " (%d block(s) of the OpenGL driver's own left out).\n"
                          % (sum(b.bytes for b in kept), sum(b.objects for b in kept), left_out))
        else:
            result.append(re.sub(r"=+\n\Z", "", before))
        position = end
    result.append(text[position:])
    return "".join(result)
