# A second TavoUploader, started while the first runs: its box names the program as its window does, and
# its OK button ends it.
import sys
import time

import pyatspi

TEXT = "Velmora Tavo 已经在运行，请使用已经打开的窗口"
DEADLINE = time.monotonic() + 60


def find(root, role, name):
    if root is None:
        return None
    try:
        if root.getRoleName() == role and root.name == name:
            return root
        for i in range(root.childCount):
            hit = find(root.getChildAtIndex(i), role, name)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def wait_for(role, name):
    while time.monotonic() < DEADLINE:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            hit = find(desktop.getChildAtIndex(i), role, name)
            if hit is not None:
                return hit
        time.sleep(0.3)
    sys.exit("没有找到 %s「%s」" % (role, name))


label = wait_for("label", TEXT)
dialog = label.parent
while dialog is not None and dialog.getRoleName() not in ("dialog", "alert"):
    dialog = dialog.parent
if dialog is None or dialog.name != "Velmora Tavo":
    sys.exit("提示框不在标题为 Velmora Tavo 的对话框里")
button = find(dialog, "push button", "确定") or find(dialog, "push button", "OK")
if button is None:
    sys.exit("提示框没有确定按钮")
button.queryAction().doAction(0)
print("the second instance named the program")
