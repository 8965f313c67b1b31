"""Runs the built TavoInstaller under Xvfb, drives it over AT-SPI like an assistive tool and checks the install.
Then, given a stand-in for pkexec and run as root, it has the real program fail to get administrator rights in
every way and reads what its failed screen says.

usage: smoke_test.py <TavoInstaller.app> <work folder> [<fake pkexec>]   (inside scripts/with-xvfb and
dbus-run-session)
"""
import os
import shutil
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

app_bundle, work = sys.argv[1], sys.argv[2]
fake_pkexec = sys.argv[3] if len(sys.argv) > 3 else None
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
dest = os.path.join(work, "Apps")
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1", HOME=work,
           XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"),
           XDG_CACHE_HOME=os.path.join(work, "cache"), LC_ALL="C.UTF-8")
# Its own session, so the accessibility bus it starts ends with it.
bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], start_new_session=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
installer_program = os.path.join(app_bundle, "Contents/MacOS/TavoInstaller")
installer = subprocess.Popen([installer_program, "--dest", dest], env=env)


def stop_bus():
    try:
        os.killpg(bus.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def fail(message):
    installer.kill()
    stop_bus()
    sys.exit("smoke: " + message)


def find_apps():
    return [a.name for a in pyatspi.Registry.getDesktop(0) if a is not None]


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "TavoInstaller":
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def wait_for(predicate, what, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            app = find_app()
            for node in walk(app) if app is not None else ():
                if predicate(node):
                    return node
        except GLib.GError:
            pass  # a screen changed while its tree was read: read it again
        if installer.poll() is not None:
            fail("installer ended early with %d while waiting for %s" % (installer.returncode, what))
        time.sleep(0.3)
    fail("no %s (applications: %r)" % (what, find_apps()))


def press_to_end(button):
    """Presses a button that ends the program: its answer may not come back before the program has ended."""
    try:
        button.queryAction().doAction(0)
    except GLib.GError:
        pass


def named(role, name):
    return lambda n: n.getRoleName() == role and n.name == name


# The window is a frame named by its title, as screen readers announce windows.
wait_for(named("frame", "安装 Velmora Tavo"), "frame titled 安装 Velmora Tavo")
wait_for(named("label", "将安装到 " + dest), "destination line")
button = wait_for(named("push button", "一键安装"), "install button")
button.queryAction().doAction(0)
wait_for(named("label", "安装完成"), "done screen", seconds=60)
wait_for(named("label", "Velmora Tavo 已安装到 " + dest), "location line")
program = os.path.join(dest, "Velmora Tavo.app/Contents/MacOS/TavoUploader")
if not os.access(program, os.X_OK):
    fail("nothing installed at " + program)
if not os.path.exists(os.path.join(dest, "Velmora Tavo.app/Contents/Resources/bin/tavo-encoder")):
    fail("the encoder is missing from the installed bundle")
entries = os.listdir(os.path.join(work, "data/applications"))
if len(entries) != 1:
    fail("menu entries: %r" % entries)
press_to_end(wait_for(named("push button", "完成"), "finish button"))
try:
    code = installer.wait(timeout=10)
except subprocess.TimeoutExpired:
    fail("the finish button did not end the installer")
if code != 0:
    fail("installer exit code %d" % code)
print("smoke: installed and finished over AT-SPI")

if fake_pkexec is None or os.geteuid() != 0:
    stop_bus()
    print("smoke: no stand-in for pkexec, or not root: the administrator failures are not tried")
    sys.exit(0)

# A destination only root may write. The program runs as root without the right to pass over file
# modes, as a user would, in a mount namespace of its own where /usr/bin/pkexec is what the case says.
locked = os.path.join(work, "Locked")
os.makedirs(locked)
os.chmod(locked, 0o555)
not_a_program = os.path.join(work, "pkexec-not-a-program")
shutil.copy(fake_pkexec, not_a_program)
os.chmod(not_a_program, 0o644)
no_interpreter = os.path.join(work, "pkexec-gone")
with open(no_interpreter, "w") as f:
    f.write("#!/nonexistent/interpreter\n")
os.chmod(no_interpreter, 0o755)
rights = "没能取得管理员权限："
elsewhere = "，或用 --dest 装到自己可以写入的文件夹"
no_start = rights + "无法启动管理员授权程序 pkexec。请先安装 pkexec" + elsewhere + "\n"
cases = [
    ("dismissed", fake_pkexec, "cancel", "已取消：没有授权管理员权限"),
    ("not authorised", fake_pkexec, "refuse",
     rights + "这个账号不能以管理员身份安装。请用管理员账号登录后重试" + elsewhere +
     "\n（Error executing command as another user: Not authorized）"),
    ("no authority", fake_pkexec, "noagent",
     rights + "系统没有弹出授权窗口，可能没有运行授权服务。请在图形桌面里重新打开安装器，"
     "或在终端里运行它并在那里输入密码；也可以用 --dest 装到自己可以写入的文件夹"
     "\n（Error getting authority: Error initializing authority: Could not connect: No such file or directory）"),
    ("not a program", not_a_program, "", no_start + "（/usr/bin/pkexec：没有权限）"),
    ("gone", no_interpreter, "", no_start + "（/usr/bin/pkexec：文件不存在）"),
]
for name, helper, mode, message in cases:
    installer = subprocess.Popen(
        ["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c",
         'mount --bind "$0" /usr/bin/pkexec && exec setpriv --bounding-set -dac_override,-dac_read_search '
         '--inh-caps -all -- "$@"', helper, installer_program, "--dest", locked, "--auto"],
        env=dict(env, TAVO_FAKE_PKEXEC=mode))
    wait_for(named("label", "安装没有成功"), "failed screen (%s)" % name, seconds=60)
    wait_for(named("label", message), "message %r (%s)" % (message, name))
    if os.listdir(locked):
        fail("%s: the locked destination holds %r" % (name, os.listdir(locked)))
    press_to_end(wait_for(named("push button", "退出"), "quit button"))
    try:
        code = installer.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fail("%s: the quit button did not end the installer" % name)
    if code != 0:
        fail("%s: installer exit code %d" % (name, code))
    print("smoke: %s: told in Chinese" % name)
stop_bus()
