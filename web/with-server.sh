#!/usr/bin/env bash
# with-server.sh DIR COMMAND...: serves DIR on a free 127.0.0.1 port for as long as COMMAND
# runs, with the page's address in WEB_URL.
set -euo pipefail
dir=$1
shift
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir" > /dev/null 2>&1 &
server=$!
trap 'kill $server 2> /dev/null || true' EXIT
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2> /dev/null && break
  sleep 0.1
done
WEB_URL="http://127.0.0.1:$port/" "$@"
