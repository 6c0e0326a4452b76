#!/usr/bin/env python3
"""--fetch against a real LinFBB (Debian's fbb) and a scripted LinBPQ peer.

Runs inside a network namespace that has only the loopback interface
(unshare -n as root, unshare -r -n otherwise); fbb gets a state directory of its own under
a temporary directory and never touches /etc or /var.

Usage: fetch_bbs_test.py PROGRAM SHIPPED_BBS_DIR [unittest arguments]
"""
import ctypes
import os
import select
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

NETNS_MARK = "HDRSIFT_FETCH_IN_NETNS"
FBB_CONFIG_DIR = "/etc/ax25/fbb"  # read only: its language and text files are copied
FBB_PORT = 6300
SYSOP, SYSOP_PASSWORD = "N0SYS", "sysop-console-pw"
TPK_CALL, TPK_PASSWORD = "N1TPK", "Tpk-s3cr3t"  # LinFBB keeps 12 characters
OTHER_CALL, OTHER_PASSWORD = "N1ABC", "alice-pw"
BPQ_CALL = "GB7BPQ"
BPQ_PASSWORD = "Bpq-s3cret-pw"

PROGRAM = BBS_DIR = None


def enter_loopback_namespace():
    """Re-runs this script in a new network namespace with lo up, or fails saying why."""
    if os.environ.get(NETNS_MARK) == "1":
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        links = subprocess.run(["ip", "-o", "link", "show"], check=True, capture_output=True, text=True).stdout
        interfaces = sorted(l.split(":")[1].strip() for l in links.splitlines())
        if interfaces != ["lo"]:
            sys.exit("the namespace has more than loopback: %s" % interfaces)
        return
    if shutil.which("unshare") is None or shutil.which("ip") is None:
        sys.exit("FAIL: the fetch tests need unshare (util-linux) and ip (iproute2)")
    env = dict(os.environ, **{NETNS_MARK: "1"})
    # Root makes the namespace itself; another user makes it inside a user
    # namespace of its own, where the system allows that.
    unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-r", "-n"]
    if subprocess.run(unshare + ["true"], stderr=subprocess.DEVNULL).returncode != 0:
        sys.exit("FAIL: the fetch tests need a network namespace of their own (%s): run them as root, or "
                 "allow unprivileged user namespaces (sysctl kernel.unprivileged_userns_clone=1)" % " ".join(unshare))
    sys.exit(subprocess.run(unshare + [sys.executable] + sys.argv, env=env).returncode)


def die_with_parent():
    """In a child before its exec: killed when the test ends, however it ends."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def wait_for_port(port, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("nothing listens on port %d after %d s" % (port, seconds))


class TelnetUser:
    """A user at a BBS's telnet port, for setting up and reading the BBS."""

    def __init__(self, port, call, password):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.buffer = b""
        self.expect(b"Callsign :")
        self.send(call)
        self.expect(b"Password :")
        self.send(password)
        self.expect(b"(H for help) >")

    def expect(self, text, seconds=10):
        end = time.time() + seconds
        while text not in self.buffer:
            self.sock.settimeout(max(0.1, end - time.time()))
            try:
                data = self.sock.recv(4096)
            except socket.timeout:
                raise RuntimeError("the BBS sent %r where %r was awaited" % (self.buffer[-200:], text))
            if not data:
                raise RuntimeError("the BBS closed while %r was awaited" % text)
            self.buffer += data.replace(b"\xff\xfc\x01", b"")
        at = self.buffer.index(text) + len(text)
        got, self.buffer = self.buffer[:at], self.buffer[at:]
        return got

    def send(self, line):
        self.sock.sendall(line.encode() + b"\r")

    def command(self, line):
        self.send(line)
        return self.expect(b"(H for help) >")

    def post(self, command, title, body="Text of the message."):
        self.send(command)
        self.expect(b": ")  # the title
        self.send(title)
        self.expect(b") : ")  # the text
        self.send(body)
        self.send("/EX")
        self.expect(b"(H for help) >")

    def close(self):
        try:
            self.send("B")
            time.sleep(0.2)
        finally:
            self.sock.close()


class Fbb:
    """Debian's fbb as a LinFBB BBS with a private configuration and data tree."""

    def __init__(self, root):
        self.root = root
        self.conf = os.path.join(root, "conf")
        self.data = os.path.join(root, "data")
        self.process = None
        self.yes = None

    def make(self):
        shutil.copytree(FBB_CONFIG_DIR, self.conf)
        for sub in ["mail", "binmail"]:
            for i in range(10):
                os.makedirs(os.path.join(self.data, sub, "mail%d" % i))
        for sub in ["fbbdos/yapp", "docs", "wp", "log", "sat", "oldmail"]:
            os.makedirs(os.path.join(self.data, sub), exist_ok=True)
        d, c = self.data, self.conf
        with open(os.path.join(c, "fbb.conf"), "w") as f:
            f.write("\n".join([
                "version = FBB7.0.11", "callsign = N0BBS.USA.NA", "ssid = 0", "qraloc = FN42AA",
                "city = Testville", "name = Sysop", "sysop = %s" % SYSOP, "sysmail = %s" % SYSOP,
                "wpcalls = %s" % SYSOP, "upbatch =", "dwbatch =", "server = REQDIR  reqdir     Directory request",
                "data = %s" % d, "config = %s" % c, "messages = %s/mail" % d, "compressed = %s/binmail" % d,
                "fbbdos = *,*,%s/fbbdos,*,*,*,*,*" % d, "yapp = %s/fbbdos/yapp" % d, "docs = %s/docs" % d,
                "pg = /usr/lib/x86_64-linux-gnu/fbb/pg", "fdir = /usr/lib/x86_64-linux-gnu/fbb/filter",
                "sdir = /usr/lib/x86_64-linux-gnu/fbb/server", "tdir = /usr/lib/x86_64-linux-gnu/fbb/tool",
                "import = %s/mail/mail.in" % d, "logs = OK", "test = NO", "fbbfwd = OK 160", "fbbcomp = OK 3",
                "askinfo = NO", "mask = 3616", "security = 0 4 59", "warning = 255", "housekeeping = 2",
                "timeout = 10 20", "maxdownload  = 0 0", "localtime = 0", "beacon = 8", "scroll = 1500 1500 1500",
                "fwdheader = [$c] $$:$R", "maxbids = 30000", "lifetime = 30", "zipcode = 00000",
                "unprotoes = 500 5 P", ""]))
        # One telnet line (interface 9, port in hex) and no radio port.
        with open(os.path.join(c, "port.sys"), "w") as f:
            f.write("  1      1\n 1   9        %X         0\n" % FBB_PORT +
                    "  0   0    0   0        0     0     0     0      00/01   ----  File-fwd.\n"
                    "  1   4    1   0        250   2     4     10     13/60   TUY   Telnet\n")
        with open(os.path.join(c, "passwd.sys"), "w") as f:
            f.write("password\n%s 63 1023 %s\n" % (SYSOP, SYSOP_PASSWORD))
        # No rules: the Debian sample holds every local bulletin for the sysop.
        with open(os.path.join(c, "reject.sys"), "w") as f:
            f.write("# no rejection or hold rules\n")

    def start(self):
        env = dict(os.environ, FBBCONF=os.path.join(self.conf, "fbb.conf"))
        self.log = open(os.path.join(self.root, "xfbbd.log"), "ab")
        # The first start asks whether to create each data file: Y to all.
        self.yes = subprocess.Popen(["yes", "Y"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    preexec_fn=die_with_parent)
        self.process = subprocess.Popen(["/usr/sbin/xfbbd"], cwd=self.root, env=env, stdin=self.yes.stdout,
                                        stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.yes.stdout.close()
        wait_for_port(FBB_PORT)
        wait_for_port(3286)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process:
            self.yes.kill()
            self.yes.wait()
            self.log.close()
        self.process = None

    def console(self, lines):
        """Types the lines at the sysop console (xfbbC), as the sysop would."""
        p = subprocess.Popen(["xfbbC", "-c", "-r", "-f", "-i", SYSOP, "-w", SYSOP_PASSWORD], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        time.sleep(1.5)
        for line in lines:
            p.stdin.write(line.encode() + b"\n")
            p.stdin.flush()
            time.sleep(0.3)
        time.sleep(0.5)
        p.kill()
        return p.communicate()[0]

    def register(self, call, password, name):
        # EU creates the user; M opens modem and telnet access, W sets the password.
        self.console(["EU " + call, "Y", "M", "W " + password, "N " + name, ""])


def listing_of(port, call, password):
    """What the BBS lists to `call`, as lines of the LinFBB layout."""
    user = TelnetUser(port, call, password)
    text = user.command("OP")
    if b"lines per page" in text:
        user.command("OP")
    out = user.command("L 1-").decode("latin-1")
    user.close()
    lines = out.split("\r\n")
    head = [i for i, l in enumerate(lines) if l.startswith("Msg#")][0]
    return [l for l in lines[head + 1:] if l[:1].isdigit()]


def fields_of_fbb_line(line):
    """The LINFBB.CFG columns: Msg# 1/6, TSLD 8, Size 12/6, To 19/6, @Route 25/7, From 33/6, Date 40/4, Subject 50."""
    col = lambda at, n: line[at - 1:at - 1 + n].strip()
    return {"number": col(1, 6), "type": col(8, 1), "size": col(12, 6), "to": col(19, 6),
            "at": col(25, 7), "from": col(33, 6), "mmdd": col(40, 4), "title": line[49:].strip()}


def show(env, cwd, bbs):
    r = subprocess.run([PROGRAM, "--show", bbs, "--format", "tsv"], env=env, cwd=cwd, capture_output=True, text=True)
    rows = [l.split("\t") for l in r.stdout.splitlines()]
    if not rows:
        return {}
    keys = rows[0]
    return {row[1]: dict(zip(keys, row)) for row in rows[1:]}


class BpqPeer(threading.Thread):
    """A scripted LinBPQ telnet port: its login, its BBS's prompt and listing."""

    @staticmethod
    def line(number, date, ts, size, to, at, frm, title):
        # LINBPQ.CFG's columns: Msg# 1, Date 8, TS 15, Size 19/6, To 26, @BBS 33, From 41, Text 48.
        return "%-7s%-7s%-4s%6s %-6s %-7s %-6s %s" % (number, date, ts, size, to, at, frm, title)

    LISTING = [
        line.__func__("12345", "24-Dec", "BN", "2140", "NEWS", "@WW", "VK3DEF", "WIA News 20 December"),
        line.__func__("12346", "24-Dec", "PN", "312", TPK_CALL, "", "VK3DEF", "Skeds for Sunday"),
        line.__func__("12347", "25-Dec", "B$", "1022", "ALL", "@GBR", "G4XYZ", "Christmas net times"),
    ]

    def __init__(self, password=BPQ_PASSWORD):
        super().__init__(daemon=True)
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.password = password
        self.negotiation = b""  # the client's answers to the options offered
        self.commands = []
        self.start()

    def run(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            try:
                self.session(conn)
            except OSError:
                pass
            finally:
                conn.close()

    def read_line(self, conn):
        data = b""
        while not data.endswith(b"\r"):
            b = conn.recv(1)
            if not b:
                raise OSError("closed")
            if b == b"\xff":  # a negotiation answer: IAC, verb, option
                self.negotiation += b + conn.recv(2)
                continue
            if b in (b"\n", b"\0"):
                continue
            data += b
        return data[:-1].decode()

    def session(self, conn):
        # Echo on the server's side and a terminal type asked for, as the
        # telnet server offers them.
        conn.sendall(b"\xff\xfb\x01\xff\xfd\x18")
        conn.sendall(b"user:")
        call = self.read_line(conn)
        conn.sendall(b"password:")
        if self.read_line(conn) != self.password:
            conn.sendall(b"\r\nuser:")
            self.read_line(conn)
            return
        conn.sendall(("[BPQ-6.0.23.1-B1FHMRX$]\r\nHello %s. Latest Message is 12347, Last Listed is 0\r\n"
                      "de %s>\r\n" % (call, BPQ_CALL)).encode())
        while True:
            command = self.read_line(conn)
            self.commands.append(command)
            if command.upper() == "B":
                conn.sendall(b"73 de " + BPQ_CALL.encode() + b"\r\n")
                return
            if command.upper().startswith("L "):
                first = int(command.split()[1].split("-")[0])
                rows = [l for l in self.LISTING if int(l.split()[0]) >= first]
                conn.sendall("".join(l + "\r\n" for l in rows).encode())
            conn.sendall(("de %s>\r\n" % BPQ_CALL).encode())

    def close(self):
        self.server.close()


class CuttingProxy(threading.Thread):
    """Between the program and fbb: relays the dialogue, and once the
    listing has begun, stops fbb (SIGKILL) after its first header line."""

    def __init__(self, fbb):
        super().__init__(daemon=True)
        self.fbb = fbb
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.port = self.server.getsockname()[1]
        self.cut = False
        self.start()

    def run(self):
        client, _ = self.server.accept()
        upstream = socket.create_connection(("127.0.0.1", FBB_PORT))
        pending = b""
        listing = False  # the list command has gone to the BBS
        while True:
            ready, _, _ = select.select([client, upstream], [], [], 30)
            if not ready:
                break
            if client in ready:
                data = client.recv(4096)
                if not data:
                    break
                listing = listing or data.startswith(b"L ")
                upstream.sendall(data)
            if upstream in ready:
                data = upstream.recv(4096)
                if not data:
                    break
                pending += data
                if listing and b"Msg#" in pending:
                    head = pending.index(b"Msg#")
                    first = pending.index(b"\r\n", head) + 2
                    second = pending.find(b"\r\n", first)
                    client.sendall(pending[:second if second > 0 else len(pending)])
                    self.fbb.stop()
                    self.cut = True
                    break
                client.sendall(pending)
                pending = b""
        client.close()
        upstream.close()
        self.server.close()


class FetchTest(unittest.TestCase):
    """One BBS, set up once: users registered at the console, messages posted."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="hdrsift-fetch-")
        cls.fbb = Fbb(os.path.join(cls.tmp, "fbb"))
        cls.outputs = []  # everything the program printed, searched for the password at the end
        try:
            cls.set_up_bbs()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def set_up_bbs(cls):
        cls.fbb.make()
        cls.fbb.start()
        cls.fbb.register(OTHER_CALL, OTHER_PASSWORD, "Alice")
        cls.fbb.register(TPK_CALL, TPK_PASSWORD, "Tom")
        cls.fbb.console(["SB NEWS @ WW", "Club news from the sysop", "News text.", "/EX"])
        alice = TelnetUser(FBB_PORT, OTHER_CALL, OTHER_PASSWORD)
        alice.post("SB ALL", "Net tonight at 8")
        alice.post("SP " + TPK_CALL, "Private for Tom")
        alice.post("SB SALE", "Radio for sale, 2m rig", "Details.\rMore details.")
        alice.post("SP " + TPK_CALL, "Second private for Tom")
        alice.close()
        tom = TelnetUser(FBB_PORT, TPK_CALL, TPK_PASSWORD)
        tom.post("SP " + OTHER_CALL, "Reply to Alice")
        tom.close()

    @classmethod
    def tearDownClass(cls):
        cls.fbb.stop()
        if os.environ.get("HDRSIFT_KEEP") is None:  # HDRSIFT_KEEP=1 leaves the trees and fbb's data to look at
            shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        if self.fbb.process is None or self.fbb.process.poll() is not None:
            self.fbb.start()
        self.root = tempfile.mkdtemp(prefix="tree-", dir=self.tmp)
        self.c = os.path.join(self.root, "C")
        self.cwd = os.path.join(self.root, "cwd")
        for d in ["TPK/LISTS/N0BBS", "TPK/CAPTURE"]:
            os.makedirs(os.path.join(self.c, d))
        os.makedirs(self.cwd)
        with open(os.path.join(self.c, "TPK/CONFIG.TPK"), "wb") as f:
            f.write(b"MYCALL %s\r\nFE N0BBS\r\n" % TPK_CALL.encode())
        shutil.copy(os.path.join(BBS_DIR, "LINFBB.CFG"), os.path.join(self.cwd, "HDR-SIFT.CFG"))
        self.write_fetch_file("N0BBS", "LINFBB.FET", {"HOST": "127.0.0.1", "PORT": str(FBB_PORT), "CALL": TPK_CALL})
        self.write_netrc("machine 127.0.0.1 login %s password %s\n" % (TPK_CALL, TPK_PASSWORD))
        self.log = os.path.join(self.root, "state", "hdr-sift", "runs.log")
        self.env = {"PATH": os.environ["PATH"], "HOME": self.c, "HDRSIFT_DRIVE_C": self.c,
                    "XDG_STATE_HOME": os.path.join(self.root, "state"),
                    "XDG_CONFIG_HOME": os.path.join(self.root, "config")}

    def write_fetch_file(self, bbs, shipped, values, edit=lambda text: text):
        with open(os.path.join(BBS_DIR, shipped)) as f:
            lines = f.read().splitlines()
        for key, value in values.items():
            lines = [key.lower() + " " + value if l == key.lower() + " " + key else l for l in lines]
        with open(os.path.join(self.cwd, bbs + ".FET"), "w") as f:
            f.write(edit("\n".join(lines) + "\n"))

    def write_netrc(self, text, mode=0o600):
        path = os.path.join(self.c, ".netrc")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)

    def run_program(self, *args):
        r = subprocess.run([PROGRAM] + list(args), env=self.env, cwd=self.cwd, capture_output=True, text=True,
                           timeout=120)
        self.outputs.append(r.stdout + r.stderr)
        return r

    def files(self):
        """Every file of the tree but the run log, with its bytes."""
        out = {}
        for base, _, names in os.walk(self.root):
            for n in names:
                p = os.path.join(base, n)
                if p != self.log:
                    with open(p, "rb") as f:
                        out[os.path.relpath(p, self.root)] = f.read()
        return out

    def capture(self):
        return os.path.join(self.c, "TPK/CAPTURE/N0BBS")

    def assert_lists_hold_the_listing(self):
        lists = show(self.env, self.cwd, "N0BBS")
        lists.update(show(self.env, self.cwd, "MSG_PRIV"))
        listed = [fields_of_fbb_line(l) for l in listing_of(FBB_PORT, TPK_CALL, TPK_PASSWORD)]
        self.assertGreaterEqual(len(listed), 6)
        for m in listed:
            rec = lists.get(m["number"])
            if m["type"] == "P" and m["to"] != TPK_CALL:
                # Private mail to others (here the station's own) goes into no list.
                self.assertIsNone(rec, "message %s" % m["number"])
                continue
            self.assertIsNotNone(rec, "message %s is in no list" % m["number"])
            for key in ["type", "size", "to", "at", "from", "title"]:
                # --show keeps a field's leading blanks: the size stands right-aligned.
                got = rec[key].lstrip() if key == "size" else rec[key]
                self.assertEqual(got, m[key], "message %s, %s" % (m["number"], key))
            self.assertEqual(rec["date"][5:7] + rec["date"][8:10], m["mmdd"], "message %s, date" % m["number"])
        return listed

    def test_batch_fetch_fills_the_lists_and_a_second_fetch_adds_nothing(self):
        r = self.run_program("--batch", "N0BBS", "--fetch", "--private-mail", "yes", "--verbose")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("fetched", r.stderr)
        listed = self.assert_lists_hold_the_listing()
        private = [m for m in listed if m["type"] == "P" and m["to"] == TPK_CALL]
        self.assertEqual(len(private), 2)
        self.assertFalse(os.path.exists(self.capture()))
        self.assertEqual([n for n in os.listdir(os.path.dirname(self.capture())) if n.startswith(".")], [])

        before = self.files()
        r = self.run_program("--batch", "N0BBS", "--fetch")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("nothing new at N0BBS above message", r.stderr)
        self.assertEqual(self.files(), before)

        with open(self.log) as f:
            fetches = [l.split("\t") for l in f.read().splitlines() if l.split("\t")[3].startswith("fetch")]
        self.assertEqual([f[3] for f in fetches], ["fetched", "fetch: nothing new"])
        self.assertEqual(int(fetches[0][5]), len(listed))  # header lines, as the listing holds them
        self.assertGreater(int(fetches[0][4]), 0)  # bytes

    def test_fetch_alone_writes_the_capture_and_leaves_a_waiting_one(self):
        r = self.run_program("--fetch", "N0BBS")
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(self.capture(), "rb") as f:
            first = f.read()
        self.assertIn(b"Msg#   TSLD  Size To    @Route  From   Date/Time Subject", first)
        self.assertTrue(first.rstrip().endswith(b"(H for help) >"))
        r = self.run_program("--fetch", "N0BBS")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("already waiting: nothing fetched", r.stderr)
        with open(self.capture(), "rb") as f:
            self.assertEqual(f.read(), first)

    def test_check_shows_the_fetch_file_and_logs_in_and_out(self):
        r = self.run_program("--check")
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("127.0.0.1 port %d as %s; ~/.netrc: private entry" % (FBB_PORT, TPK_CALL), r.stdout)
        r = self.run_program("--check", "--fetch")
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertIn("logged in and out", r.stdout)
        self.assertIn("Bye, Tom", r.stdout)

    def test_errors_write_no_capture_and_change_no_file(self):
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        closed_port = closed.getsockname()[1]
        closed.close()
        cases = [
            ("wrong password", 11, "refused the login",
             lambda: self.write_netrc("machine 127.0.0.1 login %s password wrong-one\n" % TPK_CALL)),
            ("closed port", 10, "cannot connect to 127.0.0.1 port %d" % closed_port,
             lambda: self.write_fetch_file("N0BBS", "LINFBB.FET",
                                           {"HOST": "127.0.0.1", "PORT": str(closed_port), "CALL": TPK_CALL})),
            (".netrc readable by others", 14, "chmod 600",
             lambda: self.write_netrc("machine 127.0.0.1 login %s password %s\n" % (TPK_CALL, TPK_PASSWORD), 0o644)),
            ("unexpected prompt", 12, "unexpected prompt from the BBS",
             lambda: self.write_fetch_file("N0BBS", "LINFBB.FET",
                                           {"HOST": "127.0.0.1", "PORT": str(FBB_PORT), "CALL": TPK_CALL},
                                           lambda t: t.replace("step-timeout 30", "step-timeout 2")
                                           .replace("wait Password :", "wait Indicatif :"))),
            ("no capture directory", 1, "the capture directory C:\\TPK\\CAPTURE\\ is missing: nothing fetched",
             lambda: os.rmdir(os.path.join(self.c, "TPK/CAPTURE"))),
        ]
        for name, status, words, arrange in cases:
            with self.subTest(name):
                self.setUp()
                arrange()
                before = self.files()
                r = self.run_program("--batch", "N0BBS", "--fetch")
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertIn(words, r.stderr)
                self.assertEqual(self.files(), before)

    def test_a_bbs_stopped_mid_listing_leaves_no_capture(self):
        proxy = CuttingProxy(self.fbb)
        self.write_fetch_file("N0BBS", "LINFBB.FET", {"HOST": "127.0.0.1", "PORT": str(proxy.port), "CALL": TPK_CALL},
                              lambda t: t.replace("list-timeout 300", "list-timeout 5"))
        before = self.files()
        r = self.run_program("--fetch", "N0BBS")
        proxy.join(10)
        self.assertTrue(proxy.cut)
        self.assertEqual(r.returncode, 13, r.stderr)
        self.assertIn("closed the connection before the listing was complete", r.stderr)
        self.assertEqual(self.files(), before)

    def test_batch_all_fetches_every_bbs_with_a_fetch_file_lin_bpq_too(self):
        peer = BpqPeer()
        os.makedirs(os.path.join(self.c, "TPK/LISTS/GB7BPQ"))
        os.makedirs(os.path.join(self.c, "TPK/LISTS/NOFETCH"))
        with open(os.path.join(BBS_DIR, "LINBPQ.CFG")) as f:
            cfg = f.read().replace("\nde CALL>\n", "\nde %s>\n" % BPQ_CALL)
        with open(os.path.join(self.cwd, "GB7BPQ.CFG"), "w") as f:
            f.write(cfg)
        self.write_fetch_file("GB7BPQ", "LINBPQ.FET", {"HOST": "localhost", "PORT": str(peer.port), "CALL": TPK_CALL})
        self.write_netrc("machine 127.0.0.1 login %s password %s\nmachine localhost login %s password %s\n" %
                         (TPK_CALL, TPK_PASSWORD, TPK_CALL.lower(), BPQ_PASSWORD))
        r = self.run_program("--batch", "all", "--fetch", "--private-mail", "yes")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("GB7BPQ: fetched 3 header line(s)", r.stderr)
        self.assertIn("N0BBS: fetched", r.stderr)
        self.assertEqual(peer.commands[:2], ["OP 0", "L 1-999999"])
        self.assertIn(b"\xff\xfd\x01", peer.negotiation)  # echo by the BBS accepted
        self.assertIn(b"\xff\xfc\x18", peer.negotiation)  # terminal type refused
        bpq = show(self.env, self.cwd, "GB7BPQ")
        self.assertEqual(sorted(bpq), ["12345", "12347"])
        self.assertEqual(bpq["12347"]["title"], "Christmas net times")
        self.assertEqual(show(self.env, self.cwd, "MSG_PRIV")["12346"]["title"], "Skeds for Sunday")
        self.assertFalse(os.path.exists(os.path.join(self.c, "TPK/CAPTURE/NOFETCH")))

        r = self.run_program("--batch", "all", "--fetch")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("GB7BPQ: nothing new at GB7BPQ above message 12347", r.stderr)
        self.assertIn("L 12348-999999", peer.commands)
        peer.close()

    def test_zz_the_password_appears_nowhere(self):
        # After the others (unittest runs them by name): every output so far,
        # and every run log.
        texts = list(self.outputs)
        for base, _, names in os.walk(self.tmp):
            for n in names:
                if n == "runs.log":
                    with open(os.path.join(base, n), errors="replace") as f:
                        texts.append(f.read())
        self.assertGreater(len(texts), 5)
        for secret in [TPK_PASSWORD, BPQ_PASSWORD]:
            found = sum(1 for t in texts if secret in t)
            self.assertEqual(found, 0, "a password appears in %d of the outputs and logs" % found)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    enter_loopback_namespace()
    PROGRAM, BBS_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
