#!/usr/bin/env python3
"""Checks window captures (binary PPM, as `import -window ID ppm:FILE` writes them) of the main window.

  plot_check.py blank SHOT             no run yet: background only, no digit rows
  plot_check.py run N SHOT [PREVIOUS]  after the N-th click (1 or 2): background, trace, ring markers on the
                                       levels of run N, four digit rows (that differ from PREVIOUS's)
  plot_check.py changed BEFORE AFTER   the plot area differs between the two captures

Prints what is wrong and exits 1, or exits 0.
"""
import sys

CLIENT_SIZE = (688, 483)
PLOT_LEFT, PLOT_TOP, PLOT_W, PLOT_H = 40, 40, 600, 400
# The button (296, 408, 89 x 25) stands over the lower band of the plot and hides it there.
BUTTON_X, BUTTON_Y = range(296, 296 + 89), range(408, 408 + 25)

BLACK = (0, 0, 0)
DARK_GREEN = (0, 128, 0)
GREEN = (0, 255, 0)
CYAN = (0, 255, 255)
RED = (255, 0, 0)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
BACKGROUND_COLOURS = {BLACK, DARK_GREEN, GREEN, CYAN, RED}
PLOT_COLOURS = BACKGROUND_COLOURS | {YELLOW, WHITE}

# Sampled rows of the first two runs after a start (- is -1), and -Precoded[38], which the 41st marker
# at column 500 shows.
RUNS = {
    1: ("0 0 0 0 1 1 - 0 0 0 0 - 1 0 0 0 - 1 1 - - 0 1 0 - 0 1 1 0 - - 1 1 0 0 - - 1 0 -", 0),
    2: ("0 0 0 0 1 0 0 1 - - 0 1 0 0 0 - 0 0 1 1 - 0 1 0 0 - - 0 1 1 - - 0 1 1 0 0 0 0 0", -1),
}

# Pixels of the empty plot, in plot coordinates (column, row from the bottom).
BACKGROUND_PIXELS = [
    ((25, 150), BLACK, "open field"),
    ((500, 150), BLACK, "open field right of the red line"),
    ((50, 150), DARK_GREEN, "grid column 50"),
    ((349, 150), DARK_GREEN, "grid column 349"),
    ((549, 250), DARK_GREEN, "grid column 549"),
    ((300, 150), GREEN, "centre column"),
    ((0, 150), GREEN, "left frame"),
    ((599, 150), GREEN, "right frame"),
    ((25, 0), GREEN, "bottom frame"),
    ((25, 200), GREEN, "centre row"),
    ((25, 399), GREEN, "top frame"),
    ((25, 320), CYAN, "+1 line"),
    ((25, 80), CYAN, "-1 line"),
    ((598, 320), CYAN, "last column of the +1 line"),
    ((599, 320), GREEN, "frame at the end of the +1 line"),
    ((100, 80), RED, "foot of the left red line"),
    ((100, 318), RED, "top of the left red line"),
    ((100, 319), DARK_GREEN, "grid above the left red line"),
    ((100, 320), CYAN, "+1 line over column 100"),
    ((499, 200), RED, "right red line"),
    ((499, 319), DARK_GREEN, "grid above the right red line"),
]

# Bands of the four digit rows: x range, y range (client pixels). The "clear" bands leave out the rows
# that the captions above them may reach.
DIGIT_ROWS = [
    ("raw data row", range(40, 340), range(22, 35)),
    ("precoder row", range(340, 688), range(22, 35)),
    ("NRZI row", range(40, 340), range(460, 473)),
    ("sampled row", range(340, 688), range(460, 473)),
]
CLEAR_ROWS = {"raw data row": range(24, 35), "precoder row": range(24, 35),
              "NRZI row": range(463, 473), "sampled row": range(463, 473)}

# DrawMarker5 ring around (0, 0): 12 pixels, as (dx, dy) with dy upwards.
RING = [(dx, 2) for dx in (-1, 0, 1)] + [(dx, -2) for dx in (-1, 0, 1)] + \
       [(dx, dy) for dx in (-2, 2) for dy in (-1, 0, 1)]


class Shot:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6":
            raise SystemExit(f"{path}: not a binary PPM")
        self.width, self.height, maxval = (int(v) for v in fields[1:])
        raw = data[pos + 1:]
        if maxval > 255:  # 16-bit samples, big-endian
            raw = bytes(raw[i] for i in range(0, len(raw), 2))
        self.pixels = raw
        self.path = path

    def client(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def plot(self, column, row):
        return self.client(PLOT_LEFT + column, PLOT_TOP + PLOT_H - 1 - row)

    def band(self, xs, ys):
        return [self.client(x, y) for y in ys for x in xs]


def dark(rgb):
    return max(rgb) < 100


def check_size(shot, problems):
    if (shot.width, shot.height) != CLIENT_SIZE:
        problems.append(f"capture is {shot.width} x {shot.height}, expected {CLIENT_SIZE[0]} x {CLIENT_SIZE[1]}")
        return False
    return True


def under_button(c, r):
    return PLOT_LEFT + c in BUTTON_X and PLOT_TOP + PLOT_H - 1 - r in BUTTON_Y


def plot_pixels(shot):
    return [(c, r, shot.plot(c, r)) for r in range(PLOT_H) for c in range(PLOT_W) if not under_button(c, r)]


def check_colours(pixels, allowed, problems):
    stray = {rgb for _, _, rgb in pixels if rgb not in allowed}
    if stray:
        problems.append(f"plot has colours outside its palette: {sorted(stray)[:5]}")


def check_background_exact(shot, problems):
    for (c, r), want, what in BACKGROUND_PIXELS:
        got = shot.plot(c, r)
        if got != want:
            problems.append(f"{what}: plot pixel ({c}, {r}) is {got}, expected {want}")


def check_background_mostly(shot, problems):
    """The trace and the markers cross the background, so most, not all, of each line must show; the
    centre row is left out, as a run of zeros puts the trace right on it."""
    lines = [
        ("+1 line", [(c, 320) for c in range(599)], CYAN),
        ("-1 line", [(c, 80) for c in range(599) if c not in (100, 499)], CYAN),
        ("left red line", [(100, r) for r in range(80, 319)], RED),
        ("right red line", [(499, r) for r in range(80, 319)], RED),
        ("grid column 50", [(50, r) for r in range(1, 399) if r not in (80, 200, 320)], DARK_GREEN),
        ("top frame", [(c, 399) for c in range(600)], GREEN),
        ("bottom frame", [(c, 0) for c in range(600)], GREEN),
    ]
    for what, spots, want in lines:
        hits = sum(shot.plot(c, r) == want for c, r in spots)
        if hits < 0.75 * len(spots):
            problems.append(f"{what}: only {hits} of {len(spots)} pixels are {want}")


def check_digit_rows(shot, problems, present):
    for what, xs, ys in DIGIT_ROWS:
        ink = sum(dark(p) for p in shot.band(xs, CLEAR_ROWS[what] if not present else ys))
        if present and ink < 40:
            problems.append(f"{what}: {ink} dark pixels in x {xs.start}..{xs.stop - 1}, "
                            f"y {ys.start}..{ys.stop - 1}; the digits are missing")
        if not present and ink:
            problems.append(f"{what}: {ink} dark pixels before any run")


def expected_levels(run):
    sampled, tail = RUNS[run]
    levels = [{"0": 0, "1": 1, "-": -1}[s] for s in sampled.split()]
    return levels + [tail]


def ring_white(shot, c, r):
    return all(shot.plot(c + dx, r + dy) == WHITE for dx, dy in RING)


def check_markers(shot, run, pixels, problems):
    whites = sum(rgb == WHITE for _, _, rgb in pixels)
    if whites != 41 * len(RING):
        problems.append(f"plot has {whites} white pixels, expected {41 * len(RING)} (41 rings)")
    for k, level in enumerate(expected_levels(run)):
        c = 100 + 10 * k
        centre = 200 + 120 * level
        # A value a hair below its level lands one row lower.
        found = [r for r in (centre, centre - 1) if ring_white(shot, c, r)]
        if not found:
            problems.append(f"run {run}, sample {k}: no white ring at column {c}, row {centre} "
                            f"(client x {PLOT_LEFT + c}, y {PLOT_TOP + PLOT_H - 1 - centre})")
        elif shot.plot(c, found[0]) != YELLOW:
            problems.append(f"run {run}, sample {k}: the trace does not pass through the ring at "
                            f"({c}, {found[0]}); its centre is {shot.plot(c, found[0])}")
        for other in {-1, 0, 1} - {level}:
            row = 200 + 120 * other
            if any(shot.plot(c + dx, r + dy) == WHITE for r in (row, row - 1) for dx, dy in RING):
                problems.append(f"run {run}, sample {k}: a ring on level {other}, expected {level}")


def check_trace(pixels, problems):
    columns = {c for c, _, rgb in pixels if rgb == YELLOW}
    if len(columns) < 400:
        problems.append(f"yellow trace shows in only {len(columns)} of 600 columns")


def cmd_blank(path):
    shot, problems = Shot(path), []
    if check_size(shot, problems):
        pixels = plot_pixels(shot)
        check_colours(pixels, BACKGROUND_COLOURS, problems)
        check_background_exact(shot, problems)
        check_digit_rows(shot, problems, present=False)
    return problems


def cmd_run(run, path, previous=None):
    shot, problems = Shot(path), []
    if check_size(shot, problems):
        pixels = plot_pixels(shot)
        check_colours(pixels, PLOT_COLOURS, problems)
        check_background_mostly(shot, problems)
        check_trace(pixels, problems)
        check_markers(shot, run, pixels, problems)
        check_digit_rows(shot, problems, present=True)
        if previous:
            before = Shot(previous)
            for what, xs, ys in DIGIT_ROWS:
                if before.band(xs, ys) == shot.band(xs, ys):
                    problems.append(f"{what} is the same as in {previous}")
    return problems


def cmd_changed(before_path, after_path):
    before, after, problems = Shot(before_path), Shot(after_path), []
    if check_size(before, problems) and check_size(after, problems):
        if plot_pixels(before) == plot_pixels(after):
            problems.append("the plot area did not change")
    return problems


def main(argv):
    if len(argv) >= 2 and argv[0] == "blank":
        problems = cmd_blank(argv[1])
    elif len(argv) >= 3 and argv[0] == "run" and int(argv[1]) in RUNS:
        problems = cmd_run(int(argv[1]), argv[2], argv[3] if len(argv) > 3 else None)
    elif len(argv) == 3 and argv[0] == "changed":
        problems = cmd_changed(argv[1], argv[2])
    else:
        sys.exit(__doc__)
    for p in problems[:40]:
        print(f"  {p}", file=sys.stderr)
    if len(problems) > 40:
        print(f"  ... and {len(problems) - 40} more", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
