"""Runs the built TavoInstaller under Xvfb, drives it over AT-SPI like an assistive tool and checks the install.

usage: smoke_test.py <TavoInstaller.app> <work folder>   (inside scripts/with-xvfb and dbus-run-session)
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
installer = subprocess.Popen([os.path.join(app_bundle, "Contents/MacOS/TavoInstaller"), "--dest", dest], env=env)


def stop_bus():
    try:
        os.killpg(bus.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass


def fail(message):
    installer.kill()
    stop_bus()
    sys.exit("smoke: " + message)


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
    fail("no " + what)


def named(role, name):
    return lambda n: n.getRoleName() == role and n.name == name


# Without a window manager the top-level widget has no frame role; its name is the window title.
wait_for(lambda n: n.name == "安装 Velmora Tavo", "window titled 安装 Velmora Tavo")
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
wait_for(named("push button", "完成"), "finish button").queryAction().doAction(0)
try:
    code = installer.wait(timeout=10)
except subprocess.TimeoutExpired:
    fail("the finish button did not end the installer")
stop_bus()
if code != 0:
    sys.exit("smoke: installer exit code %d" % code)
print("smoke: installed and finished over AT-SPI")
