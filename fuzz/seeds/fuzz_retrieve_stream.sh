#!/usr/bin/env bash
# Seeds of fuzz_retrieve_stream: a C-GET exchange (a C-STORE-RQ with its data set, then pending
# and final C-GET-RSPs, two values in one PDU) and a C-MOVE exchange (pending, then a final
# warning with a failed SOP instance list). Usage: fuzz_retrieve_stream.sh <corpus-dir>
set -euo pipefail
/usr/bin/python3 - "$1" <<'PY'
import struct, sys

def element(group, elem, value):
    if len(value) % 2:
        value += b"\0"
    return struct.pack("<HHI", group, elem, len(value)) + value

def command(fields):
    body = b"".join(fields)
    return element(0, 0, struct.pack("<I", len(body))) + body

def us(value):
    return struct.pack("<H", value)

def pdu(*values):
    body = b"".join(struct.pack(">IBB", len(v) + 2, c, h) + v for c, h, v in values)
    return b"\x04\x00" + struct.pack(">I", len(body)) + body

def retrieve_rsp(field, status, remaining, completed, failed):
    return command([element(0, 2, b"1.2.840.10008.5.1.4.1.2.2.3"), element(0, 0x100, us(field)),
                    element(0, 0x120, us(1)), element(0, 0x800, us(0x0101)), element(0, 0x900, us(status)),
                    element(0, 0x1020, us(remaining)), element(0, 0x1021, us(completed)),
                    element(0, 0x1022, us(failed)), element(0, 0x1023, us(0))])

store = command([element(0, 2, b"1.2.840.10008.5.1.4.1.1.7"), element(0, 0x100, us(1)), element(0, 0x110, us(7)),
                 element(0, 0x700, us(0)), element(0, 0x800, us(0x0102)), element(0, 0x1000, b"1.2.3.4")])
data = (element(8, 0x16, b"1.2.840.10008.5.1.4.1.1.7") + element(8, 0x18, b"1.2.3.4") +
        element(0x10, 0x10, b"Doe^Jane") + element(0x20, 0xD, b"1.2.3") + element(0x20, 0xE, b"1.2.3.1"))
get = (pdu((3, 3, store), (3, 0, data[:20])) + pdu((3, 2, data[20:])) +
       pdu((1, 3, retrieve_rsp(0x8010, 0xFF00, 0, 1, 0))) + pdu((1, 3, retrieve_rsp(0x8010, 0x0000, 0, 1, 0))))
open(sys.argv[1] + "/get", "wb").write(get)
failed = element(8, 0x58, b"1.2.3.4\\1.2.3.5")
final = retrieve_rsp(0x8021, 0xB000, 0, 1, 2).replace(element(0, 0x800, us(0x0101)), element(0, 0x800, us(0x0102)))
move = pdu((1, 3, retrieve_rsp(0x8021, 0xFF00, 2, 1, 0))) + pdu((1, 3, final), (1, 2, failed))
open(sys.argv[1] + "/move", "wb").write(move)
PY
