"""Which OpenGL entry points a context offers, judged from a trace of the program: GLEW's header
lists every entry point under the section that brings it (GL_VERSION_1_5, GL_NV_conditional_render
and so on), and the trace records the context's GL_VERSION and GL_EXTENSIONS. An entry point is
offered when one of its sections is a version up to the context's or an extension the context
lists."""

import os
import re

GLEW_HEADER = os.environ.get("QUILLMOOR_GLEW_HEADER", "/usr/include/GL/glew.h")

SECTION_START = re.compile(r"^#ifndef (GL_\w+)$")
SECTION_END = re.compile(r"^#endif /\* (GL_\w+) \*/$")
# Core 1.0 and 1.1 functions are declared; everything else is reached through a pointer.
DECLARED = re.compile(r"^GLAPI .* GLAPIENTRY (gl\w+) \(")
POINTER = re.compile(r"^#define (gl\w+) GLEW_GET_FUN\(")
VERSION_SECTION = re.compile(r"^GL_VERSION_(\d+)_(\d+)$")
CALL_NAME = re.compile(r"^\d+ (gl\w+)\(")
STRING_RESULT = re.compile(r'^\d+ glGetString(i?)\(name = (GL_VERSION|GL_EXTENSIONS)(?:, index = \d+)?\) = "([^"]*)"')


def sections_by_entry_point(header=GLEW_HEADER):
    """{entry point: set of sections}, e.g. glBeginConditionalRender: {GL_VERSION_3_0}."""
    sections = {}
    current = None
    previous = ""
    with open(header) as f:
        for line in f:
            line = line.rstrip("\n")
            start = SECTION_START.match(previous)
            if start and line == "#define %s 1" % start.group(1):
                current = start.group(1)
            elif current and SECTION_END.match(line) and SECTION_END.match(line).group(1) == current:
                current = None
            elif current:
                match = DECLARED.match(line) or POINTER.match(line)
                if match:
                    sections.setdefault(match.group(1), set()).add(current)
            previous = line
    return sections


def context_of(dump_lines):
    """(version string, set of extension names) the traced program was told: the first GL_VERSION
    and every extension that glGetString or glGetStringi returned."""
    version = None
    extensions = set()
    for line in dump_lines:
        match = STRING_RESULT.match(line)
        if not match:
            continue
        indexed, name, value = match.groups()
        if name == "GL_VERSION":
            version = version or value
        elif indexed:
            extensions.add(value)
        else:
            extensions.update(value.split())
    return version, extensions


def version_tuple(version):
    match = re.match(r"(\d+)\.(\d+)", version or "")
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


def called_entry_points(dump_lines):
    """The OpenGL functions the trace calls (GLX's are the window system's, not the context's)."""
    names = set()
    for line in dump_lines:
        match = CALL_NAME.match(line)
        if match and not match.group(1).startswith("glX"):
            names.add(match.group(1))
    return names


def entry_points_not_offered(dump_lines, sections=None):
    """The called entry points the context does not offer, each with the sections that would bring
    it; and the context's version string."""
    sections = sections if sections is not None else sections_by_entry_point()
    version, extensions = context_of(dump_lines)
    limit = version_tuple(version)
    missing = {}
    for name in sorted(called_entry_points(dump_lines)):
        owners = sections.get(name, set())
        offered = False
        for owner in owners:
            core = VERSION_SECTION.match(owner)
            if core and (int(core.group(1)), int(core.group(2))) <= limit:
                offered = True
            elif not core and owner in extensions:
                offered = True
        if not offered:
            missing[name] = sorted(owners) or ["no section of GLEW's header"]
    return missing, version
