# Logs in to a running TavoUploader through AT-SPI: types the address, user name and password into
# the fields named by their prompts, presses "登录" and waits for the logged-in screen's "退出登录".
# With --second: a second TavoUploader, started while the first runs, names the program in its box as its
# window does, and its OK button ends it.
import sys
import time

import pyatspi

DEADLINE = time.monotonic() + 60
SECOND_TEXT = "Velmora Tavo 已经在运行，请使用已经打开的窗口"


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


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "TavoUploader":
            return a
    return None


def wait_for(role, name, everywhere=False):
    while time.monotonic() < DEADLINE:
        desktop = pyatspi.Registry.getDesktop(0)
        roots = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)] if everywhere else [app()]
        for root in roots:
            hit = find(root, role, name)
            if hit is not None:
                return hit
        time.sleep(0.3)
    sys.exit("没有找到 %s「%s」" % (role, name))


def turned_away():
    label = wait_for("label", SECOND_TEXT, everywhere=True)
    box = label.parent
    while box is not None and box.getRoleName() not in ("dialog", "alert"):
        box = box.parent
    if box is None or box.name != "Velmora Tavo":
        sys.exit("提示框不在标题为 Velmora Tavo 的对话框里")
    button = find(box, "push button", "确定") or find(box, "push button", "OK")
    if button is None:
        sys.exit("提示框没有确定按钮")
    button.queryAction().doAction(0)
    print("the second instance named the program")


def type_into(role, name, text):
    field = wait_for(role, name)
    field.queryEditableText().setTextContents(text)


if sys.argv[1] == "--second":
    turned_away()
    sys.exit(0)
API, USER, PASSWORD = sys.argv[1:4]
type_into("text", "服务器地址", API)
type_into("text", "用户名", USER)
type_into("password text", "密码", PASSWORD)
button = wait_for("push button", "登录")
button.queryAction().doAction(0)
wait_for("push button", "退出登录")
# A screen reader announces the window as a window.
roles = [app().getChildAtIndex(i).getRoleName() for i in range(app().childCount)]
if roles != ["frame"]:
    sys.exit("窗口的角色是 %s，不是 frame" % roles)
print("logged in through AT-SPI")
