#!/usr/bin/env python3
"""The show's editor page served on 127.0.0.1, with a save that writes one
script file (tools/edit.sh starts it; a rehearsal running with --script FILE
follows every save through its file watch).

End points (anything else is a static file of the page's folder):
  GET  /script  the file's current text (text/plain; 404 with an error while
                the file is not there yet), with the header "X-Show-Script:
                NAME", the file's name, by which a page can tell that it
                is served here (tools/web.sh's server has no /script), and
                its version as an ETag (a hash of its bytes). HEAD answers
                as GET without the text: how the page polls for a change.
  POST /save    body: the whole script text; writes FILE and nothing else.
                The request must carry the header "X-Show-Save: 1" (a form
                of another site cannot send it without asking first, and
                this server answers no such question: no CORS) and at most
                1 MiB. With "If-Match: ETAG" it replaces only that version
                of the file (409 {"error", "etag"} when the file changed on
                disk since). Answer: 200 {"saved": FILE, "bytes": N, "etag": E}.
Every refusal is a JSON object {"error": MESSAGE} with a 4xx or 5xx status,
and leaves the file as it was: a request naming another path, from another
origin or host, without the header, too large (answered before its body is
read), cut off or slower than the whole-request deadline, a file its user
could not write (its mode) or owned by someone else whose owner cannot be
kept, or a write that fails (the text goes to a temporary file beside FILE,
is synced, then renamed over it, so the file is either the old one or the
new one, whole; in a folder that takes no new file, a writable FILE is
rewritten in place instead). The replaced file keeps its mode and owner.
Only the page's own files are served (names ending .html .js .css .wasm
.data in the page's folder itself), no folder listing.
The text is not checked here: the page checks every edit with the show's own
script reader before it saves, and a rehearsal given a file its reader
refuses keeps the tables it plays and shows the problem.
"""
import argparse
import errno
import hashlib
import http.server
import json
import os
import re
import socket
import stat
import sys
import tempfile
import threading
import time
import urllib.parse

MAX_BYTES = 1 << 20
SAVE_HEADER = "X-Show-Save"
REQUEST_SECONDS = 10  # a whole request, however slowly its bytes come
PAGE_FILE = re.compile(r"^/[A-Za-z0-9_][A-Za-z0-9_.-]*\.(html|js|css|wasm|data)$")


def version_of(data):
    """The ETag of a file's bytes."""
    return '"%s"' % hashlib.sha256(data).hexdigest()[:20]


def read_version(path):
    """The file's bytes and ETag; None and None when it is not there."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None, None
    return data, version_of(data)


def writable_by_mode(st):
    """Whether the file's mode lets this process's user write it, as a person's
    shell would judge it (for root too: a read-only file is not replaced)."""
    if st.st_uid == os.geteuid():
        return bool(st.st_mode & stat.S_IWUSR)
    if st.st_gid == os.getegid() or st.st_gid in os.getgroups():
        return bool(st.st_mode & stat.S_IWGRP)
    return bool(st.st_mode & stat.S_IWOTH)


def _umask():
    mask = os.umask(0)  # read once, before any thread can create a file meanwhile
    os.umask(mask)
    return mask


NEW_FILE_MODE = 0o666 & ~_umask()  # a file the first save creates, as open() would


def write_whole(path, data):
    """Writes data to path through a synced temporary file beside it, renamed
    over it, with the old file's mode and owner; on any failure the temporary
    file is removed and path is as it was. Where the folder takes no new file,
    a file there is rewritten in place. Returns how: "replaced" or "in place"."""
    folder = os.path.dirname(path) or "."
    try:
        st = os.stat(path)
        mode, owner = st.st_mode & 0o7777, (st.st_uid, st.st_gid)
    except FileNotFoundError:
        st, mode, owner = None, NEW_FILE_MODE, None
    try:
        fd, temp = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".saving", dir=folder)
    except PermissionError:
        if st is None:
            raise
        write_in_place(path, data)
        return "in place"
    try:
        with os.fdopen(fd, "wb") as f:
            os.fchmod(f.fileno(), mode)
            if owner and owner != (os.geteuid(), os.getegid()):
                try:
                    os.fchown(f.fileno(), *owner)
                except PermissionError:
                    raise OSError(errno.EPERM, "the file is owned by user %d; a save would make it yours" % owner[0])
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(temp, path)
    except BaseException:
        try:
            os.unlink(temp)
        except FileNotFoundError:
            pass
        raise
    # The rename reaches the disk with the folder's entry; the save is done either way.
    try:
        dir_fd = os.open(folder, os.O_RDONLY)
        try:
            os.fsync(dir_fd)
        finally:
            os.close(dir_fd)
    except OSError:
        pass
    return "replaced"


def write_in_place(path, data):
    """The file rewritten through its own name (a folder that takes no new
    file): not whole on a failure half-way, so the old text is put back then."""
    with open(path, "r+b") as f:
        old = f.read()
        try:
            f.seek(0)
            f.write(data)
            f.truncate()
            f.flush()
            os.fsync(f.fileno())
        except OSError:
            f.seek(0)
            f.write(old)
            f.truncate()
            raise


class Refusal(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class EditHandler(http.server.SimpleHTTPRequestHandler):
    # Set by serve(): the file saves write, and this server's own origins.
    script_path = None
    hosts = ()
    quiet = False
    request_seconds = REQUEST_SECONDS
    timeout = REQUEST_SECONDS  # a client that stops sending is dropped, not waited for
    save_lock = threading.Lock()  # one save at a time: its version check and its write as one

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)

    def send_json(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def refuse(self, refusal):
        print("Refused %s %s: %s" % (self.command, self.path, refusal), flush=True)
        self.close_connection = True
        answer = {"error": str(refusal)}
        if getattr(refusal, "etag", None):
            answer["etag"] = refusal.etag
        self.send_json(refusal.status, answer)

    def check_host(self):
        """Only this server's names: a page of another site whose name is made to
        point here (DNS rebinding) asks with its own name."""
        host = self.headers.get("Host", "")
        if host not in self.hosts:
            raise Refusal(403, "the host '%s' is not this server (%s)" % (host, self.hosts[0]))

    def check_origin(self):
        """Only this server's pages may read the file or save it."""
        self.check_host()
        origin = self.headers.get("Origin")
        if origin is not None and origin not in ("http://" + h for h in self.hosts):
            raise Refusal(403, "requests from another origin (%s) are refused: the editor saves from http://%s"
                          % (origin, self.hosts[0]))
        site = self.headers.get("Sec-Fetch-Site")
        if site is not None and site not in ("same-origin", "none"):
            raise Refusal(403, "requests from another site (Sec-Fetch-Site: %s) are refused" % site)

    def setup(self):
        super().setup()
        # The whole request within its deadline: a client sending a byte now and
        # then is cut off when it is over, whatever each read waits.
        self.deadline = time.monotonic() + self.request_seconds
        self.watchdog = threading.Timer(self.request_seconds, self.cut_off)
        self.watchdog.daemon = True
        self.watchdog.start()

    def finish(self):
        self.watchdog.cancel()
        super().finish()

    def cut_off(self):
        try:
            self.connection.shutdown(socket.SHUT_RD)
        except OSError:
            pass

    def do_GET(self):
        self.answer_get(head=False)

    def do_HEAD(self):
        self.answer_get(head=True)

    def answer_get(self, head):
        if urllib.parse.urlsplit(self.path).path != "/script":
            return self.page_file(head)
        try:
            self.check_origin()
            try:
                data, version = read_version(self.script_path)
            except OSError as e:
                raise Refusal(404, "cannot read %s: %s" % (self.script_path, e.strerror))
            if data is None:
                raise Refusal(404, "cannot read %s: No such file or directory" % self.script_path)
        except Refusal as r:
            return self.refuse(r)
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("X-Show-Script", os.path.basename(self.script_path))
        self.send_header("ETag", version)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if not head:
            self.wfile.write(data)

    def page_file(self, head):
        """A file of the page itself, asked for by this server's name: no
        folder listing, nothing of the build folder but the page."""
        try:
            self.check_host()
            path = urllib.parse.urlsplit(self.path).path
            if path == "/":
                path = "/index.html"
            if not PAGE_FILE.match(path) or not os.path.isfile(os.path.join(self.directory, path[1:])):
                raise Refusal(404, "no such file of the page: %s" % path)
        except Refusal as r:
            return self.refuse(r)
        self.path = path
        if head:
            super().do_HEAD()
        else:
            super().do_GET()

    def handle_expect_100(self):
        # A client that asks first is told at once that the body is too large.
        length = self.headers.get("Content-Length", "")
        if length.isdigit() and int(length) > MAX_BYTES:
            self.refuse(Refusal(413, self.too_large(int(length))))
            return False
        return super().handle_expect_100()

    def too_large(self, length):
        return "the script is %d bytes; a save takes at most %d (1 MiB)" % (length, MAX_BYTES)

    def do_POST(self):
        try:
            self.check_origin()
            if self.path != "/save":
                raise Refusal(404, "saves go to POST /save, which writes %s only: a request names no path"
                              % self.script_path)
            if self.headers.get(SAVE_HEADER) != "1":
                raise Refusal(403, "a save must carry the header %s: 1 (the editor page sends it)" % SAVE_HEADER)
            if self.headers.get("Transfer-Encoding"):
                raise Refusal(411, "a save needs a Content-Length, not a Transfer-Encoding")
            length = self.headers.get("Content-Length")
            if length is None or not length.isdigit():
                raise Refusal(411, "a save needs a Content-Length")
            length = int(length)
            if length > MAX_BYTES:
                # Answered before the body is read; the rest is dropped unread.
                self.refuse(Refusal(413, self.too_large(length)))
                self.drop_body()
                return
            data = self.read_body(length)
            if not data:
                raise Refusal(400, "an empty text: nothing saved, %s is unchanged" % self.script_path)
            how, version = self.save(data)
        except Refusal as r:
            return self.refuse(r)
        print("Saved %s (%d bytes%s)" % (self.script_path, len(data), ", in place" if how == "in place" else ""),
              flush=True)
        self.send_json(200, {"saved": self.script_path, "bytes": len(data), "etag": version})

    def save(self, data):
        """Writes the file when the save may replace it; how, and its new version."""
        with EditHandler.save_lock:
            try:
                current, version = read_version(self.script_path)
                st = os.stat(self.script_path) if current is not None else None
            except OSError as e:
                raise Refusal(500, "cannot read %s: %s; the file is unchanged" % (self.script_path, e.strerror))
            expected = self.headers.get("If-Match")
            if expected is not None and expected != "*" and expected != version:
                r = Refusal(409, "%s changed on disk since the page read it; not saved" % self.script_path)
                r.etag = version
                raise r
            if st is not None and not writable_by_mode(st):
                raise Refusal(403, "%s is read-only (mode %o); not saved" % (self.script_path, st.st_mode & 0o777))
            try:
                how = write_whole(self.script_path, data)
            except OSError as e:
                raise Refusal(500 if e.errno != errno.EPERM else 403, "cannot save %s: %s; the file is unchanged"
                              % (self.script_path, e.strerror or e))
            return how, version_of(data)

    def read_body(self, length):
        data = b""
        try:
            while len(data) < length:
                left = self.deadline - time.monotonic()
                if left <= 0:
                    break
                self.connection.settimeout(left)
                chunk = self.rfile.read1(length - len(data))
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass  # a timeout or a reset: cut off, as below
        if len(data) != length:
            late = time.monotonic() >= self.deadline
            raise Refusal(408 if late else 400, "the text was cut off (%d of %d bytes arrived%s); %s is unchanged"
                          % (len(data), length, " within %g s" % self.request_seconds if late else "", self.script_path))
        return data

    def drop_body(self):
        """Reads and drops what the client still sends of a refused body until
        the deadline, so that it reads the answer rather than a reset."""
        try:
            while time.monotonic() < self.deadline:
                self.connection.settimeout(max(0.01, self.deadline - time.monotonic()))
                if not self.rfile.read1(65536):
                    break
        except OSError:
            pass


def serve(web_dir, script_path, port, quiet=False, request_seconds=REQUEST_SECONDS):
    """A server on 127.0.0.1 (port 0: any free one); its port is server.server_address[1]."""
    handler = type("Handler", (EditHandler,), {"script_path": script_path, "quiet": quiet,
                                               "request_seconds": request_seconds, "timeout": request_seconds})

    def make_handler(*args, **kwargs):
        return handler(*args, directory=web_dir, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), make_handler)
    port = server.server_address[1]
    handler.hosts = ("127.0.0.1:%d" % port, "localhost:%d" % port)
    return server


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--file", required=True, help="the script file saves write")
    ap.add_argument("--dir", required=True, help="the page's folder (build-web)")
    ap.add_argument("--port", type=int, default=8080, help="0: any free port")
    ap.add_argument("--quiet", action="store_true", help="no line per request")
    ap.add_argument("--request-seconds", type=float, default=REQUEST_SECONDS,
                    help="the time a whole request may take (default %(default)s)")
    o = ap.parse_args()
    if os.path.isdir(o.file):
        sys.exit("edit_server: %s is a folder, not a script file" % o.file)
    # Saves go to where a link points, so a linked file stays linked.
    script_path = os.path.realpath(o.file)
    if not os.path.isdir(os.path.dirname(script_path)):
        sys.exit("edit_server: the folder of %s does not exist" % o.file)
    try:
        server = serve(o.dir, script_path, o.port, o.quiet, o.request_seconds)
    except OSError as e:
        sys.exit("edit_server: cannot listen on 127.0.0.1:%d: %s" % (o.port, e.strerror))
    print("Editing %s at http://127.0.0.1:%d/index.html?edit=1&script=/script (Ctrl-C stops)"
          % (script_path, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
