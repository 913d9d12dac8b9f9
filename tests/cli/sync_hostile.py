#!/usr/bin/env python3
"""almiko-cli sync against a server that answers as each fault needs: a small CalDAV calendar in
memory on 127.0.0.1 that records every request, whose answers a case can replace (hrefs that
lead elsewhere, weak ETags, an entity bomb, a redirected write, a server that sends two bytes a
second). Usage: sync_hostile.py ALMIKO_CLI"""
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
from xml.sax.saxutils import escape

cli = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


class Calendar:
    """The calendar /cal/: objects by name, each (etag, data); what a case replaces."""

    def __init__(self):
        self.objects = {}
        self.requests = []  # (method, path, headers)
        self.listing = None  # a function giving the REPORT answer's bytes, when replaced
        self.put = None  # (status, headers) answering every PUT, when replaced
        self.slow = False  # PROPFIND and REPORT answered two bytes a second
        self.serial = 0
        self.lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0)))

    def record(self):
        calendar = self.server.calendar
        with calendar.lock:
            calendar.requests.append((self.command, self.path, dict(self.headers)))
        return calendar

    def trickle(self):
        """An answer that never ends, two bytes a second, until the client goes."""
        self.send_response(207)
        self.send_header("Content-Length", "100000")
        self.end_headers()
        try:
            while True:
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.5)
        except OSError:
            return

    def do_PROPFIND(self):
        calendar = self.record()
        self.body()
        if calendar.slow:
            return self.trickle()
        self.answer(207, b"""<?xml version="1.0"?><d:multistatus xmlns:d="DAV:"
 xmlns:c="urn:ietf:params:xml:ns:caldav"><d:response><d:href>/cal/</d:href><d:propstat><d:prop>
<d:resourcetype><d:collection/><c:calendar/></d:resourcetype><d:displayname>Testi</d:displayname>
<c:supported-calendar-component-set><c:comp name="VEVENT"/></c:supported-calendar-component-set>
</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>""")

    def do_REPORT(self):
        calendar = self.record()
        self.body()
        if calendar.slow:
            return self.trickle()
        with calendar.lock:
            if calendar.listing is not None:
                text = calendar.listing(calendar)
            else:
                text = listing((f"/cal/{name}", etag, data)
                               for name, (etag, data) in calendar.objects.items())
        self.answer(207, text)

    def matches(self, calendar, name):
        there = calendar.objects.get(name)
        wanted = self.headers.get("If-Match")
        if self.headers.get("If-None-Match") == "*":
            return there is None
        if wanted is None or wanted == "*":
            return wanted is None or there is not None
        # Strong comparison, as If-Match has it: a weak ETag never matches.
        return there is not None and not there[0].startswith("W/") and there[0] == wanted

    def do_PUT(self):
        calendar = self.record()
        data = self.body().decode()
        if calendar.put is not None:
            return self.answer(*calendar.put)
        name = self.path[len("/cal/"):]
        with calendar.lock:
            if not self.path.startswith("/cal/") or "/" in name or not name:
                return self.answer(409)
            if not self.matches(calendar, name):
                return self.answer(412)
            calendar.serial += 1
            calendar.objects[name] = (f'"{calendar.serial}"', data)
        self.answer(201)

    def do_DELETE(self):
        calendar = self.record()
        name = self.path[len("/cal/"):]
        with calendar.lock:
            if name not in calendar.objects:
                return self.answer(404)
            if not self.matches(calendar, name):
                return self.answer(412)
            del calendar.objects[name]
        self.answer(204)


def listing(resources):
    text = ('<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" '
            'xmlns:c="urn:ietf:params:xml:ns:caldav">')
    for href, etag, data in resources:
        text += (f"<d:response><d:href>{escape(href)}</d:href><d:propstat><d:prop>"
                 f"<d:getetag>{escape(etag)}</d:getetag><c:calendar-data>{escape(data)}"
                 "</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
                 "</d:propstat></d:response>")
    return (text + "</d:multistatus>").encode()


def serve(calendar):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.calendar = calendar
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


calendar = Calendar()
server = serve(calendar)
port = server.server_address[1]
elsewhere = Calendar()
other = serve(elsewhere)

with tempfile.TemporaryDirectory() as top:
    folder = os.path.join(top, "paivat")
    os.mkdir(folder)
    config = os.path.join(top, "config")
    os.mkdir(config)
    environment = dict(os.environ, XDG_CONFIG_HOME=config, HOME=top)
    with open(os.path.join(top, "password"), "w") as f:
        f.write("salainen\n")

    def settings(url=f"http://127.0.0.1:{port}/cal/", timeout=None):
        with open(os.path.join(config, "almiko.ini"), "w") as f:
            # The password command's ~/ is the home folder, as in a shell.
            f.write(f"[Kalenteri]\nOsoite={url}\nKayttaja=me\n"
                    "Salasanakomento=cat ~/password\n" + (f"Aikaraja={timeout}\n" if timeout else ""))

    def day_file(*lines):
        with open(os.path.join(folder, "ALMIKO.MUI"), "wb") as f:
            f.write("".join(f" {line}\r\n" for line in lines).encode("cp1252"))

    def sync(*extra):
        calendar.requests.clear()
        try:
            return subprocess.run([cli, "-d", folder, "sync", *extra], capture_output=True,
                                  text=True, env=environment, timeout=60)
        except subprocess.TimeoutExpired:
            return subprocess.CompletedProcess([], -1, "", "(hung for 60 s)")

    def writes():
        return [(method, path, headers) for method, path, headers in calendar.requests
                if method in ("PUT", "DELETE")]

    def by_summary(summary):
        for name, (etag, data) in calendar.objects.items():
            if f"SUMMARY:{summary}\r\n" in data:
                return name
        return None

    settings()
    day_file("24.12.0000  Joulu", "01.05.0000  Vappu", "06.01.0000  Loppiainen")
    result = sync()
    check(result.returncode == 0 and "3 lisätty" in result.stdout and len(calendar.objects) == 3,
          "first sync: %r %r" % (result.stdout, result.stderr))
    first = dict(calendar.objects)

    # The configured URL written otherwise than the server's hrefs: the events are still its own.
    for spelling in (f"HTTP://127.1:{port}/%63al/./", f"http://LOCALHOST:{port}/x/../cal",
                     f"http://127.0.0.1:{port}/c%61l/"):
        settings(spelling)
        result = sync()
        check(result.returncode == 0 and "ajan tasalla" in result.stdout and not writes(),
              "%s: %r %r %s" % (spelling, result.stdout, result.stderr, writes()))
    settings()

    # Hrefs that a server could read as the collection itself or another collection's resource:
    # Vappu and Loppiainen are listed only under such hrefs, and their entries are gone.
    vappu, loppiainen = by_summary("Vappu"), by_summary("Loppiainen")
    joulu = by_summary("Joulu")
    hostile = ["/cal/#r", "/cal/%2e%2e/other/e.ics", "/cal/..%2fother%2fe.ics",
               "/cal/%2E%2E%2Fother%2Fe.ics", "/cal/?x=../..", "/cal/e.ics?x=../..", "/cal/",
               "/cal/%2e", f"http://127.0.0.1:{other.server_address[1]}/cal/{vappu}"]
    calendar.listing = lambda c: listing(
        [(f"/cal/{joulu}", *c.objects[joulu])] +
        [(href, *c.objects[vappu if i % 2 else loppiainen]) for i, href in enumerate(hostile)])
    day_file("24.12.0000  Joulu")
    result = sync()
    check(result.returncode == 0 and not writes() and not elsewhere.requests,
          "hostile hrefs were written to: %s %s %r" % (writes(), elsewhere.requests,
                                                        result.stderr))
    calendar.listing = None

    # A weak ETag is never sent back; an ETag with a tab in it still lists its event, which goes.
    calendar.objects[vappu] = ('W/"heikko"', calendar.objects[vappu][1])
    calendar.objects[loppiainen] = ('"sarkain\there"', calendar.objects[loppiainen][1])
    result = sync()
    sent = [headers.get("If-Match") for method, path, headers in writes()]
    check(result.returncode == 0 and "2 poistettu" in result.stdout and
          sorted(calendar.objects) == [joulu],
          "weak and odd ETags: %r %r %s" % (result.stdout, result.stderr, sent))
    check(not any(tag and tag.startswith("W/") for tag in sent), "a weak ETag was sent: %s" % sent)

    # A redirected write is a failure, and it is not followed.
    day_file("24.12.0000  Joulu", "21.06.0000  Juhannus")
    calendar.put = (307, b"", [("Location",
                                f"http://127.0.0.1:{other.server_address[1]}/cal/x.ics")])
    result = sync()
    check(result.returncode == 1 and "lisätty" not in result.stdout and
          "307" in result.stderr and not elsewhere.requests,
          "redirected PUT: %r %r %s" % (result.stdout, result.stderr, elsewhere.requests))
    # A refusal that stays is not worth running again for; the server's own trouble is.
    for status, again in ((403, False), (307, False), (503, True), (412, True)):
        calendar.put = (status, b"", [])
        result = sync()
        check(result.returncode == 1 and ("aja sync uudelleen" in result.stderr) == again,
              "PUT %d: %r" % (status, result.stderr))
    calendar.put = None

    # An answer with an entity used many times over is refused at once, unread.
    entity = "x" * 100000
    bomb = ('<?xml version="1.0"?><!DOCTYPE d:multistatus [<!ENTITY a "' + entity + '">]>'
            '<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">'
            '<d:response><d:href>/cal/b.ics</d:href><d:propstat><d:prop><d:getetag>"b"'
            '</d:getetag><c:calendar-data>BEGIN:VCALENDAR\r\nX:' + "&a;" * 20000 +
            '</c:calendar-data></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>'
            '</d:response></d:multistatus>').encode()
    calendar.listing = lambda c: bomb
    result = sync()
    check(result.returncode == 1 and "ei kelpaa" in result.stderr and "DTD" in result.stderr and
          not writes(), "entity bomb: %r %r" % (result.stdout, result.stderr))
    calendar.listing = None

    # A server that sends two bytes a second never stops by the low-speed limit: the request's
    # own deadline ends it.
    calendar.slow = True
    settings(timeout="2")
    result = sync()
    check(result.returncode == 1 and "ei vastannut ajoissa" in result.stderr,
          "a server sending two bytes a second: %r" % result.stderr)
    calendar.slow = False
    settings()

    # No server at all: the failure in Finnish, without libcurl's English.
    settings("http://127.0.0.1:1/cal/")
    result = sync()
    check(result.returncode == 1 and "yhteyttä" in result.stderr and
          not re.search(r"[Cc]ouldn|[Ff]ailed|[Cc]onnection", result.stderr),
          "no server: %r" % result.stderr)

server.shutdown()
other.shutdown()
if failures:
    sys.exit(1)
print("sync against hostile answers: all checks passed")
