# Logs in to a running TavoUploader through AT-SPI: types the address, user name and password into
# the fields named by their prompts, presses "登录" and waits for the logged-in screen's "退出登录".
import sys
import time

import pyatspi

API, USER, PASSWORD = sys.argv[1:4]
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


def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "TavoUploader":
            return a
    return None


def wait_for(role, name):
    while time.monotonic() < DEADLINE:
        hit = find(app(), role, name)
        if hit is not None:
            return hit
        time.sleep(0.3)
    sys.exit("没有找到 %s「%s」" % (role, name))


def type_into(role, name, text):
    field = wait_for(role, name)
    field.queryEditableText().setTextContents(text)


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
