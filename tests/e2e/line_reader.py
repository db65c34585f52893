#!/usr/bin/python3
"""A prompt as a shell's line editor runs it, inside a terminal: the terminal in raw mode,
bracketed paste on. Printable keys and pastes go into the line; Backspace erases the last
character, Ctrl+U the whole line; Return outside a paste "runs" the line (appends it to
OUT.runs). Every other control byte (Ctrl+V among them) goes into the line as it came, so
that a test sees it. After each read the line is written to OUT.

usage: line_reader.py OUT
"""
import os
import sys
import termios
import tty

OUT = sys.argv[1]
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"


def write_atomically(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def without_last_character(line):
    line = line[:-1]
    while line and (line[-1] & 0xC0) == 0x80:  # a UTF-8 continuation byte
        line = line[:-1]
    return line


def main():
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    out = sys.stdout.buffer
    out.write(b"\x1b[?2004h$ ")
    out.flush()
    line = b""
    pending = b""
    in_paste = False
    write_atomically(OUT, line)
    open(OUT + ".ready", "w").close()
    try:
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                break
            pending += chunk
            while pending:
                if pending.startswith(PASTE_START):
                    in_paste, pending = True, pending[len(PASTE_START):]
                    continue
                if pending.startswith(PASTE_END):
                    in_paste, pending = False, pending[len(PASTE_END):]
                    continue
                if pending[0] == 0x1B and (PASTE_START.startswith(pending) or
                                           PASTE_END.startswith(pending)):
                    break  # the rest of the marker is still on its way
                byte, pending = pending[0], pending[1:]
                if in_paste:
                    # Terminals paste a line break as Return.
                    line += b"\n" if byte == 0x0D else bytes([byte])
                elif byte in (0x0D, 0x0A):
                    with open(OUT + ".runs", "ab") as f:
                        f.write(line + b"\n")
                    line = b""
                elif byte in (0x7F, 0x08):
                    line = without_last_character(line)
                elif byte == 0x15:
                    line = b""
                else:
                    line += bytes([byte])
                out.write(bytes([byte]))
            out.flush()
            write_atomically(OUT, line)
    finally:
        out.write(b"\x1b[?2004l")
        out.flush()
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)


if __name__ == "__main__":
    main()
