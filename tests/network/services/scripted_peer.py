#!/usr/bin/python3
"""A peer for one association that answers with fixed statuses.

usage: scripted_peer.py PORT STORE_STATUS_HEX [MOVE_STATUS_HEX MOVE_FAILED]
Every C-STORE-RQ is answered with STORE_STATUS; with STORE_STATUS "close" the connection is
closed, unanswered, once the first C-STORE-RQ has arrived; with "close-once" that happens on the
first association only, and a second association is then served with status 0000. A C-MOVE-RQ gets one pending response (completed 1,
remaining 1) and then a final one with MOVE_STATUS and MOVE_FAILED failed sub-operations; a C-GET-RQ
gets the same answers as C-GET-RSPs.
Connections that close before an association request (port probes) are skipped. Accepts every
proposed context with its first transfer syntax, answers each C-STORE-RQ once its data set is
whole, prints one line "stored SOP_INSTANCE_UID" per request, and ends after the release.
"""
import socket
import struct
import sys


def read_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_pdu(conn):
    kind, _, length = struct.unpack(">BBI", read_exactly(conn, 6))
    return kind, read_exactly(conn, length)


def element(group, elem, value):
    if len(value) % 2:
        value += b"\0"
    return struct.pack("<HHI", group, elem, len(value)) + value


def command_fields(data):
    fields, at = {}, 0
    while at + 8 <= len(data):
        group, elem, length = struct.unpack_from("<HHI", data, at)
        fields[(group, elem)] = data[at + 8:at + 8 + length]
        at += 8 + length
    return fields


def associate(conn, body):
    items, at, accepted = body[68:], 0, []
    while at + 4 <= len(items):
        kind, _, length = struct.unpack_from(">BBH", items, at)
        value = items[at + 4:at + 4 + length]
        if kind == 0x20:
            context_id, sub, syntaxes = value[0], 4, []
            while sub + 4 <= len(value):
                sub_kind, _, sub_length = struct.unpack_from(">BBH", value, sub)
                if sub_kind == 0x40:
                    syntaxes.append(value[sub + 4:sub + 4 + sub_length])
                sub += 4 + sub_length
            accepted.append((context_id, syntaxes[0]))
        at += 4 + length
    out = b"\x10\x00" + struct.pack(">H", 21) + b"1.2.840.10008.3.1.1.1"
    for context_id, syntax in accepted:
        sub = b"\x40\x00" + struct.pack(">H", len(syntax)) + syntax
        out += b"\x21\x00" + struct.pack(">H", 4 + len(sub)) + bytes([context_id, 0, 0, 0]) + sub
    uid = b"1.2.826.0.1.3680043.2.1"
    user = b"\x51\x00\x00\x04" + struct.pack(">I", 16384) + b"\x52\x00" + struct.pack(">H", len(uid)) + uid
    out += b"\x50\x00" + struct.pack(">H", len(user)) + user
    ac = b"\x00\x01\x00\x00" + body[4:36] + body[36:68] + out
    conn.sendall(b"\x02\x00" + struct.pack(">I", len(ac)) + ac)


def respond(conn, context_id, fields):
    body = b"".join(fields)
    body = element(0, 0, struct.pack("<I", len(body))) + body
    pdv = struct.pack(">IBB", len(body) + 2, context_id, 3) + body
    conn.sendall(b"\x04\x00" + struct.pack(">I", len(pdv)) + pdv)


def answer_move(conn, context_id, request, final_status, failed, field=0x8021):
    for status, remaining, completed, failures in ((0xFF00, 1, 1, 0), (final_status, 0, 1, failed)):
        respond(conn, context_id, [element(0, 2, request[(0, 2)]), element(0, 0x100, struct.pack("<H", field)),
                                   element(0, 0x120, request[(0, 0x110)]),
                                   element(0, 0x800, struct.pack("<H", 0x0101)),
                                   element(0, 0x900, struct.pack("<H", status)),
                                   element(0, 0x1020, struct.pack("<H", remaining)),
                                   element(0, 0x1021, struct.pack("<H", completed)),
                                   element(0, 0x1022, struct.pack("<H", failures)),
                                   element(0, 0x1023, struct.pack("<H", 0))])


def main():
    port = int(sys.argv[1])
    once = sys.argv[2] == "close-once"
    status = None if sys.argv[2] in ("close", "close-once") else int(sys.argv[2], 16)
    move_status = int(sys.argv[3], 16) if len(sys.argv) > 3 else 0
    move_failed = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    server.settimeout(30)
    if serve(server, status, move_status, move_failed) and once:
        serve(server, 0, move_status, move_failed)


def serve(server, status, move_status, move_failed):
    """One association; true when it was closed on a C-STORE-RQ."""
    while True:
        conn, _ = server.accept()
        conn.settimeout(30)
        try:
            kind, body = read_pdu(conn)
        except (EOFError, OSError):
            conn.close()  # a probe that only checked the port
            continue
        if kind == 0x01:
            break
        conn.close()
    associate(conn, body)
    command, request = b"", None
    while True:
        kind, body = read_pdu(conn)
        if kind == 0x05:
            conn.sendall(b"\x06\x00\x00\x00\x00\x04\x00\x00\x00\x00")
            break
        if kind != 0x04:
            break
        at = 0
        while at + 6 <= len(body):
            length, context_id, header = struct.unpack_from(">IBB", body, at)
            value = body[at + 6:at + 4 + length]
            at += 4 + length
            if header & 1:
                command += value
                if header & 2:
                    request, command = command_fields(command), b""
                    if request.get((0, 0x100)) == struct.pack("<H", 0x0021):
                        answer_move(conn, context_id, request, move_status, move_failed)
                        request = None
                    elif request.get((0, 0x100)) == struct.pack("<H", 0x0010):
                        # A C-GET is answered as a move is, with no sub-operation sent.
                        answer_move(conn, context_id, request, move_status, move_failed, 0x8010)
                        request = None
            elif header & 2 and request is not None:
                if status is None:
                    conn.close()
                    return True
                sop_class = request[(0, 2)]
                sop_instance = request[(0, 0x1000)]
                rsp = (element(0, 2, sop_class) + element(0, 0x100, struct.pack("<H", 0x8001)) +
                       element(0, 0x120, request[(0, 0x110)]) + element(0, 0x800, struct.pack("<H", 0x0101)) +
                       element(0, 0x900, struct.pack("<H", status)) + element(0, 0x1000, sop_instance))
                rsp = element(0, 0, struct.pack("<I", len(rsp))) + rsp
                pdv = struct.pack(">IBB", len(rsp) + 2, context_id, 3) + rsp
                conn.sendall(b"\x04\x00" + struct.pack(">I", len(pdv)) + pdv)
                print("stored", sop_instance.rstrip(b"\0").decode(), flush=True)
                request = None
    conn.close()
    return False


if __name__ == "__main__":
    main()
