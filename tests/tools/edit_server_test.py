#!/usr/bin/env python3
"""The editor's save server (tools/lib/edit_server.py), run as its own process on
a free port over real HTTP, with no page built:

- a save writes the file byte for byte, keeps its mode, leaves no temporary
  file, and GET /script gives the text back;
- another path, another origin or host, a missing header, a body too large,
  empty or cut off are each refused with their message, nothing written;
- a write that fails half-way (the server's file size limit below the text)
  leaves the old file whole;
- a rehearsal of the desktop show (--rehearse --script FILE, offscreen video,
  dummy sound) follows a save: its log says "Script reloaded: FILE";
- with --edit-sh (the page built): tools/edit.sh FILE, FILE named from the
  caller's folder, starts it as the compiled-in tables, serves and saves it.
"""
import argparse
import http.client
import json
import os
import re
import resource
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(ROOT, "tools", "lib", "edit_server.py")
OLD = b"# the old file\nschedule efekt_01 0.1\n"
options = None


def start_server(script_path, web_dir, file_size_limit=None, uid=None, extra=()):
    """The server as a process (as user uid when given); its port, from its first line."""
    def limit():
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        if uid is not None:
            os.setgroups([])
            os.setgid(uid)
            os.setuid(uid)

    # Another user may not reach this interpreter (a per-user install): the system one then.
    python = "/usr/bin/python3" if uid is not None and os.path.exists("/usr/bin/python3") else sys.executable
    proc = subprocess.Popen([python, SERVER, "--file", script_path, "--dir", web_dir, "--port", "0",
                             "--quiet"] + list(extra), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            preexec_fn=limit)
    line = proc.stdout.readline()
    m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not m:
        proc.kill()
        raise AssertionError("the server did not start: " + line + proc.stdout.read())
    return proc, int(m.group(1))


def stop(proc, reader=None):
    """Ends a process started here, and closes its output once its reader is done."""
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if reader:
        reader.join(10)
    proc.stdout.close()


class ServerTest(unittest.TestCase):
    file_size_limit = None

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.dir.name, "scripts")
        self.web = os.path.join(self.dir.name, "web")
        os.mkdir(self.folder)
        os.mkdir(self.web)
        with open(os.path.join(self.web, "index.html"), "w") as f:
            f.write("<p>page</p>")
        self.path = os.path.join(self.folder, "show.script")
        with open(self.path, "wb") as f:
            f.write(OLD)
        os.chmod(self.path, 0o640)
        self.proc, self.port = start_server(self.path, self.web, self.file_size_limit, *self.server_as())

    def server_as(self):
        return None, ()

    def tearDown(self):
        stop(self.proc)
        self.dir.cleanup()

    def request(self, method, path, body=None, headers=None):
        """Status, headers and body; the page's headers unless told otherwise (None drops one)."""
        sent = {"Host": "127.0.0.1:%d" % self.port, "Origin": "http://127.0.0.1:%d" % self.port,
                "X-Show-Save": "1", "Content-Type": "text/plain; charset=utf-8"}
        sent.update(headers or {})
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        c.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        for k, v in sent.items():
            if v is not None:
                c.putheader(k, v)
        if body is not None:
            c.putheader("Content-Length", str(len(body)))
        c.endheaders(body)
        r = c.getresponse()
        data = r.read()
        c.close()
        return r.status, r.headers, data

    def folder_files(self):
        return sorted(os.listdir(self.folder))

    def assert_untouched(self, what):
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), OLD, what)
        self.assertEqual(self.folder_files(), ["show.script"], what + ": no file left beside it")


class SavesAndRefusals(ServerTest):
    def test_a_save_writes_the_file_exactly(self):
        text = "\ufeff# ž \"q\" \\ back\r\nschedule efekt_01 0.1\n".encode() + bytes(range(1, 32))
        status, headers, body = self.request("POST", "/save", text)
        self.assertEqual(status, 200, body)
        answer = json.loads(body)
        self.assertEqual((answer["saved"], answer["bytes"]), (os.path.realpath(self.path), len(text)))
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), text)
        self.assertEqual(os.stat(self.path).st_mode & 0o777, 0o640, "the file keeps its mode")
        self.assertEqual(self.folder_files(), ["show.script"])
        status, headers, body = self.request("GET", "/script")
        self.assertEqual((status, body), (200, text))
        self.assertEqual(headers["Cache-Control"], "no-store")
        self.assertEqual(headers["X-Show-Script"], "show.script", "how the page knows it can save here")
        # The page's own files are served beside it, also to a link from another site.
        self.assertEqual(self.request("GET", "/index.html", headers={"Sec-Fetch-Site": "cross-site"})[2],
                         b"<p>page</p>")
        # Another site's page cannot read the file, nor the page under another name.
        for what, headers in [("another host", {"Host": "evil.example:%d" % self.port}),
                              ("another origin", {"Origin": "http://evil.example"}),
                              ("another site", {"Sec-Fetch-Site": "cross-site"})]:
            status, _, body = self.request("GET", "/script", headers=headers)
            self.assertEqual(status, 403, what)
            self.assertNotIn(text, body, what)
        self.assertEqual(self.request("GET", "/index.html", headers={"Host": "evil.example"})[0], 403)

    def test_the_first_save_makes_the_file(self):
        os.unlink(self.path)
        status, _, body = self.request("GET", "/script")
        self.assertEqual(status, 404)
        self.assertIn("cannot read %s: No such file or directory" % os.path.realpath(self.path),
                      json.loads(body)["error"])
        status, _, body = self.request("POST", "/save", b"first\n")
        self.assertEqual(status, 200, body)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), b"first\n")
        umask = os.umask(0)
        os.umask(umask)
        self.assertEqual(os.stat(self.path).st_mode & 0o777, 0o666 & ~umask, "the mode open() would give")

    def test_refusals_say_why_and_write_nothing(self):
        origin = "http://127.0.0.1:%d" % self.port
        big = b"#" * ((1 << 20) + 1)
        cases = [
            # what, path, body, headers, status, message
            ("a path after /save", "/save/../other.script", b"x", {}, 404, "a request names no path"),
            ("a path above the folder", "/../show.script", b"x", {}, 404, "a request names no path"),
            ("a path in the query", "/save?file=/tmp/x.script", b"x", {}, 404, "a request names no path"),
            ("another file", "/other.script", b"x", {}, 404, "writes %s only" % os.path.realpath(self.path)),
            ("too large", "/save", big, {}, 413, "the script is 1048577 bytes; a save takes at most 1048576"),
            ("another origin", "/save", b"x", {"Origin": "http://evil.example"}, 403,
             "requests from another origin (http://evil.example) are refused"),
            ("a look-alike origin", "/save", b"x", {"Origin": origin + ".evil.example"}, 403, "another origin"),
            ("another host (DNS rebinding)", "/save", b"x", {"Host": "evil.example:%d" % self.port}, 403,
             "the host 'evil.example:%d' is not this server" % self.port),
            ("another site", "/save", b"x", {"Sec-Fetch-Site": "cross-site"}, 403, "from another site"),
            ("a form's post (no header)", "/save", b"x",
             {"X-Show-Save": None, "Content-Type": "application/x-www-form-urlencoded"}, 403,
             "a save must carry the header X-Show-Save: 1"),
            ("no length", "/save", None, {}, 411, "a save needs a Content-Length"),
            ("an empty text", "/save", b"", {}, 400, "an empty text: nothing saved"),
        ]
        for what, path, body, headers, status, message in cases:
            with self.subTest(what):
                with open(self.path, "wb") as f:
                    f.write(OLD)  # each case on its own, whatever the one before did
                got, answer_headers, answer = self.request("POST", path, body, headers)
                self.assertEqual(got, status, answer)
                self.assertEqual(answer_headers["Content-Type"], "application/json")
                self.assertIn(message, json.loads(answer)["error"])
                self.assertIsNone(answer_headers["Access-Control-Allow-Origin"])
                self.assert_untouched(what)
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, "other.script")))
        # A preflight is not answered, so no other site's script may send the header.
        status, headers, _ = self.request("OPTIONS", "/save", headers={
            "Origin": "http://evil.example", "Access-Control-Request-Method": "POST",
            "Access-Control-Request-Headers": "x-show-save"})
        self.assertNotEqual(status // 100, 2)
        self.assertIsNone(headers["Access-Control-Allow-Origin"])

    def test_a_text_cut_off_leaves_the_old_file(self):
        s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        s.sendall(b"POST /save HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Show-Save: 1\r\nContent-Length: 1000\r\n\r\n"
                  % self.port + b"schedule efekt_01 0.1\n")
        s.shutdown(socket.SHUT_WR)
        answer = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            answer += chunk
        s.close()
        self.assertTrue(answer.startswith(b"HTTP/1.0 400 "), answer)
        self.assertIn(b"the text was cut off (22 of 1000 bytes arrived)", answer)
        self.assert_untouched("cut off")


class FilesAPersonCouldNotWrite(ServerTest):
    """The server as a plain user (nobody when the tests run as root, whose
    writes no mode stops): what that user could not write is not replaced,
    what it replaces keeps its mode and owner, and a read-only folder still
    takes a save of a writable file. Each case from the old file, a save
    after it; the status, a part of its message and the file after it."""
    NOBODY = 65534

    def server_as(self):
        if os.geteuid() != 0:
            return None, ()
        for folder, _, files in os.walk(self.dir.name):
            os.chown(folder, self.NOBODY, self.NOBODY)
            for name in files:
                os.chown(os.path.join(folder, name), self.NOBODY, self.NOBODY)
        return self.NOBODY, ()

    def test_modes_owners_and_folders(self):
        me = self.NOBODY if os.geteuid() == 0 else os.geteuid()
        cases = [
            # what, file mode, folder mode, file owner (None: the server's user), status, message
            ("a read-only file", 0o444, 0o755, None, 403, "is read-only (mode 444); not saved"),
            ("a file of mode 600", 0o600, 0o755, None, 200, ""),
            ("a read-only folder, a writable file", 0o640, 0o555, None, 200, ""),
            ("a read-only folder, a read-only file", 0o444, 0o555, None, 403, "is read-only"),
            ("another user's file, writable by all", 0o666, 0o777, 0, 403,
             "owned by user 0; a save would make it yours"),
        ]
        for what, mode, folder_mode, owner, status, message in cases:
            with self.subTest(what):
                if owner is not None and os.geteuid() != 0:
                    continue  # only root can give a file to another user
                os.chmod(self.folder, 0o755)
                with open(self.path, "wb") as f:
                    f.write(OLD)
                if owner is not None:
                    os.chown(self.path, owner, owner)
                elif os.geteuid() == 0:
                    os.chown(self.path, me, me)
                os.chmod(self.path, mode)
                os.chmod(self.folder, folder_mode)
                got, _, answer = self.request("POST", "/save", b"new\n")
                os.chmod(self.folder, 0o755)
                self.assertEqual(got, status, answer)
                self.assertIn(message, json.loads(answer).get("error", ""))
                with open(self.path, "rb") as f:
                    self.assertEqual(f.read(), b"new\n" if status == 200 else OLD)
                st = os.stat(self.path)
                self.assertEqual(st.st_mode & 0o777, mode, "the mode is kept")
                self.assertEqual(st.st_uid, me if owner is None else owner, "the owner is kept")
                self.assertEqual(self.folder_files(), ["show.script"])


class VersionsAndServedFiles(ServerTest):
    def server_as(self):
        return None, ("--request-seconds", "1.5")

    def test_a_save_replaces_only_the_version_it_names(self):
        status, headers, body = self.request("GET", "/script")
        first = headers["ETag"]
        self.assertEqual((status, body), (200, OLD))
        status, headers, body = self.request("HEAD", "/script")
        self.assertEqual((status, headers["ETag"], body), (200, first, b""), "HEAD answers as GET, no text")
        status, _, body = self.request("POST", "/save", b"mine\n", {"If-Match": first})
        self.assertEqual(status, 200, body)
        mine = json.loads(body)["etag"]
        self.assertNotEqual(mine, first)
        self.assertEqual(self.request("HEAD", "/script")[1]["ETag"], mine, "the version the save answered")
        # Changed on disk meanwhile: a save naming the old version is refused, the change kept.
        with open(self.path, "wb") as f:
            f.write(b"theirs\n")
        status, _, body = self.request("POST", "/save", b"mine again\n", {"If-Match": mine})
        self.assertEqual(status, 409, body)
        answer = json.loads(body)
        self.assertIn("changed on disk since the page read it; not saved", answer["error"])
        self.assertEqual(answer["etag"], self.request("HEAD", "/script")[1]["ETag"])
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), b"theirs\n")
        # Saving mine over theirs is asked for by naming their version.
        status, _, body = self.request("POST", "/save", b"mine again\n", {"If-Match": answer["etag"]})
        self.assertEqual(status, 200, body)

    def test_only_the_pages_own_files_are_served(self):
        for name in ("CMakeCache.txt", "compile_commands.json", "show.js"):
            with open(os.path.join(self.web, name), "w") as f:
                f.write("x")
        os.mkdir(os.path.join(self.web, "CMakeFiles"))
        cases = [("/index.html", 200), ("/", 200), ("/show.js", 200), ("/CMakeCache.txt", 404),
                 ("/compile_commands.json", 404), ("/CMakeFiles/", 404), ("/missing.js", 404),
                 ("/../scripts/show.script", 404)]
        for path, status in cases:
            for method in ("GET", "HEAD"):
                with self.subTest(path=path, method=method):
                    got, headers, body = self.request(method, path)
                    self.assertEqual(got, status, body)
                    if method == "HEAD":
                        self.assertEqual(body, b"")

    def raw(self, head, body_bytes=b"", gap=0.0):
        """Sends a request by hand (the body a byte at a time every `gap` seconds
        when given); the answer, however the connection ends."""
        s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        answer = b""
        try:
            s.sendall(head)
            for i in range(len(body_bytes)):
                if select.select([s], [], [], 0)[0]:
                    break  # answered already: the rest would not be read
                s.sendall(body_bytes[i:i + 1])
                time.sleep(gap)
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    break
                answer += chunk
        except OSError:
            pass
        s.close()
        return answer

    def test_too_large_is_answered_unread_and_a_slow_request_runs_out_of_time(self):
        head = (b"POST /save HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Show-Save: 1\r\nContent-Length: %d\r\n\r\n"
                % (self.port, 20 << 20))
        began = time.monotonic()
        s = socket.create_connection(("127.0.0.1", self.port), timeout=30)
        s.sendall(head)
        first = s.recv(65536)  # no byte of the body sent: the answer comes anyway
        s.close()
        self.assertTrue(first.startswith(b"HTTP/1.0 413 "), first)
        self.assertLess(time.monotonic() - began, 1.4, "answered before the request's deadline")
        # A byte every 0.25 s: each read is quick, the whole request is not.
        head = (b"POST /save HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Show-Save: 1\r\nContent-Length: 12\r\n\r\n"
                % self.port)
        answer = self.raw(head, b"slow change\n", gap=0.25)
        self.assertTrue(answer.startswith(b"HTTP/1.0 408 "), answer)
        self.assertIn(b"arrived within 1.5 s", answer)
        self.assert_untouched("a slow request")


class AWriteThatFails(ServerTest):
    # The server may write files of 4 KiB at most: the text's write fails half-way, as on a full disk.
    file_size_limit = 4096

    def test_a_failed_write_leaves_the_old_file_whole(self):
        status, _, body = self.request("POST", "/save", b"# more than the disk takes\n" * 1000)
        self.assertEqual(status, 500, body)
        self.assertIn("cannot save %s: File too large; the file is unchanged" % os.path.realpath(self.path),
                      json.loads(body)["error"])
        self.assert_untouched("a failed write")
        # A text that fits is saved by the same server.
        status, _, body = self.request("POST", "/save", b"small\n")
        self.assertEqual(status, 200, body)


class TheRehearsalFollowsASave(ServerTest):
    def test_the_desktop_rehearsal_reads_a_saved_script(self):
        if not options.show:
            self.skipTest("no --show program given")
        subprocess.run([options.show, "--write-script", self.path], check=True, stdout=subprocess.DEVNULL)
        with open(self.path) as f:
            builtin = f.read()
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        data = ["--data", options.data] if options.data else []
        show = subprocess.Popen([options.show, "--rehearse", "--script", self.path] + data, env=env, text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        log = []

        def read_log():
            for line in show.stdout:
                log.append(line)

        reader = threading.Thread(target=read_log, daemon=True)
        reader.start()

        def last_lines():
            return "".join(log[-30:])

        def wait_for(text, seconds):
            end = time.time() + seconds
            while time.time() < end and not any(text in line for line in log) and show.poll() is None:
                time.sleep(0.1)
            return any(text in line for line in log)

        try:
            # The show prints no line once it rehearses, and a save that lands while it starts is
            # the text it starts with: save changed texts until one is reloaded.
            end = time.time() + 180
            reloaded = False
            start = 14.2
            while not reloaded and time.time() < end and show.poll() is None:
                start += 0.1
                changed = builtin.replace("schedule efekt_02 14.2\n", "schedule efekt_02 %.1f\n" % start)
                self.assertNotEqual(changed, builtin)
                status, _, body = self.request("POST", "/save", changed.encode())
                self.assertEqual(status, 200, body)
                reloaded = wait_for("Script reloaded: " + self.path, 3)
            self.assertTrue(reloaded, last_lines())
            # A save the reader refuses: the rehearsal says so and plays on.
            status, _, body = self.request("POST", "/save", changed.replace("efekt_02 ", "efekt_01 ").encode())
            self.assertEqual(status, 200, body)
            self.assertTrue(wait_for("Script not reloaded: %s:6: efekt_01 is scheduled twice" % self.path, 30),
                            last_lines())
            self.assertIsNone(show.poll(), last_lines())
        finally:
            stop(show, reader)


class EditScript(unittest.TestCase):
    """tools/edit.sh itself, with the page built: FILE named from the caller's
    folder, written with the compiled-in tables when missing, served and saved."""

    def test_edit_sh_serves_the_page_and_saves_the_file(self):
        if not options.edit_sh:
            self.skipTest("no --edit-sh given (it needs the page built)")
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, WEB_PORT="0")  # any free port, named in its first line
            if options.build:  # tools/web.sh takes it from the source folder
                env["SHOW_BUILD_DIR"] = os.path.relpath(options.build, ROOT)
            proc = subprocess.Popen(["bash", os.path.abspath(options.edit_sh), "show.script"], cwd=folder, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            try:
                lines = []
                for line in proc.stdout:  # the page's build first, if anything changed
                    lines.append(line)
                    if "Editing " in line:
                        break
                path = os.path.join(os.path.realpath(folder), "show.script")
                m = re.search(r"Editing (.*) at http://127\.0\.0\.1:(\d+)/index\.html\?edit=1", "".join(lines))
                self.assertTrue(m, "".join(lines))
                self.assertEqual(m.group(1), path, "FILE named from the caller's folder")
                port = int(m.group(2))
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                c.request("GET", "/index.html?edit=1")
                self.assertEqual(c.getresponse().status, 200)
                c.request("GET", "/script")
                builtin = c.getresponse().read()
                subprocess.run([options.show, "--write-script", os.path.join(folder, "builtin.script")], check=True,
                               stdout=subprocess.DEVNULL)
                with open(os.path.join(folder, "builtin.script"), "rb") as f:
                    self.assertEqual(builtin, f.read(), "a missing file starts as the compiled-in tables")
                changed = builtin.replace(b"schedule efekt_02 14.2\n", b"schedule efekt_02 14.5\n")
                c.request("POST", "/save", changed, {"X-Show-Save": "1", "Origin": "http://127.0.0.1:%d" % port})
                self.assertEqual(c.getresponse().status, 200)
                c.close()
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), changed)
            finally:
                stop(proc)


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--show", help="build/show_windowed, for the rehearsal beside the server")
    ap.add_argument("--data", help="the data pack's folder (default: the show's own search)")
    ap.add_argument("--edit-sh", help="tools/edit.sh, to run it on a built page")
    ap.add_argument("--build", help="the desktop build folder for --edit-sh (SHOW_BUILD_DIR)")
    options, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
