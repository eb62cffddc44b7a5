#!/usr/bin/env python3
"""Writes the text a busy serial session shows, for the profile run: log
lines with colours, cursor moves, progress lines, hex dumps and Shift-JIS
text, with a fixed seed, then the end mark the key file waits for."""
import random
import sys

SIZE = int(sys.argv[1]) if len(sys.argv) > 1 else 4 << 20
END_MARK = b"KVT-PROFILE-END"

rng = random.Random(1202)
words = [b"link", b"up", b"eth0", b"rx", b"tx", b"error", b"ok", b"boot", b"9600",
         b"flash", b"erase", b"write", b"verify", b"login:", b"root", b"#"]
kana = [b"\x83\x65\x83\x58\x83\x67",  # テスト
        b"\x93\xfa\x96\x7b\x8c\xea",  # 日本語
        b"\xb1\xb2\xb3",              # ｱｲｳ (half-width)
        b"\x8f\x49\x97\xb9"]          # 終了


def line():
    kind = rng.randrange(10)
    if kind < 5:
        text = b" ".join(rng.choice(words) for _ in range(rng.randrange(3, 12)))
        colour = b"\x1b[%dm" % rng.choice([31, 32, 33, 36, 0])
        return colour + text + b"\x1b[0m\r\n"
    if kind == 5:
        return b"\x1b[s\x1b[%d;%dH%s\x1b[u" % (rng.randrange(1, 25), rng.randrange(1, 70),
                                              rng.choice(words))
    if kind == 6:
        pct = rng.randrange(101)
        return b"\r[" + b"#" * (pct // 5) + b" " * (20 - pct // 5) + b"] %3d%%\x1b[K" % pct
    if kind == 7:
        data = bytes(rng.randrange(256) for _ in range(16))
        return b"%08x  " % rng.randrange(1 << 24) + b" ".join(b"%02x" % c for c in data) + b"\r\n"
    return rng.choice(kana) + b" " + rng.choice(words) + b" " + rng.choice(kana) + b"\r\n"


out = sys.stdout.buffer
written = 0
while written < SIZE:
    chunk = b"".join(line() for _ in range(200))
    out.write(chunk)
    written += len(chunk)
out.write(b"\x1b[2J\x1b[H" + END_MARK + b"\r\n")
out.flush()
