#!/usr/bin/python3
"""Passes one association through to a real node and writes down what the requester sent.

usage: capture_proxy.py LISTEN_PORT SERVER_PORT READY_FILE OUT_FILE
Creates READY_FILE once it listens. Connections that close before sending a byte (port probes) are
skipped. When the association ends, OUT_FILE gets one line per proposed presentation context,
"context ID ABSTRACT_SYNTAX", one line per role selection, "role SOP_CLASS SCU SCP", and one line per
command the requester sent, "command CONTEXT_ID COMMAND_FIELD_HEX AFFECTED_SOP_CLASS". Ends after 120 s
at the latest.
"""
import select
import socket
import struct
import sys
import time

from proxy_support import listen, whole_pdus


def associate_lines(pdu):
    lines, at = [], 74
    while at + 4 <= len(pdu):
        kind, length = pdu[at], struct.unpack(">H", pdu[at + 2:at + 4])[0]
        body = pdu[at + 4:at + 4 + length]
        if kind == 0x20:
            sub, abstract = 4, ""
            while sub + 4 <= len(body):
                skind, slen = body[sub], struct.unpack(">H", body[sub + 2:sub + 4])[0]
                if skind == 0x30:
                    abstract = body[sub + 4:sub + 4 + slen].decode().rstrip("\0 ")
                sub += 4 + slen
            lines.append("context %d %s" % (body[0], abstract))
        elif kind == 0x50:
            sub = 0
            while sub + 4 <= len(body):
                skind, slen = body[sub], struct.unpack(">H", body[sub + 2:sub + 4])[0]
                if skind == 0x54:
                    n = struct.unpack(">H", body[sub + 4:sub + 6])[0]
                    uid = body[sub + 6:sub + 6 + n].decode().rstrip("\0 ")
                    lines.append("role %s %d %d" % (uid, body[sub + 6 + n], body[sub + 7 + n]))
                sub += 4 + slen
        at += 4 + length
    return lines


def command_elements(data):
    """Command Field and Affected SOP Class of an implicit VR little endian command set."""
    field, sop_class, at = None, "", 0
    while at + 8 <= len(data):
        group, elem, length = struct.unpack("<HHI", data[at:at + 8])
        value = data[at + 8:at + 8 + length]
        if (group, elem) == (0, 0x0100):
            field = struct.unpack("<H", value[:2])[0]
        elif (group, elem) == (0, 0x0002):
            sop_class = value.decode().rstrip("\0 ")
        at += 8 + length
    return field, sop_class


class Commands:
    """Joins command fragments per context and records each command set once it is whole."""

    def __init__(self):
        self.parts, self.lines = {}, []

    def feed(self, pdu):
        at = 6
        while at + 6 <= len(pdu):
            length = struct.unpack(">I", pdu[at:at + 4])[0]
            context, header = pdu[at + 4], pdu[at + 5]
            if header & 1:
                self.parts[context] = self.parts.get(context, b"") + pdu[at + 6:at + 4 + length]
                if header & 2:
                    field, sop_class = command_elements(self.parts.pop(context))
                    self.lines.append("command %d %04X %s" % (context, field or 0, sop_class))
            at += 4 + length


def main():
    listen_port, server_port, ready, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    listener = listen(listen_port, 8, ready)
    deadline = time.time() + 120
    lines, commands = [], Commands()
    while time.time() < deadline:
        listener.settimeout(max(0.1, deadline - time.time()))
        try:
            user, _ = listener.accept()
        except socket.timeout:
            break
        first = user.recv(65536)
        if not first:
            user.close()
            continue
        server = socket.create_connection(("127.0.0.1", server_port))
        server.sendall(first)
        pending = bytearray(first)
        open_ends = 2
        while open_ends == 2 and time.time() < deadline:
            readable, _, _ = select.select([user, server], [], [], 1.0)
            for end in readable:
                data = end.recv(65536)
                if not data:
                    open_ends -= 1
                    break
                (server if end is user else user).sendall(data)
                if end is user:
                    pending += data
            for pdu in whole_pdus(pending):
                if pdu[0] == 0x01:
                    lines += associate_lines(pdu)
                elif pdu[0] == 0x04:
                    commands.feed(pdu)
        for pdu in whole_pdus(pending):
            if pdu[0] == 0x04:
                commands.feed(pdu)
        user.close()
        server.close()
        break
    with open(out, "w") as f:
        f.write("\n".join(lines + commands.lines) + "\n")


if __name__ == "__main__":
    main()
