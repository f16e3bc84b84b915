#!/usr/bin/python3
"""A desktop notification service of the tests' own, on the session bus it is started in.

notification_server.py RECORD [--refuse] -- COMMAND...

Owns org.freedesktop.Notifications, runs COMMAND once it does, writes each Notify call
to RECORD as one line of JSON (app, summary, body, urgency, ...), and exits with
COMMAND's exit code. With --refuse each call is answered with an error instead.
"""
import json
import os
import subprocess
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus, record, refuse):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.record = record
        self.refuse = refuse
        self.count = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        urgency = hints.get("urgency")
        with open(self.record, "a", encoding="utf-8") as out:
            out.write(json.dumps({"app": str(app), "icon": str(icon), "summary": str(summary),
                                  "body": str(body), "actions": [str(a) for a in actions],
                                  "urgency": None if urgency is None else int(urgency),
                                  "timeout": int(timeout)}, ensure_ascii=False) + "\n")
        if self.refuse:
            raise dbus.exceptions.DBusException("test refused", name=NAME + ".Error.Refused")
        self.count += 1
        return dbus.UInt32(self.count)

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test", "tests", "1", "1.2")


def main():
    args = sys.argv[1:]
    split = args.index("--")
    options, command = args[:split], args[split + 1:]
    record = options[0]
    refuse = "--refuse" in options[1:]
    open(record, "w").close()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    service = Notifications(bus, record, refuse)
    loop = GLib.MainLoop()
    result = {"code": 1}

    def start():
        child = subprocess.Popen(command)

        def ended(pid, status):
            code = os.waitstatus_to_exitcode(status)
            result["code"] = code if code >= 0 else 128 - code
            loop.quit()

        GLib.child_watch_add(GLib.PRIORITY_DEFAULT, child.pid, ended)
        return False

    GLib.idle_add(start)
    loop.run()
    del service
    sys.exit(result["code"])


if __name__ == "__main__":
    main()
