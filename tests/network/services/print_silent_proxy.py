#!/usr/bin/python3
"""A printer that never answers a print request: passes one association through to a real print
server, but holds back the request whose command is N-ACTION and everything after it.

usage: print_silent_proxy.py LISTEN_PORT SERVER_PORT READY_FILE
Creates READY_FILE once it listens; prints "held N-ACTION" when it swallowed the request and "aborted" when
the user sent an A-ABORT; it ends when the user's side closes or after 60 seconds.
"""
import select
import socket
import sys
import time

from proxy_support import listen, whole_pdus


def is_action(pdu):
    # A command PDV holding Command Field (0000,0100) = 0130H in implicit VR little endian.
    return pdu[0] == 0x04 and b"\x00\x00\x00\x01\x02\x00\x00\x00\x30\x01" in pdu


def main():
    listen_port, server_port = int(sys.argv[1]), int(sys.argv[2])
    listener = listen(listen_port, 1, sys.argv[3])
    listener.settimeout(60)
    user, _ = listener.accept()
    server = socket.create_connection(("127.0.0.1", server_port))
    from_user, from_server = bytearray(), bytearray()
    holding = False
    end = time.time() + 60
    while time.time() < end:
        ready, _, _ = select.select([user, server], [], [], 1)
        closed = False
        for sock, buffer in ((user, from_user), (server, from_server)):
            if sock not in ready:
                continue
            chunk = sock.recv(65536)
            if not chunk:
                closed = True
                break
            buffer.extend(chunk)
            for pdu in whole_pdus(buffer):
                if sock is server:
                    user.sendall(pdu)
                    continue
                if pdu[0] == 0x07:
                    print("aborted", flush=True)
                if holding:
                    continue
                if is_action(pdu):
                    holding = True
                    print("held N-ACTION", flush=True)
                    continue
                server.sendall(pdu)
        if closed:
            break
    user.close()
    server.close()


if __name__ == "__main__":
    main()
