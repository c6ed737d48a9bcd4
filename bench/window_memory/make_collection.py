#!/usr/bin/env python3
"""make_collection.py COUNT OUT [SOURCE]: writes a problem file of COUNT problems by repeating the
problems of SOURCE (data/sample_problems.cp by default) in turn, numbered 1 ... COUNT."""
import pathlib
import re
import sys


def main() -> int:
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    count = int(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    source = pathlib.Path(sys.argv[3]) if len(sys.argv) == 4 else \
        pathlib.Path(__file__).resolve().parents[2] / "data" / "sample_problems.cp"
    text = source.read_text(encoding="utf-8")
    if text.startswith("UTF-8\n"):
        text = text[len("UTF-8\n"):]
    # Each problem: its header line "N #M ..." and its block up to the closing brace.
    blocks = re.findall(r"^(\d+)( [^\n]*\n\{.*?^\}\n)", text, re.S | re.M)
    if not blocks:
        print(f"no problems in {source}", file=sys.stderr)
        return 1
    with out.open("w", encoding="utf-8", newline="\n") as f:
        f.write("UTF-8\n")
        for i in range(count):
            f.write(f"\n{i + 1}{blocks[i % len(blocks)][1]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
