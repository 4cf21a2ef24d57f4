# pictures: every image of the program, drawn from primitives at 16 or 32 pixels.
from pixels import BLACK, WHITE, Canvas, FONT_3X5, FONT_5X7, FONT_BIG_QUESTION

FOLDER = (240, 200, 40)
FOLDER_LIGHT = (255, 236, 140)
FOLDER_DARK = (150, 110, 0)
PAGE = WHITE
PAGE_EDGE = (96, 96, 96)
FOLD = (200, 200, 200)
GREY = (192, 192, 192)
GREY_DARK = (128, 128, 128)
GREY_DEEP = (64, 64, 64)
GREEN = (0, 220, 0)
RED = (230, 0, 0)
BLUE = (0, 0, 200)
NAVY = (0, 0, 128)
SCREEN_OFF = (0, 64, 64)
SCREEN_ON = (0, 200, 255)
TEXT = (0, 0, 160)


def folder(size, opened=False):
    c = Canvas(size, size)
    k = size // 16
    top = 3 * k
    c.box(0, top + 1 * k, 6 * k, top + 2 * k, FOLDER_DARK, FOLDER)          # the tab
    c.box(0, top + 2 * k, 14 * k, 13 * k, FOLDER_DARK, FOLDER)               # the body
    c.line(1, top + 3 * k, 14 * k - 1, top + 3 * k, FOLDER_LIGHT)
    if opened:
        flap = [(3 * k, top + 5 * k), (16 * k - 1, top + 5 * k), (13 * k, 13 * k + 1), (0, 13 * k + 1)]
        c.polygon(flap, FOLDER_LIGHT)
        c.line(3 * k, top + 5 * k, 16 * k - 1, top + 5 * k, FOLDER_DARK)
        c.line(16 * k - 1, top + 5 * k, 13 * k, 13 * k, FOLDER_DARK)
        c.line(3 * k, top + 5 * k, 0, 13 * k, FOLDER_DARK)
        c.line(0, 13 * k, 13 * k, 13 * k, FOLDER_DARK)
    return c


def drive(size, lamp):
    c = Canvas(size, size)
    k = size // 16
    c.box(0, 5 * k, 15 * k, 11 * k, GREY_DEEP, GREY)
    c.line(1, 5 * k + 1, 15 * k - 1, 5 * k + 1, WHITE)
    c.line(1, 11 * k - 1, 15 * k - 1, 11 * k - 1, GREY_DARK)
    c.fill(2 * k, 7 * k + k // 2, 8 * k, 8 * k + k // 2, GREY_DARK)           # the slot
    c.fill(11 * k, 7 * k, 13 * k, 9 * k - 1, lamp)
    c.frame(11 * k - 1, 7 * k - 1, 13 * k, 9 * k, GREY_DEEP)
    return c


def computer(size, lit):
    c = Canvas(size, size)
    k = size // 16
    c.box(1 * k, 1 * k, 14 * k, 10 * k, GREY_DEEP, GREY)                      # monitor
    c.fill(3 * k, 3 * k, 12 * k, 8 * k, SCREEN_ON if lit else SCREEN_OFF)
    if lit:
        c.line(4 * k, 4 * k, 8 * k, 4 * k, WHITE)
        c.line(4 * k, 6 * k, 10 * k, 6 * k, WHITE)
    c.fill(6 * k, 11 * k, 9 * k, 11 * k + k - 1, GREY_DARK)                   # stand
    c.box(2 * k, 12 * k, 13 * k, 14 * k, GREY_DEEP, GREY)                     # desk unit
    c.fill(10 * k, 13 * k, 11 * k, 13 * k, GREEN)
    return c


def page(size):
    """A sheet with a folded corner, the common ground of the file pictures."""
    c = Canvas(size, size)
    k = size // 16
    left, right, top, bottom = 2 * k, 13 * k, 0, 15 * k
    fold = 4 * k
    c.fill(left, top, right, bottom, PAGE)
    c.polygon([(right - fold + 1, top), (right + 1, top + fold), (right + 1, top), ], None)
    for y in range(top, top + fold):
        for x in range(right - fold + 1 + (y - top), right + 1):
            c.put(x, y, None)
    c.line(left, top, right - fold, top, PAGE_EDGE)
    c.line(left, top, left, bottom, PAGE_EDGE)
    c.line(left, bottom, right, bottom, PAGE_EDGE)
    c.line(right, top + fold, right, bottom, PAGE_EDGE)
    c.line(right - fold, top, right, top + fold, PAGE_EDGE)
    c.fill(right - fold, top + 1, right - fold, top + fold, FOLD)
    c.line(right - fold, top + fold, right - 1, top + fold, PAGE_EDGE)
    return c


def regular_file(size):
    c = page(size)
    if size == 16:
        c.text(FONT_3X5, "10", 5, 3, TEXT)
        c.text(FONT_3X5, "01", 5, 9, TEXT)
    else:
        c.text(FONT_5X7, "10", 8, 8, TEXT)
        c.text(FONT_5X7, "01", 8, 18, TEXT)
    return c


def link(size):
    c = page(size)
    k = size // 16
    # A quarter circle rising to the right, ending in an arrow head.
    cx, cy, r = 9 * k, 13 * k, 6 * k
    c.ring(cx, cy, r, 1.6 * k, BLUE, keep=lambda x, y: x < cx and y < cy)
    tip_x, tip_y = cx + 2 * k, cy - r + 0.8 * k
    c.polygon([(cx - k, cy - r - 2 * k), (tip_x, tip_y), (cx - k, cy - r + 3.5 * k)], BLUE)
    return c


def lettered(size, small_letter, large_lines):
    c = page(size)
    if size == 16:
        c.text(FONT_5X7, small_letter, 5, 6, TEXT)
    else:
        y = 10 if len(large_lines) == 2 else 13
        for line in large_lines:
            w = Canvas.text_width(FONT_3X5, line)
            c.text(FONT_3X5, line, 5 + (21 - w) // 2, y, TEXT)
            y += 7
    return c


def unknown(size):
    c = page(size)
    if size == 16:
        c.text(FONT_5X7, "?", 5, 6, RED)
    else:
        for gy, row in enumerate(FONT_BIG_QUESTION):
            for gx, cell in enumerate(row):
                if cell == "#":
                    c.fill(7 + 2 * gx, 7 + 2 * gy, 8 + 2 * gx, 8 + 2 * gy, RED)
    return c


def list_images(size):
    """The list pictures, in item-kind order."""
    return [
        regular_file(size),
        folder(size),
        link(size),
        lettered(size, "C", ["char", "dev"]),
        lettered(size, "B", ["block", "dev"]),
        unknown(size),
        lettered(size, "F", ["FIFO"]),
        lettered(size, "S", ["Sock"]),
        drive(size, GREEN),
    ]


def tree_images():
    return [folder(16), folder(16, opened=True), drive(16, GREEN), drive(16, RED),
            computer(16, lit=False), computer(16, lit=True)]


# Toolbar buttons: 16 x 15, on a transparent ground.
def _button():
    return Canvas(16, 15)


def up_one_level():
    c = _button()
    c.blit(folder(16), 0, -1)
    c.polygon([(9, 2), (14, 7), (11, 7), (11, 11), (7, 11), (7, 7), (4, 7)], BLACK)
    c.polygon([(9, 3), (13, 7), (10, 7), (10, 10), (8, 10), (8, 7), (5, 7)], GREEN)
    return c


def properties():
    c = _button()
    c.box(0, 0, 11, 13, PAGE_EDGE, PAGE)
    c.fill(1, 1, 10, 2, NAVY)
    for y in (5, 7, 9):
        c.line(2, y, 8, y, GREY_DARK)
    c.line(8, 10, 10, 12, RED)
    c.line(10, 12, 14, 5, RED)
    c.line(9, 10, 11, 12, RED)
    c.line(11, 12, 15, 5, RED)
    return c


def large_icons():
    c = _button()
    for x, y in ((1, 1), (9, 1), (1, 8), (9, 8)):
        c.box(x, y, x + 5, y + 5, NAVY, SCREEN_ON)
    return c


def small_icons():
    c = _button()
    for x in (1, 9):
        for y in (2, 7, 12):
            c.box(x, y - 1, x + 2, y + 1, NAVY, SCREEN_ON)
            c.line(x + 4, y, x + 6, y, BLACK)
    return c


def list_view():
    c = _button()
    for x in (1, 9):
        for y in (2, 5, 8, 11):
            c.fill(x, y, x + 1, y + 1, NAVY)
            c.line(x + 3, y + 1, x + 5, y + 1, BLACK)
    return c


def details():
    c = _button()
    c.fill(1, 1, 14, 2, GREY_DARK)
    for y in (4, 7, 10, 13):
        c.fill(1, y - 1, 2, y, NAVY)
        c.line(4, y, 7, y, BLACK)
        c.line(9, y, 14, y, BLACK)
    return c


def about():
    c = _button()
    c.disc(7.5, 7.5, 7, NAVY)
    c.disc(7.5, 7.5, 6, (64, 128, 255))
    c.text(FONT_5X7, "?", 5, 4, WHITE)
    return c


def _arrow(pointing_left):
    """A green arrow with a dark edge, as the shell's Back and Forward."""
    c = _button()
    def flip(points):
        return [(15 - x, y) for x, y in points] if not pointing_left else points
    c.polygon(flip([(0, 7.5), (7, 0.5), (7, 4), (15, 4), (15, 11), (7, 11), (7, 14.5)]), BLACK)
    c.polygon(flip([(1.5, 7.5), (6, 3), (6, 5), (14, 5), (14, 10), (6, 10), (6, 12)]), GREEN)
    return c


def history_images():
    return [_arrow(True), _arrow(False)]


def toolbar_images():
    return [up_one_level(), properties(), large_icons(), small_icons(), list_view(), details(), about()]


def splitter_cursor():
    """A vertical double bar with an arrow to each side; hot spot (15, 12)."""
    c = Canvas(32, 32)
    white, ink = WHITE, BLACK
    # Outline first (white), then the black shape over it, so it shows on any ground.
    def shape(colour, grow):
        c.fill(14 - grow, 3 - grow, 17 + grow, 21 + grow, colour)
        c.polygon([(13 + grow, 12 - 4 - grow * 1.5), (13 + grow, 12 + 5 + grow * 1.5), (7 - grow * 1.5, 12.5)], colour)
        c.polygon([(19 - grow, 12 - 4 - grow * 1.5), (19 - grow, 12 + 5 + grow * 1.5), (25 + grow * 1.5, 12.5)], colour)
        c.fill(7 - grow, 12 - grow, 13, 12 + grow, colour)
        c.fill(19, 12 - grow, 25 + grow, 12 + grow, colour)
    shape(white, 1)
    shape(ink, 0)
    c.fill(15, 4, 16, 20, white)      # the gap between the two bars
    return c


def app_icon(size):
    """A drive with a folder standing on it: the program opens folders on disks."""
    c = Canvas(size, size)
    k = size // 16
    d = drive(size, GREEN)
    c.blit(d, 0, 4 * k)
    f = folder(size)
    small = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            src = f.get(x * 16 // 11 if x * 16 // 11 < size else size - 1,
                        y * 16 // 11 if y * 16 // 11 < size else size - 1)
            if x < size * 11 // 16 and y < size * 11 // 16:
                small.put(x, y, src)
    c.blit(small, 2 * k, 0)
    return c


def copy_frames(count=26, width=272, height=60):
    """Pages flying from an open folder on the left to a folder on the right."""
    ground = (255, 255, 255)
    frames = []
    for i in range(count):
        c = Canvas(width, height, ground)
        left = folder(32, opened=True)
        right = folder(32)
        c.blit(left, 8, 22)
        c.blit(right, width - 44, 22)
        for j in range(2):
            t = ((i + j * count / 2) % count) / count
            x = 30 + t * (width - 90)
            y = 28 - 26 * 4 * t * (1 - t)
            sheet = page(16)
            c.blit(sheet, int(x), int(y))
        frames.append(c)
    return frames
