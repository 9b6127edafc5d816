#!/usr/bin/env python3
"""The show's editor page served on 127.0.0.1, with a save that writes one
script file (tools/edit.sh starts it; a rehearsal running with --script FILE
follows every save through its file watch).

End points (anything else is a static file of the page's folder):
  GET  /script  the file's current text (text/plain; 404 with an error while
                the file is not there yet), with the header "X-Show-Script:
                NAME", the file's name, by which a page can tell that it
                is served here (tools/web.sh's server has no /script).
  POST /save    body: the whole script text; writes FILE and nothing else.
                The request must carry the header "X-Show-Save: 1" (a form
                of another site cannot send it without asking first, and
                this server answers no such question: no CORS) and at most
                1 MiB. Answer: 200 {"saved": FILE, "bytes": N}.
Every refusal is a JSON object {"error": MESSAGE} with a 4xx or 5xx status,
and leaves the file as it was: a request naming another path, from another
origin or host, without the header, too large or cut off, or a write that
fails (the text goes to a temporary file beside FILE, is synced, then
renamed over it, so the file is either the old one or the new one, whole).
The text is not checked here: the page checks every edit with the show's own
script reader before it saves, and a rehearsal given a file its reader
refuses keeps the tables it plays and shows the problem.
"""
import argparse
import http.server
import json
import os
import sys
import tempfile
import urllib.parse

MAX_BYTES = 1 << 20
SAVE_HEADER = "X-Show-Save"


def _umask():
    mask = os.umask(0)  # read once, before any thread can create a file meanwhile
    os.umask(mask)
    return mask


NEW_FILE_MODE = 0o666 & ~_umask()  # a file the first save creates, as open() would


def write_whole(path, data):
    """Writes data to path through a synced temporary file beside it, renamed
    over it; on any failure the temporary file is removed and path is as it was."""
    folder = os.path.dirname(path) or "."
    try:
        mode = os.stat(path).st_mode & 0o7777
    except FileNotFoundError:
        mode = NEW_FILE_MODE
    fd, temp = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".saving", dir=folder)
    try:
        with os.fdopen(fd, "wb") as f:
            os.fchmod(f.fileno(), mode)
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


class Refusal(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class EditHandler(http.server.SimpleHTTPRequestHandler):
    # Set by serve(): the file saves write, and this server's own origins.
    script_path = None
    hosts = ()
    quiet = False
    timeout = 10  # a client that stops sending is dropped, not waited for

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
        self.wfile.write(body)

    def refuse(self, refusal):
        print("Refused %s %s: %s" % (self.command, self.path, refusal), flush=True)
        self.close_connection = True
        self.send_json(refusal.status, {"error": str(refusal)})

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

    def do_GET(self):
        if urllib.parse.urlsplit(self.path).path != "/script":
            return self.page_file(super().do_GET)
        try:
            self.check_origin()
            try:
                with open(self.script_path, "rb") as f:
                    data = f.read()
            except OSError as e:
                raise Refusal(404, "cannot read %s: %s" % (self.script_path, e.strerror))
        except Refusal as r:
            return self.refuse(r)
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("X-Show-Script", os.path.basename(self.script_path))
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def do_HEAD(self):
        self.page_file(super().do_HEAD)

    def page_file(self, serve):
        """A file of the page, asked for by this server's name."""
        try:
            self.check_host()
        except Refusal as r:
            return self.refuse(r)
        serve()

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
                self.drain(length)
                raise Refusal(413, "the script is %d bytes; a save takes at most %d (1 MiB)" % (length, MAX_BYTES))
            data = self.read_body(length)
            if not data:
                raise Refusal(400, "an empty text: nothing saved, %s is unchanged" % self.script_path)
            try:
                write_whole(self.script_path, data)
            except OSError as e:
                raise Refusal(500, "cannot save %s: %s; the file is unchanged" % (self.script_path, e.strerror or e))
        except Refusal as r:
            return self.refuse(r)
        print("Saved %s (%d bytes)" % (self.script_path, len(data)), flush=True)
        self.send_json(200, {"saved": self.script_path, "bytes": len(data)})

    def read_body(self, length):
        data = b""
        try:
            while len(data) < length:
                chunk = self.rfile.read(length - len(data))
                if not chunk:
                    break
                data += chunk
        except OSError:
            pass  # a timeout or a reset: cut off, as below
        if len(data) != length:
            raise Refusal(400, "the text was cut off (%d of %d bytes arrived); %s is unchanged"
                          % (len(data), length, self.script_path))
        return data

    def drain(self, length):
        """Reads and drops up to 8 MiB of a refused body, so the client, still
        sending, gets the answer and not a reset connection."""
        left = min(length, 8 * MAX_BYTES)
        try:
            while left > 0:
                chunk = self.rfile.read(min(left, 65536))
                if not chunk:
                    break
                left -= len(chunk)
        except OSError:
            pass


def serve(web_dir, script_path, port, quiet=False):
    """A server on 127.0.0.1 (port 0: any free one); its port is server.server_address[1]."""
    handler = type("Handler", (EditHandler,), {"script_path": script_path, "quiet": quiet})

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
    o = ap.parse_args()
    if os.path.isdir(o.file):
        sys.exit("edit_server: %s is a folder, not a script file" % o.file)
    # Saves go to where a link points, so a linked file stays linked.
    script_path = os.path.realpath(o.file)
    if not os.path.isdir(os.path.dirname(script_path)):
        sys.exit("edit_server: the folder of %s does not exist" % o.file)
    try:
        server = serve(o.dir, script_path, o.port, o.quiet)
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
