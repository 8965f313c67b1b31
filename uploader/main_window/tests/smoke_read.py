# Reads the main window of the smoke host over AT-SPI: waits for the dropped clip's card and for its
# status to reach "已入库", printing the card's texts; the card must read as an item of the list "任务队列".
# Exit 0 on success.
import os
import sys
import time

import pyatspi


def texts(node, depth=0, out=None, items=None, parent=("", "")):
    if out is None:
        out = []
    if depth > 40:
        return out
    try:
        role = node.getRoleName()
        name = node.name or ""
    except Exception:
        return out
    out.append((role, name))
    if items is not None and role == "list item":
        items.append((name, parent))
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            texts(child, depth + 1, out, items, (role, name))
    return out


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def main():
    deadline = time.time() + float(sys.argv[2])
    seen = []
    host = sys.argv[3]
    while time.time() < deadline:
        if not os.path.exists("/proc/" + host):
            print("the host program ended")
            return 1
        app = find_app(sys.argv[1])
        if app is not None:
            items = []
            seen = texts(app, items=items)
            labels = [n for r, n in seen if r == "label"]
            if any(n.startswith("已入库  ·  ID ") for n in labels):
                print("card texts:", [n for n in labels if n])
                if "clip" not in labels:
                    print("the card's title is missing")
                    return 1
                if ("clip", ("list", "任务队列")) not in items:
                    print("the card is no item of the list 任务队列:", items)
                    return 1
                return 0
            failed = [n for n in labels if n.startswith("转码失败") or n.startswith("失败")]
            if failed:
                print("the job failed:", failed)
                return 1
        time.sleep(0.5)
    print("no finished card in time; last texts:", seen[-40:])
    return 1


sys.exit(main())
