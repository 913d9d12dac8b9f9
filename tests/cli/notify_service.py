#!/usr/bin/env python3
"""almiko-cli notify against a real notification service: a private session bus started here
(dbus-daemon), with python3-dbusmock's notification_daemon template on it, which records every
call. The program runs at a fake time (libfaketime) on small day files.
Usage: notify_service.py ALMIKO_CLI"""
import glob
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

import dbus

cli = sys.argv[1]
NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
DEADLINE = 60  # seconds: the longest any state may take to come about on a loaded machine

FULL = {  # Thursday 24.12.2026
    "ALMIKO.MUI": " 24.12.0000  Joulukinkku uuniin & <b>kynttil\u00e4t</b>\r\n"
                  " 00.00.VVV4  Kuntosali\r\n 00.00.KK24  Vuokra\r\n 25.12.0000  Ei t\u00e4n\u00e4\u00e4n\r\n"
                  " 20.12>TO    Joulun torstai\r\n PAAS-02     Ei jouluna\r\n",
    # The almanac's birthday first in the file, as the shipped sample has it: the user's own goes
    # first in the notification, and each shows its age.
    "ALMIKO.SYN": " 24.12.1818  James Prescott Joule, englantilainen fyysikko.\r\n"
                  " 24.12.1950  Matti Meik\u00e4l\u00e4inen\r\n 24.12.0000  Ei vuotta\r\n",
    "ALMIKO.NIM": " 24.12.0000  Aatami, Eeva\r\n",
    "ALMIKO.HIS": " 24.12.1914  Joulurauha\r\n",  # history and the word of the day are no reminders
    "ALMIKO.SAN": " 24.12.0000  Sana\r\n",
}
EMPTY = {
    "ALMIKO.MUI": " 25.12.0000  Joulup\u00e4iv\u00e4\r\n 00.00.VVV5  Perjantai\r\n",
    "ALMIKO.HIS": " 24.12.1914  Joulurauha\r\n",
}
# The holidays and flag days after the user's own reminders, by date and by rule (Midsummer Day
# 2027 is 26.6.); a day with a holiday alone is worth a notification too.
HOLIDAYS = {
    "ALMIKO.JUH": " 20.06>LA    Juhannusp\u00e4iv\u00e4. Liputusp\u00e4iv\u00e4.\r\n"
                  " 06.12.0000  Itsen\u00e4isyysp\u00e4iv\u00e4\r\n",
    "ALMIKO.MUI": " 26.06.0000  Sauna\r\n",
    "ALMIKO.NIM": " 26.06.0000  Jaakko\r\n",
}
HOLIDAY_BODIES = {
    "2027-06-26": "MUISTA:\n26.06. Sauna\n\nJUHLA- JA LIPUTUSP\u00c4IV\u00c4T:\n"
                  "26.06. Juhannusp\u00e4iv\u00e4. Liputusp\u00e4iv\u00e4.\n\n"
                  "NIMIP\u00c4IV\u00c4\u00c4NS\u00c4 VIETT\u00c4\u00c4:\n26.06. Jaakko",
    "2026-12-06": "JUHLA- JA LIPUTUSP\u00c4IV\u00c4T:\n06.12. Itsen\u00e4isyysp\u00e4iv\u00e4",
}
SUMMARY = "T\u00e4n\u00e4\u00e4n on Torstai 24.12.2026"
BODY = ("MUISTA:\n24.12. Joulukinkku uuniin & <b>kynttil\u00e4t</b>\n Kuntosali\n Vuokra\n"
        "24.12. Joulun torstai\n\n"
        "SYNTYM\u00c4P\u00c4IV\u00c4T:\n24.12.1950 Matti Meik\u00e4l\u00e4inen 76 v.\n"
        "24.12. Ei vuotta\n"
        "24.12.1818 James Prescott Joule, englantilainen fyysikko. 208 v.\n\n"
        "NIMIP\u00c4IV\u00c4\u00c4NS\u00c4 VIETT\u00c4\u00c4:\n24.12. Aatami, Eeva")
ESCAPED = BODY.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
NO_SERVICE = ("Ty\u00f6p\u00f6yd\u00e4n ilmoituspalveluun ei saatu yhteytt\u00e4, joten muistutusta "
              "ei voitu n\u00e4ytt\u00e4\u00e4.\n")

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append("%s:\n  got      %r\n  expected %r" % (what, got, expected))


def wait_for(what, condition):
    end = time.monotonic() + DEADLINE
    while not condition():
        if time.monotonic() > end:
            raise SystemExit("FAIL: gave up waiting for " + what)
        time.sleep(0.01)


def faketime_library():
    for pattern in ("/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    raise SystemExit("FAIL: libfaketime.so.1 not found (package faketime)")


def write_folder(top, name, files):
    folder = os.path.join(top, name)
    os.mkdir(folder)
    for file, text in files.items():
        with open(os.path.join(folder, file), "wb") as f:
            f.write(text.encode("cp1252"))
    return folder


with tempfile.TemporaryDirectory() as top:
    full = write_folder(top, "full", FULL)
    empty = write_folder(top, "empty", EMPTY)
    holidays = write_folder(top, "holidays", HOLIDAYS)
    bus_daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  stdout=subprocess.PIPE, text=True)
    mock = None
    try:
        address = bus_daemon.stdout.readline().strip()  # printed once the bus listens
        bus = dbus.bus.BusConnection(address)
        state = os.path.join(top, "state")
        stamp = os.path.join(state, "almiko", "notified")
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, LD_PRELOAD=faketime_library(),
                   FAKETIME="@2026-12-24 08:00:00", NO_FAKE_STAT="1",
                   FAKETIME_DONT_FAKE_MONOTONIC="1", XDG_STATE_HOME=state)
        # The sanitizer build's runtime would refuse to start behind the preloaded libfaketime.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                     "verify_asan_link_order=0"]))
        env.pop("DISPLAY", None)

        def start_mock(capabilities=None):
            args = [sys.executable, "-m", "dbusmock", "--template", "notification_daemon"]
            if capabilities is not None:
                args += ["-p", json.dumps({"capabilities": capabilities})]
            process = subprocess.Popen(args, env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address),
                                       stdout=subprocess.DEVNULL)
            wait_for("the mock service", lambda: process.poll() is None and bus.name_has_owner(NAME))
            return process, dbus.Interface(bus.get_object(NAME, PATH), "org.freedesktop.DBus.Mock")

        def stop_mock(process):
            process.terminate()
            process.wait()
            wait_for("the service to leave the bus", lambda: not bus.name_has_owner(NAME))

        def notify(folder, *options, day="2026-12-24"):
            run = subprocess.run([cli, "-d", folder, "notify", *options],
                                 env=dict(env, FAKETIME="@%s 08:00:00" % day), capture_output=True)
            return run.returncode, run.stdout.decode(), run.stderr.decode()

        def read_stamp():
            try:
                with open(stamp) as f:
                    return f.read()
            except FileNotFoundError:
                return None

        def notify_calls(log):
            return [call for call in log.GetCalls() if call[1] == "Notify"]

        # A server that reads markup: the entry's "&" and "<" come escaped.
        mock, log = start_mock()
        check("full day", notify(full), (0, "", ""))
        calls = notify_calls(log)
        check("notifications posted", len(calls), 1)
        if calls:
            app, replaces, icon, summary, body = [str(a) if i != 1 else int(a)
                                                  for i, a in enumerate(calls[0][2][:5])]
            check("application", app, "Almiko")
            check("replaces", replaces, 0)
            check("icon", icon, "almiko")
            check("summary", summary, SUMMARY)
            check("body", body, ESCAPED)

        # Nothing to remind: the service is not even asked.
        log.ClearCalls()
        check("empty day", notify(empty), (0, "", ""))
        check("calls on an empty day", [str(call[1]) for call in log.GetCalls()], [])
        # --once: at most once a day, by the stamp the last notification left; plain notify
        # always posts. An empty day posts nothing and leaves no stamp.
        check("stamp of a plain notify", read_stamp(), "2026-12-24\n")
        for what, options, day, posted, stamped in [
                ("once on the day already posted", ["--once"], "2026-12-24", 0, "2026-12-24\n"),
                ("plain again", [], "2026-12-24", 1, "2026-12-24\n"),
                ("once the next day", ["--once"], "2026-12-25", 1, "2026-12-25\n"),
                ("once again that day", ["--once"], "2026-12-25", 0, "2026-12-25\n"),
                ("once a day later", ["--once"], "2026-12-26", 0, "2026-12-25\n"),  # empty day
                ("once the day after", ["--once"], "2027-12-24", 1, "2027-12-24\n")]:
            log.ClearCalls()
            check(what, notify(full, *options, day=day), (0, "", ""))
            check(what + ": posted", len(notify_calls(log)), posted)
            check(what + ": stamp", read_stamp(), stamped)

        # A service that has the name but never answers: the whole command gives up with its
        # message in well under 10 s, instead of three D-Bus time-outs of 25 s each.
        os.kill(mock.pid, signal.SIGSTOP)
        try:
            started = time.monotonic()
            check("silent service", notify(full, "--once", day="2028-12-24"), (1, "", NO_SERVICE))
            took = time.monotonic() - started
            if took >= 10:
                failures.append("a silent service held notify for %.1f s" % took)
        finally:
            os.kill(mock.pid, signal.SIGCONT)
        # Nothing was posted, so the next --once still posts.
        check("stamp after a silent service", read_stamp(), "2027-12-24\n")
        stop_mock(mock)

        # A server without markup gets the text as it stands.
        mock, log = start_mock("body icon-static")
        check("full day, plain server", notify(full), (0, "", ""))
        calls = notify_calls(log)
        check("notifications posted, plain server", len(calls), 1)
        if calls:
            check("plain body", str(calls[0][2][4]), BODY)
        for day, body in HOLIDAY_BODIES.items():
            log.ClearCalls()
            check("holidays on " + day, notify(holidays, day=day), (0, "", ""))
            calls = notify_calls(log)
            check("holiday notifications on " + day, len(calls), 1)
            if calls:
                check("holiday body on " + day, str(calls[0][2][4]), body)
        stop_mock(mock)
        mock = None

        # A bus with no notification service on it.
        check("no service", notify(full), (1, "", NO_SERVICE))
        # No bus at all.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(top, "no-bus")
        check("no bus", notify(full), (1, "", NO_SERVICE))
    finally:
        if mock is not None:
            mock.terminate()
            mock.wait()
        bus_daemon.terminate()
        bus_daemon.wait()

if failures:
    print("FAIL\n" + "\n".join(failures))
    sys.exit(1)
print("ok: notify against dbusmock's notification service")
