# find_control.py APP ROLE NAME: where the control of that role and name stands on the screen, read over AT-SPI
# from the running program APP; prints "x y width height" in screen pixels, or exits 1 after 60 s.
import sys
import time

import pyatspi

APP, ROLE, NAME = sys.argv[1:4]


seen = set()


def find(node, depth=0):
    if node is None or depth > 60:
        return None
    try:
        role, name, count = node.getRoleName(), node.name, node.childCount
    except Exception:
        return None
    if role in (ROLE, "label") and name:
        seen.add(name)
        if name == NAME:
            return node
    for i in range(count):
        try:
            hit = find(node.getChildAtIndex(i), depth + 1)
        except Exception:
            hit = None
        if hit is not None:
            return hit
    return None


deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != APP:
            continue
        hit = find(app)
        if hit is not None:
            box = hit.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            if box.width > 0 and box.height > 0:
                print(box.x, box.y, box.width, box.height)
                sys.exit(0)
    time.sleep(0.3)
sys.exit("%s 「%s」 not found; it shows: %s" % (ROLE, NAME, ", ".join(sorted(seen))))
