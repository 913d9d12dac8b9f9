#!/usr/bin/env python3
"""almiko-cli ics read by programs that are not ours: python3-icalendar and python3-vobject parse
the export, and khal imports it into a calendar folder (twice: the second import must update, not
duplicate) and lists days of it; the open export of two different years imports as one set of
repeating events.  Usage: ics_readers.py ALMIKO_CLI"""
import glob
import os
import subprocess
import sys
import tempfile
from datetime import date, datetime, timedelta

from dateutil.easter import easter

import icalendar
import vobject

cli = sys.argv[1]
LONG = "Pitkä merkintä, jonka ääkköset osuvat taitettujen rivien rajoille: " + "äö" * 40

FILES = {
    "ALMIKO.NIM": " 24.12.0000  Aatami, Eeva\r\n 29.02.0000  Karkauspäivä\r\n",
    "ALMIKO.SYN": " 24.12.1943  Tarja Halonen\r\n",
    "ALMIKO.MUI": " 00.00.VVV1  Viikkopalaveri; klo 9\r\n 00.00.KK 5  Vuokra\r\n",
    "ALMIKO.SAN": " 05.04.0000  " + LONG + "\r\n",
}

EXPECTED = [
    (date(2027, 12, 24), None, "Aatami, Eeva", "Nimipäivät"),
    (date(2027, 12, 24), None, "Tarja Halonen (1943)", "Syntymäpäivät"),
    (date(2027, 1, 4), ("WEEKLY", "MO", None), "Viikkopalaveri; klo 9", "Muista"),
    (date(2027, 1, 5), ("MONTHLY", None, 5), "Vuokra", "Muista"),
    (date(2027, 4, 5), None, LONG, "Päivän sana"),
]


def faketime_env(when):
    """libfaketime preloaded by hand: the faketime wrapper names a semaphore after its own
    process id and refuses to start when a killed wrapper of the same id left one behind."""
    found = (glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
             + glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    if not found:
        fail("libfaketime.so.1 not found (package faketime)")
    env = dict(os.environ, LD_PRELOAD=found[0], FAKETIME=when, NO_FAKE_STAT="1")
    # The sanitizer build's runtime would refuse to start behind the preloaded libfaketime.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    return env


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, **kw)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


with tempfile.TemporaryDirectory() as top:
    folder = os.path.join(top, "paivat")
    os.mkdir(folder)
    for name, text in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode("cp1252"))
    exported = run([cli, "-d", folder, "ics", "2027"]).stdout
    ics = os.path.join(top, "almiko.ics")
    with open(ics, "wb") as f:
        f.write(exported)

    # python3-icalendar
    calendar = icalendar.Calendar.from_ical(exported)
    events = []
    uids = set()
    for event in calendar.walk("VEVENT"):
        start = event.decoded("DTSTART")
        end = event.decoded("DTEND")
        if (end - start).days != 1:
            fail("not one whole day: %s" % event)
        rule = None
        if "RRULE" in event:
            r = event["RRULE"]
            rule = (r["FREQ"][0], r.get("BYDAY", [None])[0], r.get("BYMONTHDAY", [None])[0])
            if r["UNTIL"][0] != date(2027, 12, 31):
                fail("recurrence past the year: %s" % r.to_ical())
        events.append((start, rule, str(event["SUMMARY"]), event["CATEGORIES"].cats[0]))
        uids.add(str(event["UID"]))
    if events != EXPECTED:
        fail("icalendar read\n%s\nexpected\n%s" % ("\n".join(map(repr, events)),
                                                    "\n".join(map(repr, EXPECTED))))
    if len(uids) != len(events):
        fail("UIDs not unique: %s" % uids)

    # python3-vobject
    read = []
    for event in vobject.readOne(exported.decode("utf-8")).vevent_list:
        start = event.dtstart.value
        if event.dtend.value - start != timedelta(days=1):
            fail("vobject: not one whole day: %s" % event)
        rule = None
        if hasattr(event, "rrule"):
            parts = dict(p.split("=") for p in event.rrule.value.split(";"))
            rule = (parts["FREQ"], parts.get("BYDAY"),
                    int(parts["BYMONTHDAY"]) if "BYMONTHDAY" in parts else None)
        read.append((start, rule, event.summary.value, event.categories.value[0]))
    if read != EXPECTED:
        fail("vobject read\n%s\nexpected\n%s" % ("\n".join(map(repr, read)),
                                                  "\n".join(map(repr, EXPECTED))))

    # The first and the last year the export takes: every date in its year, a day long.
    for year in (1583, 2999):
        text = run([cli, "-d", folder, "ics", str(year)]).stdout.decode("utf-8")
        for event in vobject.readOne(text).vevent_list:
            start = event.dtstart.value
            if start.year != year or event.dtend.value - start != timedelta(days=1):
                fail("vobject: %s in the export of %d" % (event, year))

    # khal, headless, in a folder of its own
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(top, "data"),
               XDG_CONFIG_HOME=os.path.join(top, "config"), XDG_CACHE_HOME=os.path.join(top, "cache"),
               TZ="Europe/Helsinki", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    vdir = os.path.join(top, "calendar")
    os.mkdir(vdir)
    config = os.path.join(top, "khal.conf")
    with open(config, "w") as f:
        f.write("[calendars]\n[[almiko]]\npath = %s\ntype = calendar\n"
                "[locale]\ntimeformat = %%H:%%M\ndateformat = %%Y-%%m-%%d\n"
                "longdateformat = %%Y-%%m-%%d\ndatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                "longdatetimeformat = %%Y-%%m-%%d %%H:%%M\n"
                "[default]\ndefault_calendar = almiko\n" % vdir)
    khal = ["khal", "-c", config]
    for _ in range(2):
        run(khal + ["import", "--batch", "-a", "almiko", ics], env=env)
        if len(os.listdir(vdir)) != len(EXPECTED):
            fail("khal holds %d events after import, not %d" % (len(os.listdir(vdir)), len(EXPECTED)))

    def listed(day):
        out = run(khal + ["list", "--format", "{title} [{categories}]", day, "1d"], env=env).stdout
        return out.decode("utf-8").splitlines()[1:]  # the first line is the day's heading

    cases = {
        "2027-12-24": ["Aatami, Eeva [Nimipäivät]", "Tarja Halonen (1943) [Syntymäpäivät]"],
        "2027-03-01": ["Viikkopalaveri; klo 9 [Muista]"],
        # a Monday and the 5th
        "2027-04-05": ["Vuokra [Muista]", "Viikkopalaveri; klo 9 [Muista]", LONG + " [Päivän sana]"],
    }
    for day, expected in cases.items():
        got = listed(day)
        if sorted(got) != sorted(expected):
            fail("khal list %s:\n%s\nexpected\n%s" % (day, "\n".join(got), "\n".join(expected)))
    if listed("2028-01-03"):
        fail("a weekly event goes on past its year")

    # The open export, made in two different years and imported into one calendar: the second
    # import updates the first one's events, and the yearly ones go on.
    def new_calendar(name):
        """A fresh calendar folder, made khal's calendar."""
        path = os.path.join(top, name)
        os.mkdir(path)
        with open(config, "w") as f:
            f.write("[calendars]\n[[almiko]]\npath = %s\ntype = calendar\n"
                    "[locale]\ndateformat = %%Y-%%m-%%d\nlongdateformat = %%Y-%%m-%%d\n"
                    "[default]\ndefault_calendar = almiko\n" % path)
        return path

    vdir = new_calendar("open")
    for year in ("2027", "2028"):
        made = run([cli, "-d", folder, "ics"], env=faketime_env("@%s-06-01 12:00:00" % year)).stdout
        with open(ics, "wb") as f:
            f.write(made)
        run(khal + ["import", "--batch", "-a", "almiko", ics], env=env)
        # 29.02. too, from the first leap year on
        if len(os.listdir(vdir)) != len(EXPECTED) + 1:
            fail("khal holds %d events after the open import of %s" % (len(os.listdir(vdir)), year))
    got = listed("2034-12-24")
    if sorted(got) != ["Aatami, Eeva [Nimipäivät]", "Tarja Halonen (1943) [Syntymäpäivät]"]:
        fail("khal list 2034-12-24 of the open export:\n%s" % "\n".join(got))
    if listed("2032-02-29") != ["Karkauspäivä [Nimipäivät]"] or listed("2031-03-01"):
        fail("khal: 29.02. of the open export not in leap years alone")

    # Rules for days that move: the open export from 2027, read back by each reader as the days
    # Python's own calendar gives for the rules.
    rules = os.path.join(top, "rules")
    os.mkdir(rules)
    with open(os.path.join(rules, "ALMIKO.MUI"), "wb") as f:
        f.write((" PAAS-02     Pitkäperjantai\r\n 08.05>SU    Äitienpäivä\r\n"
                 " 31.10>LA    Pyhäinpäivä\r\n 31.08<LA    Suomen luonnon päivä\r\n"
                 " 25.02>LA    Helmikuun lopun lauantai\r\n").encode("cp1252"))
    made = run([cli, "-d", rules, "ics"], env=faketime_env("@2027-01-05 12:00:00")).stdout

    def weekday_from(year, month, day, weekday, step):
        at = date(year, month, day)
        while at.weekday() != weekday:
            at += timedelta(days=step)
        return at

    years = range(2027, 2048)
    wanted = {
        "Pitkäperjantai": {easter(y) - timedelta(days=2) for y in years},
        "Äitienpäivä": {weekday_from(y, 5, 8, 6, 1) for y in years},
        "Pyhäinpäivä": {weekday_from(y, 10, 31, 5, 1) for y in years},
        "Suomen luonnon päivä": {weekday_from(y, 8, 31, 5, -1) for y in years},
        "Helmikuun lopun lauantai": {weekday_from(y, 2, 25, 5, 1) for y in years},
    }
    found = {}
    for event in vobject.readOne(made.decode("utf-8")).vevent_list:
        days = {d.date() if hasattr(d, "date") else d
                for d in event.getrruleset().between(datetime(2027, 1, 1), datetime(2047, 12, 31),
                                                     inc=True)}
        found.setdefault(event.summary.value, set()).update(days)
    if found != wanted:
        fail("vobject: the rules' days\n%s\nexpected\n%s" % (sorted(found.items()),
                                                              sorted(wanted.items())))
    summaries = []
    for event in icalendar.Calendar.from_ical(made).walk("VEVENT"):
        summaries.append(str(event["SUMMARY"]))
        if str(event["SUMMARY"]) == "Äitienpäivä":
            r = event["RRULE"]
            if (r["FREQ"], r["BYMONTH"], r["BYDAY"], r["BYMONTHDAY"]) != (
                    ["YEARLY"], [5], ["SU"], [8, 9, 10, 11, 12, 13, 14]):
                fail("icalendar: Mother's Day as %s" % r.to_ical())
        if str(event["SUMMARY"]) == "Pitkäperjantai":
            listed_dates = [d.dt for r in event["RDATE"] for d in r.dts]
            if len(listed_dates) != len(years) or date(2047, 4, 12) not in listed_dates:
                fail("icalendar: Good Friday's dates %s" % listed_dates)
    # All Saints' Day in October and in November: one event for each month.
    if sorted(summaries).count("Pyhäinpäivä") != 2 or len(summaries) != 6:
        fail("icalendar: events %s" % summaries)

    new_calendar("rule-calendar")
    with open(ics, "wb") as f:
        f.write(made)
    run(khal + ["import", "--batch", "-a", "almiko", ics], env=env)
    for day, title in (("2027-03-26", "Pitkäperjantai"), ("2046-03-23", "Pitkäperjantai"),
                       ("2027-05-09", "Äitienpäivä"), ("2027-11-06", "Pyhäinpäivä"),
                       ("2037-10-31", "Pyhäinpäivä"), ("2027-08-28", "Suomen luonnon päivä"),
                       ("2028-02-26", "Helmikuun lopun lauantai"),
                       ("2029-03-03", "Helmikuun lopun lauantai")):
        if listed(day) != [title + " [Muista]"]:
            fail("khal list %s of the rules: %s" % (day, listed(day)))
    if listed("2027-10-30") or listed("2028-03-04"):
        fail("khal: a rule on a day it does not fall on")

print("ok: icalendar, vobject and khal read %d events and the rules" % len(EXPECTED))
