#!/usr/bin/env python3
"""Serves the built web page (build/web/) over plain HTTP.

usage: web-serve.py [DIR] [--bind ADDR] [--port N]

It listens on 127.0.0.1 unless --bind names another address: a phone on the same network needs
--bind with this machine's address on that network (or 0.0.0.0), which shows the page to everyone
who can reach this machine. Browsers run service workers and Web Crypto only on a secure origin
(https, or localhost/127.0.0.1), so over plain HTTP from a phone the game plays but neither starts
offline nor signs its analytics; serve it over HTTPS for that (ringboard-backend --web DIR with
--cert/--key).
"""
import argparse
import functools
import http.server
import sys
from pathlib import Path


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }

    def end_headers(self):
        # the service worker keeps the offline copy; the browser's own cache must not pin an old build
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    here = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description="Serve the built web page")
    parser.add_argument("dir", nargs="?", default=str(here / "build" / "web"))
    parser.add_argument("--bind", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    site = Path(args.dir)
    if not (site / "index.html").is_file():
        sys.exit(f"web-serve: no built page in {site} (run scripts/web.sh)")
    handler = functools.partial(Handler, directory=str(site))
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        host = f"[{args.bind}]" if ":" in args.bind else args.bind
        print(f"ringboard: serving {site} at http://{host}:{args.port}/ (Ctrl-C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
