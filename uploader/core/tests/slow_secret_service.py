#!/usr/bin/python3
"""A Secret Service on the session bus that answers the way a locked desktop keyring does:
creating an item and unlocking one go through a prompt that completes only after DELAY seconds,
as when a person takes their time with the keyring's password dialog.

    slow_secret_service.py DELAY READY_FILE

Plain sessions only; items live in memory. READY_FILE is written once the bus name is owned.
The extra interface org.tavo.test.SecretControl lets a test lock every item (LockAll) and read
what is stored (Secrets: the attribute "user" -> secret text).
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

BUS_NAME = "org.freedesktop.secrets"
ROOT = "/org/freedesktop/secrets"
SERVICE = "org.freedesktop.Secret.Service"
COLLECTION = "org.freedesktop.Secret.Collection"
ITEM = "org.freedesktop.Secret.Item"
PROMPT = "org.freedesktop.Secret.Prompt"
SESSION = "org.freedesktop.Secret.Session"
PROPS = "org.freedesktop.DBus.Properties"
CONTROL = "org.tavo.test.SecretControl"


class NotSupported(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.DBus.Error.NotSupported"


class NoSuchObject(dbus.DBusException):
    _dbus_error_name = "org.freedesktop.Secret.Error.NoSuchObject"


class WithProperties(dbus.service.Object):
    interface = ""

    def props(self):
        return {}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.props()[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.props() if interface in ("", self.interface) else {}

    @dbus.service.method(PROPS, in_signature="ssv")
    def Set(self, interface, name, value):
        pass


class Session(dbus.service.Object):
    @dbus.service.method(SESSION)
    def Close(self):
        self.remove_from_connection()


class Prompt(dbus.service.Object):
    """Completes `action` DELAY seconds after the client asks for the prompt."""

    def __init__(self, bus, path, delay, action):
        super().__init__(bus, path)
        self.delay = delay
        self.action = action

    @dbus.service.method(PROMPT, in_signature="s")
    def Prompt(self, window_id):
        def complete():
            result = self.action()
            self.Completed(False, result)
            return False

        GLib.timeout_add(int(self.delay * 1000), complete)

    @dbus.service.method(PROMPT)
    def Dismiss(self):
        self.Completed(True, dbus.String("", variant_level=1))

    @dbus.service.signal(PROMPT, signature="bv")
    def Completed(self, dismissed, result):
        pass


class Item(WithProperties):
    interface = ITEM

    def __init__(self, service, path, label, attributes, secret, content_type):
        super().__init__(service.bus, path)
        self.service = service
        self.path = path
        self.label = label
        self.attributes = dict(attributes)
        self.secret = bytes(secret)
        self.content_type = content_type
        self.locked = False

    def props(self):
        return {
            "Label": dbus.String(self.label),
            "Attributes": dbus.Dictionary(self.attributes, signature="ss"),
            "Locked": dbus.Boolean(self.locked),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    def encoded(self, session):
        return (dbus.ObjectPath(session), dbus.ByteArray(b""), dbus.ByteArray(self.secret),
                dbus.String(self.content_type))

    @dbus.service.method(ITEM, out_signature="o")
    def Delete(self):
        self.service.forget(self)
        return dbus.ObjectPath("/")

    @dbus.service.method(ITEM, in_signature="o", out_signature="(oayays)")
    def GetSecret(self, session):
        return self.encoded(session)

    @dbus.service.method(ITEM, in_signature="(oayays)")
    def SetSecret(self, secret):
        self.secret = bytes(secret[2])


class Collection(WithProperties):
    interface = COLLECTION
    SUPPORTS_MULTIPLE_OBJECT_PATHS = True

    def __init__(self, service, paths):
        self.service = service
        super().__init__()
        for p in paths:
            self.add_to_connection(service.bus, p)

    def props(self):
        return {
            "Items": dbus.Array([i.path for i in self.service.items], signature="o"),
            "Label": dbus.String("login"),
            "Locked": dbus.Boolean(False),
            "Created": dbus.UInt64(0),
            "Modified": dbus.UInt64(0),
        }

    @dbus.service.method(COLLECTION, in_signature="a{sv}(oayays)b", out_signature="oo")
    def CreateItem(self, properties, secret, replace):
        label = str(properties.get(ITEM + ".Label", ""))
        attributes = {str(k): str(v) for k, v in properties.get(ITEM + ".Attributes", {}).items()}
        value, content_type = bytes(secret[2]), str(secret[3])

        def create():
            return dbus.ObjectPath(self.service.store(label, attributes, value, content_type, replace),
                                   variant_level=1)

        return dbus.ObjectPath("/"), self.service.prompt(create)

    @dbus.service.method(COLLECTION, in_signature="a{ss}", out_signature="ao")
    def SearchItems(self, attributes):
        unlocked, locked = self.service.search(attributes)
        return dbus.Array(unlocked + locked, signature="o")

    @dbus.service.method(COLLECTION, out_signature="o")
    def Delete(self):
        return dbus.ObjectPath("/")


class Service(WithProperties):
    interface = SERVICE

    def __init__(self, bus, delay):
        self.bus = bus
        super().__init__(bus, ROOT)
        self.delay = delay
        self.items = []
        self.serial = 0
        self.collection = Collection(self, [ROOT + "/collection/login", ROOT + "/aliases/default"])

    def next_path(self, kind):
        self.serial += 1
        return "%s/%s/%d" % (ROOT, kind, self.serial)

    def props(self):
        return {"Collections": dbus.Array([ROOT + "/collection/login"], signature="o")}

    def prompt(self, action):
        path = self.next_path("prompt")
        Prompt(self.bus, path, self.delay, action)
        return dbus.ObjectPath(path)

    def store(self, label, attributes, value, content_type, replace):
        if replace:
            for old in [i for i in self.items if i.attributes == attributes]:
                self.forget(old)
        item = Item(self, ROOT + "/collection/login/%d" % (self.serial + 1), label, attributes, value, content_type)
        self.serial += 1
        self.items.append(item)
        return item.path

    def forget(self, item):
        if item in self.items:
            self.items.remove(item)
            item.remove_from_connection()

    def search(self, attributes):
        found = [i for i in self.items if all(i.attributes.get(str(k)) == str(v) for k, v in attributes.items())]
        return ([dbus.ObjectPath(i.path) for i in found if not i.locked],
                [dbus.ObjectPath(i.path) for i in found if i.locked])

    def by_path(self, path):
        for i in self.items:
            if i.path == str(path):
                return i
        return None

    @dbus.service.method(SERVICE, in_signature="sv", out_signature="vo")
    def OpenSession(self, algorithm, value):
        if algorithm != "plain":
            raise NotSupported("only plain sessions")
        path = self.next_path("session")
        Session(self.bus, path)
        return dbus.String("", variant_level=1), dbus.ObjectPath(path)

    @dbus.service.method(SERVICE, in_signature="a{ss}", out_signature="aoao")
    def SearchItems(self, attributes):
        unlocked, locked = self.search(attributes)
        return dbus.Array(unlocked, signature="o"), dbus.Array(locked, signature="o")

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Unlock(self, objects):
        targets = [self.by_path(p) for p in objects]
        if not any(t is not None and t.locked for t in targets):
            return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

        def unlock():
            for t in targets:
                if t is not None:
                    t.locked = False
            return dbus.Array([dbus.ObjectPath(p) for p in objects], signature="o", variant_level=1)

        return dbus.Array([], signature="o"), self.prompt(unlock)

    @dbus.service.method(SERVICE, in_signature="ao", out_signature="aoo")
    def Lock(self, objects):
        return dbus.Array(objects, signature="o"), dbus.ObjectPath("/")

    @dbus.service.method(SERVICE, in_signature="aoo", out_signature="a{o(oayays)}")
    def GetSecrets(self, items, session):
        found = {}
        for p in items:
            item = self.by_path(p)
            if item is not None and not item.locked:
                found[dbus.ObjectPath(p)] = item.encoded(session)
        return dbus.Dictionary(found, signature="o(oayays)")

    @dbus.service.method(SERVICE, in_signature="s", out_signature="o")
    def ReadAlias(self, name):
        return dbus.ObjectPath(ROOT + "/collection/login" if name == "default" else "/")

    @dbus.service.method(SERVICE, in_signature="so")
    def SetAlias(self, name, collection):
        pass

    @dbus.service.method(SERVICE, in_signature="a{sv}s", out_signature="oo")
    def CreateCollection(self, properties, alias):
        return dbus.ObjectPath(ROOT + "/collection/login"), dbus.ObjectPath("/")

    @dbus.service.method(CONTROL)
    def LockAll(self):
        for i in self.items:
            i.locked = True

    @dbus.service.method(CONTROL, out_signature="a{ss}")
    def Secrets(self):
        return dbus.Dictionary({i.attributes.get("user", i.label): i.secret.decode("utf-8", "replace")
                                for i in self.items}, signature="ss")


def main():
    delay, ready = float(sys.argv[1]), sys.argv[2]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Service(bus, delay)
    name = dbus.service.BusName(BUS_NAME, bus, do_not_queue=True)
    with open(ready, "w") as f:
        f.write("ready\n")
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    main()
