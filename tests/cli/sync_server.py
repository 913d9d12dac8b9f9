#!/usr/bin/env python3
"""almiko-cli sync against a real CalDAV server: Radicale on 127.0.0.1 with its own storage and
an htpasswd user, started and stopped here. What the server holds is read by a client that is
not ours: vdirsyncer mirrors the calendar into a folder and python3-icalendar reads the files.
Radicale's storage hook counts the server's writes, so that "no write" is the server's word.
Usage: sync_server.py ALMIKO_CLI"""
import base64
import http.client
import http.server
import os
import re
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time

import icalendar

cli = sys.argv[1]
USER = "almiko"
PASSWORD = "Salasana 1"
PATH = "/almiko/kalenteri/"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Radicale:
    """One Radicale process on a free port of the loopback address."""

    def __init__(self, top, hook, tls=None):
        self.top = top
        self.scheme = "https" if tls else "http"
        tls_lines = f"ssl = True\ncertificate = {tls[0]}\nkey = {tls[1]}\n" if tls else ""
        for attempt in range(5):
            self.port = free_port()
            config = os.path.join(top, "radicale.conf")
            with open(config, "w") as f:
                f.write(f"""[server]
hosts = 127.0.0.1:{self.port}
{tls_lines}[auth]
type = htpasswd
htpasswd_filename = {top}/users
htpasswd_encryption = bcrypt
[rights]
type = owner_only
[storage]
filesystem_folder = {top}/storage
hook = {hook}
[logging]
level = warning
""")
            self.log = open(os.path.join(top, "radicale.log"), "ab")
            self.process = subprocess.Popen(
                ["/usr/bin/python3", "-m", "radicale", "--config", config],
                stdout=self.log, stderr=self.log)
            if self.wait_until_listening():
                return
            self.stop()  # the port was taken meanwhile: another one
        raise SystemExit("Radicale did not start; see " + os.path.join(top, "radicale.log"))

    def wait_until_listening(self):
        # Waits for the state (a connection accepted, or the process gone), not for a time.
        while self.process.poll() is None:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=5):
                    return True
            except OSError:
                time.sleep(0.05)
        return False

    def url(self):
        return f"{self.scheme}://127.0.0.1:{self.port}{PATH}"

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
        self.process.wait()
        self.log.close()


class Recorder:
    """A server on host:0 that answers every request with one answer and records its headers;
    over TLS when given a certificate and key."""

    def __init__(self, host, status, location=None, tls=None):
        self.requests = []
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def answer(self):
                self.rfile.read(int(self.headers.get("Content-Length", 0)))
                recorder.requests.append((self.command, self.path, dict(self.headers)))
                self.send_response(status)
                if location:
                    self.send_header("Location", location)
                self.send_header("Content-Length", "0")
                self.end_headers()

            do_PROPFIND = do_REPORT = do_PUT = do_DELETE = do_GET = answer

        self.server = http.server.ThreadingHTTPServer((host, 0), Handler)
        self.server.daemon_threads = True
        if tls:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


def request(server, method, path, body=b"", headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
    token = base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
    connection.request(method, path, body, {"Authorization": "Basic " + token, **(headers or {})})
    response = connection.getresponse()
    response.read()
    connection.close()
    return response.status


with tempfile.TemporaryDirectory() as top:
    subprocess.run(["htpasswd", "-B", "-b", "-c", f"{top}/users", USER, PASSWORD], check=True,
                   capture_output=True)
    writes = os.path.join(top, "writes")
    open(writes, "w").close()
    counting = f"echo w >> {writes}"

    folder = os.path.join(top, "paivat")
    os.mkdir(folder)
    config_home = os.path.join(top, "config")
    os.mkdir(config_home)
    with open(os.path.join(top, "password"), "w") as f:
        f.write(PASSWORD + "\nsecond line is not the password\n")
    vdir = os.path.join(top, "vdir")
    os.mkdir(vdir)
    # A proxy in the environment that leads nowhere: the password goes in the clear only to the
    # local machine, never through a proxy to another, so every run must get by without it.
    state_home = os.path.join(top, "state")
    environment = dict(os.environ, XDG_CONFIG_HOME=config_home, XDG_STATE_HOME=state_home,
                       http_proxy=f"http://127.0.0.1:{free_port()}")
    server = Radicale(top, counting)

    def settings(url, password_command=f"cat '{top}/password'", files=None, timeout=None,
                 certificates=None):
        text = f"[Editori]\nEditori=mousepad\n[Kalenteri]\nOsoite={url}\nKayttaja={USER}\n"
        text += f"Salasanakomento={password_command}\n"
        if certificates:
            text += f"Varmenteet={certificates}\n"
        if files:
            text += f"Tiedostot={files}\n"
        if timeout:
            text += f"Aikaraja={timeout}\n"
        with open(os.path.join(config_home, "almiko.ini"), "w") as f:
            f.write(text)

    def day_files(mui, syn=""):
        for name, text in (("ALMIKO.MUI", mui), ("ALMIKO.SYN", syn)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(text.encode("cp1252"))

    def sync(*extra):
        return subprocess.run([cli, "-d", folder, "sync", *extra], capture_output=True,
                              text=True, env=environment, timeout=120)

    def server_writes():
        with open(writes) as f:
            return len(f.read().split())

    def mirror():
        """The calendar as vdirsyncer sees it: {summary: event}."""
        with open(os.path.join(top, "vdirsyncer.conf"), "w") as f:
            f.write(f"""[general]
status_path = "{top}/vdirsyncer-status/"
[pair kalenteri]
a = "kansio"
b = "palvelin"
collections = null
conflict_resolution = "b wins"
[storage kansio]
type = "filesystem"
path = "{vdir}"
fileext = ".ics"
[storage palvelin]
type = "caldav"
url = "{server.url()}"
username = "{USER}"
password = "{PASSWORD}"
""")
        for command in ("discover", "sync"):
            done = subprocess.run(["vdirsyncer", "-c", f"{top}/vdirsyncer.conf", command],
                                  capture_output=True, text=True, stdin=subprocess.DEVNULL)
            if done.returncode != 0:
                raise SystemExit("vdirsyncer %s: %s%s" % (command, done.stdout, done.stderr))
        events = {}
        for name in os.listdir(vdir):
            with open(os.path.join(vdir, name), "rb") as f:
                for event in icalendar.Calendar.from_ical(f.read()).walk("VEVENT"):
                    events[str(event["SUMMARY"])] = event
        return events

    def shown(event):
        start = event.decoded("DTSTART")
        rule = event.get("RRULE")
        rule = rule.to_ical().decode() if rule is not None else ""
        return (start.isoformat(), rule, "X-ALMIKO-ENTRY" in event)

    check(request(server, "MKCALENDAR", PATH) == 201, "the test calendar could not be made")
    before_sync = server_writes()

    # The first sync: every entry of ALMIKO.MUI, none of ALMIKO.SYN by default.
    settings(server.url())
    day_files(" 24.12.0000  Joulu\r\n 00.00.VVV1  Viikkopalaveri\r\n 00.00.KK 5  Vuokra\r\n"
              " 06.12.1917  Itsenäisyyspäivä\r\n",
              " 15.03.1980  Liisa\r\n")
    result = sync("--dry-run")
    check(result.returncode == 0 and result.stdout.count("lisättäisiin: ") == 4,
          "dry run before the first sync: %r %r" % (result.stdout, result.stderr))
    check(server_writes() == before_sync, "the dry run wrote to the server")
    result = sync()
    check(result.returncode == 0 and "4 lisätty" in result.stdout,
          "first sync: %r %r" % (result.stdout, result.stderr))
    check(PASSWORD not in result.stdout + result.stderr, "the password was printed")
    events = mirror()
    year = time.localtime().tm_year
    check(sorted(events) == ["Itsenäisyyspäivä (1917)", "Joulu", "Viikkopalaveri", "Vuokra"],
          "events after the first sync: %s" % sorted(events))
    if "Joulu" in events:
        check(shown(events["Joulu"]) == (f"{year}-12-24", "FREQ=YEARLY", True),
              "the yearly entry: %s" % (shown(events["Joulu"]),))
        check(str(events["Joulu"]["UID"]).endswith("@almiko"), "UID of Almiko's event")
    if "Itsenäisyyspäivä (1917)" in events:
        check(shown(events["Itsenäisyyspäivä (1917)"])[:2] == ("1917-12-06", "FREQ=YEARLY"),
              "an entry with its year repeats from that year")
    if "Viikkopalaveri" in events:
        check(shown(events["Viikkopalaveri"])[1] == "FREQ=WEEKLY;BYDAY=MO", "weekly entry")
    if "Vuokra" in events:
        check(shown(events["Vuokra"])[1] == "FREQ=MONTHLY;BYMONTHDAY=5", "monthly entry")

    # Nothing changed: no write at all.
    after_first = server_writes()
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout,
          "second sync: %r %r" % (result.stdout, result.stderr))
    check(server_writes() == after_first, "a sync with nothing changed wrote to the server")

    # One of Almiko's events edited through the other client: the edit comes into the day file,
    # that line alone, in the file's encoding and line ends; nothing is written to the server.
    def edit_on_server(pattern, replacement):
        for name in os.listdir(vdir):
            path = os.path.join(vdir, name)
            with open(path, "rb") as f:
                text = f.read()
            edited = re.sub(pattern, replacement, text)
            if edited != text:
                with open(path, "wb") as f:
                    f.write(edited)
        mirror()

    def day_file(name="ALMIKO.MUI"):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    edit_on_server(rb"SUMMARY:Joulu(\r?\n)", "SUMMARY:Joulu äidillä\\1".encode())
    check("Joulu äidillä" in mirror(), "the other client's edit did not reach the server")
    before = server_writes()
    result = sync("--dry-run")
    check(result.returncode == 0 and "otettaisiin päivätiedostoon ALMIKO.MUI: Joulu äidillä"
          in result.stdout and day_file().startswith(b" 24.12.0000  Joulu\r\n"),
          "dry run of an edit on the server: %r %r" % (result.stdout, result.stderr))
    result = sync()
    check(result.returncode == 0 and "1 muutosta palvelimelta" in result.stdout and
          server_writes() == before,
          "sync after an edit on the server: %r %r" % (result.stdout, result.stderr))
    check(day_file() == " 24.12.0000  Joulu äidillä\r\n 00.00.VVV1  Viikkopalaveri\r\n"
          " 00.00.KK 5  Vuokra\r\n 06.12.1917  Itsenäisyyspäivä\r\n".encode("cp1252"),
          "the day file after the pull: %r" % day_file())
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout and
          server_writes() == before, "the run after a pull: %r" % result.stdout)

    # The date moved on the phone too, in a UTF-8 day file with LF line ends.
    with open(os.path.join(folder, "ALMIKO.MUI"), "wb") as f:
        f.write(" 24.12.0000  Joulu äidillä\n 00.00.VVV1  Viikkopalaveri\n 00.00.KK 5  Vuokra\n"
                " 06.12.1917  Itsenäisyyspäivä\n".encode())
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout,
          "the same lines in UTF-8: %r %r" % (result.stdout, result.stderr))
    edit_on_server(rb"DTSTART;VALUE=DATE:(\d{4})1206", rb"DTSTART;VALUE=DATE:\g<1>1205")
    edit_on_server(rb"DTEND;VALUE=DATE:(\d{4})1207", rb"DTEND;VALUE=DATE:\g<1>1206")
    before = server_writes()
    result = sync()
    check(result.returncode == 0 and "1 muutosta palvelimelta" in result.stdout and
          server_writes() == before, "a date moved on the server: %r %r" % (result.stdout,
                                                                         result.stderr))
    check(day_file() == " 24.12.0000  Joulu äidillä\n 00.00.VVV1  Viikkopalaveri\n"
          " 00.00.KK 5  Vuokra\n 05.12.1917  Itsenäisyyspäivä\n".encode(),
          "the UTF-8 day file after the pull: %r" % day_file())

    # Both changed: the day file wins and the event is named.
    edit_on_server(rb"SUMMARY:Viikkopalaveri", rb"SUMMARY:Viikkopalaveri puhelimessa")
    with open(os.path.join(folder, "ALMIKO.MUI"), "wb") as f:
        f.write(" 24.12.0000  Joulu äidillä\n 00.00.VVV1  Viikkopalaveri kotona\n"
                " 00.00.KK 5  Vuokra\n 05.12.1917  Itsenäisyyspäivä\n".encode())
    result = sync()
    check(result.returncode == 0 and "0 lisätty, 1 muutettu, 0 poistettu" in result.stdout and
          "päivätiedoston versio jäi: Viikkopalaveri kotona" in result.stdout,
          "both changed: %r %r" % (result.stdout, result.stderr))
    events = mirror()
    check("Viikkopalaveri kotona" in events and "Viikkopalaveri puhelimessa" not in events,
          "events after both changed: %s" % sorted(events))

    # Deleted on the server: put back and named; with --pull-deletes its line goes.
    def delete_on_server(summary):
        for name in os.listdir(vdir):
            with open(os.path.join(vdir, name), "rb") as f:
                if re.search(f"SUMMARY:{summary}\r?\n".encode(), f.read()):
                    os.remove(os.path.join(vdir, name))
        mirror()

    delete_on_server("Vuokra")
    result = sync()
    check(result.returncode == 0 and "1 lisätty, 0 muutettu, 0 poistettu" in result.stdout and
          "poistettu palvelimelta; palautettiin" in result.stdout and "Vuokra" in mirror(),
          "deleted on the server: %r %r" % (result.stdout, result.stderr))
    delete_on_server("Vuokra")
    done = server_writes()
    result = sync("--pull-deletes")
    check(result.returncode == 0 and "1 muutosta palvelimelta" in result.stdout and
          server_writes() == done and b"Vuokra" not in day_file(),
          "deleted on the server, --pull-deletes: %r %r %r" % (result.stdout, result.stderr,
                                                               day_file()))

    # An entry whose text is edited in the day file keeps its event (its UID), and entries that
    # end in blanks or tabs are not put again by the next run.
    uid = str(mirror()["Joulu äidillä"]["UID"])
    with open(os.path.join(folder, "ALMIKO.MUI"), "wb") as f:
        f.write(" 24.12.0000  Joulu mummolla\n 00.00.VVV1  Viikkopalaveri kotona\n"
                " 05.12.1917  Itsenäisyyspäivä\n 01.05.0000  Vappu \t\n"
                " 02.05.0000  Vappu \n 03.05.0000  Tyhjä loppu\t\n".encode())
    result = sync()
    check(result.returncode == 0 and "3 lisätty, 1 muutettu, 0 poistettu" in result.stdout,
          "an entry edited in the day file: %r %r" % (result.stdout, result.stderr))
    events = mirror()
    check("Joulu mummolla" in events and str(events["Joulu mummolla"]["UID"]) == uid,
          "the edited entry's event lost its UID: %s" % sorted(events))
    done = server_writes()
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout and server_writes() == done,
          "entries ending in blanks were put again: %r" % result.stdout)
    with open(os.path.join(folder, "ALMIKO.MUI"), "wb") as f:
        f.write(" 24.12.0000  Joulu\r\n 00.00.VVV1  Viikkopalaveri\r\n"
                " 00.00.KK 5  Vuokra\r\n 06.12.1917  Itsenäisyyspäivä\r\n".encode("cp1252"))
    result = sync()
    check(result.returncode == 0, "back to the first lines: %r" % result.stderr)

    # An event the user adds on the server through the other client stays whatever Almiko does.
    with open(os.path.join(vdir, "oma.ics"), "w") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//user//EN\r\nBEGIN:VEVENT\r\n"
                "UID:oma-tapahtuma@example.org\r\nDTSTAMP:20270101T000000Z\r\n"
                "DTSTART;VALUE=DATE:20270301\r\nSUMMARY:Käyttäjän oma\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n")
    mirror()

    # An edit, a deleted entry and the birthdays added.
    settings(server.url(), files="MUI,SYN")
    day_files(" 24.12.0000  Jouluaatto\r\n 00.00.VVV1  Viikkopalaveri\r\n"
              " 06.12.1917  Itsenäisyyspäivä\r\n",
              " 15.03.1980  Liisa\r\n")
    result = sync()
    check(result.returncode == 0 and "1 lisätty, 1 muutettu, 1 poistettu" in result.stdout,
          "sync after an edit: %r %r" % (result.stdout, result.stderr))
    events = mirror()
    check(sorted(events) == ["Itsenäisyyspäivä (1917)", "Jouluaatto", "Käyttäjän oma",
                             "Liisa (1980)", "Viikkopalaveri"],
          "events after the edit: %s" % sorted(events))

    # A wrong password: a clear error, and the server as it was.
    settled = server_writes()
    with open(os.path.join(top, "wrong"), "w") as f:
        f.write("väärä\n")
    day_files(" 24.12.0000  Joulu taas\r\n")
    settings(server.url(), password_command=f"cat {top}/wrong", files="MUI,SYN")
    result = sync()
    check(result.returncode == 1 and "401" in result.stderr and
          result.stderr.count("\n") == 1, "wrong password: %r" % result.stderr)
    check(server_writes() == settled, "a refused sync wrote to the server")
    # A password command that fails, and a URL that would send the password in the clear.
    settings(server.url(), password_command="false")
    result = sync()
    check(result.returncode == 1 and "salasanakomento" in result.stderr, "failing command")
    settings("http://example.org/kalenteri/")
    result = sync()
    check(result.returncode == 2 and "https://" in result.stderr, "plain http refused")
    # No calendar there, no server there.
    settings(server.url().replace("kalenteri", "eiole"), files="MUI,SYN")
    result = sync()
    check(result.returncode == 1 and "404" in result.stderr, "missing calendar: %r" % result.stderr)
    settings(f"http://127.0.0.1:{free_port()}{PATH}")
    result = sync()
    check(result.returncode == 1 and "yhteyttä" in result.stderr, "no server: %r" % result.stderr)
    # Another user's calendar: the server forbids it.
    settings(server.url().replace(USER, "toinen"), files="MUI,SYN")
    result = sync()
    check(result.returncode == 1 and "403" in result.stderr, "forbidden: %r" % result.stderr)
    # A server that takes the connection and never answers: given up after Aikaraja seconds.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen()
    held = []
    threading.Thread(target=lambda: held.append(silent.accept()), daemon=True).start()
    settings(f"http://127.0.0.1:{silent.getsockname()[1]}{PATH}", timeout="1")
    result = sync()
    check(result.returncode == 1 and "ei vastannut ajoissa" in result.stderr,
          "silent server: %r" % result.stderr)
    silent.close()
    # A folder without the day files would empty the calendar: refused.
    empty = os.path.join(top, "tyhja")
    os.mkdir(empty)
    settings(server.url(), files="MUI,SYN")
    result = subprocess.run([cli, "-d", empty, "sync"], capture_output=True, text=True,
                            env=environment, timeout=120)
    check(result.returncode == 2 and "ei yhtään päivätiedostoa" in result.stderr,
          "no day files: %r" % result.stderr)
    settings(server.url(), timeout="0")
    result = sync()
    check(result.returncode == 2 and "Aikaraja" in result.stderr, "timeout 0: %r" % result.stderr)
    check(server_writes() == settled, "a failed sync wrote to the server")

    # The server stops in the middle of a run: it dies after storing the first change, before it
    # answers. The run says so; run again on the restarted server, the calendar is right.
    server.stop()
    server = Radicale(top, "kill -KILL $PPID")
    settings(server.url(), files="MUI,SYN")
    day_files(" 24.12.0000  Joulu\r\n 01.05.0000  Vappu\r\n 00.00.VVV5  Perjantai\r\n",
              " 15.03.1980  Liisa\r\n")
    result = sync()
    check(result.returncode == 1 and "aja sync uudelleen" in result.stderr and
          result.stderr.count("\n") == 1, "server stopped mid-run: %r" % result.stderr)
    # The server is gone once the run has seen its connection end; a run that never reached it
    # leaves it to be stopped here rather than waited for.
    if server.process.poll() is None:
        check(False, "the run never reached the server that stops")
        os.kill(server.process.pid, signal.SIGTERM)
    server.process.wait()
    server.log.close()
    server = Radicale(top, counting)
    settings(server.url(), files="MUI,SYN")
    result = sync()
    check(result.returncode == 0, "sync after the restart: %r" % result.stderr)
    events = mirror()
    check(sorted(events) == ["Joulu", "Käyttäjän oma", "Liisa (1980)", "Perjantai", "Vappu"],
          "events after the restart: %s" % sorted(events))
    done = server_writes()
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout and server_writes() == done,
          "the run after the restart left something to do: %r" % result.stdout)

    # A day file that is there but cannot be read (a folder in its place) deletes none of its
    # events: the run stops before any change.
    syn = os.path.join(folder, "ALMIKO.SYN")
    os.remove(syn)
    os.mkdir(syn)
    result = sync()
    check(result.returncode == 1 and "ALMIKO.SYN" in result.stderr and server_writes() == done,
          "an unreadable day file: %r %r" % (result.stdout, result.stderr))
    os.rmdir(syn)

    # An event of Almiko's changes on the server between the listing and its delete: the delete
    # is refused (412) and said so; the next run deletes the changed event.
    server.stop()
    server = Radicale(top, "sed -i 's/^SUMMARY:Vappu/SUMMARY:Vappu muutettu/' "
                           f"collection-root{PATH}*.ics")
    settings(server.url(), files="MUI,SYN")
    day_files(" 24.12.0000  Joulu\r\n 00.00.VVV5  Perjantai\r\n 06.01.0000  Loppiainen\r\n",
              " 15.03.1980  Liisa\r\n")
    result = sync()
    check(result.returncode == 1 and "412" in result.stderr and "1/2" in result.stderr,
          "an event changed meanwhile: %r" % result.stderr)
    server.stop()
    server = Radicale(top, counting)
    settings(server.url(), files="MUI,SYN")
    result = sync()
    check(result.returncode == 0 and "0 lisätty, 0 muutettu, 1 poistettu" in result.stdout,
          "the run after a 412: %r %r" % (result.stdout, result.stderr))
    events = mirror()
    check(sorted(events) == ["Joulu", "Käyttäjän oma", "Liisa (1980)", "Loppiainen", "Perjantai"],
          "events after the 412: %s" % sorted(events))

    # A chosen day file that is gone, or no day file the reader can take (UTF-16), stops the run
    # before any change: its events are not known to be gone.
    mui = os.path.join(folder, "ALMIKO.MUI")
    with open(mui, "rb") as f:
        kept_mui = f.read()
    done = server_writes()
    for what, make in (("missing", lambda: None),
                       ("dangling link", lambda: os.symlink("EIOLE.MUI", mui)),
                       ("UTF-16", lambda: open(mui, "wb").write(
                           kept_mui.decode("cp1252").encode("utf-16")))):
        if os.path.lexists(mui):
            os.remove(mui)
        make()
        result = sync()
        check(result.returncode == 1 and "ALMIKO.MUI" in result.stderr and
              "kalenteria ei muutettu" in result.stderr and server_writes() == done,
              "%s ALMIKO.MUI: %r %r" % (what, result.stdout, result.stderr))
    os.remove(mui)
    with open(mui, "wb") as f:
        f.write(kept_mui)

    # The almanac's own lines of ALMIKO.SYN stay out unless asked for; the user's go.
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "examples", "ALMIKO.SYN"),
              "rb") as f:
        shipped = f.read().split(b"\r\n")[0].decode("cp1252")
    with open(os.path.join(folder, "ALMIKO.SYN"), "wb") as f:
        f.write((shipped + "\n 15.03.1980  Liisa\n").encode())
    result = sync("--dry-run")
    check(result.returncode == 0 and "0 lisättäisiin, 0 muutettaisiin" in result.stdout,
          "the almanac's line was taken: %r %r" % (result.stdout, result.stderr))
    result = sync("--dry-run", "--with-almanac")
    check(result.returncode == 0 and "1 lisättäisiin, 0 muutettaisiin" in result.stdout,
          "--with-almanac: %r %r" % (result.stdout, result.stderr))

    # An exception for one occurrence of Almiko's event, added on the server: the object is the
    # user's now. It is neither put over nor deleted, and the run names it.
    for name in os.listdir(vdir):
        path = os.path.join(vdir, name)
        with open(path, "rb") as f:
            text = f.read()
        if re.search(rb"SUMMARY:Loppiainen\r?\n", text):
            uid = re.search(rb"UID:([^\r\n]+)", text).group(1)
            exception = (b"BEGIN:VEVENT\r\nUID:" + uid + b"\r\nDTSTAMP:20270101T000000Z\r\n"
                         b"RECURRENCE-ID;VALUE=DATE:%d0106\r\nDTSTART;VALUE=DATE:%d0107\r\n"
                         b"SUMMARY:Loppiainen mummolla\r\nEND:VEVENT\r\n" % (year + 1, year + 1))
            with open(path, "wb") as f:
                f.write(text.replace(b"END:VCALENDAR", exception + b"END:VCALENDAR"))
    mirror()
    done = server_writes()
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout and
          "jätettiin koskematta" in result.stdout and "Loppiainen" in result.stdout and
          server_writes() == done, "an object with an exception: %r %r" % (result.stdout,
                                                                          result.stderr))
    day_files(" 24.12.0000  Joulu\r\n 00.00.VVV5  Perjantai\r\n", " 15.03.1980  Liisa\r\n")
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout and
          "jätettiin koskematta" in result.stdout and server_writes() == done,
          "an object with an exception, its entry gone: %r %r" % (result.stdout, result.stderr))
    check("Loppiainen mummolla" in mirror(), "the user's exception was lost")

    # A second calendar with a name, and one for tasks only.
    def make_calendar(path, name, component):
        body = (f'<?xml version="1.0"?><C:mkcalendar xmlns:D="DAV:" '
                f'xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop>'
                f'<D:displayname>{name}</D:displayname><C:supported-calendar-component-set>'
                f'<C:comp name="{component}"/></C:supported-calendar-component-set>'
                f'</D:prop></D:set></C:mkcalendar>').encode()
        return request(server, "MKCALENDAR", path, body, {"Content-Type": "application/xml"})
    check(make_calendar("/almiko/tyo/", "Työ", "VEVENT") == 201, "the second calendar")
    check(make_calendar("/almiko/tehtavat/", "Tehtävät", "VTODO") == 201, "the task list")
    base = f"http://127.0.0.1:{server.port}"
    listed = [f"{base}/almiko/kalenteri/", f"{base}/almiko/tyo/"]
    # The user's home as the calendar: nothing is written there, and the calendars are named.
    settled = server_writes()
    for url in (f"{base}/almiko/", f"{base}/almiko/tehtavat/"):
        settings(url, files="MUI,SYN")
        result = sync()
        check(result.returncode == 2 and re.search("ei kalenteri|ei ota tapahtumia", result.stderr) and
              all(u in result.stderr for u in listed) and "Työ" in result.stderr and
              "tehtavat" not in result.stderr.split("\n", 1)[1] and
              "aja sync uudelleen" not in result.stderr,
              "%s as the calendar: %r" % (url, result.stderr))
        check(server_writes() == settled, "sync wrote to %s" % url)
    # --calendars from the server's address, the principal URL and a calendar's.
    for url in (f"{base}/", f"{base}/almiko/", server.url()):
        settings(url)
        result = sync("--calendars")
        check(result.returncode == 0 and all(u in result.stdout for u in listed) and
              "Työ" in result.stdout and "tehtavat" not in result.stdout,
              "--calendars from %s: %r %r" % (url, result.stdout, result.stderr))
    check(server_writes() == settled, "--calendars wrote to the server")
    # A missing Osoite names the settings file.
    with open(os.path.join(config_home, "almiko.ini"), "w") as f:
        f.write("[Kalenteri]\nKayttaja=me\n")
    result = sync()
    check(result.returncode == 2 and os.path.join(config_home, "almiko.ini") in result.stderr and
          "Osoite puuttuu" in result.stderr, "no Osoite: %r" % result.stderr)
    # ~/ in the password command is the home folder.
    settings(server.url(), password_command="cat ~/password", files="MUI,SYN")
    result = subprocess.run([cli, "-d", folder, "sync"], capture_output=True, text=True,
                            env=dict(environment, HOME=top), timeout=120)
    check(result.returncode == 0 and "ajan tasalla" in result.stdout,
          "~/ in Salasanakomento: %r %r" % (result.stdout, result.stderr))
    # Rules for days that move go as the other entries do: a weekday rule a yearly repeat, an
    # Easter rule its list of dates.
    settings(server.url(), files="MUI,SYN")
    day_files(" 08.05>SU    Äitienpäivä\r\n PAAS-02     Pitkäperjantai\r\n")
    result = sync()
    check(result.returncode == 0 and "2 lisätty" in result.stdout,
          "sync of the rules: %r %r" % (result.stdout, result.stderr))
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout,
          "a second sync of the rules: %r %r" % (result.stdout, result.stderr))
    events = mirror()
    if "Äitienpäivä" in events and "Pitkäperjantai" in events:
        check(shown(events["Äitienpäivä"])[1] ==
              "FREQ=YEARLY;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14;BYMONTH=5",
              "a weekday rule: %s" % (shown(events["Äitienpäivä"]),))
        dates = [d.dt for r in events["Pitkäperjantai"]["RDATE"] for d in r.dts]
        check(len(dates) == 21 and dates[0].year == year, "an Easter rule's dates: %s" % dates)
    else:
        check(False, "the rules on the server: %s" % sorted(events))
    server.stop()

    # The server over TLS with a certificate of its own, trusted through Varmenteet.
    cert, key = os.path.join(top, "cert.pem"), os.path.join(top, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
    server = Radicale(top, counting, tls=(cert, key))
    settled = server_writes()
    settings(server.url(), files="MUI,SYN")
    result = sync()
    check(result.returncode == 1 and "varmenteeseen ei voi luottaa" in result.stderr and
          "Varmenteet" in result.stderr, "an untrusted certificate: %r" % result.stderr)
    settings(server.url(), files="MUI,SYN", certificates=cert)
    result = sync()
    check(result.returncode == 0 and "ajan tasalla" in result.stdout,
          "a certificate trusted through Varmenteet: %r %r" % (result.stdout, result.stderr))
    check(server_writes() == settled, "the TLS runs wrote to the server")
    # A redirect from https to http is not followed.
    plain = Recorder("127.0.0.1", 401)
    front = Recorder("127.0.0.1", 307, f"http://127.0.0.1:{plain.port}{PATH}", tls=(cert, key))
    settings(f"https://127.0.0.1:{front.port}{PATH}", files="MUI,SYN", certificates=cert)
    result = sync()
    check(result.returncode == 1 and "ohjasi" in result.stderr and front.requests and
          not plain.requests, "https to http: %r %s" % (result.stderr, plain.requests))
    front.stop()
    plain.stop()
    server.stop()

    # A redirect to another host or another port: the password does not follow it.
    for host in ("127.0.0.2", "127.0.0.1"):
        target = Recorder(host, 401)
        front = Recorder("127.0.0.1", 307, f"http://{host}:{target.port}{PATH}")
        settings(f"http://127.0.0.1:{front.port}{PATH}", files="MUI,SYN")
        result = sync()
        check(result.returncode == 1 and front.requests and
              "Authorization" in front.requests[0][2], "the redirector: %r" % result.stderr)
        check(target.requests and not any("Authorization" in headers
                                          for _, _, headers in target.requests),
              "the password went to %s: %s" % (host, target.requests))
        front.stop()
        target.stop()

if failures:
    sys.exit(1)
print("sync against Radicale: all checks passed")
