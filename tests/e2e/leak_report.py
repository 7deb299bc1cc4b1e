"""Judges LeakSanitizer reports of the program: leaks that the OpenGL driver makes on its own are
left out, every other leak stays in the report.

Mesa's drivers (llvmpipe under Xvfb) keep some of their memory where the leak checker cannot follow
it (Debian 13's Mesa 25 and testing's Mesa 26 do, Debian 12's Mesa 22 does not), so the program is
reported for memory the driver allocated for itself. Those blocks are not ours to free. A block is
left out only when both hold:
  - it was allocated inside a driver library (DRIVER_LIBRARIES, matched by file name without the
    version numbers that Mesa and LLVM put in them): the first frame past the allocator lies there;
  - no frame of its stack lies in our code (our executable or a file under our folders), and every
    frame names the file it lies in, so that none can be ours unseen.
Every other block stays in the report and fails the test with its stack.

LeakSanitizer's own suppressions cannot say this: a pattern there hides a leak when it matches any
frame of the stack, so a driver's name would also hide a leak of ours that passes through it.

The stacks are those the sanitizer records by default: it follows frame pointers, and Mesa is built
without them, so a stack ends at the first driver frame. Unwound in full (fast_unwind_on_malloc=0)
the same blocks reach our code: Game::Game through SFML's context creation, or our own draw calls
(Block::draw), both of which run the driver's first-use set-up; such a block stays in the report.
"""

import fnmatch
import os
import re

# The OpenGL drivers: Mesa's GLX driver and gallium (llvmpipe, the DRI drivers) and the LLVM it JIT
# compiles with. File names, version numbers left to the wildcards.
DRIVER_LIBRARIES = ("libGLX_mesa.so*", "libgallium-*.so", "*_dri.so", "libLLVM*.so*", "libglapi.so*")
# The allocator frames at the top of every stack: the sanitizer's interceptors and the C and C++
# runtimes' allocation functions.
ALLOCATOR_LIBRARIES = ("libasan.so*", "libclang_rt.asan*.so", "libc.so*", "libstdc++.so*")

# Options the program needs for its reports to be judged here: a module named on every frame, and a
# leak report that leaves the exit status to the program (the harness fails the test instead).
PROGRAM_LSAN_OPTIONS = 'exitcode=0:stack_trace_format="    #%n %p %F %L {%m}"'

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
        """Allocated inside a driver library, with no frame of ours (and none unplaced) in its stack."""
        index = 0
        while index < len(self.frames) and self.frames[index].in_libraries(ALLOCATOR_LIBRARIES):
            index += 1
        if index == len(self.frames) or not self.frames[index].in_libraries(DRIVER_LIBRARIES):
            return False
        return all(frame.module is not None and not frame.is_ours(our_folders) for frame in self.frames)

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
